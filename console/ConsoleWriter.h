#pragma once
// The one writer of a run's lines: each line goes to standard output (line end LF) and,
// when a log file is open, to the log file (CR LF) with the same bytes. Both are
// buffered; the log file is written through after every line while WriteThrough is set
// (a batch that changes files), so a killed batch leaves the lines of what it did.
#include <string>
#include <string_view>

namespace morv {

class TConsoleWriter {
public:
    TConsoleWriter();
    ~TConsoleWriter();
    TConsoleWriter(const TConsoleWriter&) = delete;
    TConsoleWriter& operator=(const TConsoleWriter&) = delete;

    // The log file from now on (an open descriptor, not owned); -1 for none.
    void SetLogFile(int fd, const std::string& name);
    bool WriteThrough = false;

    // Standard output and the log file. A line that is not valid UTF-8 is written with
    // its stray bytes shown as \xNN.
    void Line(std::string_view line);
    // The log file only.
    void LogLine(std::string_view line);
    // Everything buffered goes out.
    void Flush();

private:
    void FlushLog();

    int logFd_ = -1;
    std::string logName_;
    std::string logBuffer_;
    bool logFailed_ = false;
};

}  // namespace morv
