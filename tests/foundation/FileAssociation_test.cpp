#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "FileAssociation.h"
#include "TestUtil.h"
#include "uConfig.h"

using namespace morv;
using morvtest::TempDir;
using morvtest::WriteFile;

namespace {

class FileAssociationTest : public ::testing::Test {
protected:
    TempDir data;
    void SetUp() override { setenv("XDG_DATA_HOME", data.path().c_str(), 1); }

    void Register(const std::string& program) {
        WriteFile(TFileAssociation::MimePackagePath(), TFileAssociation::MimePackageText());
        WriteFile(TFileAssociation::DesktopEntryPath(), TFileAssociation::DesktopEntryText(program));
    }
};

bool WaitForFile(const std::string& path) {
    for (int i = 0; i < 500; ++i) {
        if (morvtest::Exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace

TEST_F(FileAssociationTest, PathsLieInTheUserDataFolder) {
    EXPECT_EQ(TFileAssociation::MimePackagePath(), data / "mime/packages/morvane-morv.xml");
    EXPECT_EQ(TFileAssociation::DesktopEntryPath(), data / "applications/morvane-file.desktop");
}

TEST_F(FileAssociationTest, AnswersFromTheRegistrationFiles) {
    const std::string program = "/opt/Morvane/Morvane";
    TFileAssociation assoc(program);
    EXPECT_FALSE(assoc.IsAssociated());
    Register(program);
    EXPECT_TRUE(assoc.IsAssociated());
    EXPECT_FALSE(TFileAssociation("/opt/Other/Morvane").IsAssociated());
    EXPECT_FALSE(TFileAssociation("/opt/morvane/morvane").IsAssociated());  // paths are case-sensitive

    // Without the glob, or without the type in the desktop entry, there is no association.
    WriteFile(TFileAssociation::MimePackagePath(),
              "<mime-info><mime-type type=\"application/x-morvane\"><glob pattern=\"*.txt\"/></mime-type></mime-info>");
    EXPECT_FALSE(assoc.IsAssociated());
    Register(program);
    WriteFile(TFileAssociation::DesktopEntryPath(), "[Desktop Entry]\nExec=\"/opt/Morvane/Morvane\" %f\nMimeType=text/plain;\n");
    EXPECT_FALSE(assoc.IsAssociated());
    WriteFile(TFileAssociation::DesktopEntryPath(), "[Other Group]\nExec=\"/opt/Morvane/Morvane\" %f\nMimeType=application/x-morvane;\n");
    EXPECT_FALSE(assoc.IsAssociated());
    // As a desktop tool may write it: blanks around '=', other keys and groups.
    WriteFile(TFileAssociation::DesktopEntryPath(),
              "# made by hand\n[Desktop Entry]\nName=Morvane\nExec = \"/opt/Morvane/Morvane\" %f\n"
              "MimeType=text/plain;application/x-morvane;\n[Desktop Action x]\nExec=other\n");
    EXPECT_TRUE(assoc.IsAssociated());
}

TEST_F(FileAssociationTest, ProgramPathsWithSpecialCharactersRoundTrip) {
    for (const std::string program : {"/opt/my app/Morvane", "/o/\"q\"/$HOME/`x`/a\\b/100%/Morvane"}) {
        Register(program);
        EXPECT_TRUE(TFileAssociation(program).IsAssociated()) << program;
    }
    EXPECT_EQ(TFileAssociation::ExecLine("/a b/$x"), "\"/a b/\\$x\" %f");
}

TEST_F(FileAssociationTest, ConfigAsksForTheRunningProgram) {
    TConfig c;
    EXPECT_FALSE(c.IsFileAssociated());
    Register(GetProgramFilePath());
    EXPECT_TRUE(c.IsFileAssociated());

    EXPECT_FALSE(c.IsContextMenuRegistered());
    WriteFile(data / "nautilus/scripts/Morvane", "#!/bin/sh\n");
    EXPECT_TRUE(c.IsContextMenuRegistered());
}

TEST(StartProgram, PassesArgumentsWithoutAShell) {
    TempDir tmp;
    // A program whose name a shell would split and run in part.
    const std::string program = tmp / "my prog;touch pwned";
    std::filesystem::copy_file("/usr/bin/touch", program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    const std::string target = tmp / "a file; rm -rf x";
    ASSERT_TRUE(StartProgramDetached(program, {target}));
    EXPECT_TRUE(WaitForFile(target));
    EXPECT_FALSE(morvtest::Exists(tmp / "pwned"));

    // The switch is the one argument; the working folder is the caller's.
    const std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path(tmp.path());
    ASSERT_TRUE(StartProgramDetached(program, {kSwitchAddFileAssociation}));
    std::filesystem::current_path(cwd);
    EXPECT_TRUE(WaitForFile(tmp / "addfileassociation"));

    EXPECT_FALSE(StartProgramDetached(tmp / "missing", {"x"}));
}
