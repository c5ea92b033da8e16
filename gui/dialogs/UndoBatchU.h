#pragma once
// "Undo": the stored undo journals of the last 30 days on the left, the pairs of the chosen
// one on the right with whether each can still be reverted, and the revert of the checked
// pairs. A journal shrinks to the pairs that were not reverted and goes when none are left.
#include <QDialog>
#include <QTreeWidgetItem>
#include <memory>
#include <string>

class QBoxLayout;
class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class QPushButton;
class QShowEvent;
class QTreeWidget;

namespace morv {

class TUndoFileRows;
struct TUndoFileRow;
class TUndoJob;
class TUndoJobList;
class TUndoList;

// A row of the journal list; the job belongs to the form's JobList.
class TUndoJobListItem : public QTreeWidgetItem {
public:
    explicit TUndoJobListItem(const TUndoJob& job);
    const TUndoJob& Job;
};

class TUndoBatchForm : public QDialog {
public:
    explicit TUndoBatchForm(QWidget* owner);  // FormCreate
    ~TUndoBatchForm() override;               // FormDestroy

    QTreeWidget* listUndoJobs = nullptr;
    QMenu* pmUndoJobs = nullptr;
    QAction* mniDeleteUndoJob = nullptr;
    QLabel* lblSelectUndoJob = nullptr;
    QLabel* lblUndoDesciption = nullptr;
    QLabel* lblSkippedJobs = nullptr;  // journals that could not be read
    QTreeWidget* listUndoFiles = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Checkall1 = nullptr;
    QAction* Uncheckall1 = nullptr;
    QAction* mniUncheckerroneousitems = nullptr;
    QPushButton* btnUndoList = nullptr;
    QPushButton* btnClose = nullptr;

    std::unique_ptr<TUndoList> UndoList;
    std::unique_ptr<TUndoJobList> JobList;
    // The rows of listUndoFiles.
    std::unique_ptr<TUndoFileRows> FileRows;

    // Rebuilds the journal list from the undo folder and resets the pair view.
    void LoadJobs();
    void ResetFileView();
    // The journal of the row was chosen: its pairs are shown.
    void listUndoJobsSelectItem(QTreeWidgetItem* item);
    void btnUndoListClick();
    void PopupMenu1Popup();
    void pmUndoJobsPopup();
    void Checkall1Click();
    void Uncheckall1Click();
    void mniUncheckerroneousitemsClick();
    void mniDeleteUndoJobClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildJobList(QBoxLayout& body);
    void BuildFileList(QBoxLayout& body);
    void ConnectControls();
    void FillFileRows();
    void ApplyRow(QTreeWidgetItem& item, const TUndoFileRow& row);
    void PaintRows();
    void TakeChecks();
    bool filling_ = false;
    bool filesShown_ = false;  // the pair list has been shown (its widths are real)
};

// Opens the undo window modally over the owner and frees it afterwards.
void ShowUndoBatch(QWidget* owner);

}  // namespace morv
