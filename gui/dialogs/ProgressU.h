#pragma once
// The progress window of a real batch and, after it, its result: totals, the failed items
// and the choice of which items to add back to the emptied list. The window batch runner
// creates and feeds it; it stays after the batch until the next one replaces it.
#include <QDialog>
#include <QPointer>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "BatchRoad.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace morv {

class TRenInfo;

class TProgress : public QDialog {
public:
    // FormCreate. No parent, so that it stays usable while `window` is disabled; `window`
    // frees it, is enabled again when it closes, and `addItems` takes the chosen list.
    explicit TProgress(QWidget* window = nullptr,
                       std::function<void(const std::vector<std::string>&)> addItems = {});
    ~TProgress() override;  // FormDestroy

    QWidget* pnlProgress = nullptr;
    QLabel* lblPleaseWait = nullptr;
    QLabel* lblTotalFiles = nullptr;
    QLabel* lblTotalFilesValue = nullptr;
    QLabel* lblErrorsFound = nullptr;
    QLabel* lblErrorsFoundValue = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* btnSeeErrors = nullptr;
    QWidget* pnlErrors = nullptr;
    QTreeWidget* ListView1 = nullptr;
    std::array<QLabel*, 3> StatusBar1{};  // "Total files: ", "Successful:", "Errors:"
    QWidget* Panel1 = nullptr;
    QLabel* lblAddFiles = nullptr;
    QComboBox* cbAddFiles = nullptr;
    QCheckBox* chkNeverAskAgain = nullptr;
    QPushButton* btnOK = nullptr;

    // AllItems, ItemsWithoutErrors, ItemsWithErrors, UnchangedItems.
    TBatchResultLists Lists;

    // Files a processed item in the lists, a failed one also as a row of the error list.
    void AddItem(const TRenInfo& item);
    // The result view after a batch; closes at once when nothing failed and no question
    // is to be asked.
    void ShowBatchResult();
    void btnSeeErrorsClick();
    void btnOKClick();
    bool ResultShown() const { return resultShown_; }

    // The last batch's window (null before the first real batch).
    static QPointer<TProgress>& Form();

protected:
    // Every close (OK, close box, Escape): the chosen list is added to the main window
    // once, and the main window is enabled again. The window is hidden, not freed.
    void done(int result) override;

private:
    void FillAddFiles(const TBatchResultLists* counts);
    bool resultShown_ = false;
    bool added_ = false;
    QPointer<QWidget> window_;
    std::function<void(const std::vector<std::string>&)> addItems_;
};

}  // namespace morv
