/*
 * Checks where the program keeps its files, how a folder tree is copied and what counts as a file
 * extension. The data folder depends on the location entry in globalsettings, on XDG_DATA_HOME and
 * HOME, and on the program folder, so the fixture points these at temporary folders. The chosen
 * folder is cached after the first request, which is why a test that changes the location midway
 * has to clear the cache before it sees the change. Environment and override belong to the whole
 * process.
 */
#include "StuffPaths.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "Exception.h"
#include "FileAssociation.h"
#include "TestUtil.h"

using namespace morv;
using morvtest::Exists;
using morvtest::ReadFile;
using morvtest::TempDir;
using morvtest::WriteFile;

namespace {

// A program folder and a per-user data home of the test's own.
class AppPaths : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before any path is asked for, so that no test writes to the real user's data folder.
        setenv("XDG_DATA_HOME", home.path().c_str(), 1);
        SetProgramFolderOverride(program.path());
    }
    // An empty override brings back the real program folder, and GoogleTest runs this even after a
    // failed assertion.
    void TearDown() override { SetProgramFolderOverride(""); }

    // Folder paths end with a slash, so file names can be appended directly.
    std::string UserData() const { return home.path() + "/Quorbel/Morvane 4/Data/"; }
    std::string Portable() const { return program.path() + "/MorvData/"; }
    // The value is written as given, so tests can also pass words and empty text.
    void WriteLocation(const std::string& value) {
        WriteFile(program / "globalsettings", "[globalsettings]\nlocation=" + value + "\n");
    }

    // GoogleTest builds a new fixture object for each test, so both folders start out empty.
    TempDir program;
    TempDir home;
};

TEST_F(AppPaths, PortableLocationPutsEveryDataFileInMorvData) {
    WriteLocation("1");
    EXPECT_EQ(GetAppFilePath(TAppFileKind::afkDataFolder), Portable());
    EXPECT_EQ(GetAppFilePath(TAppFileKind::afkSettingsFile), Portable() + "config.json");
    EXPECT_EQ(GetAppFilePath(TAppFileKind::afkMethodsFile), Portable() + "methods.morv");
    EXPECT_EQ(GetAppFilePath(TAppFileKind::afkUpdateFile), Portable() + "update");
    EXPECT_EQ(GetAppFilePath(TAppFileKind::afkToolCache), Portable() + "exiftool.json");
    EXPECT_EQ(GetAppFilePath(TAppFileKind::afkUndoFolder), Portable() + "UndoLists/");
    // Nothing was written there: asking for the path has made the folder.
    EXPECT_TRUE(Exists(Portable()));
    EXPECT_FALSE(Exists(home / "Quorbel"));
}

TEST_F(AppPaths, OtherLocationsUseThePerUserFolder) {
    // Only 1 selects the portable folder; other numbers, words and an empty value all lead to the
    // per-user one.
    for (const char* value : {"2", "0", "abc", ""}) {
        WriteLocation(value);
        ClearDataFolderCache();
        EXPECT_EQ(GetAppFilePath(TAppFileKind::afkDataFolder), UserData()) << value;
    }
    ::unlink((program / "globalsettings").c_str());
    // A missing globalsettings file counts like any other location, but the answer of the last
    // loop pass has to be dropped first.
    ClearDataFolderCache();
    EXPECT_EQ(GetAppFilePath(TAppFileKind::afkSettingsFile), UserData() + "config.json");
    EXPECT_TRUE(Exists(UserData()));
    EXPECT_FALSE(Exists(Portable()));
}

TEST_F(AppPaths, ProgramFolderKinds) {
    const std::string p = program.path() + "/";
    EXPECT_EQ(GetAppFilePath(TAppFileKind::afkGlobalSettings), p + "globalsettings");
    EXPECT_EQ(GetAppFilePath(TAppFileKind::afkLanguageFolder), p + "Lang/");
    EXPECT_EQ(GetAppFilePath(TAppFileKind::afkProgramMethodsFolder), p + "BatchMethods/");
    // The same file name as afkToolCache, but this one lies beside the program and does not follow
    // the location.
    EXPECT_EQ(GetAppFilePath(TAppFileKind::afkProgramToolCache), p + "exiftool.json");
    EXPECT_THROW(GetAppFilePath(static_cast<TAppFileKind>(7)), Exception);
}

TEST_F(AppPaths, AskingForTheGlobalSettingsFileCreatesNoDataFolder) {
    // This file decides where the data folder is, so its path has to be found without settling or
    // creating that folder.
    GetAppFilePath(TAppFileKind::afkGlobalSettings);
    GetAppFilePath(TAppFileKind::afkLanguageFolder);
    EXPECT_FALSE(Exists(home / "Quorbel"));
    EXPECT_FALSE(Exists(Portable()));
}

TEST_F(AppPaths, DataFolderStaysCachedUntilCleared) {
    EXPECT_EQ(GetAppFilePath(TAppFileKind::afkDataFolder), UserData());
    WriteLocation("1");
    // The location already says portable, yet the cached folder still answers. Code that changes
    // the setting has to call ClearDataFolderCache.
    EXPECT_EQ(GetAppFilePath(TAppFileKind::afkSettingsFile), UserData() + "config.json");
    ClearDataFolderCache();
    EXPECT_EQ(GetAppFilePath(TAppFileKind::afkSettingsFile), Portable() + "config.json");
}

TEST_F(AppPaths, UserDataHomeFallsBackToLocalShare) {
    TempDir userHome;
    setenv("HOME", userHome.path().c_str(), 1);
    // An empty or relative value is treated as if the variable were not set.
    for (const char* xdg : {"", "relative/path"}) {
        setenv("XDG_DATA_HOME", xdg, 1);
        EXPECT_EQ(GetDataFolder(0), userHome.path() + "/.local/share/Quorbel/Morvane 4/Data/") << xdg;
    }
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(GetDataFolder(0), userHome.path() + "/.local/share/Quorbel/Morvane 4/Data/");
    // The location is passed in here, so neither globalsettings nor the cache has a say.
    EXPECT_EQ(GetDataFolder(1), Portable());
    EXPECT_FALSE(Exists(userHome / ".local"));  // GetDataFolder does not touch the disk
}

TEST(AppPathsDefault, ProgramFolderIsTheFolderOfTheRunningProgram) {
    SetProgramFolderOverride("");
    // MORV_BIN_DIR has to name the folder in which the test program itself is built.
    EXPECT_EQ(GetProgramFolder(), std::string(MORV_BIN_DIR) + "/");
}

TEST(CopyFolder, CopiesTreeSkippingDotEntriesAndReplacingFiles) {
    TempDir src, dst;
    WriteFile(src / "config.json", "new");
    WriteFile(src / "UndoLists/1.json", "undo");
    WriteFile(src / ".git/HEAD", "ref");
    WriteFile(src / ".hidden", "h");
    WriteFile(dst / "config.json", "old and longer");
    WriteFile(dst / "keep.txt", "mine");
    // Last-write time of the source is carried over with the flag off.
    struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
    // UTIME_OMIT leaves the access time alone; only the modification time is set, to a moment far
    // in the past that no fresh copy can have by chance.
    ASSERT_EQ(utimensat(AT_FDCWD, (src / "UndoLists/1.json").c_str(), times, 0), 0);

    // The first target does not exist and has to be made; the second already holds files and is
    // merged into.
    CopyFolderRecursive(src.path(), dst.path() + "/new", false);
    CopyFolderRecursive(src.path(), dst.path(), false);

    // The old text was longer than the new one, so a target that was not emptied first would show
    // leftover bytes.
    EXPECT_EQ(ReadFile(dst / "config.json"), "new");
    EXPECT_EQ(ReadFile(dst / "keep.txt"), "mine");
    EXPECT_EQ(ReadFile(dst / "new/UndoLists/1.json"), "undo");
    EXPECT_FALSE(Exists(dst / ".git"));
    EXPECT_FALSE(Exists(dst / ".hidden"));
    struct stat st {};
    ASSERT_EQ(stat((dst / "UndoLists/1.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);

    // With the flag on the copy gets the time of copying.
    TempDir dst2;
    CopyFolderRecursive(src.path(), dst2.path(), true);
    ASSERT_EQ(stat((dst2 / "UndoLists/1.json").c_str(), &st), 0);
    EXPECT_GT(st.st_mtim.tv_sec, 1000000000);
}

TEST(CopyFolder, KeepsPermissionBitsAndCopiesLinkedFilesAsFiles) {
    TempDir src, dst;
    WriteFile(src / "tool.sh", "#!/bin/sh\n");
    // An unusual mode, so that default permissions for new files cannot pass for copied ones.
    ASSERT_EQ(chmod((src / "tool.sh").c_str(), 0750), 0);
    WriteFile(src / "sub/inner.txt", "inner");
    ASSERT_EQ(symlink("tool.sh", (src / "linked.sh").c_str()), 0);
    ASSERT_EQ(symlink("sub", (src / "linkedfolder").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (src / "dangling").c_str()), 0);
    std::vector<std::string> failed;
    CopyFolderRecursive(src.path(), dst.path(), false, &failed);
    // Skipped links are not failures and do not appear in the list.
    EXPECT_TRUE(failed.empty());
    struct stat st {};
    // lstat looks at the entry itself; stat would follow a link and hide that one had been copied
    // as a link.
    ASSERT_EQ(lstat((dst / "tool.sh").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0750u);
    ASSERT_EQ(lstat((dst / "linked.sh").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(ReadFile(dst / "linked.sh"), "#!/bin/sh\n");
    EXPECT_EQ(ReadFile(dst / "sub/inner.txt"), "inner");
    EXPECT_NE(lstat((dst / "linkedfolder").c_str(), &st), 0);  // links to folders and dangling ones stay out
    EXPECT_NE(lstat((dst / "dangling").c_str(), &st), 0);

    CopyFolderRecursive(src / "none", dst.path(), false, &failed);
    // A source that cannot be read is reported by its path with a slash at the end.
    EXPECT_EQ(failed, (std::vector<std::string>{src / "none/"}));
}

TEST(CopyFolder, FolderInTheWayAndTargetInsideSource) {
    TempDir src;
    WriteFile(src / "a.txt", "a");
    WriteFile(src / "sub/b.txt", "b");
    TempDir dst;
    ASSERT_EQ(mkdir((dst / "a.txt").c_str(), 0777), 0);  // a folder where a file would go
    WriteFile(dst / "a.txt/inner", "x");
    CopyFolderRecursive(src.path(), dst.path(), false);
    // The folder in the way is neither replaced nor emptied, and the rest of the tree is still
    // copied.
    EXPECT_EQ(ReadFile(dst / "a.txt/inner"), "x");
    EXPECT_EQ(ReadFile(dst / "sub/b.txt"), "b");

    // A target below the source is not copied into itself.
    CopyFolderRecursive(src.path(), src / "sub/copy", false);
    EXPECT_EQ(ReadFile(src / "sub/copy/a.txt"), "a");
    // Without this rule the walk would come upon its own output below sub and copy it again.
    EXPECT_FALSE(Exists(src / "sub/copy/sub/copy"));
}

}  // namespace

namespace morv {
namespace {

TEST(ExtensionRule, OneRuleForNamesAndPaths) {
    // A dot counts only inside the last part and not as its first character: "/a.b/noext" and
    // ".bashrc" have no extension, while a dot at the end is an extension by itself.
    struct Case {
        const char* path;
        const char* ext;
    };
    const Case cases[] = {
        {"photo.jpg", ".jpg"},         {"archive.tar.gz", ".gz"},       {".bashrc", ""},
        {"noext", ""},                 {"/a.b/noext", ""},              {"/a/.hidden", ""},
        {"/a/b.txt", ".txt"},          {"/a/.config.json", ".json"},    {"trailing.", "."},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(PathExtension(c.path), c.ext) << c.path;
    EXPECT_EQ(NameExtensionDot(".bashrc"), std::string::npos);
    EXPECT_EQ(NameExtensionDot("a.b"), 1u);
    // The position counts from the start of the whole path, not of the last part.
    EXPECT_EQ(PathExtensionDot("/x.y/z.q"), 6u);
    EXPECT_EQ(PathLastPart("/x.y/z.q"), "z.q");
    EXPECT_EQ(PathLastPart("name"), "name");
    // After a final slash nothing is left, so a folder path gives an empty name.
    EXPECT_EQ(PathLastPart("/a/folder/"), "");
}

TEST(UserDataHomeRule, ARelativeXdgValueIsIgnoredEverywhere) {
    TempDir userHome;
    setenv("HOME", userHome.path().c_str(), 1);
    setenv("XDG_DATA_HOME", "relative/share", 1);
    EXPECT_EQ(UserDataHome(), userHome.path() + "/.local/share/");
    // Both functions have to agree, or files written through one would not be found through the
    // other.
    EXPECT_EQ(TFileAssociation::UserDataFolder(), userHome.path() + "/.local/share/");
    setenv("XDG_DATA_HOME", "/abs/share", 1);
    EXPECT_EQ(UserDataHome(), "/abs/share/");
    EXPECT_EQ(TFileAssociation::UserDataFolder(), "/abs/share/");
    // Removes the made-up folder, so that later tests do not resolve paths below it.
    unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace morv
