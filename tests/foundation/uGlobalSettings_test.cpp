#include "uGlobalSettings.h"

#include <gtest/gtest.h>

#include "IniFile.h"
#include "JsonUtil.h"
#include "StuffPaths.h"
#include "TestUtil.h"

using namespace morv;
using morvtest::ReadFile;
using morvtest::TempDir;
using morvtest::WriteFile;

namespace {

constexpr TTriState F = TTriState::tsFalse, T = TTriState::tsTrue, U = TTriState::tsUnknown;

TEST(GlobalSettings, CreationValues) {
    TGlobalSettings gs;
    EXPECT_EQ(gs.Location, 0);
    EXPECT_FALSE(gs.Loaded);
    EXPECT_EQ(gs.CheckForUpdates, U);
    EXPECT_EQ(gs.ProgramAnalytics, U);
}

TEST(GlobalSettings, LoadReadsWhatItCan) {
    struct Case {
        const char* name;
        const char* text;
        int location;
        TTriState updates, analytics;
    } cases[] = {
        {"plain", "[globalsettings]\nlocation=1\ncheckforupdates=true\nprogramanalytics=false\n", 1, T, F},
        {"word case", "[globalsettings]\ncheckforupdates=False\nprogramanalytics=TRUE\n", 0, F, T},
        {"unknown word", "[globalsettings]\nprogramanalytics=yes\n", 0, U, U},
        {"location no number", "[globalsettings]\nlocation=abc\n", 0, U, U},
        {"key and section case", "[GlobalSettings]\nLOCATION = 1\nCheckForUpdates= true \n", 1, T, U},
        {"CR LF and BOM", "\xEF\xBB\xBF[globalsettings]\r\nlocation=1\r\ncheckforupdates=false\r\n", 1, F, U},
        {"odd lines and comments",
         "garbage before\n; comment\n[other]\nlocation=1\n[globalsettings\nnonsense line\n"
         "[globalsettings]\n# note\n=novalue\nlocation=2\n",
         2, U, U},
        {"other section only", "[other]\nlocation=1\ncheckforupdates=true\n", 0, U, U},
        {"empty", "", 0, U, U},
        {"first of duplicate keys", "[globalsettings]\nlocation=1\nlocation=0\n", 1, U, U},
    };
    for (const auto& c : cases) {
        TempDir dir;
        WriteFile(dir / "globalsettings", c.text);
        TGlobalSettings gs(dir / "globalsettings");
        gs.Load();
        EXPECT_TRUE(gs.Loaded) << c.name;
        EXPECT_EQ(gs.Location, c.location) << c.name;
        EXPECT_EQ(gs.CheckForUpdates, c.updates) << c.name;
        EXPECT_EQ(gs.ProgramAnalytics, c.analytics) << c.name;
    }
}

TEST(GlobalSettings, MissingAndUnreadableFiles) {
    TempDir dir;
    TGlobalSettings missing(dir / "globalsettings");
    missing.Load();
    EXPECT_TRUE(missing.Loaded);
    EXPECT_EQ(missing.Location, 0);
    EXPECT_EQ(missing.CheckForUpdates, U);

    TGlobalSettings folder(dir.path());  // exists but is no readable file
    EXPECT_THROW(folder.Load(), EFileOpenError);
    EXPECT_FALSE(folder.Loaded);
}

TEST(GlobalSettings, DefaultFileIsBesideTheProgramAndEnsureLoadedReadsOnce) {
    TempDir program;
    SetProgramFolderOverride(program.path());
    WriteFile(program / "globalsettings", "[globalsettings]\nlocation=1\n");
    TGlobalSettings gs;
    EXPECT_EQ(gs.FilePath(), program.path() + "/globalsettings");
    gs.EnsureLoaded();
    EXPECT_EQ(gs.Location, 1);
    WriteFile(program / "globalsettings", "[globalsettings]\nlocation=0\n");
    gs.EnsureLoaded();
    EXPECT_EQ(gs.Location, 1);
    gs.Load();
    EXPECT_EQ(gs.Location, 0);
    SetProgramFolderOverride("");
}

TEST(GlobalSettings, StrToTriState) {
    EXPECT_EQ(StrToTriState("FALSE"), F);
    EXPECT_EQ(StrToTriState("True"), T);
    EXPECT_EQ(StrToTriState("null"), U);
    EXPECT_EQ(StrToTriState(""), U);
}

TEST(IniFile, WritingKeepsOtherLinesAndAddsMissingParts) {
    TempDir dir;
    const std::string path = dir / "globalsettings";
    WriteFile(path, "; set by the administrator\r\n[GlobalSettings]\r\ncheckforupdates=false\r\n\r\n[other]\r\nx=1\r\n");
    TMemIniFile ini(path);
    ini.WriteInteger("globalsettings", "location", 1);
    ini.WriteString("new", "k", "v");
    ini.UpdateFile();
    EXPECT_EQ(ReadFile(path),
              "; set by the administrator\r\n[GlobalSettings]\r\ncheckforupdates=false\r\nlocation=1\r\n\r\n"
              "[other]\r\nx=1\r\n[new]\r\nk=v\r\n");

    ini.WriteInteger("GLOBALSETTINGS", "Location", 0);  // replaces the value in place
    EXPECT_EQ(ini.ReadInteger("globalsettings", "location", 9), 0);
    EXPECT_EQ(ini.ReadSection("globalsettings"), (std::vector<std::string>{"checkforupdates", "location"}));
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"GlobalSettings", "other", "new"}));

    // A file that does not exist yet is created.
    TMemIniFile fresh(dir / "fresh");
    fresh.WriteInteger("globalsettings", "location", 1);
    fresh.UpdateFile();
    EXPECT_EQ(ReadFile(dir / "fresh"), "[globalsettings]\nlocation=1\n");
    TMemIniFile bad(dir / "no/such/folder/x");
    bad.WriteInteger("s", "k", 1);
    EXPECT_THROW(bad.UpdateFile(), EFileCreateError);
}

TEST(IniFile, TypedReads) {
    TMemIniFile ini;
    ini.SetText("[s]\nb1=1\nb2=false\nb3=maybe\nn= -12 \nbig=9999999999\n");
    EXPECT_TRUE(ini.ReadBool("s", "b1", false));
    EXPECT_FALSE(ini.ReadBool("s", "b2", true));
    EXPECT_TRUE(ini.ReadBool("s", "b3", true));
    EXPECT_EQ(ini.ReadInteger("s", "n", 0), -12);
    EXPECT_EQ(ini.ReadInteger("s", "big", 5), 5);
    EXPECT_EQ(ini.ReadInt64("s", "big", 5), 9999999999LL);
    EXPECT_EQ(ini.ReadString("s", "missing", "d"), "d");
    EXPECT_TRUE(ini.ValueExists("S", "N"));
    ini.DeleteKey("s", "n");
    EXPECT_FALSE(ini.ValueExists("s", "n"));
    ini.EraseSection("S");
    EXPECT_FALSE(ini.SectionExists("s"));
}

}  // namespace
