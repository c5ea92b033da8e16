#pragma once
// The batch runner of the console program: runs batches exactly like TBatchRunner and
// turns the start, item and end hooks into text lines for its log event.
#include <functional>
#include <string>

#include "BatchRunner.h"

namespace morv {

// Receives one log line, without a line end (an empty line is an empty text).
using TLogEvent = std::function<void(const std::string& line)>;

class TBatchRunnerConsole : public TBatchRunner {
public:
    TLogEvent OnLog;  // set by the owner before Run

protected:
    // Program name and time, test or real, item count and kind, methods, batch mode.
    void BatchStarted() override;
    // "Result: <status text>, "<old path>" -> "<new path>"".
    void ItemProcessed(TRenInfo& item) override;
    // The end lines with the OK and failed counts; no usage record is sent.
    void BatchEnded() override;
    void Note(const std::string& line) override;

private:
    void Log(const std::string& line);

    std::string line_;
};

}  // namespace morv
