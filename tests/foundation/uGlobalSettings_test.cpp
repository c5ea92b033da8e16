/*
 * Checks reading of an INI-like settings file whose values end up in plain fields of
 * TGlobalSettings. A new object holds 0 and unknown values with Loaded false; Load reads the file,
 * and EnsureLoaded does so only while nothing has been loaded. Files are written into temporary
 * folders, so each case starts from known content. Values that cannot be understood leave the
 * field at its creation value instead of failing the load.
 */
#include "uGlobalSettings.h"

#include <gtest/gtest.h>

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
    // A fresh folder per row keeps one row's file from reaching the next. Loaded must be true even
    // for the empty text, because it tells that a load went through, not that a key was found.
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
    // A missing file counts as loaded with the creation values, but a path that exists and cannot
    // be read throws and leaves Loaded false.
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
    // The file now says 0 while the object still holds 1. EnsureLoaded must keep the 1; only the
    // explicit Load further down picks up the 0.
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

}  // namespace
