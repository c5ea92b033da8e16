// Parameters of the windowed program, the start-up switches and the instance lock.
#include <gtest/gtest.h>

#include <filesystem>

#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include "CommandLineController.h"
#include "InstanceLock.h"
#include "ProcessParams.h"
#include "TestUtil.h"

using namespace morv;
using morvtest::TempDir;
using morvtest::WriteFile;

TEST(StartParams, SplitIntoMethodFileFilesAndFolders) {
    TempDir dir;
    // The trailing slash in cur lets names be appended directly. The block with photo.jpg first
    // passes the folder without it, so both spellings of the folder have to lead to the same
    // joined paths.
    const std::string cur = dir.path() + "/";
    WriteFile(cur + "photo.jpg", "x");
    WriteFile(cur + "a.MORV", "{}");
    WriteFile(cur + "sub/photo.jpg", "x");
    std::filesystem::create_directories(cur + "folder");
    {
        // Names without a folder part are looked up in cur and the order given is kept within each
        // list. missing.txt exists nowhere and is dropped without a trace: it lands in no list,
        // not even in Refused.
        const TCommandLineItems items =
            SplitCommandLine({cur + "a.MORV", "photo.jpg", "folder", "missing.txt", cur + "sub/photo.jpg"}, cur);
        // The extension is compared without regard to case, so .MORV counts as .morv.
        EXPECT_EQ(items.MethodFile, cur + "a.MORV");
        EXPECT_EQ(items.Files, (std::vector<std::string>{cur + "photo.jpg", cur + "sub/photo.jpg"}));
        EXPECT_EQ(items.Folders, (std::vector<std::string>{cur + "folder"}));
        EXPECT_TRUE(items.Refused.empty());
    }
    {
        // Named second, the list file is an ordinary item.
        const TCommandLineItems items = SplitCommandLine({"photo.jpg", cur + "a.MORV"}, dir.path());
        EXPECT_EQ(items.MethodFile, "");
        EXPECT_EQ(items.Files, (std::vector<std::string>{cur + "photo.jpg", cur + "a.MORV"}));
    }
    {
        // A path with a folder part is taken as it stands (relative to the working folder).
        const TCommandLineItems items = SplitCommandLine({"sub/photo.jpg"}, "/nowhere");
        // This relies on the working folder of the test run having no sub/photo.jpg of its own.
        EXPECT_TRUE(items.Files.empty());
    }
    {
        // A first parameter ending in .morv is the method file even when it does not exist.
        const TCommandLineItems items = SplitCommandLine({"lists/x.morv"}, cur);
        EXPECT_EQ(items.MethodFile, "lists/x.morv");
    }
}

TEST(StartParams, NonUtf8ParameterIsRefusedByName) {
    TempDir dir;
    // The byte E9 opens a three-byte sequence in UTF-8, and the dot after it cannot continue one,
    // so the name is not valid UTF-8.
    const std::string bad = dir.path() + "/caf\xE9.jpg";
    WriteFile(bad, "x");
    // The file was created above, so an empty Files list comes from the encoding and not from a
    // missing file.
    const TCommandLineItems items = SplitCommandLine({bad}, dir.path());
    EXPECT_TRUE(items.Files.empty());
    ASSERT_EQ(items.Refused.size(), 1u);
    const std::string msg = RefusedParametersMessage(items.Refused);
    // The message spells the bad byte as the four characters \xE9, which keeps the text itself
    // printable.
    EXPECT_NE(msg.find("caf\\xE9.jpg"), std::string::npos) << msg;
}

TEST(StartParams, SwitchesHandledOnlyWhenEveryParameterIsOne) {
    std::vector<std::string> ran;
    // The action is shared by all controllers and this one refers to the local vector ran, so it
    // is reset before the test ends.
    TCommandLineController::SwitchAction() = [&](const std::string& s) { ran.push_back(s); };
    EXPECT_TRUE(TCommandLineController({"registercontextmenu"}).Execute());
    EXPECT_TRUE(TCommandLineController({"addfileassociation", "clearsettings"}).Execute());
    // Parameters are taken in order: the switch in front has already run when the path makes
    // Execute return false. That run is the fourth entry expected in ran.
    EXPECT_FALSE(TCommandLineController({"registercontextmenu", "/tmp/photo.jpg"}).Execute());
    // Switches are case-sensitive, so this one runs nothing.
    EXPECT_FALSE(TCommandLineController({"RegisterContextMenu"}).Execute());
    EXPECT_FALSE(TCommandLineController(std::vector<std::string>{}).Execute());
    TCommandLineController::SwitchAction() = nullptr;
    EXPECT_EQ(ran, (std::vector<std::string>{"registercontextmenu", "addfileassociation", "clearsettings",
                                             "registercontextmenu"}));
}

TEST(InstanceLock, SharedLockHeldByEveryInstance) {
    TempDir dir;
    const std::string run = dir.path() + "/run";
    ::mkdir(run.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    // Locks taken with flock belong to the opened file, not to the process, so two objects in one
    // process can stand for two running instances.
    TInstanceLock first, second;
    ASSERT_TRUE(first.Acquire("MorvBatchRenamer")) << first.Error();
    ASSERT_TRUE(second.Acquire("MorvBatchRenamer")) << second.Error();
    EXPECT_EQ(first.FileName(), run + "/MorvBatchRenamer.lock");
    // While an instance runs nobody can take the lock for himself.
    int fd = ::open(first.FileName().c_str(), O_RDONLY);
    // LOCK_NB makes the call fail at once; without it the test would wait forever for locks it
    // holds itself.
    EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    first.Release();
    second.Release();
    // The exclusive lock is granted only after the last shared holder has let go, so both releases
    // are needed.
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ::close(fd);
    unsetenv("XDG_RUNTIME_DIR");
}

TEST(InstanceLock, ForeignOrOpenRuntimeFolderIsNotUsed) {
    TempDir dir;
    // The mode given to mkdir is cut down by the umask, so chmod sets the full 0777 afterwards.
    const std::string open = dir.path() + "/open";
    ::mkdir(open.c_str(), 0777);
    ::chmod(open.c_str(), 0777);
    setenv("XDG_RUNTIME_DIR", open.c_str(), 1);
    std::string error;
    const std::string folder = TInstanceLock::RuntimeFolder(error);
    // Only the refused folder is ruled out here; which folder is used in its place is left open.
    EXPECT_NE(folder, open);
    EXPECT_NE(error.find("open to other users"), std::string::npos) << error;
    // A link in place of the folder is refused too.
    const std::string link = dir.path() + "/link";
    ::symlink(dir.path().c_str(), link.c_str());
    // The link leads to an existing folder, so it is refused for being a link and not for a
    // missing target.
    setenv("XDG_RUNTIME_DIR", link.c_str(), 1);
    EXPECT_NE(TInstanceLock::RuntimeFolder(error), link);
    EXPECT_NE(error.find("is not a folder"), std::string::npos) << error;
    // A folder of another user (only root can make one here).
    if (geteuid() == 0) {
        // Mode 0700 keeps the check for open folders out of play, leaving the owner as the reason
        // for the refusal.
        const std::string foreign = dir.path() + "/foreign";
        ::mkdir(foreign.c_str(), 0700);
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
        setenv("XDG_RUNTIME_DIR", foreign.c_str(), 1);
        EXPECT_NE(TInstanceLock::RuntimeFolder(error), foreign);
        EXPECT_NE(error.find("belongs to another user"), std::string::npos) << error;
    }
    unsetenv("XDG_RUNTIME_DIR");
}
