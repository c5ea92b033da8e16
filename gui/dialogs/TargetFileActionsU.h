#pragma once
// "Target files action": the files that already sit at the new names of a batch, with check
// boxes, a live preview of the chosen action (move to a folder, move to the trash, rename)
// and, on OK, the action itself.
#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "TargetFilesAction.h"

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QShowEvent;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace morv {

class TBatchList;
class TBatchRunner;

// What the dialog needs of the window that opens it: the runner of a real move or rename
// (the engine's plain runner when unset) and the window's batch-running flag, set while
// one runs (none when null).
struct TTargetFilesHost {
    std::function<std::unique_ptr<TBatchRunner>()> MakeRunner;
    bool* BatchRunning = nullptr;
};

class TfrmTargetFilesAction : public QDialog {
public:
    explicit TfrmTargetFilesAction(QWidget* owner);  // FormCreate
    ~TfrmTargetFilesAction() override;

    // 1 move to a folder, 2 trash, 3 rename; any other value offers nothing.
    void SetActionType(int type);
    int ActionType() const { return Work.ActionType; }
    // The blocking files, one item each; read and changed, not owned.
    void SetTargetItems(TBatchList* items) { Work.TargetItems = items; }

    QWidget* pnlMoveToFolder = nullptr;
    QLabel* lblMoveToFolder = nullptr;
    QLineEdit* edtOutputFolder = nullptr;
    QToolButton* btnOutputFolderSelect = nullptr;
    QToolButton* btnOutputFolderTags = nullptr;
    QWidget* pnlMoveToRecycleBin = nullptr;
    QWidget* pnlRename = nullptr;
    QRadioButton* rbRenameAddPrefix = nullptr;
    QRadioButton* rbRenameAddSurfix = nullptr;
    QRadioButton* rbRenameNewName = nullptr;
    QLabel* lblRenameNewName = nullptr;
    QLineEdit* edtRenameNewName = nullptr;
    QTreeWidget* listFiles = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QTimer* StartBatchTimer = nullptr;

    // The work behind the controls.
    TTargetFilesAction Work;
    TTargetFilesHost Host;

    void ControlChange();
    void listFilesItemChecked();
    void btnOutputFolderSelectClick();
    void btnOutputFolderTagsClick();
    void StartBatchTimerTimer();
    void btnOKClick();
    // Previews (test) or carries out the action; true when it was carried out.
    bool Execute(bool test);
    void UpdateControls();

protected:
    void showEvent(QShowEvent* event) override;  // FormShow
    void done(int result) override;              // FormClose

private:
    void BuildMoveToFolder(QBoxLayout& layout);
    void BuildMoveToRecycleBin(QBoxLayout& layout);
    void BuildRename(QBoxLayout& layout);
    void BuildFileList(QBoxLayout& layout);
    // The controls' values from the settings.
    void LoadSettings();
    void ConnectControls();
    void DeferPreview();
    void TakeControls();
    void RefillList();
    void SaveChoices();
    bool loading_ = true;
    bool filling_ = false;
    bool saved_ = false;
    bool shown_ = false;
};

// The dialog over the parent for the blocking files, one item each (a file or a folder,
// made by the caller, which keeps them; their marks and new names change): actionType 1
// move to a folder, 2 move to the trash, 3 rename. True when the action was carried out
// (the caller then tests the names again).
bool ShowTargetFileActions(QWidget* parent, int actionType, TBatchList& targets, const TTargetFilesHost& host = {});

}  // namespace morv
