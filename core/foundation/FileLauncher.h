#pragma once
// Starting outside programs and waiting for them: with captured standard output and a
// time-out after which the program is ended, or without time-out. Programs are started
// with an argument list, never through a shell.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Exception.h"

namespace morv {

// "Failed to open: " followed by the program path.
MORV_DECLARE_EXCEPTION(EFileLauncherException)

// What one run gave.
struct TProcessResult {
    bool Ok = false;        // started, ended in time with exit code 0
    bool Started = false;
    bool TimedOut = false;  // ended by the runner when its time was up
    bool OutputTooLarge = false;  // ended by the runner: its output went past kMaxOutputBytes
    bool Aborted = false;   // ended by the runner: run by a background task, which were stopped
    int ExitCode = -1;      // 255 when ended at the time-out
    std::string StdOut;
    std::string StdErr;
};

class TFileLauncher {
public:
    // The most standard output kept of one run: far above what the outside metadata tool
    // prints for the largest batch it is given on its command line. A program that prints
    // more is ended and the run fails. Of standard error only the start is kept.
    static constexpr size_t kMaxOutputBytes = size_t(128) << 20;
    static constexpr size_t kMaxErrorBytes = size_t(64) << 10;
    // An executable regular file at the path (links followed).
    static bool IsExecutable(const std::string& path);
    // The first executable `name` in the absolute folders of $PATH, or empty.
    static std::string FindOnPath(const std::string& name);
    // Runs the program with one argument (an empty text is still one argument) and waits
    // for its end without time-out; returns its standard output. Raises
    // EFileLauncherException when it cannot be started or its exit code is not 0.
    static std::string RunProgram(const std::string& programPath, const std::string& argument);
    // Runs the program with the arguments in order, capturing standard output (standard
    // error is read and dropped), and ends it when timeoutMs milliseconds have passed,
    // whether or not it is still printing. Fails when it cannot be started, at the
    // time-out, or with an exit code other than 0: raises EFileLauncherException, or with
    // suppressErrors returns the output captured so far.
    static std::string RunProgramWithTimeout(const std::string& programPath, const std::vector<std::string>& arguments,
                                             int32_t timeoutMs, bool suppressErrors);
    // The core of both: timeoutMs <= 0 waits without limit. Standard input is /dev/null;
    // the program runs in a process group of its own, which is ended as a whole at the
    // time-out, when its output goes past kMaxOutputBytes and, started by a background task,
    // when the background tasks are stopped.
    static TProcessResult ExecuteProcess(const std::string& programPath, const std::vector<std::string>& arguments,
                                         int32_t timeoutMs);
    // The milliseconds the calling thread has spent in ExecuteProcess so far: callers with
    // a time limit of their own leave the outside programs' time (bounded by their
    // time-outs) out of it.
    static int64_t ThreadProgramTimeMs();
};

}  // namespace morv
