/*
 * Turns the course of a batch run into text lines and hands them one by one to the OnLog callback.
 * The start and item hooks let the base runner do its part first and then report on it.
 */
#include "BatchRunnerConsole.h"

#include "BatchList.h"
#include "BatchMethod.h"
#include "RenInfo.h"
#include "StuffDates.h"
#include "uVersion.h"

namespace morv {

void TBatchRunnerConsole::Log(const std::string& line) {
    // An empty std::function throws when called, so without a listener the line is dropped.
    if (OnLog) OnLog(line);
}

void TBatchRunnerConsole::BatchStarted() {
    TBatchRunner::BatchStarted();
    Log(std::string(kProgramName) + " - " + FormatLogDateTime(NowLocal()));
    Log(TestMode ? "Running batch in test mode" : "Running batch");
    Log(std::string());
    Log("Items: " + std::to_string(Items ? Items->Count() : 0) + " " + (ItemsAreFiles ? "files" : "folders"));
    std::string ids;
    // Null entries give no id here but still count in the number logged below.
    for (const TBatchMethod* method : Methods) {
        if (!method) continue;
        if (!ids.empty()) ids += ", ";
        ids += method->GetMethodId();
    }
    Log("Methods: " + std::to_string(Methods.size()) + " - " + ids);
    Log("Batch mode: " + BatchModeToStr(BatchMode));
    Log(std::string());
}

void TBatchRunnerConsole::ItemProcessed(TRenInfo& item) {
    TBatchRunner::ItemProcessed(item);
    // One line buffer for all items.
    line_.assign("Result: ");
    item.AppendErrorText(line_);
    line_ += ", \"";
    line_ += item.Filename;
    line_ += "\" -> \"";
    item.AppendNewFilename(line_);
    line_ += '"';
    Log(line_);
}

void TBatchRunnerConsole::Note(const std::string& line) { Log(line); }

// The base method is not called here, unlike in the two hooks above.
void TBatchRunnerConsole::BatchEnded() {
    Log(std::string());
    Log(TestMode ? "Test batch ended" : "Batch ended");
    Log("OK: " + std::to_string(OkCount));
    Log("Failed: " + std::to_string(ErrorCount));
    Log(std::string());
}

}  // namespace morv
