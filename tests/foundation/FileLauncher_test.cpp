/*
 * Runs small real programs through TFileLauncher and checks their output, their exit code and the
 * time they take. ExecuteProcess reports through a TProcessResult, while RunProgramWithTimeout
 * throws on failure or, with true as last argument, returns whatever was printed. Time-outs and
 * the output limit must end the children of a program as well as the program. The last test works
 * on the state shared by all background tasks and restarts them before and after.
 */
#include "FileLauncher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "BackgroundTasks.h"
#include "TestUtil.h"

using namespace morv;

namespace {

// The launcher puts no shell in between, so tests that need a script name the shell as the
// program.
const std::string kSh = "/bin/sh";

// Uses the steady clock, so setting the system time during a run cannot change the result.
double SecondsOf(const std::function<void()>& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

TEST(FileLauncher, OutputAndExitCode) {
    EXPECT_EQ(TFileLauncher::RunProgramWithTimeout(kSh, {"-c", "printf abc"}, 5000, false), "abc");
    // A non-zero exit code counts as failure even though output arrived; the next call gets the
    // same output by ignoring the error.
    EXPECT_THROW(TFileLauncher::RunProgramWithTimeout(kSh, {"-c", "printf abc; exit 1"}, 5000, false),
                 EFileLauncherException);
    EXPECT_EQ(TFileLauncher::RunProgramWithTimeout(kSh, {"-c", "printf abc; exit 1"}, 5000, true), "abc");
    // Standard error is read and dropped.
    EXPECT_EQ(TFileLauncher::RunProgramWithTimeout(kSh, {"-c", "echo err >&2; printf out"}, 5000, false), "out");
}

TEST(FileLauncher, ArgumentsPassAsTheyStand) {
    // No shell between: blanks, quotes, ';' and '$(...)' reach the program unchanged, and an
    // empty argument is still one.
    const std::vector<std::string> args = {"%s|", "a b", "x;$(echo no)", "'q\"", "", "line\nbreak"};
    // printf repeats its format for each argument, so five arguments give five pieces ending in
    // "|". The empty one shows as the second bar of "||".
    EXPECT_EQ(TFileLauncher::RunProgramWithTimeout("/usr/bin/printf", args, 5000, false),
              "a b|x;$(echo no)|'q\"||line\nbreak|");
}

TEST(FileLauncher, TimeOutEndsTheProgram) {
    std::string out;
    const double quiet = SecondsOf([&] {
        EXPECT_THROW(TFileLauncher::RunProgramWithTimeout(kSh, {"-c", "printf start; sleep 20"}, 2000, false),
                     EFileLauncherException);
    });
    // The lower bound shows that the launcher waited for the 2000 ms and did not fail at once; the
    // upper one shows that it did not sit out the 20 s sleep.
    EXPECT_GE(quiet, 1.9);
    EXPECT_LT(quiet, 6.0);
    // Still printing when the time is up: ended all the same, with what it printed so far.
    const double busy = SecondsOf([&] {
        out = TFileLauncher::RunProgramWithTimeout("/usr/bin/yes", {}, 1000, true);
    });
    EXPECT_LT(busy, 5.0);
    EXPECT_GT(out.size(), 0u);
    const TProcessResult r = TFileLauncher::ExecuteProcess(kSh, {"-c", "sleep 20"}, 300);
    EXPECT_TRUE(r.TimedOut);
    // An ended program has no exit code of its own to report, so 255 stands in its place.
    EXPECT_EQ(r.ExitCode, 255);
    EXPECT_FALSE(r.Ok);
    // A program that closes its output but keeps running is ended too, children included.
    const double closed = SecondsOf([&] {
        // The shell closes its ends of both pipes at once, so the reader sees the end of output
        // while the process lives on. The time-out must therefore cover the wait for the process
        // too, or this would take 20 s.
        const TProcessResult c = TFileLauncher::ExecuteProcess(kSh, {"-c", "exec >/dev/null 2>&1; sleep 20"}, 500);
        EXPECT_TRUE(c.TimedOut);
    });
    EXPECT_LT(closed, 5.0);
}

TEST(FileLauncher, MissingProgram) {
    try {
        TFileLauncher::RunProgramWithTimeout("/nonexistent/tool", {"x"}, 1000, false);
        FAIL() << "no exception";
    } catch (const EFileLauncherException& e) {
        EXPECT_STREQ(e.what(), "Failed to open: /nonexistent/tool");
    }
    EXPECT_EQ(TFileLauncher::RunProgramWithTimeout("/nonexistent/tool", {}, 1000, true), "");
    EXPECT_THROW(TFileLauncher::RunProgram("/nonexistent/tool", ""), EFileLauncherException);
}

TEST(FileLauncher, RunProgramWaitsForTheEnd) {
    morvtest::TempDir dir;
    const std::string script = dir / "tool.sh";
    morvtest::WriteFile(script, "#!/bin/sh\nsleep 0.5\ntouch \"$0.done\"\nprintf '[%s]%s' \"$1\" \"$#\"\n");
    chmod(script.c_str(), 0755);
    std::string out;
    const double waited = SecondsOf([&] { out = TFileLauncher::RunProgram(script, ""); });
    // Slightly under the script's half second, to leave room for timer rounding.
    EXPECT_GE(waited, 0.45);
    EXPECT_TRUE(morvtest::Exists(script + ".done"));
    EXPECT_EQ(out, "[]1");  // the empty text is one argument
    morvtest::WriteFile(script, "#!/bin/sh\nexit 3\n");
    EXPECT_THROW(TFileLauncher::RunProgram(script, "x"), EFileLauncherException);
}

namespace {

// Whether the process is gone (or only waits to be reaped).
bool ProcessEnded(const std::string& pid) {
    const std::string text = morvtest::Exists("/proc/" + pid + "/stat") ? morvtest::ReadFile("/proc/" + pid + "/stat") : "";
    // The line reads like "1234 (sleep) S 1 ...". The name may itself hold brackets, so the state
    // is looked for after the last one.
    const size_t close = text.rfind(')');
    // No stat file leaves the text empty, which finds no bracket and counts as ended; "Z" is a
    // process that has ended but was not yet reaped.
    return close == std::string::npos || text.compare(close, 3, ") Z") == 0;
}

// Asks first and looks at the clock afterwards, so a process already gone passes whatever the
// limit.
bool EndsWithin(const std::string& pid, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!ProcessEnded(pid)) {
        if (std::chrono::steady_clock::now() > until) return false;
        ::usleep(20000);
    }
    return true;
}

}  // namespace

TEST(FileLauncher, TimeOutEndsTheChildrenThatHoldTheOutput) {
    // A child in the background keeps the output open, with its parent still waiting for it
    // or gone already.
    for (const char* script : {"sleep 30 & echo $!; wait", "sleep 30 & echo $!; exit 0"}) {
        // The shell prints the id of the sleep, which has inherited the output pipe. In the second
        // script the shell exits at once, yet the pipe stays open until the 500 ms are up. Killing
        // only the started process would miss the sleep.
        const TProcessResult r = TFileLauncher::ExecuteProcess(kSh, {"-c", script}, 500);
        EXPECT_TRUE(r.TimedOut) << script;
        std::string pid = r.StdOut;
        while (!pid.empty() && (pid.back() == '\n' || pid.back() == '\r')) pid.pop_back();
        // With an empty id the path would be /proc//stat, the statistics of the whole system, and
        // the check below would pass without a process.
        ASSERT_FALSE(pid.empty()) << script;
        EXPECT_TRUE(EndsWithin(pid, 3.0)) << script << ": the child " << pid << " still runs";
        // Clears away a sleep that outlived the check, so a failure leaves nothing running for the
        // rest of its 30 s.
        if (!ProcessEnded(pid)) ::kill(std::stoi(pid), SIGKILL);
    }
}

TEST(FileLauncher, OutputPastTheLimitEndsTheProgram) {
    // A program that never stops printing is ended long before its time-out, and keeps
    // no more than the limit in memory.
    TProcessResult r;
    const double took = SecondsOf([&] { r = TFileLauncher::ExecuteProcess("/usr/bin/yes", {}, 60000); });
    // Half of the time-out, so the size of the output and not the clock must have ended the
    // program.
    EXPECT_LT(took, 30.0);
    EXPECT_TRUE(r.OutputTooLarge);
    EXPECT_FALSE(r.TimedOut);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.StdOut.size(), TFileLauncher::kMaxOutputBytes);
    // The capacity counts as well: a string that grows by doubling could reserve far more than it
    // holds.
    EXPECT_LE(r.StdOut.capacity(), TFileLauncher::kMaxOutputBytes);
    // Lets go of the large buffer before the next run fills another.
    r = TProcessResult();
    try {
        // One yes floods standard error from the background while the other fills the output. Both
        // pipes have to be drained, and both processes have to end.
        TFileLauncher::RunProgramWithTimeout(kSh, {"-c", "yes >&2 & yes"}, 60000, false);
        FAIL() << "no exception";
    } catch (const EFileLauncherException& e) {
        EXPECT_STREQ(e.what(), "Failed to open: /bin/sh: its output went past 128 MB, so it was ended");
    }
}

TEST(FileLauncher, StoppingTheBackgroundTasksEndsTheProgramsTheyRun) {
    RestartBackgroundTasks();
    // Stays at -1 until the task is through, so the check for at least 0 shows that it finished.
    // Atomic, because the task writes on its own thread.
    std::atomic<int> taskMs{-1};
    std::atomic<bool> taskOk{true};
    // The task refers to locals of this test, so it must be over before they go out of scope; the
    // stop below waits for that.
    StartBackgroundTask([&] {
        const auto start = std::chrono::steady_clock::now();
        const TProcessResult r = TFileLauncher::ExecuteProcess(kSh, {"-c", "sleep 20"}, 30000);
        taskOk = r.Ok;
        taskMs = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    });
    ::usleep(100000);
    // A program of another thread is not ended.
    TProcessResult other;
    // A plain thread, not a background task. Its program is still asleep when the stop comes about
    // 100 ms later, so ending all running programs would be noticed here.
    std::thread mine([&] { other = TFileLauncher::ExecuteProcess(kSh, {"-c", "sleep 0.5; printf done"}, 5000); });
    ::usleep(100000);
    EXPECT_TRUE(StopBackgroundTasks(3000));
    // The result of the other program may be read only after this join.
    mine.join();
    RestartBackgroundTasks();
    EXPECT_FALSE(taskOk);
    EXPECT_GE(taskMs, 0);
    // Far below the 20 s sleep and the 30 s time-out, so it was the stop that ended the program.
    EXPECT_LT(taskMs, 2000);
    EXPECT_TRUE(other.Ok);
    EXPECT_EQ(other.StdOut, "done");
}
