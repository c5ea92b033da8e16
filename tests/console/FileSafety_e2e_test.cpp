// End-to-end runs of morvc where the file operations could hit the wrong file or lose one:
// a file system without no-replace renames and hard links with another program at work,
// folder moves across mounts, extended attributes, paths with control characters, items of
// the wrong kind, folders renamed above their children, closed output streams.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ConsoleTestUtil.h"

using namespace morvtest;
using Lines = std::vector<std::string>;

namespace {

class FileSafety : public TConsoleTest {
protected:
    void SetUp() override {
        In = Path("in");
        List = Path("list.morv");
        std::filesystem::create_directories(In);
    }
    std::string In, List;
};

// A mount point below a test folder, removed again at the end; skips when mounting is not
// allowed here.
class TMount {
public:
    TMount(const std::string& source, const std::string& target, const char* type, unsigned long flags)
        : target_(target) {
        std::filesystem::create_directories(target);
        mounted_ = ::mount(source.c_str(), target.c_str(), type, flags, nullptr) == 0;
        if (!mounted_) error_ = std::strerror(errno);
    }
    ~TMount() {
        if (mounted_) ::umount2(target_.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return mounted_; }
    const std::string& Error() const { return error_; }

private:
    std::string target_, error_;
    bool mounted_ = false;
};

// Sets or clears the immutable flag of a file (which then cannot be deleted, even by root).
bool SetImmutable(const std::string& path, bool on) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return ok;
}

std::string XattrOf(const std::string& path, const char* name) {
    char value[256];
    const ssize_t n = getxattr(path.c_str(), name, value, sizeof value);
    return n < 0 ? std::string("<none>") : std::string(value, static_cast<size_t>(n));
}

// The pairs of the one journal of the undo folder.
std::vector<std::pair<std::string, std::string>> JournalPairs(const std::vector<std::string>& journals) {
    std::vector<std::pair<std::string, std::string>> pairs;
    EXPECT_EQ(journals.size(), 1u);
    if (journals.size() != 1) return pairs;
    const ordered_json j = ordered_json::parse(ReadFile(journals[0]));
    for (const auto& p : j["files"]) pairs.emplace_back(p["oldfilename"], p["newfilename"]);
    return pairs;
}

TEST_F(FileSafety, FileSystemWithoutNoReplaceRenamesNeverReplacesAnotherProgramsFile) {
    // The preloaded library refuses RENAME_NOREPLACE and hard links, as exFAT through FUSE
    // does, and writes a file of "another program" at each rename target just before the
    // rename, whenever that name is free at that moment.
    const std::string shim = std::string(MORV_BIN_DIR) + "/libmorv_test_noreplace.so";
    ASSERT_TRUE(Exists(shim)) << shim;
    const int count = 199;
    for (int i = 0; i < count; ++i) WriteFile(In + "/f" + std::to_string(i) + ".txt", "mine " + std::to_string(i));
    WriteMethodList(List, {NewNameMethod("<Name>_x")});
    const std::string log = Path("intruder.log");
    const TMorvcResult r = RunMorvc({"-e", List, "-p", In}, DataHome(), root_.path(),
                                    {"LD_PRELOAD=" + shim, "MORV_SHIM_INTRUDER=another program's file",
                                     "MORV_SHIM_LOG=" + log, "ASAN_OPTIONS=verify_asan_link_order=0"});
    // Every file another program made is still there, whole.
    for (const std::string& path : TMorvcResult::SplitLines(ReadFile(log)))
        EXPECT_EQ(ReadFile(path), "another program's file") << path << " was replaced";
    // Every file of the batch is still there, renamed (reported OK) or under its old name.
    std::set<std::string> contents;
    for (const std::string& name : ListFolder(In)) contents.insert(ReadFile(In + "/" + name));
    for (int i = 0; i < count; ++i) EXPECT_EQ(contents.count("mine " + std::to_string(i)), 1u) << i;
    size_t ok = 0;
    for (const std::string& line : r.ResultLines()) {
        if (line.rfind("Result: OK, ", 0) != 0) continue;
        ++ok;
        const size_t arrow = line.find("\" -> \"");
        const std::string target = line.substr(arrow + 6, line.size() - arrow - 7);
        EXPECT_EQ(ReadFile(target).rfind("mine ", 0), 0u) << target;
    }
    EXPECT_EQ(ok, JournalPairs(Journals()).size());
    EXPECT_EQ(ok, static_cast<size_t>(count)) << r.Out;  // the reservation keeps the names free for the batch
}

TEST_F(FileSafety, FolderMovedAcrossMountsWhoseSourceCannotGoIsJournaled) {
    // A bind mount: the same device, but rename() cannot cross it, so the folder is copied
    // and its source removed; one file of the source cannot be removed.
    const std::string disk = Path("disk"), mnt = Path("mnt");
    std::filesystem::create_directories(disk);
    TMount bind(disk, mnt, nullptr, MS_BIND);
    if (!bind.Mounted()) GTEST_SKIP() << "cannot make a bind mount here: " << bind.Error();
    WriteFile(In + "/album/a.txt", "first");
    WriteFile(In + "/album/sub/b.txt", "second");
    if (!SetImmutable(In + "/album/sub/b.txt", true)) GTEST_SKIP() << "the file system has no immutable flag";
    WriteMethodList(List, {NewNameMethod("<Name>")});
    const TMorvcResult r = Run({"-e", List, "-t", "folders", "-m", "move", "-d", mnt, "-f", In + "/album"});
    SetImmutable(In + "/album/sub/b.txt", false);
    EXPECT_EQ(r.ExitCode, 3) << r.Out << r.Err;
    EXPECT_EQ(ReadFile(mnt + "/album/a.txt"), "first");
    EXPECT_EQ(ReadFile(mnt + "/album/sub/b.txt"), "second");
    EXPECT_FALSE(Exists(In + "/album/a.txt"));
    EXPECT_EQ(ReadFile(In + "/album/sub/b.txt"), "second");
    ASSERT_EQ(r.ResultLines().size(), 1u) << r.Out;
    EXPECT_NE(r.ResultLines()[0].find("left in the source: \"" + In + "/album/sub/b.txt\""), std::string::npos)
        << r.ResultLines()[0];
    const auto pairs = JournalPairs(Journals());
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0], std::make_pair(In + "/album", mnt + "/album"));
}

TEST_F(FileSafety, MoveAcrossFileSystemsKeepsExtendedAttributesOrTheSource) {
    TempDir shm("/dev/shm");
    WriteFile(In + "/a.txt", "A");
    WriteFile(In + "/b.txt", "B");
    for (const char* name : {"/a.txt", "/b.txt"})
        if (setxattr((In + name).c_str(), "user.origin", "camera", 6, 0) != 0)
            GTEST_SKIP() << "no user attributes on " << In << ": " << std::strerror(errno);
    WriteMethodList(List, {NewNameMethod("<Name>")});
    TMorvcResult r = Run({"-e", List, "-m", "move", "-d", shm.path(), "-f", In + "/a.txt"});
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    EXPECT_EQ(ReadFile(shm / "a.txt"), "A");
    EXPECT_EQ(XattrOf(shm / "a.txt", "user.origin"), "camera");
    EXPECT_FALSE(Exists(In + "/a.txt"));

    // ramfs keeps no user attributes: the move fails and says why, the source stays.
    TMount ram("ramfs", Path("ram"), "ramfs", 0);
    if (!ram.Mounted()) GTEST_SKIP() << "cannot mount a ramfs here: " << ram.Error();
    r = Run({"-e", List, "-m", "move", "-d", Path("ram"), "-f", In + "/b.txt"});
    EXPECT_EQ(r.ExitCode, 3) << r.Out << r.Err;
    ASSERT_EQ(r.ResultLines().size(), 1u) << r.Out;
    EXPECT_NE(r.ResultLines()[0].find("the target cannot keep the extended attribute \"user.origin\""),
              std::string::npos)
        << r.ResultLines()[0];
    EXPECT_EQ(ReadFile(In + "/b.txt"), "B");
    EXPECT_EQ(XattrOf(In + "/b.txt", "user.origin"), "camera");
    EXPECT_EQ(ListFolder(Path("ram")), Lines{});
}

TEST_F(FileSafety, ItemsFileInUtf16WithoutMarkAndPathsWithControlCharacters) {
    // The working folder holds files that are not listed; only the listed one may move.
    Touch(In, {"listed.txt", "other.txt"});
    const std::string out = Path("out");
    WriteMethodList(List, {NewNameMethod("<Name>")});
    std::string utf16;
    for (char c : std::string("listed.txt\r\n")) {
        utf16 += c;
        utf16 += '\0';
    }
    WriteFile(Path("items.txt"), utf16);
    TMorvcResult r = Run({"-e", List, "-m", "move", "-d", out, "-i", Path("items.txt")}, In);
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    EXPECT_EQ(ListFolder(out), Lines{"listed.txt"});
    EXPECT_EQ(ListFolder(In), Lines{"other.txt"});

    // A NUL or another control character in a path refuses the run by that path.
    Touch(In, {"a", "b"});
    for (const std::string& bad : {std::string("a\0b", 3), std::string("a\tb"), std::string("a\x7f")}) {
        WriteFile(Path("items.txt"), In + "/" + bad + "\n" + In + "/other.txt\n");
        r = Run({"-e", List, "-m", "move", "-d", out, "-i", Path("items.txt")}, In);
        EXPECT_EQ(r.ExitCode, 1) << r.Out;
        EXPECT_NE(r.Out.find("Error: File name holds a control character: " + In + "/a\\x"), std::string::npos) << r.Out;
        EXPECT_EQ(ListFolder(In), (Lines{"a", "b", "other.txt"}));
        EXPECT_EQ(ListFolder(out), Lines{"listed.txt"});
    }
}

TEST_F(FileSafety, ItemOfTheOtherKindIsRefusedBeforeAnythingIsRenamed) {
    Touch(In, {"file.txt", "folder/inner.txt"});
    WriteMethodList(List, {NewNameMethod("<Name>_x")});
    TMorvcResult r = Run({"-e", List, "-f", In + "/file.txt;" + In + "/folder"});
    EXPECT_EQ(r.ExitCode, 2) << r.Out;
    EXPECT_NE(r.Out.find("Is a folder: " + In + "/folder"), std::string::npos) << r.Out;
    r = Run({"-e", List, "-t", "folders", "-f", In + "/folder;" + In + "/file.txt"});
    EXPECT_EQ(r.ExitCode, 2) << r.Out;
    EXPECT_NE(r.Out.find("Not a folder: " + In + "/file.txt"), std::string::npos) << r.Out;
    EXPECT_EQ(ListFolder(In, true), (Lines{"file.txt", "folder/", "folder/inner.txt"}));
    EXPECT_TRUE(Journals().empty());
}

TEST_F(FileSafety, ChildOfARenamedFolderIsRenamedBeforeItsParent) {
    std::filesystem::create_directories(In + "/parent/child");
    WriteMethodList(List, {NewNameMethod("<Name>_x")});
    // By name, descending: the parent stands first in the list, the child is renamed first.
    const TMorvcResult r = Run({"-e", List, "-t", "folders", "-s", "-p", In, "-od"});
    EXPECT_EQ(r.ExitCode, 0) << r.Out;
    EXPECT_EQ(ListFolder(In, true), (Lines{"parent_x/", "parent_x/child_x/"}));
    const auto pairs = JournalPairs(Journals());
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0], std::make_pair(In + "/parent/child", In + "/parent/child_x"));
    EXPECT_EQ(pairs[1], std::make_pair(In + "/parent", In + "/parent_x"));
}

TEST_F(FileSafety, LogFileIsWrittenOnceWithStandardOutputClosed) {
    // Enough result lines to fill the output buffer more than once.
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) names.push_back("file" + std::to_string(i) + ".txt");
    Touch(In, names);
    WriteMethodList(List, {NewNameMethod("<Name>")});
    const std::string log = Path("run.log");
    TMorvcProcess run({"-v", "-e", List, "-p", In, "-l", log}, DataHome(), Path("out.txt"), TMorvcProcess::kClosed);
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.Wait(60));
    EXPECT_EQ(run.ExitCode(), 0);
    const Lines lines = TMorvcResult::SplitLines(ReadFile(log), "\r\n");
    size_t results = 0;
    for (const std::string& l : lines) results += l.rfind("Result: ", 0) == 0;
    EXPECT_EQ(results, 300u);
}

TEST_F(FileSafety, NamesTheScanSkipsGoToTheLogFile) {
    Touch(In, {"good.txt", std::string("bad\xff.txt"), "tab\there.txt"});
    WriteMethodList(List, {NewNameMethod("<Name>")});
    const std::string log = Path("run.log");
    const TMorvcResult r = Run({"-v", "-e", List, "-p", In, "-l", log});
    EXPECT_EQ(r.ExitCode, 0) << r.Out;
    const std::string text = ReadFile(log);
    EXPECT_NE(text.find("Skipped a name that is not valid UTF-8: " + In + "/bad\\xFF.txt\r\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Skipped a name that holds a control character: " + In + "/tab\\x09here.txt\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(r.Err.find("Skipped a name that is not valid UTF-8"), std::string::npos) << r.Err;
    EXPECT_NE(text.find("Items: 1 files"), std::string::npos) << text;
}

TEST_F(FileSafety, MethodListOfTheWrongShapeNamesFileAndKey) {
    Touch(In, {"a.txt"});
    const struct {
        const char* Json;
        const char* Key;
    } cases[] = {
        {R"({"methods": {}})", "methods"},
        {R"({"methods": [3]})", "methods"},
        {R"([1, 2])", ""},
    };
    for (const auto& c : cases) {
        WriteFile(List, c.Json);
        const TMorvcResult r = Run({"-e", List, "-p", In});
        EXPECT_EQ(r.ExitCode, 1) << r.Out;
        std::string expected = "Error: Invalid type cast in \"" + List + "\"";
        if (*c.Key) expected += std::string(" at \"") + c.Key + "\"";
        EXPECT_NE(r.Out.find(expected), std::string::npos) << c.Json << "\n" << r.Out;
    }
}

}  // namespace
