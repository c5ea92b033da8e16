// A real morvc stopped while it works: signals, a closed output pipe, a copy cut off. The
// undo journal must hold exactly the pairs done, and no partial copy may carry a final name.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ConsoleTestUtil.h"

using namespace morvtest;

namespace {

off_t SizeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

// Names in a folder (without "." and "..").
std::set<std::string> NamesIn(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

// Waits until the condition holds; false when the time is up first.
template <class Fn>
bool WaitFor(Fn condition, int seconds = 60) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return false;
}

class InterruptedRun : public TConsoleTest {
protected:
    void SetUp() override {
        In = Path("in");
        std::filesystem::create_directories(In);
        List = Path("list.morv");
        WriteMethodList(List, {NewNameMethod("<Name>_x")});
    }
    void MakeFiles(int count) {
        for (int i = 0; i < count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "/f%05d.txt", i);
            const int fd = open((In + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            ASSERT_GE(fd, 0);
            close(fd);
        }
    }
    // The one journal of the run, checked against the folder: every pair was done (its new
    // name is there, its old one is not), and no other file was renamed. A pair is in the
    // journal before its file moves, so after a kill the last pair may be one that was not
    // done (lastMayBeUndone). Returns the pairs done.
    size_t CheckJournalAgainstFolder(bool lastMayBeUndone = false) {
        const std::vector<std::string> journals = Journals();
        EXPECT_EQ(journals.size(), 1u);
        if (journals.size() != 1) return 0;
        ordered_json j;
        try {
            j = ordered_json::parse(ReadFile(journals[0]));
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the journal is no valid JSON: " << e.what();
            return 0;
        }
        EXPECT_EQ(j["type"], "undo");
        EXPECT_EQ(j["batchmode"], "Rename");
        EXPECT_EQ(j["undotype"], "files");
        const std::set<std::string> names = NamesIn(In);
        size_t renamed = 0;
        for (const std::string& n : names)
            if (n.find("_x.") != std::string::npos) ++renamed;
        const auto& files = j["files"];
        size_t done = files.size();
        for (size_t i = 0; i < files.size(); ++i) {
            const std::string oldName = files[i]["oldfilename"], newName = files[i]["newfilename"];
            if (lastMayBeUndone && i + 1 == files.size() && Exists(oldName) && !Exists(newName)) {
                --done;
                continue;
            }
            EXPECT_TRUE(Exists(newName)) << newName;
            EXPECT_FALSE(Exists(oldName)) << oldName;
        }
        EXPECT_EQ(renamed, done) << "renamed files missing from the journal";
        return done;
    }
    std::string In, List;
};

// Files of the folder that the batch renamed so far.
size_t RenamedIn(const std::string& folder) {
    size_t n = 0;
    for (const std::string& name : NamesIn(folder)) n += name.find("_x.") != std::string::npos;
    return n;
}

class StopSignals : public InterruptedRun, public ::testing::WithParamInterface<int> {};

TEST_P(StopSignals, FinishTheItemWriteTheJournalAndEndWithExitCode1) {
    const int sig = GetParam();
    const int count = 20000;
    MakeFiles(count);
    TMorvcProcess run({"-e", List, "-p", In}, DataHome(), Path("out.txt"));
    ASSERT_TRUE(run.Started());
    // A signal once some hundred files are renamed.
    ASSERT_TRUE(WaitFor([&] { return RenamedIn(In) >= 300 || run.Ended(); }));
    ASSERT_FALSE(run.Ended()) << "the batch ended before it could be stopped";
    run.Signal(sig);
    ASSERT_TRUE(run.Wait(120));
    const std::string out = ReadFile(Path("out.txt"));
    size_t pairs = 0;
    if (sig == SIGKILL) {
        EXPECT_EQ(run.TermSignal(), SIGKILL);
        // The journal is whole and names every file that moved.
        pairs = CheckJournalAgainstFolder(true);
    } else {
        EXPECT_EQ(run.ExitCode(), 1) << out;
        EXPECT_NE(out.find(std::string("Error: The batch was stopped by SIG") + sigabbrev_np(sig)), std::string::npos)
            << out.substr(out.size() > 2000 ? out.size() - 2000 : 0);
        pairs = CheckJournalAgainstFolder();
    }
    EXPECT_GT(pairs, 0u);
    EXPECT_LT(pairs, static_cast<size_t>(count)) << "the signal did not stop the batch";
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignals, ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGKILL),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string("SIG") + sigabbrev_np(info.param);
                         });

TEST_F(InterruptedRun, ClosedOutputPipeDoesNotStopTheBatch) {
    // The reader of the output is gone before the first line (morvc ... | head -0).
    MakeFiles(300);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    TMorvcProcess run({"-e", List, "-p", In}, DataHome(), Path("out.txt"), fds[1]);
    close(fds[1]);
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.Wait(120));
    EXPECT_EQ(run.TermSignal(), 0) << "ended by a signal";
    EXPECT_EQ(CheckJournalAgainstFolder(), 300u);
    EXPECT_EQ(NamesIn(In).count("f00299_x.txt"), 1u);
}

TEST_F(InterruptedRun, StoppedCopyLeavesNoPartialFileUnderTheFinalName) {
    // A big file on tmpfs copied to the disk; the run is stopped while it copies.
    TempDir shm("/dev/shm");
    const std::string big = shm / "big.bin";
    {
        std::string block(1 << 20, '\0');
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 7 + 3);
        const int fd = open(big.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0);
        for (int i = 0; i < 384; ++i) ASSERT_EQ(write(fd, block.data(), block.size()), static_cast<ssize_t>(block.size()));
        close(fd);
    }
    const off_t size = SizeOf(big);
    const std::string out = Path("out");
    std::filesystem::create_directories(out);
    WriteMethodList(List, {NewNameMethod("<Name>")});
    TMorvcProcess run({"-e", List, "-f", big, "-m", "copy", "-d", out}, DataHome(), Path("out.txt"));
    ASSERT_TRUE(run.Started());
    // Anything in the target folder means the copy has begun.
    ASSERT_TRUE(WaitFor([&] { return !NamesIn(out).empty() || run.Ended(); }));
    run.Signal(SIGTERM);
    ASSERT_TRUE(run.Wait(120));
    const std::set<std::string> left = NamesIn(out);
    if (left.count("big.bin")) {
        // The copy was complete before the signal came: then it is whole and journaled.
        EXPECT_EQ(SizeOf(out + "/big.bin"), size);
        EXPECT_EQ(left.size(), 1u);
    } else {
        EXPECT_TRUE(left.empty()) << *left.begin() << " was left behind";
        EXPECT_EQ(run.ExitCode(), 1) << ReadFile(Path("out.txt"));
    }
    ASSERT_EQ(Journals().size(), 1u);
    const ordered_json j = ordered_json::parse(ReadFile(Journals()[0]));
    EXPECT_EQ(j["files"].size(), left.count("big.bin"));
    EXPECT_EQ(SizeOf(big), size);
}

}  // namespace
