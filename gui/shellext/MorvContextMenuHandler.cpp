/*
 * Turns the selected paths into one message, offers it to a listening window and, if there is
 * none, starts the stored program and offers the same message until it is taken, fails or time
 * runs out. The program gets no paths as arguments; they travel only over the socket. Only
 * srNoListener leads to a start or another try.
 */
#include "MorvContextMenuHandler.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "ContextMenu.h"
#include "PlatformUtils.h"

extern char** environ;

namespace morv {

namespace {

std::string CurrentFolder() {
    std::string buf(4096, '\0');
    if (!::getcwd(buf.data(), buf.size())) return "/";
    buf.resize(std::char_traits<char>::length(buf.c_str()));
    return buf;
}

// Works on the text alone: in "/home/u", "./a" becomes "/home/u/a", and in "/" it becomes "/a"
// without a doubled slash. Parts such as ".." stay, and an empty path stays empty.
std::string MakeAbsolute(const std::string& path, const std::string& folder) {
    if (path.empty() || path[0] == '/') return path;
    std::string p = path;
    while (p.size() >= 2 && p[0] == '.' && p[1] == '/') p.erase(0, 2);
    if (p == ".") return folder;
    return folder + (folder.size() > 1 ? "/" : "") + p;
}

constexpr int kSendTimeoutMs = 10000;

}  // namespace

std::string TMorvContextMenuHandler::GetCaption() const { return kContextMenuCaption; }
std::string TMorvContextMenuHandler::GetHint() const { return kContextMenuHint; }

int TMorvContextMenuHandler::Execute(std::string& error) {
    const std::string cwd = CurrentFolder();
    std::vector<std::string> paths;
    paths.reserve(Files.size());
    for (const std::string& f : Files) {
        // A carriage return would split the name in the message; no name is handed over.
        if (PathHasControlChar(f)) {
            error = "Error\nFile name holds a control character: " + PathForDisplay(f);
            return 1;
        }
        paths.push_back(MakeAbsolute(f, cwd));
    }
    const std::string text = BuildHandOverText(paths);

    std::string reason;
    const std::string socketPath = HandOverSocketPath(reason);
    if (socketPath.empty()) {
        error = "Error\n" + reason;
        return 1;
    }
    TSendResult r = SendHandOver(socketPath, text, kSendTimeoutMs, reason);
    if (r == TSendResult::srSent) return 0;
    if (r == TSendResult::srFailed) {
        error = "Error\n" + reason;
        return 1;
    }
    // No window: start the stored program and wait while it lives.
    const std::string program = ReadStoredProgramPath();
    if (program.empty() || !TPlatformUtils::FileExists(program)) {
        error = "Error\nMorvane not found";
        return 1;
    }
    std::string arg0 = program;
    char* argv[] = {arg0.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        error = "Error\nCould not open Morvane";
        return 1;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(StartWaitMs);
    bool alive = true;
    // The time is checked only between tries, so a try begun just before the end can run past
    // StartWaitMs.
    while (std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        r = SendHandOver(socketPath, text, kSendTimeoutMs, reason);
        if (r == TSendResult::srSent) break;
        // A failed try may still have delivered the paths, so it is not repeated.
        if (r == TSendResult::srFailed) break;
        int status = 0;
        // With WNOHANG the pid comes back only once the child has ended, and this call reaps it.
        // Clearing alive keeps the thread below from waiting on a pid that the system may have
        // reused.
        if (alive && ::waitpid(pid, &status, WNOHANG) == pid) {
            alive = false;
            break;  // the program ended without a window (another instance may serve later)
        }
    }
    if (alive) {
        // The window goes on by itself; nobody waits for it.
        std::thread([pid] {
            int status = 0;
            ::waitpid(pid, &status, 0);
        }).detach();
    }
    if (r == TSendResult::srSent) return 0;
    error = "Error\nCould not open Morvane";
    return 1;
}

}  // namespace morv
