/*
 * Connects a batch run to the windows: a real run gets a progress window and disables the main
 * window, while a test run only reports in the main window. Items and analysis steps are counted
 * on each call, but the bars move and messages are handled at most about every 25 ms, with one
 * timestamp shared by both. The two confirm hooks return whether the batch goes on and remove the
 * progress window when it does not. BatchEnded then copies the counts to the main window and shows
 * the results.
 */
#include "BatchRunnerGui.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QTreeWidget>
#include <algorithm>

#include "BatchList.h"
#include "BatchRoad.h"
#include "ItemStatus.h"
#include "MainU.h"
#include "MethodHeaderFrameU.h"
#include "MethodList.h"
#include "ProgressAddU.h"
#include "ProgressErrorU.h"
#include "ProgressU.h"
#include "PromptService.h"
#include "QtText.h"
#include "RenInfo.h"
#include "lang.h"
#include "uConfig.h"

namespace morv {

namespace {

// The comparison is strict: 10 items run without the analysis window, 11 show it.
constexpr int kAnalysisFrom = 10;   // ProgressStart shows the analysis window above this
constexpr int64_t kMessagesUs = 25000;  // pending messages at most every 25 ms per item

// Microseconds since the first call, from a clock that does not follow changes of the system time.
// The first reading is near 0, so the start value of lastMessagesUs_ lies about 1000 seconds back
// and the first check is due.
int64_t NowUs() {
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    return clock.nsecsElapsed() / 1000;
}

void ProcessPending() { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

}  // namespace

TBatchRunnerGUI::TBatchRunnerGUI(TMorvMain& main) : main_(main) {}

// Static, so it finds the main window through Instance, which may be null. The main window is
// enabled even when there was no progress window to close.
void TBatchRunnerGUI::CloseProgressWindow() {
    if (TProgress* p = TProgress::Form()) {
        p->close();
        delete p;
    }
    if (TMorvMain* main = TMorvMain::Instance()) main->setEnabled(true);
}

bool TBatchRunnerGUI::MessagesDue() const { return NowUs() - lastMessagesUs_ >= kMessagesUs; }

void TBatchRunnerGUI::ProcessMessages(bool always) {
    const int64_t now = NowUs();
    if (!always && now - lastMessagesUs_ < kMessagesUs) return;
    // Stamped before the events run, so the time spent handling them counts towards the next
    // interval.
    lastMessagesUs_ = now;
    ProcessPending();
}

void TBatchRunnerGUI::BatchStarted() {
    TBatchRunner::BatchStarted();
    main_.UpdateStatusBar();
    if (TestMode) {
        if (main_.lblStatusStatus) main_.lblStatusStatus->setText(ToQ(lang::status_testingnames()));
    } else {
        // A window left from an earlier batch is freed before the new one takes its place;
        // deleting null does nothing.
        delete TProgress::Form().data();
        // The callback captures the main window's pointer instead of this, so it does not need the
        // runner to be alive.
        TMorvMain* main = &main_;
        auto* p = new TProgress(main, [main](const std::vector<std::string>& paths) { main->AddItems(paths, 0); });
        TProgress::Form() = p;
        const int count = Items ? Items->Count() : 0;
        p->ProgressBar1->setRange(0, count);
        p->ProgressBar1->setValue(0);
        processed_ = 0;
        p->ListView1->clear();
        p->lblTotalFilesValue->setText(QString::number(count));
        p->show();
        p->move(main_.geometry().center() - p->rect().center());
        // Keeps the user out of the main window while the hooks let messages run.
        // CloseProgressWindow lifts this again.
        main_.setEnabled(false);
        p->raise();
        p->activateWindow();
    }
    // Forced, so the new window or status text is painted before the first item is processed.
    ProcessMessages(true);
}

void TBatchRunnerGUI::ItemProcessed(TRenInfo& Item) {
    TBatchRunner::ItemProcessed(Item);
    if (TestMode) return;
    TProgress* p = TProgress::Form();
    if (!p) return;
    // The bar moves when the messages run: each step of its own would repaint it at once.
    ++processed_;
    if (MessagesDue()) {
        p->ProgressBar1->setValue(processed_);
        ProcessMessages(true);
    }
    // Runs for every item, outside the time limit: at 5 ms per item the bar moves about every
    // fifth item, yet none is missing from the window's records.
    p->AddItem(Item);
}

bool TBatchRunnerGUI::ConfirmExtensionChange() {
    bool go = true;
    // With the warning switched off the batch goes on unasked. Otherwise any answer but Yes,
    // including a closed box, counts as No.
    if (Config().MainExtensionChangeWarning) {
        QWidget* owner = TProgress::Form() ? static_cast<QWidget*>(TProgress::Form().data()) : nullptr;
        go = Prompts().MessageBox(owner, AppTitle(), lang::msg_confirm_extchanged(), TMsgDlgType::mtConfirmation,
                                  mbYes | mbNo) == mrYes;
    }
    // No stops the batch before any file is touched: the progress window goes as after Stop.
    if (!go) CloseProgressWindow();
    return go;
}

bool TBatchRunnerGUI::ConfirmContinueWithErrors() {
    QWidget* owner = TProgress::Form() ? static_cast<QWidget*>(TProgress::Form().data()) : nullptr;
    bool skip = false;
    {
        // Gone before the progress window, its owner, may be freed.
        TProgressError dialog(owner, &main_);
        dialog.Fill(ErrorRows(*Items), Items->Count(), ErrorCount);
        Prompts().ShowModal(dialog);
        // Copied out because the dialog is destroyed at the end of this block. Items must be set
        // by now, as it is dereferenced above.
        skip = dialog.SkipErrors;
    }
    if (skip) return true;
    CloseProgressWindow();
    return false;
}

void TBatchRunnerGUI::MethodApplied() {}

void TBatchRunnerGUI::ProgressStart(int32_t Count) {
    // Cleared before the early return, so a cancel left from an earlier run cannot stop a short
    // one either.
    main_.CancelAdding = false;
    if (Count <= kAnalysisFrom) return;
    TProgressAdd* a = TProgressAdd::Form();
    if (!a) {
        a = new TProgressAdd(&main_, &main_.CancelAdding);
        TProgressAdd::Form() = a;
    }
    a->ProgressBar1->setRange(0, Count);
    // A QProgressBar that was reset or never set reads -1 with a minimum of 0; max turns that into
    // a count from 0.
    analysed_ = std::max(0, a->ProgressBar1->value());
    a->lblAddingFiles->setText(ToQ(lang::txtanalyzingfiles()));
    a->show();
    a->raise();
}

void TBatchRunnerGUI::ProgressEnd() {
    TProgressAdd* a = TProgressAdd::Form();
    if (a && a->isVisible()) a->close();
}

// Without a visible analysis window Cancel keeps the caller's value. Otherwise it is read after
// the messages, so a cancel raised while they run takes effect in this same step.
void TBatchRunnerGUI::ProgressStep(int32_t /*Position*/, bool& Cancel) {
    TProgressAdd* a = TProgressAdd::Form();
    if (!a || !a->isVisible()) return;
    ++analysed_;
    if (MessagesDue()) {
        a->ProgressBar1->setValue(analysed_);
        ProcessMessages(true);
    }
    Cancel = main_.CancelAdding;
}

void TBatchRunnerGUI::BatchEnded() {
    // The base class finishes first; its counts are then copied as far as the shorter of the two
    // arrays reaches.
    TBatchRunner::BatchEnded();
    // 1.
    for (size_t i = 0; i < main_.StatusCounts.size() && i < StatusCounts.size(); ++i)
        main_.StatusCounts[i] = StatusCounts[i];
    if (!TestMode) {
        TProgress* p = TProgress::Form();
        // 2.1
        if (UpdateMainWindow) {
            main_.RemoveMarkedItems();
            main_.RefreshItems(true, false, -1, -1);  // dropped by the run guard
            main_.ShowErrorsPanel(false);
            // The result lists are held by the progress window, so without it no result panel is
            // shown.
            if (p) main_.ShowBatchResult(p->Lists);
        }
        // 2.2, 2.3
        if (p) {
            p->ProgressBar1->setValue(p->ProgressBar1->maximum());
            if (UpdateMainWindow)
                p->ShowBatchResult();
            else
                p->close();
        }
    } else if (UpdateMainWindow) {
        // 3.
        main_.InvalidateNewValueColumns();
        main_.ShowErrorsPanel(main_.FileMode && StatusCounts.size() > 5 && StatusCounts[stFileExists - 100] > 0);
        // The panels may not exist yet, and a panel may have no frame; both are skipped.
        if (main_.MethodPanels)
            for (int i = 0; i < main_.MethodPanels->Count(); ++i)
                if (TMethodFrame* frame = (*main_.MethodPanels)[i]->Frame) frame->RefreshState();
    }
    // 4.
    main_.UpdateStatusBar();
}

}  // namespace morv
