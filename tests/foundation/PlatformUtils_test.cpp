/*
 * Runs the platform layer against real files, folders, links and pipes, and checks both what a
 * call returns and what it leaves on disk. Much of it holds the layer to one rule: rename, move
 * and copy never replace an entry that is already there, also across file systems or when another
 * program steps in midway. Hooks on single system calls stand in for that other program, changing
 * files at a chosen moment. Calls that return false are followed at once by a look at errno, since
 * a later call may change it. Further tests cover times, the trash, open files, temporary folders
 * and path texts.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <regex>

#include "Exception.h"
#include "FsHooks.h"
#include "PlatformUtils.h"
#include "TestUtil.h"

using namespace morv;
using morvtest::Exists;
using morvtest::ReadFile;
using morvtest::TempDir;
using morvtest::WriteFile;

namespace {

// Date-time (days since 1899-12-30) of a civil date and time.
TDateTime MakeDateTime(int y, unsigned m, unsigned d, int hh = 0, int mm = 0, int ss = 0) {
    using namespace std::chrono;
    // Counts whole days from the day numbered 0, so 1899-12-31 is 1. The time of day is added as a
    // fraction: 12:00 is 43200 / 86400 = 0.5.
    auto days = sys_days(year(y) / month(m) / day(d)) - sys_days(year(1899) / December / day(30));
    return days.count() + (hh * 3600 + mm * 60 + ss) / 86400.0;
}

// Unix seconds of a UTC civil time.
time_t UnixTime(int y, unsigned m, unsigned d, int hh = 0, int mm = 0, int ss = 0) {
    using namespace std::chrono;
    // The days are widened to time_t before the multiplication, which keeps dates after January
    // 2038 from overflowing where int has 32 bits.
    return static_cast<time_t>(sys_days(year(y) / month(m) / day(d)).time_since_epoch().count()) * 86400 +
           hh * 3600 + mm * 60 + ss;
}

// Uses lstat, so for a link the answer is about the link and not its target. A failure is reported
// with the path, and the caller then gets a zeroed struct.
struct stat StatOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

dev_t DeviceOf(const std::string& path) { return StatOf(path).st_dev; }

// Gives the message of a morv exception for comparison. If nothing is thrown the text in brackets
// comes back and fails that comparison, and exceptions of another type pass through to the test
// framework.
std::string ThrownMessage(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const morv::Exception& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

}  // namespace

// Covers each kind of target in turn. POSIX rename would silently replace dst.txt by a file and
// the empty folder by a folder, so those two pairs are the ones a plain rename call would get
// wrong.
TEST(PlatformRename, NeverReplacesAnExistingTarget) {
    TempDir dir;
    WriteFile(dir / "src.txt", "source bytes");
    WriteFile(dir / "dst.txt", "target bytes");
    WriteFile(dir / "full/inside.txt", "x");
    ASSERT_EQ(::mkdir((dir / "empty").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((dir / "srcdir").c_str(), 0755), 0);

    struct Case { std::string from, to; };
    for (const Case& c : {Case{"src.txt", "dst.txt"}, Case{"src.txt", "empty"}, Case{"srcdir", "empty"},
                          Case{"srcdir", "full"}, Case{"srcdir", "dst.txt"}}) {
        EXPECT_FALSE(TPlatformUtils::RenameFile(dir / c.from, dir / c.to)) << c.from << " -> " << c.to;
        // Both a file and a folder in the way are reported as EEXIST, where the system's own
        // rename could give ENOTDIR, EISDIR or ENOTEMPTY.
        EXPECT_EQ(errno, EEXIST) << c.from << " -> " << c.to;
        EXPECT_FALSE(TPlatformUtils::MoveFile(dir / c.from, dir / c.to)) << c.from << " -> " << c.to;
    }
    EXPECT_EQ(ReadFile(dir / "src.txt"), "source bytes");
    EXPECT_EQ(ReadFile(dir / "dst.txt"), "target bytes");
    EXPECT_EQ(ReadFile(dir / "full/inside.txt"), "x");
    EXPECT_TRUE(TPlatformUtils::DirectoryExists(dir / "srcdir"));
    EXPECT_TRUE(TPlatformUtils::DirectoryExists(dir / "empty"));
}

TEST(PlatformRename, LinksAtTheTargetAreNeverReplaced) {
    // Links to a file, to a folder and to nothing: rename, move and copy all leave them, and
    // what they point at, alone; across file systems as well.
    TempDir dir, shm("/dev/shm");
    for (const TempDir* place : {&dir, &shm}) {
        WriteFile(*place / "real.txt", "real");
        ASSERT_EQ(::mkdir((*place / "folder").c_str(), 0755), 0);
        ASSERT_EQ(::symlink("real.txt", (*place / "to-file").c_str()), 0);
        ASSERT_EQ(::symlink("folder", (*place / "to-folder").c_str()), 0);
        // The dangling link is the hard case: a check that follows links finds nothing at that
        // name and would treat it as free.
        ASSERT_EQ(::symlink("nowhere", (*place / "dangling").c_str()), 0);
    }
    WriteFile(dir / "src.txt", "source");
    WriteFile(dir / "srcdir/in.txt", "in");
    for (const TempDir* place : {&dir, &shm}) {
        for (const char* link : {"to-file", "to-folder", "dangling"}) {
            const std::string to = *place / link;
            EXPECT_FALSE(TPlatformUtils::MoveFile(dir / "src.txt", to)) << to;
            EXPECT_FALSE(TPlatformUtils::MoveFile(dir / "srcdir", to)) << to;
            EXPECT_FALSE(TPlatformUtils::CopyFile(dir / "src.txt", to)) << to;
            EXPECT_FALSE(TPlatformUtils::RenameFile(dir / "src.txt", to)) << to;
        }
        EXPECT_EQ(ReadFile(*place / "real.txt"), "real");
        // A target that is a link to a folder must not be read as a request to move into that
        // folder.
        EXPECT_FALSE(Exists(*place / "folder/src.txt"));
        EXPECT_FALSE(Exists(*place / "folder/srcdir"));
        // Writing through the dangling link would have created this file.
        EXPECT_FALSE(Exists(*place / "nowhere"));
    }
    EXPECT_EQ(ReadFile(dir / "src.txt"), "source");
    EXPECT_EQ(ReadFile(dir / "srcdir/in.txt"), "in");
}

TEST(PlatformRename, RenamesFilesAndFoldersToFreeNames) {
    TempDir dir;
    WriteFile(dir / "a.txt", "A");
    WriteFile(dir / "tree/x/y.txt", "Y");
    EXPECT_TRUE(TPlatformUtils::RenameFile(dir / "a.txt", dir / "b.txt"));
    EXPECT_FALSE(Exists(dir / "a.txt"));
    EXPECT_EQ(ReadFile(dir / "b.txt"), "A");
    EXPECT_TRUE(TPlatformUtils::MoveFile(dir / "tree", dir / "moved"));
    EXPECT_EQ(ReadFile(dir / "moved/x/y.txt"), "Y");
    // Renaming a path to itself keeps the entry.
    EXPECT_TRUE(TPlatformUtils::RenameFile(dir / "b.txt", dir / "b.txt"));
    EXPECT_EQ(ReadFile(dir / "b.txt"), "A");
    // A missing source fails.
    EXPECT_FALSE(TPlatformUtils::RenameFile(dir / "none.txt", dir / "other.txt"));
}

// On a case-sensitive file system these are ordinary renames to free names. On one that ignores
// case the new name already leads to the source itself, which must not count as taken.
TEST(PlatformRename, CaseOnlyRenameSucceeds) {
    TempDir dir;
    WriteFile(dir / "photo.jpg", "pixels");
    ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0755), 0);
    EXPECT_TRUE(TPlatformUtils::RenameFile(dir / "photo.jpg", dir / "Photo.JPG"));
    EXPECT_TRUE(TPlatformUtils::RenameFile(dir / "folder", dir / "FOLDER"));
    EXPECT_EQ(ReadFile(dir / "Photo.JPG"), "pixels");
    EXPECT_FALSE(Exists(dir / "photo.jpg"));
    EXPECT_TRUE(TPlatformUtils::DirectoryExists(dir / "FOLDER"));
    EXPECT_FALSE(Exists(dir / "folder"));
}

TEST(PlatformRename, SecondLinkUnderTheNewNameIsNotReplaced) {
    // Two names of one inode on a case-sensitive file system: the same file, but the new
    // name is an entry of its own and must stay.
    TempDir dir;
    WriteFile(dir / "a.txt", "shared");
    ASSERT_EQ(::link((dir / "a.txt").c_str(), (dir / "A.txt").c_str()), 0);
    // Device and inode are equal for both names, so that test alone cannot tell a second link from
    // another spelling of the same entry.
    EXPECT_TRUE(TPlatformUtils::SameFile(dir / "a.txt", dir / "A.txt"));
    EXPECT_FALSE(TPlatformUtils::RenameFile(dir / "a.txt", dir / "A.txt"));
    EXPECT_TRUE(Exists(dir / "a.txt"));
    EXPECT_TRUE(Exists(dir / "A.txt"));
}

TEST(PlatformRename, AnotherSpellingOfTheSamePathIsAlreadyDone) {
    // ./a, a doubled separator, a trailing separator or a linked folder name the entry itself:
    // there is nothing to move, and nothing is lost or left behind.
    TempDir dir;
    WriteFile(dir / "f/a.txt", "A");
    ASSERT_EQ(::mkdir((dir / "f/sub").c_str(), 0755), 0);
    WriteFile(dir / "f/sub/in.txt", "I");
    // The link gives f a second path, so alias/a.txt and f/a.txt are one entry although their
    // texts differ.
    ASSERT_EQ(::symlink((dir / "f").c_str(), (dir / "alias").c_str()), 0);
    struct Case { std::string from, to; };
    for (const Case& c : {Case{"f/a.txt", "f/./a.txt"}, Case{"f/a.txt", "f//a.txt"}, Case{"f/a.txt", "alias/a.txt"},
                          Case{"f/sub", "f/sub/"}, Case{"f/sub", "alias/sub"}}) {
        // Both calls report success and change nothing, which is why the same source can be used
        // again in the next line and in later cases.
        EXPECT_TRUE(TPlatformUtils::RenameFile(dir / c.from, dir / c.to)) << c.from << " -> " << c.to;
        EXPECT_TRUE(TPlatformUtils::MoveFile(dir / c.from, dir / c.to)) << c.from << " -> " << c.to;
    }
    EXPECT_EQ(ReadFile(dir / "f/a.txt"), "A");
    EXPECT_EQ(ReadFile(dir / "f/sub/in.txt"), "I");
    // A second hard link is another entry, whatever the spelling.
    ASSERT_EQ(::link((dir / "f/a.txt").c_str(), (dir / "f/b.txt").c_str()), 0);
    // Here alias/b.txt is the entry f/b.txt. It shares the inode with a.txt but has another name,
    // so it counts as taken.
    EXPECT_FALSE(TPlatformUtils::MoveFile(dir / "f/a.txt", dir / "alias/b.txt"));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_TRUE(Exists(dir / "f/a.txt"));
    EXPECT_TRUE(Exists(dir / "f/b.txt"));
}

TEST(PlatformMove, FolderIntoItselfIsRefused) {
    TempDir dir;
    WriteFile(dir / "photos/a.jpg", "jpeg");
    ASSERT_EQ(::symlink((dir / "photos").c_str(), (dir / "alias").c_str()), 0);
    // The targets lie below the source, twice by their text and once through the link, so
    // comparing path texts alone would miss the third.
    for (const char* to : {"photos/sub/photos", "photos/photos", "alias/x/y"}) {
        EXPECT_FALSE(TPlatformUtils::MoveFile(dir / "photos", dir / to)) << to;
        // EINVAL is also what the system's rename reports for this, so callers see one code
        // whichever way the move is refused.
        EXPECT_EQ(errno, EINVAL) << to;
    }
    EXPECT_EQ(ReadFile(dir / "photos/a.jpg"), "jpeg");
    // The refusal has to come before missing parent folders are made, or an empty sub would be
    // left in the source.
    EXPECT_FALSE(Exists(dir / "photos/sub"));
    // A name that merely starts like the folder is elsewhere.
    ASSERT_EQ(::mkdir((dir / "photos2").c_str(), 0755), 0);
    // The text photos is a prefix of photos2, so the test for being inside must compare whole path
    // parts.
    EXPECT_TRUE(TPlatformUtils::MoveFile(dir / "photos", dir / "photos2/photos"));
    EXPECT_EQ(ReadFile(dir / "photos2/photos/a.jpg"), "jpeg");
}

// ---- Another program at work between two calls of a move ---------------------------

// A file system that refuses RENAME_NOREPLACE: the layer checks the target itself, and
// `target` is made by someone else right after that check (at the first look at it, hard
// link or rename onto it).
class PlatformRenameFallback : public ::testing::Test {
protected:
    void SetUp() override {
        // Returning true refuses the call. Only calls with RENAME_NOREPLACE are refused, as on a
        // file system that knows rename but not this flag.
        fshooks::Hooks().RefuseRenameat2 = [](const std::string&, const std::string&, unsigned flags) {
            return (flags & RENAME_NOREPLACE) != 0;
        };
    }
    // Arranges for target to be made exactly once, at whichever moment comes first: an lstat that
    // does not find it, a hard link to it or a rename onto it. Several moments are needed because
    // the layer may reach the target by different calls.
    void PlantAfterTheCheck(const std::string& target, const std::string& content, bool asFolder = false) {
        // The flag is set before the entry is made, so a hook set off by that very work returns at
        // once. It also tells the test that the moment was reached.
        auto plant = [=, this] {
            if (planted) return;
            planted = true;
            if (asFolder)
                ::mkdir(target.c_str(), 0755);
            else
                WriteFile(target, content);
        };
        fshooks::Hooks().AfterLstat = [=](const std::string& path, int r) {
            // A result other than 0 means that the target was not found, which is the point where
            // a check would take the name for free.
            if (path == target && r != 0) plant();
        };
        fshooks::Hooks().BeforeLink = [=](const std::string& to) {
            if (to == target) plant();
        };
        fshooks::Hooks().BeforeRename = [=](const std::string& to) {
            if (to == target) plant();
        };
    }
    // The installed hooks refer to this fixture or to variables of a test body, so they must not
    // be called after those are gone.
    fshooks::TScope scope;
    bool planted = false;
    TempDir dir;
};

// The same results are expected as with the flag: free names work, and a taken one gives EEXIST
// with both sides unchanged, for a file as well as for a folder.
TEST_F(PlatformRenameFallback, RenamesAndRefusesAsWithTheFlag) {
    WriteFile(dir / "a.txt", "A");
    WriteFile(dir / "taken.txt", "T");
    WriteFile(dir / "tree/in.txt", "I");
    EXPECT_TRUE(TPlatformUtils::RenameFile(dir / "a.txt", dir / "b.txt"));
    EXPECT_TRUE(TPlatformUtils::RenameFile(dir / "tree", dir / "tree2"));
    EXPECT_FALSE(TPlatformUtils::RenameFile(dir / "b.txt", dir / "taken.txt"));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_FALSE(TPlatformUtils::RenameFile(dir / "tree2", dir / "taken.txt"));
    EXPECT_EQ(ReadFile(dir / "b.txt"), "A");
    EXPECT_EQ(ReadFile(dir / "taken.txt"), "T");
    EXPECT_EQ(ReadFile(dir / "tree2/in.txt"), "I");
    EXPECT_FALSE(Exists(dir / "a.txt"));
    // A fallback that links the new name and then removes the old one would show a count of 2 here
    // if the removal were missed.
    struct stat st = StatOf(dir / "b.txt");
    EXPECT_EQ(st.st_nlink, 1u);  // no second name left behind
}

TEST_F(PlatformRenameFallback, FileThatAppearsAfterTheCheckIsNotReplaced) {
    WriteFile(dir / "a.txt", "mine");
    PlantAfterTheCheck(dir / "b.txt", "someone else's");
    EXPECT_FALSE(TPlatformUtils::RenameFile(dir / "a.txt", dir / "b.txt"));
    EXPECT_EQ(errno, EEXIST);
    // Without this the test could pass with no one ever having stepped in.
    EXPECT_TRUE(planted);
    EXPECT_EQ(ReadFile(dir / "b.txt"), "someone else's");
    EXPECT_EQ(ReadFile(dir / "a.txt"), "mine");
}

TEST_F(PlatformRenameFallback, FolderAppearingAtTheTargetIsNeverReplaced) {
    // Another program makes an (empty) folder at the target while the rename is under way.
    // Its folder must stay: either it could not be made because the name was reserved, or
    // the rename fails.
    WriteFile(dir / "tree/in.txt", "I");
    const std::string target = dir / "tree2";
    // Stays false while the other program has not managed to make its folder, and later decides
    // which outcome is the right one.
    bool made = false;
    auto plant = [&] {
        // mkdir fails if the name is already reserved. In that case made stays false and the next
        // hook tries again.
        if (!made && ::mkdir(target.c_str(), 0755) == 0) {
            made = true;
            WriteFile(target + "/.mark", "theirs");
            ::unlink((target + "/.mark").c_str());  // empty again, so a rename could go over it
            // The inode number is written down because the path alone proves nothing: after a
            // rename over it, the same name would lead to a different folder.
            WriteFile(dir / "their-inode", std::to_string(StatOf(target).st_ino));
        }
    };
    fshooks::Hooks().AfterLstat = [&](const std::string& path, int r) {
        if (path == target && r != 0) plant();
    };
    fshooks::Hooks().BeforeRename = [&](const std::string& to) {
        if (to == target) plant();
    };
    const bool renamed = TPlatformUtils::RenameFile(dir / "tree", target);
    // Either outcome is accepted, but not a mix: if their folder came into being, it must still be
    // there and the source must be whole.
    if (made) {
        EXPECT_FALSE(renamed);
        EXPECT_EQ(std::to_string(StatOf(target).st_ino), ReadFile(dir / "their-inode"));
        EXPECT_EQ(ReadFile(dir / "tree/in.txt"), "I");
    } else {
        EXPECT_TRUE(renamed);
        EXPECT_EQ(ReadFile(target + "/in.txt"), "I");
    }
}

TEST(PlatformSameFile, DecidedByDeviceAndInode) {
    TempDir dir;
    WriteFile(dir / "one", "1");
    // Same contents as the first file on purpose, since equal bytes do not make two files the
    // same.
    WriteFile(dir / "two", "1");
    ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0755), 0);
    // The folder sub has to exist, because the system walks through it before it goes back up.
    EXPECT_TRUE(TPlatformUtils::SameFile(dir / "one", dir / "sub/../one"));
    EXPECT_FALSE(TPlatformUtils::SameFile(dir / "one", dir / "two"));
    EXPECT_FALSE(TPlatformUtils::SameFile(dir / "one", dir / "missing"));
    // This comparison is about the text of the names only, with no file involved, and case
    // matters.
    EXPECT_TRUE(SameFileName("a.jpg", "a.jpg"));
    EXPECT_FALSE(SameFileName("a.jpg", "A.jpg"));
}

TEST(PlatformCopy, RefusesAnExistingTarget) {
    TempDir dir;
    WriteFile(dir / "src.txt", "new contents");
    WriteFile(dir / "dst.txt", "old");
    EXPECT_FALSE(TPlatformUtils::CopyFile(dir / "src.txt", dir / "dst.txt"));
    EXPECT_EQ(ReadFile(dir / "dst.txt"), "old");
    EXPECT_EQ(ReadFile(dir / "src.txt"), "new contents");
}

TEST(PlatformCopy, CopiesContentsModeAndModifiedTime) {
    TempDir dir;
    // Three megabytes and 17 bytes, so the copy does not end on a block boundary and a lost tail
    // would show.
    std::string big(3 * 1024 * 1024 + 17, '\0');
    // The pattern repeats every 251 bytes. No power of two is a multiple of that, so a block of
    // such a size written at the wrong place gives different bytes.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 % 251);
    WriteFile(dir / "src.bin", big);
    ASSERT_EQ(::chmod((dir / "src.bin").c_str(), 0640), 0);
    // Access time first, modified time second. Both are far in the past, so a copy that kept the
    // current time could not match.
    timespec times[2] = {{1000000000, 0}, {1200000000, 500}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "src.bin").c_str(), times, 0), 0);

    ASSERT_TRUE(TPlatformUtils::CopyFile(dir / "src.bin", dir / "copy.bin"));
    EXPECT_EQ(ReadFile(dir / "copy.bin"), big);
    struct stat st = StatOf(dir / "copy.bin");
    // 0640 differs from the mode a new file usually gets, so a match means that it was set from
    // the source.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1200000000);
    EXPECT_TRUE(Exists(dir / "src.bin"));
}

TEST(PlatformCopy, FailsForFoldersAndMissingSourcesWithoutLeavingATarget) {
    TempDir dir;
    ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0755), 0);
    EXPECT_FALSE(TPlatformUtils::CopyFile(dir / "folder", dir / "copy"));
    EXPECT_FALSE(TPlatformUtils::CopyFile(dir / "missing", dir / "copy"));
    // Checked after both failures, as a target created before the source is opened would remain
    // here as an empty file.
    EXPECT_FALSE(Exists(dir / "copy"));
}

TEST(PlatformCopy, SourceThatIsAPipeFailsAtOnce) {
    // Opening a named pipe for reading waits for a writer: the copy must not hang on it.
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    WriteFile(dir / "file", "F");
    // The calls run in a child process because a hang in open cannot be undone from within the
    // same thread.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The alarm ends the child by its signal if it is still waiting after two seconds. _exit
    // leaves without the exit handlers and stream flushes that the child inherited from the test
    // program.
    if (child == 0) {
        ::alarm(2);
        const bool copied = TPlatformUtils::CopyFile(dir / "pipe", dir / "copy");
        // Comparing contents opens its files too, so it is held to the same rule about pipes.
        const bool same = TPlatformUtils::SameContents(dir / "file", dir / "pipe");
        ::_exit(copied || same ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // False when the alarm's signal ended the child, which is how a hang shows up here.
    EXPECT_TRUE(WIFEXITED(status)) << "the copy hung";
    if (WIFEXITED(status)) {
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    EXPECT_FALSE(Exists(dir / "copy"));
}

// The names in a folder, sorted.
std::vector<std::string> Names(const std::string& folder) {
    // The callback returns true to go on with the listing. Folders are listed in no fixed order,
    // so the names are sorted to allow a direct comparison.
    std::vector<std::string> names;
    TPlatformUtils::ListFolder(folder, [&](std::string_view name) {
        names.emplace_back(name);
        return true;
    });
    std::sort(names.begin(), names.end());
    return names;
}

TEST(PlatformCopy, TemporaryThatDiffersFromTheSourceIsNotPutInPlace) {
    // Something changes the temporary while it is written (a fault of the disk, another
    // program): the check against the source refuses it, and nothing takes the target name.
    TempDir dir;
    WriteFile(dir / "src.bin", std::string(100000, 's'));
    fshooks::TScope scope;
    // Overwrites the first s with an X. The size stays at 100000 bytes, so comparing sizes would
    // not notice and the contents have to be compared. pwrite leaves the file position alone, so
    // the copying itself goes on undisturbed.
    fshooks::Hooks().AfterCopyFileRange = [](int out) { ASSERT_EQ(::pwrite(out, "X", 1, 0), 1); };
    EXPECT_FALSE(TPlatformUtils::CopyFile(dir / "src.bin", dir / "copy.bin"));
    // Read directly after the failed call, as the detail belongs to the last failure.
    EXPECT_EQ(TPlatformUtils::LastFailureDetail(), "the copy differs from the source");
    EXPECT_FALSE(Exists(dir / "copy.bin"));
    // Only the source is left, so the refused temporary was removed as well.
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"src.bin"});
}

TEST(PlatformCopy, TemporariesOfEndedProcessesAreRemoved) {
    TempDir dir;
    // A child that ends at once supplies a process number that is no longer in use. It has to be
    // waited for, since until then it remains as a zombie and its number still counts as taken.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const std::string dead = std::to_string(child), own = std::to_string(::getpid());
    // The form is a fixed start, the process number and a running number. The number of the
    // process is what decides whether the entry is stale.
    WriteFile(dir / (".morv-copy-" + dead + "-0"), "part of a copy");
    ASSERT_EQ(::mkdir((dir / (".morv-copy-" + dead + "-1")).c_str(), 0700), 0);
    WriteFile(dir / (".morv-copy-" + dead + "-1/inside"), "part of a folder copy");
    // Kept: a running process's, a link, names of another form, another use.
    const std::vector<std::string> kept = {".morv-copy-" + own + "-0", ".morv-copy-" + dead + "-2",
                                           ".morv-copy-" + dead + "-x", ".morv-copy-" + dead,
                                           ".morv-rename-" + dead + "-0", "morv-copy-" + dead + "-0"};
    for (const std::string& name : kept) WriteFile(dir / name, "kept");
    // The loop above made this entry a plain file. It is swapped for a link, which must be kept
    // although its name has the right form and names an ended process.
    ASSERT_EQ(::unlink((dir / kept[1]).c_str()), 0);
    ASSERT_EQ(::symlink("inside", (dir / kept[1]).c_str()), 0);

    std::vector<std::string> removed = TPlatformUtils::RemoveStaleCopies(dir.path());
    std::sort(removed.begin(), removed.end());
    // The result gives full paths of what was removed, and a folder counts once, without its
    // contents.
    EXPECT_EQ(removed, (std::vector<std::string>{dir / (".morv-copy-" + dead + "-0"), dir / (".morv-copy-" + dead + "-1")}));
    const std::vector<std::string> names = Names(dir.path());
    std::vector<std::string> expected = kept;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    // A folder that is not there gives an empty list and no exception.
    EXPECT_TRUE(TPlatformUtils::RemoveStaleCopies(dir / "missing").empty());
}

// The folder copy of a move across file systems, made under a temporary name in `folder`
// before it gets its own.
bool IsTopCopyFolder(const std::string& path, const std::string& folder) {
    // True only for the temporary folder itself: the path must start with the prefix and have no
    // further separator. With /t as the folder, /t/.morv-copy-7-0 passes and /t/.morv-copy-7-0/sub
    // does not.
    return path.rfind(folder + "/.morv-copy-", 0) == 0 && path.find('/', folder.size() + 1) == std::string::npos;
}

class PlatformCrossDevice : public ::testing::Test {
protected:
    void SetUp() override {
        // On one file system a move is a plain rename and none of the copying below would run, so
        // the tests are skipped instead of passing for nothing.
        if (DeviceOf(disk_.path()) == DeviceOf(shm_.path()))
            GTEST_SKIP() << "the temporary folder and /dev/shm are on one file system";
    }
    TempDir disk_;
    TempDir shm_{"/dev/shm"};
};

TEST_F(PlatformCrossDevice, MoveOfAFileCopiesChecksAndDeletesTheSource) {
    WriteFile(disk_ / "song.mp3", "audio data");
    timespec times[2] = {{1300000000, 0}, {1400000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (disk_ / "song.mp3").c_str(), times, 0), 0);

    ASSERT_TRUE(TPlatformUtils::MoveFile(disk_ / "song.mp3", shm_ / "song.mp3"));
    EXPECT_FALSE(Exists(disk_ / "song.mp3"));
    EXPECT_EQ(ReadFile(shm_ / "song.mp3"), "audio data");
    // The copy is a new file, so its modified time matches only if it was set from the source.
    EXPECT_EQ(StatOf(shm_ / "song.mp3").st_mtim.tv_sec, 1400000000);

    // And back with the plain rename routine refused: it stays on one file system.
    EXPECT_FALSE(TPlatformUtils::RenameFile(shm_ / "song.mp3", disk_ / "song.mp3"));
    EXPECT_EQ(errno, EXDEV);
    EXPECT_TRUE(Exists(shm_ / "song.mp3"));
}

TEST_F(PlatformCrossDevice, MoveOntoAnExistingTargetLeavesBoth) {
    WriteFile(disk_ / "a.txt", "source");
    WriteFile(shm_ / "a.txt", "target");
    WriteFile(disk_ / "dir/f.txt", "in folder");
    // The folder at the target is empty, yet the move must refuse it and not merge into it.
    ASSERT_EQ(::mkdir((shm_ / "dir").c_str(), 0755), 0);
    EXPECT_FALSE(TPlatformUtils::MoveFile(disk_ / "a.txt", shm_ / "a.txt"));
    EXPECT_FALSE(TPlatformUtils::MoveFile(disk_ / "dir", shm_ / "dir"));
    EXPECT_EQ(ReadFile(disk_ / "a.txt"), "source");
    EXPECT_EQ(ReadFile(shm_ / "a.txt"), "target");
    EXPECT_EQ(ReadFile(disk_ / "dir/f.txt"), "in folder");
    EXPECT_FALSE(Exists(shm_ / "dir/f.txt"));
}

TEST_F(PlatformCrossDevice, MoveOfAFolderCopiesTheWholeTree) {
    WriteFile(disk_ / "album/cover.jpg", "jpeg");
    WriteFile(disk_ / "album/.hidden", "h");
    WriteFile(disk_ / "album/cd1/01.flac", std::string(200000, 'f'));
    // The link's target is relative, so copied as text it leads to the copied cover in the new
    // place. Following it would have made a second picture file.
    ASSERT_EQ(::symlink("cover.jpg", (disk_ / "album/link.jpg").c_str()), 0);
    ASSERT_EQ(::chmod((disk_ / "album/cd1").c_str(), 0750), 0);

    ASSERT_TRUE(TPlatformUtils::MoveFile(disk_ / "album", shm_ / "album"));
    EXPECT_FALSE(Exists(disk_ / "album"));
    EXPECT_EQ(ReadFile(shm_ / "album/cover.jpg"), "jpeg");
    EXPECT_EQ(ReadFile(shm_ / "album/.hidden"), "h");
    EXPECT_EQ(ReadFile(shm_ / "album/cd1/01.flac"), std::string(200000, 'f'));
    EXPECT_EQ(StatOf(shm_ / "album/cd1").st_mode & 07777, 0750u);
    char target[64] = {};
    // readlink adds no terminating NUL. The zeroed buffer, filled up to one byte less than its
    // size, supplies it.
    ASSERT_GT(::readlink((shm_ / "album/link.jpg").c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "cover.jpg");
}

TEST_F(PlatformCrossDevice, FolderMoveKeepsWhatChangedInTheSourceDuringTheMove) {
    // Another program writes into the source folder after its copy was made and checked and
    // before the source is deleted: the new file and the edited one must survive.
    WriteFile(disk_ / "album/a.txt", "first");
    WriteFile(disk_ / "album/b.txt", "second");
    WriteFile(disk_ / "album/sub/c.txt", "third");
    const std::string to = shm_ / "album";
    fshooks::TScope scope;
    bool changed = false;
    // Setting the times of the topmost temporary folder serves as the signal that the tree below
    // it has been copied. Matching any path would fire too early, on a file or folder inside.
    fshooks::Hooks().AfterUtimensat = [&](const std::string& path) {
        if (!IsTopCopyFolder(path, shm_.path()) || changed) return;
        // Set before the writes so that the change happens a single time, even if the times of
        // this folder are set again.
        changed = true;
        WriteFile(disk_ / "album/new.txt", "written during the move");
        WriteFile(disk_ / "album/b.txt", "second, edited");
    };
    // The result is false although the complete copy is in place, because the source could not be
    // removed completely. Callers must not read false as nothing having happened.
    EXPECT_FALSE(TPlatformUtils::MoveFile(disk_ / "album", to));
    ASSERT_TRUE(changed);
    EXPECT_EQ(ReadFile(disk_ / "album/new.txt"), "written during the move");
    EXPECT_EQ(ReadFile(disk_ / "album/b.txt"), "second, edited");
    // What did not change is in the copy only; the copy is whole.
    EXPECT_FALSE(Exists(disk_ / "album/a.txt"));
    EXPECT_FALSE(Exists(disk_ / "album/sub"));
    EXPECT_EQ(ReadFile(to + "/a.txt"), "first");
    // The copy holds the text from before the edit, which is why the edited source must not be
    // deleted: it is the only place with the new text.
    EXPECT_EQ(ReadFile(to + "/b.txt"), "second");
    EXPECT_EQ(ReadFile(to + "/sub/c.txt"), "third");
}

TEST_F(PlatformCrossDevice, TrashedFolderThatCouldNotLeaveWholeKeepsItsTrashInfo) {
    // The trash is on the disk, the folder in /dev/shm: the move copies. When the source
    // cannot go completely, the copy in the trash must stay listed (its info file kept).
    setenv("XDG_DATA_HOME", (disk_ / "data").c_str(), 1);
    WriteFile(shm_ / "old/a.txt", "first");
    fshooks::TScope scope;
    bool changed = false;
    // The trash lies below the data folder that the environment variable names, so the test does
    // not touch the user's own trash.
    const std::string copy = disk_ / "data/Trash/files/old";
    fshooks::Hooks().AfterUtimensat = [&](const std::string& path) {
        // The same signal as in a plain move, but with the trash's files folder as the place where
        // the temporary copy is made.
        if (!IsTopCopyFolder(path, disk_ / "data/Trash/files") || changed) return;
        changed = true;
        WriteFile(shm_ / "old/new.txt", "written during the move");
    };
    // Moving to the trash reports an incomplete move by an exception, where MoveFile returns
    // false.
    EXPECT_THROW(TPlatformUtils::MoveToRecycleBin(shm_ / "old"), Exception);
    ASSERT_TRUE(changed);
    EXPECT_EQ(ReadFile(shm_ / "old/new.txt"), "written during the move");
    EXPECT_EQ(ReadFile(copy + "/a.txt"), "first");
    // Without the info file the copy would lie in the trash with no record of where it came from.
    EXPECT_TRUE(Exists(disk_ / "data/Trash/info/old.trashinfo"));
}

TEST(PlatformFolders, ForceDirectoriesCreatesMissingParents) {
    TempDir dir;
    // The trailing separator must not count as one more folder with an empty name.
    EXPECT_TRUE(TPlatformUtils::ForceDirectories(dir / "a/b/c/"));
    EXPECT_TRUE(TPlatformUtils::DirectoryExists(dir / "a/b/c"));
    EXPECT_TRUE(TPlatformUtils::ForceDirectories(dir / "a/b"));  // already there
    WriteFile(dir / "file", "x");
    // A plain file stands where a parent folder is needed, so the call fails and must leave that
    // file alone.
    EXPECT_FALSE(TPlatformUtils::ForceDirectories(dir / "file/sub"));
    EXPECT_EQ(ReadFile(dir / "file"), "x");
}

// The last part expects exactly 2500000 ticks for a quarter of a second. A double of about 45000
// days resolves only some 0.6 microseconds, or 6 ticks, so the exact match relies on rounding to a
// coarser step.
TEST(PlatformTimes, DateTimeToFileTimeUsesTheRulesOfTheDate) {
    // The rules are spelled out, so the test does not depend on the machine's zone or its zone
    // files. In this notation -1 means one hour ahead of UTC.
    morvtest::SetTimeZone("CET-1CEST,M3.5.0,M10.5.0/3");
    const TFileTime unixEpoch = 116444736000000000ULL;
    // A file time counts steps of 100 nanoseconds, so a second is 10000000 of them, added to the
    // count at the start of 1970.
    auto fileTimeOf = [&](time_t t) { return unixEpoch + static_cast<TFileTime>(t) * 10000000ULL; };
    // Summer: UTC+2, winter: UTC+1, whatever today is.
    EXPECT_EQ(TPlatformUtils::DateTimeToFileTime(MakeDateTime(2024, 7, 1, 12), true),
              fileTimeOf(UnixTime(2024, 7, 1, 10)));
    EXPECT_EQ(TPlatformUtils::DateTimeToFileTime(MakeDateTime(2024, 1, 15, 12), true),
              fileTimeOf(UnixTime(2024, 1, 15, 11)));
    // With false the date and time are taken as UTC, so 12:00 stays 12:00 even in summer.
    EXPECT_EQ(TPlatformUtils::DateTimeToFileTime(MakeDateTime(2024, 7, 1, 12), false),
              fileTimeOf(UnixTime(2024, 7, 1, 12)));
    // Milliseconds are kept.
    EXPECT_EQ(TPlatformUtils::DateTimeToFileTime(MakeDateTime(2024, 7, 1, 12) + 0.25 / 86400, false),
              fileTimeOf(UnixTime(2024, 7, 1, 12)) + 2500000);
    // And back.
    EXPECT_NEAR(TPlatformUtils::FileTimeToDateTime(fileTimeOf(UnixTime(2024, 7, 1, 10)), true),
                MakeDateTime(2024, 7, 1, 12), 1e-9);
}

TEST(PlatformTimes, SetFileTimesWritesModifiedAndAccessed) {
    morvtest::SetTimeZone("UTC0");
    TempDir dir;
    WriteFile(dir / "f.txt", "x");
    // The order is created, accessed, modified. Linux has no call to set a birth time, so the year
    // 2001 is not looked for afterwards and Created is only expected to be positive.
    TPlatformUtils::SetFileTimes(dir / "f.txt", MakeDateTime(2001, 1, 1), MakeDateTime(2010, 5, 6, 7, 8, 9),
                                 MakeDateTime(2020, 2, 29, 23, 59, 58));
    struct stat st = StatOf(dir / "f.txt");
    EXPECT_EQ(st.st_atim.tv_sec, UnixTime(2010, 5, 6, 7, 8, 9));
    EXPECT_EQ(st.st_mtim.tv_sec, UnixTime(2020, 2, 29, 23, 59, 58));

    TPlatformFileInfo info;
    ASSERT_TRUE(TPlatformUtils::GetFileInfo(dir / "f.txt", info));
    EXPECT_TRUE(info.Exists);
    EXPECT_FALSE(info.IsFolder);
    EXPECT_EQ(info.Size, 1);
    // The tolerance is in days: 1e-8 of a day is a little under a millisecond.
    EXPECT_NEAR(info.Modified, MakeDateTime(2020, 2, 29, 23, 59, 58), 1e-8);
    EXPECT_NEAR(info.Accessed, MakeDateTime(2010, 5, 6, 7, 8, 9), 1e-8);
    EXPECT_GT(info.Created, 0);  // birth time, else the modified time

    // A value of 0 (unknown) leaves that time alone.
    TPlatformUtils::SetFileTimes(dir / "f.txt", 0, 0, MakeDateTime(2021, 3, 4));
    // The access time set earlier must still be there, so the zero was not written as a date in
    // 1899.
    st = StatOf(dir / "f.txt");
    EXPECT_EQ(st.st_atim.tv_sec, UnixTime(2010, 5, 6, 7, 8, 9));
    EXPECT_EQ(st.st_mtim.tv_sec, UnixTime(2021, 3, 4));
}

TEST(PlatformTimes, SetPathTimesChangesOnlyTheModifiedTimeOfAFolder) {
    morvtest::SetTimeZone("UTC0");
    TempDir dir;
    ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0755), 0);
    timespec times[2] = {{1111111111, 0}, {1222222222, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "folder").c_str(), times, 0), 0);

    // The arguments are created and modified, and there is none for the access time, which
    // therefore has to stay as it was.
    TPlatformUtils::SetPathTimes(dir / "folder", 0, MakeDateTime(2015, 6, 1, 8));
    struct stat st = StatOf(dir / "folder");
    EXPECT_EQ(st.st_mtim.tv_sec, UnixTime(2015, 6, 1, 8));
    EXPECT_EQ(st.st_atim.tv_sec, 1111111111);

    TPlatformUtils::SetPathTimes(dir / "folder", MakeDateTime(2000, 1, 1), 0);  // nothing to set here
    EXPECT_EQ(StatOf(dir / "folder").st_mtim.tv_sec, UnixTime(2015, 6, 1, 8));
}

TEST(PlatformTimes, MissingPathsRaise) {
    TempDir dir;
    // 40000 is a valid date, so the missing path is the only reason to fail. The two calls are
    // told apart by their messages, file here and path below.
    EXPECT_EQ(ThrownMessage([&] { TPlatformUtils::SetFileTimes(dir / "none", 1, 40000, 40000); }),
              "Could not open file");
    EXPECT_EQ(ThrownMessage([&] { TPlatformUtils::SetPathTimes(dir / "none", 0, 40000); }), "Could not open path");
    TPlatformFileInfo info;
    // Filled in beforehand to show that a failed call resets the structure, so no old values
    // remain for the caller to use.
    info.Size = 5;
    EXPECT_FALSE(TPlatformUtils::GetFileInfo(dir / "none", info));
    EXPECT_FALSE(info.Exists);
    EXPECT_EQ(info.Size, 0);
}

class PlatformTrash : public ::testing::Test {
protected:
    // Points the trash at a temporary folder before each test. It has to be set before the first
    // move to the trash, which would otherwise go to the user's own.
    void SetUp() override { setenv("XDG_DATA_HOME", data_.path().c_str(), 1); }
    std::string Trash(const std::string& rel) const { return data_ / ("Trash/" + rel); }
    TempDir data_;
    TempDir work_;
};

TEST_F(PlatformTrash, FileLandsInTheTrashWithItsInfo) {
    // A space and a percent sign both need escaping in the info file but stay as they are in the
    // name of the trashed file.
    const std::string original = work_ / "my photo%1.jpg";
    WriteFile(original, "picture");
    // Taken before the move so that the deletion date can be compared with the clock.
    const time_t before = ::time(nullptr);
    TPlatformUtils::MoveToRecycleBin(original);
    EXPECT_FALSE(Exists(original));
    EXPECT_EQ(ReadFile(Trash("files/my photo%1.jpg")), "picture");

    const std::string info = ReadFile(Trash("info/my photo%1.jpg.trashinfo"));
    std::smatch m;
    // The whole text has to match, so an additional line or a missing last line end fails. The two
    // groups hold the path and the date.
    ASSERT_TRUE(std::regex_match(info, m,
                                 std::regex("\\[Trash Info\\]\nPath=(.*)\nDeletionDate=(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d)\n")))
        << info;
    // The space becomes %20 and the percent sign %25, so %1 turns into %251. The separators are
    // left alone.
    EXPECT_EQ(m[1].str(), work_.path() + "/my%20photo%251.jpg");
    // The deletion date is the local time of the move.
    char expected[32];
    struct tm tmv {};
    localtime_r(&before, &tmv);
    std::strftime(expected, sizeof expected, "%Y-%m-%dT%H:%M", &tmv);
    // Sixteen characters reach up to the minute, as in 2024-07-01T12:30. Seconds are left out
    // because the move takes place a little after the time was noted.
    EXPECT_EQ(m[2].str().substr(0, 16), expected);
}

TEST_F(PlatformTrash, SameNameTwiceGetsAUniqueEntry) {
    WriteFile(work_ / "a/notes.txt", "first");
    WriteFile(work_ / "b/notes.txt", "second");
    TPlatformUtils::MoveToRecycleBin(work_ / "a/notes.txt");
    TPlatformUtils::MoveToRecycleBin(work_ / "b/notes.txt");
    EXPECT_EQ(ReadFile(Trash("files/notes.txt")), "first");
    // The number goes before the extension, so the trashed file keeps its type.
    EXPECT_EQ(ReadFile(Trash("files/notes.2.txt")), "second");
    // The info file takes the new name of the entry, while its Path line still gives the original
    // name and folder.
    EXPECT_NE(ReadFile(Trash("info/notes.2.txt.trashinfo")).find("Path=" + work_.path() + "/b/notes.txt\n"),
              std::string::npos);
}

TEST_F(PlatformTrash, FolderMovesWithItsContent) {
    WriteFile(work_ / "folder/sub/deep.txt", "deep");
    TPlatformUtils::MoveToRecycleBin(work_ / "folder");
    EXPECT_FALSE(Exists(work_ / "folder"));
    EXPECT_EQ(ReadFile(Trash("files/folder/sub/deep.txt")), "deep");
    // A folder gets one info file for itself and is moved as a whole.
    EXPECT_TRUE(Exists(Trash("info/folder.trashinfo")));
}

TEST_F(PlatformTrash, MissingPathRaises) {
    const std::string missing = work_ / "gone.txt";
    // A missing file is reported by an exception with the full path, not by a return value.
    EXPECT_EQ(ThrownMessage([&] { TPlatformUtils::MoveToRecycleBin(missing); }),
              "File or directory does not exist: " + missing);
}

TEST(PlatformMisc, TickCountAdvancesAndPathListIsEmpty) {
    auto t1 = TPlatformUtils::GetTickCount();
    ::usleep(20000);
    auto t2 = TPlatformUtils::GetTickCount();
    // The sleep is 20 milliseconds, and 15 leaves room for a coarse clock.
    EXPECT_GE(t2 - t1, 15u);
    // The upper limit allows for a busy machine, but a counter in microseconds would show about
    // 20000 and fail.
    EXPECT_LT(t2 - t1, 5000u);
    EXPECT_FALSE(TPlatformUtils::IsInPathList("/"));
    EXPECT_FALSE(TPlatformUtils::IsInPathList("/home"));
}

TEST(PlatformUtf8, ValidityAndDisplay) {
    struct Case { std::string text; bool valid; std::string shown; };
    // The overlong pair spells a slash in two bytes and the surrogate case encodes U+D800. Both
    // have the shape of UTF-8 but are not allowed in it. In the last case E9 announces three bytes
    // but a t follows, so only that one byte is escaped and the t stays readable.
    const Case cases[] = {
        {"plain/ascii.txt", true, "plain/ascii.txt"},
        {"caf\xC3\xA9", true, "caf\xC3\xA9"},
        {"\xF0\x9F\x98\x80", true, "\xF0\x9F\x98\x80"},
        {"bad\xFFname", false, "bad\\xFFname"},
        {"cut\xC3", false, "cut\\xC3"},
        {"overlong\xC0\xAF", false, "overlong\\xC0\\xAF"},
        {"surrogate\xED\xA0\x80", false, "surrogate\\xED\\xA0\\x80"},
        {"latin1 \xE9t\xE9", false, "latin1 \\xE9t\\xE9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PathIsValidUtf8(c.text), c.valid) << c.shown;
        // Valid text comes back unchanged, and each invalid byte becomes \x with two upper-case
        // hex digits, so the result can always be shown.
        EXPECT_EQ(PathForDisplay(c.text), c.shown);
    }
}

TEST(PlatformFile, CreateNewNeverOpensAnExistingFileOrALink) {
    TempDir dir;
    WriteFile(dir / "old", "kept");
    ASSERT_EQ(::symlink((dir / "missing").c_str(), (dir / "link").c_str()), 0);
    for (const char* name : {"old", "link"}) {
        TPlatformFile file;
        // The link points at nothing, so an open that follows it would find the name free and
        // create the file missing. The link itself has to count as existing.
        EXPECT_FALSE(file.CreateNew(dir / name, 0600)) << name;
        EXPECT_EQ(errno, EEXIST) << name;
        EXPECT_FALSE(file.IsOpen());
    }
    EXPECT_EQ(ReadFile(dir / "old"), "kept");
    EXPECT_FALSE(Exists(dir / "missing"));  // nothing was made through the link

    TPlatformFile file;
    ASSERT_TRUE(file.CreateNew(dir / "new", 0600, true));
    EXPECT_TRUE(file.WriteAt("0123456789", 0));
    // Replaces the 4 and the 5, so the file now reads 0123ab6789 and is still ten bytes long.
    EXPECT_TRUE(file.WriteAt("ab", 4));
    char buf[16];
    size_t done = 0;
    EXPECT_TRUE(file.ReadAt(buf, 3, 3, done));
    // Only the first done bytes of the buffer are filled and nothing terminates them, so the
    // string is built with the length.
    EXPECT_EQ(std::string(buf, done), "3ab");
    // A read past the end brings what there is, and is no failure.
    EXPECT_TRUE(file.ReadAt(buf, sizeof buf, 8, done));
    // Sixteen bytes were asked for at position 8, but only two are left.
    EXPECT_EQ(std::string(buf, done), "89");
    TOpenFileInfo info;
    ASSERT_TRUE(file.GetInfo(info));
    EXPECT_TRUE(info.IsRegular);
    EXPECT_EQ(info.Size, 10);
    EXPECT_TRUE(file.Close());
    // 0600 gives nothing to group or others, so the usual umask has no bit to take away and the
    // mode can be compared exactly.
    EXPECT_EQ(StatOf(dir / "new").st_mode & 0777, 0600u);
}

TEST(PlatformFile, ReadsToTheEndFromAnyPosition) {
    TempDir dir;
    WriteFile(dir / "f", std::string(100000, 'x') + "end");
    TPlatformFile file;
    ASSERT_TRUE(file.OpenRead(dir / "f"));
    std::string all(200000, '\0');
    size_t done = 0;
    // One call has to go on until the buffer is full or the file ends, although a single system
    // read may return less. Here it ends at 100003 bytes with room to spare, which is still a
    // success.
    EXPECT_TRUE(file.Read(all.data(), all.size(), done));
    EXPECT_EQ(done, 100003u);
    // Position 99999 is the last x, so the four bytes from there are xend, exactly up to the end.
    EXPECT_TRUE(file.Seek(99999));
    EXPECT_TRUE(file.Read(all.data(), 4, done));
    EXPECT_EQ(all.substr(0, done), "xend");
    EXPECT_FALSE(TPlatformFile().OpenRead(dir / "none"));
    EXPECT_EQ(errno, ENOENT);
}

TEST(PlatformEntries, ExistenceListingAndReplacingOwnFiles) {
    TempDir dir;
    WriteFile(dir / "a", "1");
    WriteFile(dir / "b", "2");
    ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0700), 0);
    ASSERT_EQ(::symlink("nowhere", (dir / "dangling").c_str()), 0);
    // A check that follows links would report this name as free, and a later create or rename
    // would then meet the link.
    EXPECT_TRUE(TPlatformUtils::EntryExists(dir / "dangling"));  // the link itself counts
    EXPECT_TRUE(TPlatformUtils::IsLink(dir / "dangling"));
    EXPECT_FALSE(TPlatformUtils::EntryExists(dir / "none"));

    std::vector<std::string> names;
    EXPECT_TRUE(TPlatformUtils::ListFolder(dir.path(), [&](std::string_view name) {
        names.emplace_back(name);
        return true;
    }));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "dangling", "sub"}));
    int calls = 0;
    // Returns true for the first name and false for the second. Stopping early on request is no
    // failure, so the listing itself still returns true.
    EXPECT_TRUE(TPlatformUtils::ListFolder(dir.path(), [&](std::string_view) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2);  // stopped when asked
    EXPECT_FALSE(TPlatformUtils::ListFolder(dir / "none", [](std::string_view) { return true; }));
    EXPECT_EQ(errno, ENOENT);

    // The second path need not exist yet: sub/x/y is missing and is still judged to be on the same
    // file system.
    EXPECT_FALSE(TPlatformUtils::OnOtherFileSystem(dir / "sub", dir / "sub/x/y"));
    // A missing first path gives false, so false does not prove that both are on one file system.
    EXPECT_FALSE(TPlatformUtils::OnOtherFileSystem(dir / "none", dir / "a"));

    unsigned mode = 0;
    ASSERT_EQ(::chmod((dir / "b").c_str(), 0640), 0);
    EXPECT_TRUE(TPlatformUtils::RegularFilePermissions(dir / "b", mode));
    EXPECT_EQ(mode, 0640u);
    // Only regular files have permissions to report here, and a folder gives false.
    EXPECT_FALSE(TPlatformUtils::RegularFilePermissions(dir / "sub", mode));
    // The one call here that is meant to overwrite: b takes over the contents of a and a is gone,
    // where RenameFile would have refused.
    EXPECT_TRUE(TPlatformUtils::ReplaceFile(dir / "a", dir / "b"));
    EXPECT_EQ(ReadFile(dir / "b"), "1");
    EXPECT_FALSE(Exists(dir / "a"));
}

TEST(PlatformFile, WholeFilesAndReadsToTheEnd) {
    TempDir dir;
    const std::string big = std::string(70000, 'x') + "end";
    WriteFile(dir / "f", big);
    // Filled in beforehand to show that reading a whole file replaces the string. ReadToEnd
    // further down appends instead and keeps the bracket.
    std::string data = "old";
    EXPECT_TRUE(TPlatformUtils::ReadWholeFile(dir / "f", data));
    EXPECT_EQ(data, big);
    WriteFile(dir / "empty", "");
    EXPECT_TRUE(TPlatformUtils::ReadWholeFile(dir / "empty", data));
    EXPECT_EQ(data, "");
    EXPECT_FALSE(TPlatformUtils::ReadWholeFile(dir / "none", data));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(TPlatformUtils::ReadWholeFile(dir.path(), data));  // a folder
    // The system opens a folder without complaint, so the error has to come from the reading step
    // or a check of the type.
    EXPECT_EQ(errno, EISDIR);

    TPlatformFile file;
    ASSERT_TRUE(file.OpenRead(dir / "f"));
    // The file has 70003 bytes, so five are left from here: the last two x and the word end.
    ASSERT_TRUE(file.Seek(69998));
    std::string tail = "<";
    EXPECT_TRUE(file.ReadToEnd(tail));
    EXPECT_EQ(tail, "<xxend");
    TOpenFileInfo info;
    ASSERT_EQ(::chmod((dir / "f").c_str(), 0751), 0);
    // The mode was changed after the file had been opened, so the information comes from the file
    // as it is now and not from the time of opening.
    EXPECT_TRUE(file.GetInfo(info));
    EXPECT_EQ(info.Permissions, 0751u);
    EXPECT_EQ(info.Size, static_cast<std::int64_t>(big.size()));
}

TEST(PlatformEntries, KindsOfEntriesAndFollowedIdentity) {
    TempDir dir;
    WriteFile(dir / "file", "1");
    WriteFile(dir / "tool", "#!/bin/sh\n");
    ASSERT_EQ(::chmod((dir / "tool").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0700), 0);
    ASSERT_EQ(::symlink("file", (dir / "link").c_str()), 0);
    ASSERT_EQ(::symlink("tool", (dir / "toollink").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    struct Case {
        const char* name;
        bool regular, executable;
    };
    // The link cases show the difference: a regular file is judged by the entry itself, so both
    // links fail, while an executable is judged by what the link leads to, so toollink passes. The
    // folder has its execute bit set and still must not count as a program.
    for (const Case& c : {Case{"file", true, false}, Case{"tool", true, true}, Case{"sub", false, false},
                          Case{"link", false, false}, Case{"toollink", false, true}, Case{"pipe", false, false},
                          Case{"none", false, false}}) {
        EXPECT_EQ(TPlatformUtils::RegularFileExists(dir / c.name), c.regular) << c.name;
        EXPECT_EQ(TPlatformUtils::IsExecutableFile(dir / c.name), c.executable) << c.name;
    }
    EXPECT_FALSE(TPlatformUtils::IsExecutableFile(""));

    // A link is its own entry unless links are followed.
    EXPECT_FALSE(TPlatformUtils::SameFile(dir / "link", dir / "file"));
    EXPECT_TRUE(TPlatformUtils::SameFile(dir / "link", dir / "file", true));
    EXPECT_FALSE(TPlatformUtils::SameFile(dir / "link", dir / "tool", true));
    // Two identical texts are not enough: with nothing there, no identity can be compared.
    EXPECT_FALSE(TPlatformUtils::SameFile(dir / "none", dir / "none", true));
}

TEST(PlatformFolders, TemporaryFoldersAreMadeFreshAndRemovedWhenEmpty) {
    TempDir dir;
    // The six X are a pattern that the call replaces in the string it is given. Both strings start
    // out the same, so different results show that each call picks a new name.
    std::string first = dir / "work-XXXXXX", second = first;
    ASSERT_TRUE(TPlatformUtils::CreateTemporaryFolder(first));
    ASSERT_TRUE(TPlatformUtils::CreateTemporaryFolder(second));
    EXPECT_NE(first, second);
    EXPECT_EQ(first.substr(0, first.size() - 6), dir / "work-");
    // Only the owner may enter, from the moment the folder is made.
    EXPECT_EQ(StatOf(first).st_mode & 0777, 0700u);
    WriteFile(first + "/inside", "x");
    // Removing is not recursive, so a folder that still holds files stays as it is.
    EXPECT_FALSE(TPlatformUtils::RemoveFolder(first));  // not empty
    EXPECT_TRUE(TPlatformUtils::RemoveFolder(second));
    EXPECT_FALSE(Exists(second));
    std::string bad = dir / "none/x-XXXXXX";
    // Missing parents are not made along the way, and the call fails.
    EXPECT_FALSE(TPlatformUtils::CreateTemporaryFolder(bad));
}

TEST(PlatformProcess, EnvironmentFoldersAndProgramPath) {
    setenv("MORV_TEST_VALUE", "a value", 1);
    EXPECT_EQ(TPlatformUtils::EnvironmentVariable("MORV_TEST_VALUE"), "a value");
    unsetenv("MORV_TEST_VALUE");
    // A variable that is not set reads as empty text, so callers cannot tell it from one that is
    // set to nothing.
    EXPECT_EQ(TPlatformUtils::EnvironmentVariable("MORV_TEST_VALUE"), "");

    const char* before = std::getenv("TMPDIR");
    // The value is copied because setenv may make the pointer from getenv invalid. After that,
    // before is only tested for null, to know whether the variable was set at all.
    const std::string saved = before ? before : "";
    // Only an absolute path is taken. A relative one would change its meaning with the current
    // folder, so it falls back to /tmp, as an empty value does.
    for (const auto& [value, folder] : {std::pair<const char*, const char*>{"/var/tmp/x", "/var/tmp/x"},
                                        {"relative/tmp", "/tmp"},
                                        {"", "/tmp"}}) {
        setenv("TMPDIR", value, 1);
        EXPECT_EQ(TPlatformUtils::TemporaryFolder(), folder) << value;
    }
    // Put back as it was, set or unset, because later tests in this process make temporary folders
    // as well.
    if (before) setenv("TMPDIR", saved.c_str(), 1);
    else unsetenv("TMPDIR");

    const std::string exe = TPlatformUtils::ProgramFilePath();
    // Ties the test to the name of the test program: if the build target is renamed, this text has
    // to change with it.
    EXPECT_EQ(exe.substr(exe.rfind('/') + 1), "test_foundation");
    EXPECT_TRUE(TPlatformUtils::IsExecutableFile(exe));
    EXPECT_FALSE(TPlatformUtils::AccountHomeFolder().empty());
}

TEST(PlatformPaths, AbsolutePathsByTheirText) {
    const std::string cwd = TPlatformUtils::CurrentFolder();
    ASSERT_FALSE(cwd.empty());
    // The current folder is expected without links in it, otherwise the two texts would differ.
    EXPECT_EQ(cwd, TPlatformUtils::RealPath("."));
    // The paths are worked out from their text alone, so /a/b and x need not exist. Going up from
    // the root stays at the root, doubled and trailing separators go, and relative paths are put
    // behind the current folder.
    const std::pair<std::string, std::string> cases[] = {
        {"/a/b/../c/./d/", "/a/c/d"},
        {"/a//b", "/a/b"},
        {"/..", "/"},
        {"/", "/"},
        {"x/../y", cwd + "/y"},
        {".", cwd},
    };
    for (const auto& [path, absolute] : cases) EXPECT_EQ(TPlatformUtils::AbsolutePath(path), absolute) << path;
}
