/*
 * Runs a dialog that moves, recycles or renames a list of files and previews the outcome per file.
 * SetActionType shows the panel for the action, and UpdateControls copies the fields into Work,
 * which carries out the job. A changed field or check box restarts StartBatchTimer; when it fires,
 * Execute runs Work in test mode and RefillList shows the results. OK runs Execute for real and
 * closes the dialog if that succeeds. Closing saves the fields and the window layout to the
 * configuration, also after Cancel.
 */
#include "TargetFileActionsU.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "AddDirU.h"
#include "BatchList.h"
#include "BatchRunner.h"
#include "FormRows.h"
#include "GuiHelper.h"
#include "InsertTagWndU.h"
#include "ItemStatus.h"
#include "MorvApplication.h"
#include "PromptService.h"
#include "QtText.h"
#include "RenInfo.h"
#include "StuffPaths.h"
#include "uConfig.h"

namespace morv {

namespace {

// The order is that of the header labels in BuildFileList. colFilename also carries the check box,
// and colCount gives the number of columns.
enum { colFilename, colNewFilename, colPath, colNewPath, colError, colCount };

// The window's batch-running flag, set for the life of the object.
class TMainBusy {
public:
    // Remembers the earlier value, so that a nested use does not clear a flag that was already
    // set. A null flag makes the object do nothing.
    explicit TMainBusy(bool* flag) : flag_(flag) {
        if (flag_) {
            was_ = *flag_;
            *flag_ = true;
        }
    }
    // Runs on a normal exit and when an exception leaves the block, so a failed batch does not
    // leave the flag set.
    ~TMainBusy() {
        if (flag_) *flag_ = was_;
    }
    TMainBusy(const TMainBusy&) = delete;
    TMainBusy& operator=(const TMainBusy&) = delete;

private:
    bool* flag_;
    bool was_ = false;
};

}  // namespace

// The order matters: the controls must exist before LoadSettings fills them, and the signals are
// connected last so that loading starts no preview. The first preview comes from showEvent, once
// the caller has set the action and the files.
TfrmTargetFilesAction::TfrmTargetFilesAction(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmTargetFilesAction"));
    setWindowTitle(UIQ("targetfileactionsu.tfrmtargetfilesaction", "Target files action"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(820, 460);
    auto* layout = new QVBoxLayout(this);

    BuildMoveToFolder(*layout);
    BuildMoveToRecycleBin(*layout);
    BuildRename(*layout);
    BuildFileList(*layout);
    TAppGuiHelper::AddOkCancelRow(*this, *layout, "targetfileactionsu", btnOK, btnCancel);

    StartBatchTimer = new QTimer(this);
    StartBatchTimer->setObjectName(QStringLiteral("StartBatchTimer"));
    // A single shot that each change restarts, so the preview waits for a pause in typing. Changes
    // at 0 and 300 ms lead to one preview at 700 ms.
    StartBatchTimer->setInterval(400);
    StartBatchTimer->setSingleShot(true);

    // FormCreate.
    pnlMoveToFolder->hide();
    pnlMoveToRecycleBin->hide();
    pnlRename->hide();
    TAppGuiHelper::LoadButtonGlyph(*btnOutputFolderSelect, 26);
    TAppGuiHelper::LoadButtonGlyph(*btnOutputFolderTags, 54);
    TAppGuiHelper::RestoreWindowSize(*this);
    LoadSettings();
    loading_ = false;
    // Called directly because no signal is connected yet; it brings Work, the OK button and the
    // rename label in line with the loaded settings.
    UpdateControls();
    ConnectControls();
}

void TfrmTargetFilesAction::BuildMoveToFolder(QBoxLayout& layout) {
    pnlMoveToFolder = new QWidget(this);
    pnlMoveToFolder->setObjectName(QStringLiteral("pnlMoveToFolder"));
    auto* moveRow = new QHBoxLayout(pnlMoveToFolder);
    moveRow->setContentsMargins(0, 0, 0, 0);
    lblMoveToFolder = new QLabel(UIQ("targetfileactionsu.lblmovetofolder", "Move files to this folder:"), pnlMoveToFolder);
    edtOutputFolder = new QLineEdit(pnlMoveToFolder);
    edtOutputFolder->setObjectName(QStringLiteral("edtOutputFolder"));
    lblMoveToFolder->setBuddy(edtOutputFolder);
    btnOutputFolderSelect = new QToolButton(pnlMoveToFolder);
    btnOutputFolderSelect->setObjectName(QStringLiteral("btnOutputFolderSelect"));
    btnOutputFolderSelect->setText(QStringLiteral("..."));
    btnOutputFolderTags = new QToolButton(pnlMoveToFolder);
    btnOutputFolderTags->setObjectName(QStringLiteral("btnOutputFolderTags"));
    btnOutputFolderTags->setText(QStringLiteral("<>"));
    moveRow->addWidget(lblMoveToFolder);
    moveRow->addWidget(edtOutputFolder, 1);
    moveRow->addWidget(btnOutputFolderSelect);
    moveRow->addWidget(btnOutputFolderTags);
    layout.addWidget(pnlMoveToFolder);
}

void TfrmTargetFilesAction::BuildMoveToRecycleBin(QBoxLayout& layout) {
    pnlMoveToRecycleBin = new QWidget(this);
    pnlMoveToRecycleBin->setObjectName(QStringLiteral("pnlMoveToRecycleBin"));
    auto* recycleRow = new QHBoxLayout(pnlMoveToRecycleBin);
    recycleRow->setContentsMargins(0, 0, 0, 0);
    recycleRow->addWidget(
        new QLabel(UIQ("targetfileactionsu.lblmovetorecyclebin", "Move files to recycle bin"), pnlMoveToRecycleBin));
    layout.addWidget(pnlMoveToRecycleBin);
}

void TfrmTargetFilesAction::BuildRename(QBoxLayout& layout) {
    pnlRename = new QWidget(this);
    pnlRename->setObjectName(QStringLiteral("pnlRename"));
    auto* renameBox = new QVBoxLayout(pnlRename);
    renameBox->setContentsMargins(0, 0, 0, 0);
    renameBox->addWidget(new QLabel(UIQ("targetfileactionsu.lblrename", "Rename files"), pnlRename));
    auto* radios = new QHBoxLayout;
    AddToggles<QRadioButton>(
        *pnlRename, *radios,
        {{&rbRenameAddPrefix, "rbRenameAddPrefix", UIQ("targetfileactionsu.rbrenameaddprefix", "Add prefix")},
         {&rbRenameAddSurfix, "rbRenameAddSurfix", UIQ("targetfileactionsu.rbrenameaddsurfix", "Add surfix")},
         {&rbRenameNewName, "rbRenameNewName", UIQ("targetfileactionsu.rbrenamenewname", "New name")}});
    // Gives the group a choice before the settings are read. LoadSettings may then check one of
    // the others.
    rbRenameAddSurfix->setChecked(true);
    radios->addStretch(1);
    renameBox->addLayout(radios);
    auto* nameRow = new QHBoxLayout;
    lblRenameNewName = new QLabel(pnlRename);
    lblRenameNewName->setObjectName(QStringLiteral("lblRenameNewName"));
    lblRenameNewName->setMinimumWidth(140);
    edtRenameNewName = new QLineEdit(pnlRename);
    edtRenameNewName->setObjectName(QStringLiteral("edtRenameNewName"));
    lblRenameNewName->setBuddy(edtRenameNewName);
    nameRow->addWidget(lblRenameNewName);
    nameRow->addWidget(edtRenameNewName, 1);
    renameBox->addLayout(nameRow);
    layout.addWidget(pnlRename);
}

void TfrmTargetFilesAction::BuildFileList(QBoxLayout& layout) {
    listFiles = new QTreeWidget(this);
    listFiles->setObjectName(QStringLiteral("listFiles"));
    listFiles->setColumnCount(colCount);
    listFiles->setHeaderLabels({UIQ("targetfileactionsu.listfiles.0", "Filename"),
                                UIQ("targetfileactionsu.listfiles.1", "New Filename"),
                                UIQ("targetfileactionsu.listfiles.2", "Path"),
                                UIQ("targetfileactionsu.listfiles.3", "New Path"),
                                UIQ("targetfileactionsu.listfiles.4", "Error")});
    listFiles->setRootIsDecorated(false);
    // Row i stands for item i of the batch list in Execute and RefillList, so the rows must not be
    // reordered.
    listFiles->setSortingEnabled(false);
    listFiles->header()->setStretchLastSection(false);
    // Stops text editing in the cells; the check boxes can still be clicked.
    listFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int c = 0; c < colCount; ++c) listFiles->setColumnWidth(c, 150);
    layout.addWidget(listFiles, 1);
}

// Puts the last saved folder, name pattern, rename option and column widths into the controls.
// These are the values that SaveChoices writes.
void TfrmTargetFilesAction::LoadSettings() {
    const TConfig& cfg = Config();
    listFiles->resize(width(), listFiles->height());
    TAppGuiHelper::SetColumnWidths(*listFiles, cfg.TargetFileActionsListViewColumnsWidth);
    edtOutputFolder->setText(ToQ(cfg.TargetFileActionsMoveFolder));
    edtRenameNewName->setText(ToQ(cfg.TargetFileActionsRenamePattern));
    switch (RenameOptionFromText(cfg.TargetFileActionsRenameOption)) {
        case TTargetRenameOption::Prefix: rbRenameAddPrefix->setChecked(true); break;
        case TTargetRenameOption::NewName: rbRenameNewName->setChecked(true); break;
        case TTargetRenameOption::Surfix: rbRenameAddSurfix->setChecked(true); break;
    }
}

void TfrmTargetFilesAction::ConnectControls() {
    connect(edtOutputFolder, &QLineEdit::textChanged, this, [this] { ControlChange(); });
    connect(edtRenameNewName, &QLineEdit::textChanged, this, [this] { ControlChange(); });
    // Switching the choice toggles two buttons, one off and one on. Reacting to the one turned on
    // gives a single refresh per switch.
    for (QRadioButton* rb : {rbRenameAddPrefix, rbRenameAddSurfix, rbRenameNewName})
        connect(rb, &QRadioButton::toggled, this, [this](bool on) {
            if (on) ControlChange();
        });
    // Execute reads a check state from the file name column, so changes in the other columns do
    // not matter. filling_ holds back the changes RefillList makes itself.
    connect(listFiles, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem*, int column) {
        if (!filling_ && column == colFilename) listFilesItemChecked();
    });
    connect(btnOutputFolderSelect, &QToolButton::clicked, this, [this] { btnOutputFolderSelectClick(); });
    connect(btnOutputFolderTags, &QToolButton::clicked, this, [this] { btnOutputFolderTagsClick(); });
    connect(StartBatchTimer, &QTimer::timeout, this, [this] { StartBatchTimerTimer(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    // Goes through the overridden done, so cancelling saves the choices as well.
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

// Covers a dialog destroyed without passing through done. The child controls still exist while
// this body runs, so their values can be read.
TfrmTargetFilesAction::~TfrmTargetFilesAction() {
    if (!saved_) SaveChoices();
}

// A type that matches none of the three leaves all panels hidden. The controls are updated
// afterwards because whether Work can run is asked with the new type. No preview starts here.
void TfrmTargetFilesAction::SetActionType(int type) {
    Work.ActionType = type;
    pnlMoveToFolder->setVisible(type == taMoveToFolder);
    pnlMoveToRecycleBin->setVisible(type == taRecycleBin);
    pnlRename->setVisible(type == taRename);
    UpdateControls();
}

// With no button checked the option falls through to Surfix, so RenameChosen has to be read along
// with it to tell a real choice from that default.
void TfrmTargetFilesAction::TakeControls() {
    Work.OutputFolder = FromQ(edtOutputFolder->text());
    Work.RenameText = FromQ(edtRenameNewName->text());
    Work.RenameChosen = rbRenameAddPrefix->isChecked() || rbRenameAddSurfix->isChecked() || rbRenameNewName->isChecked();
    Work.RenameOption = rbRenameAddPrefix->isChecked() ? TTargetRenameOption::Prefix
                        : rbRenameNewName->isChecked() ? TTargetRenameOption::NewName
                                                       : TTargetRenameOption::Surfix;
}

// Must follow any change of the fields or the action type, as CanExecute sees what TakeControls
// has stored. The label repeats the chosen button's caption with a colon, such as "Add prefix:",
// and is empty when none is checked.
void TfrmTargetFilesAction::UpdateControls() {
    TakeControls();
    btnOK->setEnabled(Work.CanExecute());
    QRadioButton* chosen = rbRenameAddPrefix->isChecked()   ? rbRenameAddPrefix
                           : rbRenameAddSurfix->isChecked() ? rbRenameAddSurfix
                           : rbRenameNewName->isChecked()   ? rbRenameNewName
                                                            : nullptr;
    lblRenameNewName->setText(chosen ? chosen->text() + QStringLiteral(":") : QString());
}

// OK stays disabled until the preview has run, so the user cannot start the batch on results that
// no longer match the fields. Execute enables it again through UpdateControls if Work can run.
// Starting a running timer begins its wait anew.
void TfrmTargetFilesAction::DeferPreview() {
    btnOK->setEnabled(false);
    StartBatchTimer->start();
}

// UpdateControls comes first because it may enable OK; DeferPreview then disables it for the wait.
// In the reverse order the button would be usable before the preview.
void TfrmTargetFilesAction::ControlChange() {
    if (loading_) return;
    UpdateControls();
    DeferPreview();
}

// Leaves the fields alone, since the check states are copied to the items when Execute runs.
void TfrmTargetFilesAction::listFilesItemChecked() { DeferPreview(); }

// An empty result leaves the folder as it was. A new text already starts a preview through
// textChanged; the explicit call also covers picking the same folder again, when no change is
// signalled.
void TfrmTargetFilesAction::btnOutputFolderSelectClick() {
    const std::string folder = TAddDir::SelectFolder(FromQ(edtOutputFolder->text()), this);
    if (folder.empty()) return;
    edtOutputFolder->setText(ToQ(folder));
    DeferPreview();
}

// The dialog edits request.Pattern in place, starting from the current folder text. If it is not
// accepted, the field keeps its text.
void TfrmTargetFilesAction::btnOutputFolderTagsClick() {
    TPatternRequest request;
    request.Title = FromQ(lblMoveToFolder->text());
    request.Pattern = FromQ(edtOutputFolder->text());
    if (!PatternDialog()(this, request)) return;
    edtOutputFolder->setText(ToQ(request.Pattern));
    DeferPreview();
}

void TfrmTargetFilesAction::StartBatchTimerTimer() { Execute(true); }

// A window can be shown more than once, for example after being hidden, so shown_ limits the
// button layout and the first preview to the first time.
void TfrmTargetFilesAction::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    TAppGuiHelper::AdjustButtons(*this);
    DeferPreview();
}

// Serves both the preview and the real batch. The timer is stopped first so that a waiting preview
// does not fire during or after this run. The result is false when there is no list or when Work
// throws.
bool TfrmTargetFilesAction::Execute(bool test) {
    StartBatchTimer->stop();
    UpdateControls();
    TBatchList* items = Work.TargetItems;
    if (!items) return false;
    // Carries the user's ticks over to the items before Work looks at them. On the first run the
    // list has no rows yet, so nothing is copied and the items keep their own Checked values.
    for (int32_t i = 0; i < items->Count() && i < listFiles->topLevelItemCount(); ++i)
        items->GetItem(i)->Checked = listFiles->topLevelItem(i)->checkState(colFilename) == Qt::Checked;
    // The window's runner shows the progress of the real batch and leaves the list alone.
    Work.MakeRunner = [this]() -> std::unique_ptr<TBatchRunner> {
        if (Host.MakeRunner) return Host.MakeRunner();
        return std::make_unique<TBatchRunner>();
    };
    // Work asks its questions through these two callbacks, so the message boxes get this dialog as
    // parent. Anything but OK counts as a refusal.
    Work.Confirm = [this](const std::string& text) {
        return Prompts().MessageBox(this, AppTitle(), text, TMsgDlgType::mtConfirmation, mbOK | mbCancel) == mrOK;
    };
    Work.Inform = [this](const std::string& text) {
        Prompts().MessageBox(this, AppTitle(), text, TMsgDlgType::mtInformation, mbOK);
    };
    bool done = false;
    try {
        // Moving and renaming set the host's batch flag, in a preview too; recycling does not. The
        // object's scope ends before the catch block, so the flag is back to its old value when
        // the error box opens.
        if (Work.ActionType == taMoveToFolder || Work.ActionType == taRename) {
            TMainBusy busy(Host.BatchRunning);
            done = Work.Execute(test);
        } else {
            done = Work.Execute(test);
        }
    } catch (const std::exception& e) {
        TMorvApplication::ShowErrorBox(e.what());
        done = false;
    }
    // Refills after a failed test as well, so that errors noted on single items become visible.
    // After a real run the list is left as it is.
    if (test) RefillList();
    return done;
}

// Shows the state of the items after a test run. Rows are created anew when their number differs
// from the item count; otherwise just the texts change, so the user's ticks, selection and scroll
// position survive the preview.
void TfrmTargetFilesAction::RefillList() {
    TBatchList* items = Work.TargetItems;
    if (!items) return;
    // Writing to the file name column raises itemChanged, which would otherwise ask for another
    // preview as the result of this one.
    filling_ = true;
    listFiles->setUpdatesEnabled(false);
    if (listFiles->topLevelItemCount() != items->Count()) {
        listFiles->clear();
        for (int32_t i = 0; i < items->Count(); ++i) {
            auto* row = new QTreeWidgetItem(listFiles);
            row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            row->setCheckState(colFilename, Qt::Checked);
        }
    }
    for (int32_t i = 0; i < items->Count(); ++i) {
        const TRenInfo& item = *items->GetItem(i);
        QTreeWidgetItem* row = listFiles->topLevelItem(i);
        row->setText(colFilename, ToQ(PathLastPart(item.Filename)));
        row->setText(colPath, ToQ(item.Path()));
        // An unchecked item shows its file name and current path, with the new name, new path and
        // error columns blank, since it takes no part in the batch.
        const bool checked = item.Checked;
        row->setText(colNewFilename, checked ? ToQ(Work.NewFileNameText(item)) : QString());
        row->setText(colNewPath, checked ? ToQ(item.NewPath()) : QString());
        row->setText(colError, checked ? ToQ(item.GetErrorText()) : QString());
        // An item counts as good with no code at all or with either of the two success codes; any
        // other code paints the row as an error.
        const bool good = item.ErrorCode == 0 || item.ErrorCode == stOk || item.ErrorCode == stOkFilePair;
        TAppGuiHelper::PaintStatusRow(*row, good, colError);
    }
    listFiles->setUpdatesEnabled(true);
    filling_ = false;
}

// When the run fails or is refused, the dialog stays open and the user can change the fields and
// try again.
void TfrmTargetFilesAction::btnOKClick() {
    if (Execute(false)) done(mrOK);
}

// OK, Cancel, Escape and closing the window all pass through here. The timer is stopped first so
// that no preview starts on a dialog that is finished.
void TfrmTargetFilesAction::done(int result) {
    StartBatchTimer->stop();
    SaveChoices();
    QDialog::done(result);
}

// saved_ is set before anything else, so the destructor does not save a second time even if Save
// throws.
void TfrmTargetFilesAction::SaveChoices() {
    saved_ = true;
    TAppGuiHelper::SaveWindowSize(*this);
    TConfig& cfg = Config();
    cfg.TargetFileActionsListViewColumnsWidth = TAppGuiHelper::GetColumnWidths(*listFiles);
    // Reads the controls once more so that what is stored is what the user sees, whatever Work
    // held before. The configuration is changed in memory first and then written.
    TakeControls();
    cfg.TargetFileActionsMoveFolder = Work.OutputFolder;
    cfg.TargetFileActionsRenameOption = RenameOptionText(Work.RenameOption);
    cfg.TargetFileActionsRenamePattern = Work.RenameText;
    // A failed write is reported and goes no further, so the dialog can still close with its
    // result.
    try {
        cfg.Save();
    } catch (const std::exception& e) {
        TAppGuiHelper::ShowError(e.what());
    }
}

// The dialog keeps a pointer to the caller's list, which works because the call is modal and the
// dialog is gone on return. Host and files are set before showing, as the first preview needs
// both. True means the real batch ran and reported success.
bool ShowTargetFileActions(QWidget* parent, int actionType, TBatchList& targets, const TTargetFilesHost& host) {
    // The files as they are now (their names alone decide a rename; sizes and dates are read
    // as for every item).
    for (int32_t i = 0; i < targets.Count(); ++i) targets.GetItem(i)->ReadFileInfo();
    TfrmTargetFilesAction dialog(parent);
    dialog.Host = host;
    dialog.SetActionType(actionType);
    dialog.SetTargetItems(&targets);
    return Prompts().ShowModal(dialog) == mrOK;
}

}  // namespace morv
