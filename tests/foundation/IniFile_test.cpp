/*
 * Checks the ini editor by comparing the exact bytes it saves and by reading typed values back.
 * Edits are made on the object, and UpdateFile is the step that has to reach the disk, so the file
 * is compared right after it. Section and key names match in either case, while the spelling
 * already in the text stays.
 */
#include "IniFile.h"

#include <gtest/gtest.h>

#include "JsonUtil.h"
#include "TestUtil.h"

using namespace morv;
using morvtest::ReadFile;
using morvtest::TempDir;
using morvtest::WriteFile;

namespace {

TEST(IniFile, WritingKeepsOtherLinesAndAddsMissingParts) {
    TempDir dir;
    const std::string path = dir / "globalsettings";
    WriteFile(path, "; set by the administrator\r\n[GlobalSettings]\r\ncheckforupdates=false\r\n\r\n[other]\r\nx=1\r\n");
    TMemIniFile ini(path);
    ini.WriteInteger("globalsettings", "location", 1);
    ini.WriteString("new", "k", "v");
    ini.UpdateFile();
    // The new key goes in after the last key of its section, ahead of the blank line, and takes
    // the CRLF ends of the existing text.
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
    // The value maybe is no Boolean, so b3 gives the default passed in. The spaces around -12 must
    // not stop it from being read.
    ini.SetText("[s]\nb1=1\nb2=false\nb3=maybe\nn= -12 \nbig=9999999999\n");
    EXPECT_TRUE(ini.ReadBool("s", "b1", false));
    EXPECT_FALSE(ini.ReadBool("s", "b2", true));
    EXPECT_TRUE(ini.ReadBool("s", "b3", true));
    EXPECT_EQ(ini.ReadInteger("s", "n", 0), -12);
    // 9999999999 is above the 32-bit limit of 2147483647, so the default comes back rather than a
    // cut-off number.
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
