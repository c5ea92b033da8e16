/*
 * Sends each line to standard output and, while a log descriptor is set, through a buffer to the
 * log file. Both targets replace invalid UTF-8 on their own. The buffer is written out before the
 * descriptor changes, so the old one must still be open at that moment.
 */
#include "ConsoleWriter.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "CustomApplication.h"
#include "PlatformUtils.h"

namespace morv {

namespace {

constexpr size_t kBufferBytes = 64 * 1024;

// Standard output's own buffer, larger than the default when it is not a terminal.
void EnlargeStdOutBuffer() {
    // setvbuf has to come before any output on the stream, so only the first writer calls it.
    static bool done = false;
    if (done) return;
    done = true;
    if (!isatty(STDOUT_FILENO)) std::setvbuf(stdout, nullptr, _IOFBF, kBufferBytes);
}

}  // namespace

TConsoleWriter::TConsoleWriter() {
    EnlargeStdOutBuffer();
    logBuffer_.reserve(kBufferBytes);
}

TConsoleWriter::~TConsoleWriter() {
    Flush();
}

void TConsoleWriter::SetLogFile(int fd, const std::string& name) {
    FlushLog();
    logFd_ = fd;
    logName_ = name;
}

void TConsoleWriter::Line(std::string_view line) {
    WriteStdOutLine(line);
    LogLine(line);
}

void TConsoleWriter::LogLine(std::string_view line) {
    if (logFd_ < 0) return;
    if (!PathIsValidUtf8(line)) {
        const std::string shown = PathForDisplay(line);
        LogLine(shown);
        return;
    }
    logBuffer_.append(line);
    logBuffer_ += "\r\n";
    if (WriteThrough || logBuffer_.size() >= kBufferBytes) FlushLog();
}

void TConsoleWriter::FlushLog() {
    if (logFd_ < 0 || logBuffer_.empty()) return;
    const char* p = logBuffer_.data();
    size_t left = logBuffer_.size();
    while (left > 0) {
        // write may take only a part: if 60 of 100 bytes are taken, p moves on by 60 and 40 are
        // left for the next round.
        ssize_t n = write(logFd_, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (!logFailed_)
                std::fprintf(stderr, "Could not write to the log file \"%s\": %s\n", logName_.c_str(), std::strerror(errno));
            logFailed_ = true;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // Emptied after a failure too: the unwritten rest is dropped, so the buffer cannot keep
    // growing.
    logBuffer_.clear();
}

void TConsoleWriter::Flush() {
    FlushLog();
    std::fflush(stdout);
}

}  // namespace morv
