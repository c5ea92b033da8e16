#pragma once
// Helpers of the end-to-end tests of morvc: run the built program as a process with its
// own data folder, write method-list files, look at folders, output lines and journals.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "TestUtil.h"

extern char** environ;

namespace morvtest {

using ordered_json = nlohmann::ordered_json;

// What one run of morvc gave.
struct TMorvcResult {
    int ExitCode = -1;  // -1 when the program did not end normally
    std::string Out;    // standard output
    std::string Err;    // standard error

    // Standard output split at LF (a last line end makes no extra line).
    std::vector<std::string> Lines() const { return SplitLines(Out); }
    // The lines that start with "Result: ".
    std::vector<std::string> ResultLines() const {
        std::vector<std::string> r;
        for (const std::string& l : Lines())
            if (l.rfind("Result: ", 0) == 0) r.push_back(l);
        return r;
    }

    static std::vector<std::string> SplitLines(const std::string& text, const std::string& lineEnd = "\n") {
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find(lineEnd, start);
            if (end == std::string::npos) {
                lines.push_back(text.substr(start));
                break;
            }
            lines.push_back(text.substr(start, end - start));
            start = end + lineEnd.size();
        }
        return lines;
    }
};

// The path of the built program.
inline std::string MorvcPath() { return std::string(MORV_BIN_DIR) + "/morvc"; }

// The environment of a morvc run: this process's, with XDG_DATA_HOME set to dataHome,
// LC_ALL to C.UTF-8 and extraEnv ("NAME=value") added.
inline std::vector<std::string> MorvcEnvironment(const std::string& dataHome, const std::vector<std::string>& extraEnv) {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        std::string s(*e);
        if (s.rfind("XDG_DATA_HOME=", 0) == 0 || s.rfind("LC_ALL=", 0) == 0) continue;
        env.push_back(s);
    }
    env.push_back("XDG_DATA_HOME=" + dataHome);
    env.push_back("LC_ALL=C.UTF-8");
    for (const std::string& e : extraEnv) env.push_back(e);
    return env;
}

// Starts morvc with the arguments (a list, no shell), the environment and the file actions;
// posix_spawn's result.
inline int SpawnMorvc(pid_t& pid, const std::vector<std::string>& args, std::vector<std::string> env,
                      const posix_spawn_file_actions_t& actions) {
    const std::string program = MorvcPath();
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    return posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
}

// Runs morvc with the arguments (argument list, no shell). XDG_DATA_HOME is set to
// dataHome (required, so no test touches the user's data folder), LC_ALL to C.UTF-8 and
// extraEnv ("NAME=value") added; cwd, when given, is the working folder. Standard input is
// /dev/null. A run that takes longer than timeoutSeconds is killed (ExitCode -1).
inline TMorvcResult RunMorvc(const std::vector<std::string>& args, const std::string& dataHome,
                             const std::string& cwd = "", const std::vector<std::string>& extraEnv = {},
                             int timeoutSeconds = 120) {
    if (dataHome.empty()) throw std::runtime_error("RunMorvc needs a data folder");
    int outPipe[2], errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    pid_t pid = 0;
    const int rc = SpawnMorvc(pid, args, MorvcEnvironment(dataHome, extraEnv), actions);
    posix_spawn_file_actions_destroy(&actions);
    close(outPipe[1]);
    close(errPipe[1]);
    if (rc != 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        throw std::runtime_error(std::string("cannot start morvc: ") + std::strerror(rc));
    }

    TMorvcResult result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.Out, &result.Err};
    int open = 2;
    bool killed = false;
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            kill(pid, SIGKILL);
            killed = true;
            break;
        }
        const int n = poll(fds, 2, static_cast<int>(left.count()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[65536];
            const ssize_t got = read(fds[i].fd, buf, sizeof buf);
            if (got > 0) {
                sinks[i]->append(buf, static_cast<size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (pollfd& f : fds)
        if (f.fd >= 0) close(f.fd);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!killed && WIFEXITED(status)) result.ExitCode = WEXITSTATUS(status);
    return result;
}

// morvc started in the background, its standard output going to a file (standard error
// to that name with ".err"), with the environment of RunMorvc.
class TMorvcProcess {
public:
    static constexpr int kClosed = -2;  // as stdoutFd: the program starts with standard output closed
    // With stdoutFd >= 0 standard output goes there, with kClosed nowhere, else to outFile.
    TMorvcProcess(const std::vector<std::string>& args, const std::string& dataHome, const std::string& outFile,
                  int stdoutFd = -1, const std::vector<std::string>& extraEnv = {}) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        if (stdoutFd >= 0)
            posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
        else if (stdoutFd == kClosed)
            posix_spawn_file_actions_addclose(&actions, 1);
        else
            posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, (outFile + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (SpawnMorvc(pid_, args, MorvcEnvironment(dataHome, extraEnv), actions) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~TMorvcProcess() {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            Wait(10);
        }
    }
    bool Started() const { return pid_ > 0; }
    void Signal(int sig) const { kill(pid_, sig); }
    // Waits for the end; false on a time-out.
    bool Wait(int seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            const pid_t r = waitpid(pid_, &status_, WNOHANG);
            if (r == pid_) {
                ended_ = true;
                return true;
            }
            usleep(5000);
        }
        return false;
    }
    bool Ended() {
        if (!ended_ && waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
        return ended_;
    }
    int ExitCode() const { return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }
    int TermSignal() const { return WIFSIGNALED(status_) ? WTERMSIG(status_) : 0; }

private:
    pid_t pid_ = -1;
    int status_ = 0;
    bool ended_ = false;
};

// ---- Method-list files ---------------------------------------------------------------

// A New Name method object.
inline ordered_json NewNameMethod(const std::string& mask, const std::string& applyTo = "name") {
    return ordered_json{{"methodname", "newname"}, {"active", true}, {"mask", mask}, {"applyto", applyTo}};
}

// A New Case method object ("lower", "upper", "inverse", "title") for the whole part.
inline ordered_json NewCaseMethod(const std::string& caseType, const std::string& applyTo = "name") {
    return ordered_json{{"methodname", "newcase"}, {"active", true}, {"newcasetype", caseType},
                        {"newcaselocation", "all"}, {"applyto", applyTo}};
}

// The batch settings of a method-list file; empty texts are left out of the file.
struct TMethodListOptions {
    std::string BatchMode;     // "rename", "move", "copy"; empty: no key
    std::string OutputFolder;  // empty: no key
    bool PairRename = true;
    std::string Rule = "fail";
    std::string Separator;
    std::string Pattern;
    std::string StartValue;
};

// Writes a method-list file in the JSON form with the given method objects.
inline void WriteMethodList(const std::string& path, const std::vector<ordered_json>& methods,
                            const TMethodListOptions& options = {}) {
    ordered_json obj;
    obj["type"] = "preset";
    obj["program"] = "Morvane 4.25";
    obj["version"] = 4250000;
    if (!options.BatchMode.empty()) obj["batchmode"] = options.BatchMode;
    if (!options.OutputFolder.empty()) obj["outputfolder"] = options.OutputFolder;
    obj["pairrename"] = options.PairRename;
    obj["namecollision.rule"] = options.Rule;
    if (!options.Separator.empty()) obj["namecollision.separator"] = options.Separator;
    if (!options.Pattern.empty()) obj["namecollision.pattern"] = options.Pattern;
    if (!options.StartValue.empty()) obj["namecollision.startvalue"] = options.StartValue;
    obj["methods"] = ordered_json::array();
    for (const ordered_json& m : methods) obj["methods"].push_back(m);
    WriteFile(path, obj.dump(2));
}

// ---- Folders --------------------------------------------------------------------------

// Names of the entries of a folder, sorted byte for byte; with recurse, paths relative to
// the folder (folders end in '/').
inline std::vector<std::string> ListFolder(const std::string& folder, bool recurse = false) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    if (recurse) {
        for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            std::string rel = fs::relative(it->path(), folder).string();
            if (it->is_directory()) rel += '/';
            names.push_back(rel);
        }
    } else {
        for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
            names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Creates empty files (and their folders) below a folder.
inline void Touch(const std::string& folder, const std::vector<std::string>& relativePaths) {
    for (const std::string& rel : relativePaths) WriteFile(folder + "/" + rel, "");
}

// ---- The fixture ----------------------------------------------------------------------

// A temporary root with a data folder (XDG_DATA_HOME) and a work folder for the items.
class TConsoleTest : public ::testing::Test {
protected:
    TempDir root_;

    // XDG_DATA_HOME of every run.
    std::string DataHome() const { return root_ / "xdg"; }
    // The per-user data folder and its undo folder (with trailing '/').
    std::string DataFolder() const { return DataHome() + "/Quorbel/Morvane 4/Data/"; }
    std::string UndoFolder() const { return DataFolder() + "UndoLists/"; }
    // A path below the root.
    std::string Path(const std::string& rel) const { return root_ / rel; }

    TMorvcResult Run(const std::vector<std::string>& args, const std::string& cwd = "") {
        return RunMorvc(args, DataHome(), cwd.empty() ? root_.path() : cwd);
    }

    // The journal files of the undo folder, sorted by name.
    std::vector<std::string> Journals() const {
        std::vector<std::string> r;
        for (const std::string& n : ListFolder(UndoFolder()))
            if (n.size() > 5 && n.compare(n.size() - 5, 5, ".json") == 0) r.push_back(UndoFolder() + n);
        return r;
    }
};

}  // namespace morvtest
