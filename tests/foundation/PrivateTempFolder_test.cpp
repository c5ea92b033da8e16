/*
 * Checks private temporary folders and program lookup against the real file system. Both folder
 * tests point TMPDIR at a scratch directory through TmpDirEnv, then build the folder object, so
 * the variable must be set first. The lookup test uses the process's own PATH and needs an sh
 * there.
 */
#include "PrivateTempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "FileLauncher.h"
#include "TestUtil.h"

using namespace morv;

namespace {

// TMPDIR for the test's lifetime.
struct TmpDirEnv {
    explicit TmpDirEnv(const std::string& value) {
        const char* old = std::getenv("TMPDIR");
        had_ = old != nullptr;
        // Copied because the setenv below may invalidate the pointer from getenv.
        if (old) old_ = old;
        setenv("TMPDIR", value.c_str(), 1);
    }
    ~TmpDirEnv() {
        if (had_) setenv("TMPDIR", old_.c_str(), 1);
        else unsetenv("TMPDIR");
    }
    // Tells a TMPDIR that was set but empty from one that was unset.
    bool had_ = false;
    std::string old_;
};

}  // namespace

TEST(PrivateTempFolder, OwnFolderFreshFilesRemovedAfter) {
    morvtest::TempDir base;
    TmpDirEnv env(base.path());
    std::string folder;
    {
        TPrivateTempFolder t("run.");
        ASSERT_TRUE(t.Ok());
        folder = t.Path();
        // rfind with position 0 can match only at the start, making this a prefix test.
        EXPECT_EQ(folder.rfind(base.path() + "/run.", 0), 0u);
        struct stat st {};
        ASSERT_EQ(stat(folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_TRUE(t.CreateFile("a.txt", "abc"));
        // Plain concatenation works only if Path() ends with a slash.
        EXPECT_EQ(morvtest::ReadFile(folder + "a.txt"), "abc");
        EXPECT_FALSE(t.CreateFile("a.txt", "other"));  // never over an existing file
        EXPECT_EQ(morvtest::ReadFile(folder + "a.txt"), "abc");
        EXPECT_FALSE(t.CreateFile("../x", "x"));
    }
    EXPECT_FALSE(morvtest::Exists(folder));
    EXPECT_TRUE(std::filesystem::is_empty(base.path()));
}

TEST(PrivateTempFolder, RefusedTemporaryFolderFallsBackToTmp) {
    morvtest::TempDir base;
    const std::string odd = base / "50%";
    std::filesystem::create_directories(odd);
    TmpDirEnv env(odd);
    // The '%' in "50%" is among the refused characters, so TMPDIR is passed over.
    TPrivateTempFolder t("run.", "\r\n%");
    ASSERT_TRUE(t.Ok());
    EXPECT_EQ(t.Path().rfind("/tmp/run.", 0), 0u);
    TPrivateTempFolder plain("run.");
    EXPECT_EQ(plain.Path().rfind(odd + "/run.", 0), 0u);
}

TEST(FileLauncher, FindOnPath) {
    EXPECT_EQ(TFileLauncher::FindOnPath("sh").empty(), false);
    EXPECT_TRUE(TFileLauncher::IsExecutable(TFileLauncher::FindOnPath("sh")));
    EXPECT_EQ(TFileLauncher::FindOnPath("no-such-program-here"), "");
    // A name containing a slash yields nothing.
    EXPECT_EQ(TFileLauncher::FindOnPath("bin/sh"), "");
}
