#pragma once
// The windowed program's batch runner: the engine's runner with hooks that show the
// progress, ask the questions and leave the results in the main window and its progress
// window. Everything runs on the GUI thread; the hooks let the message loop run (without
// user input) so the windows stay painted.
#include "BatchRunner.h"

namespace morv {

class TMorvMain;

class TBatchRunnerGUI : public TBatchRunner {
public:
    explicit TBatchRunnerGUI(TMorvMain& main);

    // The nine hooks, public so that the ones Run never calls can be driven directly.
    void BatchStarted() override;
    void BatchEnded() override;
    void ItemProcessed(TRenInfo& Item) override;
    bool ConfirmExtensionChange() override;
    bool ConfirmContinueWithErrors() override;
    void MethodApplied() override;
    void ProgressStart(int32_t Count) override;
    void ProgressEnd() override;
    void ProgressStep(int32_t Position, bool& Cancel) override;

    // Closes and frees the progress window (which enables the main window again).
    static void CloseProgressWindow();

private:
    // Pending messages, at most every few milliseconds while items are processed.
    void ProcessMessages(bool always);
    // Whether pending messages are due (at most every 25 ms).
    bool MessagesDue() const;
    TMorvMain& main_;
    int64_t lastMessagesUs_ = -1000000000;  // long ago: the first time is due
    int processed_ = 0;  // items through ItemProcessed; the bar shows it when messages run
    int analysed_ = 0;   // analysis steps, the same for the analysis window's bar
};

}  // namespace morv
