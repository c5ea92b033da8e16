/*
 * Runs an outside program to its end and gathers what it prints. RunProgram and
 * RunProgramWithTimeout are thin layers over ExecuteProcess, which reports failures in a
 * TProcessResult; the layers turn them into exceptions or, on request, ignore them. A run spawns
 * the child with two pipes, polls and drains both until they close or a limit is hit, kills the
 * process group if one was hit, and then reaps the child. That order matters: the kill comes
 * before the reaping, while the process id still belongs to the child.
 */
#include "FileLauncher.h"

#include "BackgroundTasks.h"
#include "PlatformUtils.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>

extern char** environ;

namespace morv {

namespace {

constexpr const char* kFailedToOpen = "Failed to open: ";

// Setting the descriptor to -1 makes a second call harmless and marks the pipe as finished for the
// read loop in ExecuteProcess.
void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Appends without letting the text's room grow past the limit: near it, the room is made
// for the limit exactly (the text's own growth would double it).
void AppendCapped(std::string& out, const char* data, size_t n, size_t limit) {
    // With the 64 KB limit of standard error, a full capacity of 40000 would double to 80000, so
    // the text moves to a buffer of 65536 instead. Drain never passes more than still fits, so
    // size plus n stays within the limit.
    if (out.size() + n > out.capacity() && out.capacity() * 2 > limit) {
        std::string bigger;
        bigger.reserve(std::max(limit, out.size() + n));
        bigger.append(out);
        out.swap(bigger);
    }
    out.append(data, n);
}

// Reads what is waiting on fd into out, keeping at most `limit` bytes (what comes beyond
// is read and dropped, and `over` set); false at the end of the stream.
bool Drain(int fd, std::string& out, size_t limit, bool& over) {
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            // The inner min keeps the unsigned subtraction from wrapping. With a limit of 65536,
            // 65000 bytes held and 1000 read, room is 536: those are kept, 464 are dropped and
            // over is set.
            const size_t room = limit - std::min(limit, out.size());
            const size_t keep = std::min(room, static_cast<size_t>(n));
            if (keep > 0) AppendCapped(out, buf, keep, limit);
            if (keep < static_cast<size_t>(n)) {
                over = true;
                return true;
            }
            // A short read is taken to mean the pipe is empty for now; anything arriving later
            // wakes the next poll.
            if (static_cast<size_t>(n) < sizeof buf) return true;
            continue;
        }
        // End of stream comes only when every copy of the write end is closed, including those
        // inherited by the program's own children.
        if (n == 0) return false;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
        return false;
    }
}

// One counter per thread, so no lock is needed and runs on other threads do not show up in a
// caller's own time.
thread_local int64_t threadProgramTimeMs = 0;

// Adds the time from its making to its end to the thread's time in outside programs.
class TProgramTimer {
public:
    TProgramTimer() : start_(std::chrono::steady_clock::now()) {}
    ~TProgramTimer() {
        threadProgramTimeMs +=
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
    }
    // A copy would add the same interval a second time when destroyed.
    TProgramTimer(const TProgramTimer&) = delete;
    TProgramTimer& operator=(const TProgramTimer&) = delete;

private:
    std::chrono::steady_clock::time_point start_;
};

}  // namespace

int64_t TFileLauncher::ThreadProgramTimeMs() { return threadProgramTimeMs; }

bool TFileLauncher::IsExecutable(const std::string& path) { return TPlatformUtils::IsExecutableFile(path); }

std::string TFileLauncher::FindOnPath(const std::string& name) {
    const std::string dirs = TPlatformUtils::EnvironmentVariable("PATH");
    if (dirs.empty() || name.empty() || name.find('/') != std::string::npos) return {};
    size_t start = 0;
    // The <= lets the text after a final ':' be handled as an entry too. For "/usr/bin:/bin" (13
    // characters) start goes 0, 9, 14 and the loop ends.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        // Empty and relative entries are skipped, so the result does not depend on the working
        // folder.
        if (!dir.empty() && dir[0] == '/') {
            if (dir.back() != '/') dir += '/';
            if (IsExecutable(dir + name)) return dir + name;
        }
        start = end + 1;
    }
    return {};
}

TProcessResult TFileLauncher::ExecuteProcess(const std::string& programPath, const std::vector<std::string>& arguments,
                                             int32_t timeoutMs) {
    const TProgramTimer timer;
    TProcessResult res;
    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    // Close-on-exec keeps these descriptors out of programs that other threads start meanwhile; an
    // inherited write end would hold back the end of stream. The dup2 copies made for the child's
    // 1 and 2 do not carry the flag.
    if (::pipe2(outPipe, O_CLOEXEC) != 0) return res;
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        CloseFd(outPipe[0]);
        CloseFd(outPipe[1]);
        return res;
    }

    std::vector<char*> argv;
    // Room for the program path in front and the closing null. The pointers refer to the caller's
    // strings, which outlive the spawn.
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(programPath.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // A group of its own, so that the time-out ends the program's children too; default
    // signal handling, whatever the caller set.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setpgroup(&attr, 0);
    // The attributes set above take effect only through these flags.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    const int spawnErr = ::posix_spawn(&pid, programPath.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // The parent must give up its write ends, or the pipes would never report end of stream.
    CloseFd(outPipe[1]);
    CloseFd(errPipe[1]);
    if (spawnErr != 0) {
        CloseFd(outPipe[0]);
        CloseFd(errPipe[0]);
        return res;
    }
    res.Started = true;
    ::fcntl(outPipe[0], F_SETFL, O_NONBLOCK);
    ::fcntl(errPipe[0], F_SETFL, O_NONBLOCK);

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
    // A background task's program is ended soon after the tasks are stopped.
    constexpr int kStopCheckMs = 50;
    const bool task = OnBackgroundTaskThread();
    // Once Aborted is set it stays set. Outside a background task this is always false.
    const auto stopping = [&res, task] { return task && (res.Aborted || (res.Aborted = BackgroundTaskStopping())); };
    while (outPipe[0] >= 0 || errPipe[0] >= 0) {
        if (stopping()) break;
        int wait = -1;
        if (timeoutMs > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                res.TimedOut = true;
                break;
            }
            wait = static_cast<int>(left);
        }
        // A negative wait means no limit. In a task, both -1 and 30000 become 50, so a stop is
        // noticed even while the program is silent.
        if (task && (wait < 0 || wait > kStopCheckMs)) wait = kStopCheckMs;
        pollfd fds[2];
        nfds_t n = 0;
        if (outPipe[0] >= 0) fds[n++] = {outPipe[0], POLLIN, 0};
        if (errPipe[0] >= 0) fds[n++] = {errPipe[0], POLLIN, 0};
        const int r = ::poll(fds, n, wait);
        if (r < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (nfds_t i = 0; i < n; ++i) {
            // A hang-up also leads to a read, since Drain finds the end of stream that way.
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const bool isOut = fds[i].fd == outPipe[0];
            // A reference into the pipe array, so that CloseFd's -1 reaches the loop condition.
            int& fd = isOut ? outPipe[0] : errPipe[0];
            bool over = false;
            if (isOut) {
                if (!Drain(fd, res.StdOut, kMaxOutputBytes, over)) CloseFd(fd);
                if (over) res.OutputTooLarge = true;
            } else if (!Drain(fd, res.StdErr, kMaxErrorBytes, over)) {
                CloseFd(fd);
            }
        }
        if (res.OutputTooLarge) break;
    }
    // The negative id addresses the whole group, whose id equals the child's because the spawn
    // asked for group 0.
    if (res.TimedOut || res.OutputTooLarge || res.Aborted) ::kill(-pid, SIGKILL);
    CloseFd(outPipe[0]);
    CloseFd(errPipe[0]);

    int status = 0;
    for (;;) {
        // Output closed but the program still runs (it closed its streams): the time-out
        // still holds.
        if (!res.TimedOut && !res.OutputTooLarge && !res.Aborted && (timeoutMs > 0 || task)) {
            pid_t w = ::waitpid(pid, &status, WNOHANG);
            if (w == pid) break;
            if (w < 0 && errno != EINTR) break;
            if (timeoutMs > 0 && Clock::now() >= deadline) {
                res.TimedOut = true;
                ::kill(-pid, SIGKILL);
                continue;
            }
            if (stopping()) {
                ::kill(-pid, SIGKILL);
                continue;
            }
            ::usleep(10000);
            continue;
        }
        // Reached after a kill, or when neither a time-out nor a task stop can apply, so blocking
        // is acceptable.
        pid_t w = ::waitpid(pid, &status, 0);
        if (w == pid || (w < 0 && errno != EINTR)) break;
    }
    // The time-out overrides the real status. Death by a signal gives 128 plus its number, so
    // SIGKILL reads as 137.
    if (res.TimedOut)
        res.ExitCode = 255;
    else if (WIFEXITED(status))
        res.ExitCode = WEXITSTATUS(status);
    else
        res.ExitCode = 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    // The flags are checked besides the exit code because a program may exit with 0 just before
    // the kill reaches it.
    res.Ok = !res.TimedOut && !res.OutputTooLarge && !res.Aborted && res.ExitCode == 0;
    return res;
}

namespace {

std::string FailureText(const std::string& programPath, const TProcessResult& r) {
    std::string text = kFailedToOpen + programPath;
    // Only this cause is spelled out; a failed start, a time-out and a bad exit code all give the
    // bare path. The shift turns bytes into megabytes, here 128.
    if (r.OutputTooLarge)
        text += ": its output went past " + std::to_string(TFileLauncher::kMaxOutputBytes >> 20) +
                " MB, so it was ended";
    return text;
}

}  // namespace

std::string TFileLauncher::RunProgram(const std::string& programPath, const std::string& argument) {
    TProcessResult r = ExecuteProcess(programPath, {argument}, 0);
    if (!r.Ok) throw EFileLauncherException(FailureText(programPath, r));
    // A member of a local is not moved implicitly; without the move the whole output would be
    // copied.
    return std::move(r.StdOut);
}

// With suppressErrors the caller cannot tell a failed run from a complete one: a program that
// never started gives an empty text, one cut off gives what was read until then.
std::string TFileLauncher::RunProgramWithTimeout(const std::string& programPath,
                                                 const std::vector<std::string>& arguments, int32_t timeoutMs,
                                                 bool suppressErrors) {
    TProcessResult r = ExecuteProcess(programPath, arguments, timeoutMs);
    if (!r.Ok && !suppressErrors) throw EFileLauncherException(FailureText(programPath, r));
    return std::move(r.StdOut);
}

}  // namespace morv
