/*
 * Lists the journals of past batches and reverts the checked items of the chosen one. LoadJobs
 * fills the left list; selecting a job loads its journal into UndoList, FileRows is built from
 * that, and the right list shows FileRows. A tree item and its row are matched by index alone, so
 * both must keep the same order. Check marks travel both ways: the itemChanged handler and
 * TakeChecks write them to the rows, ApplyRow writes them to the tree, and filling_ keeps the
 * second from setting off the first.
 */
#include "UndoBatchU.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "FormRows.h"
#include "GuiHelper.h"
#include "MorvApplication.h"
#include "PlatformUtils.h"
#include "PromptService.h"
#include "QtText.h"
#include "StuffDates.h"
#include "UndoFileRows.h"
#include "UndoList.h"
#include "lang.h"
#include "uConfig.h"

namespace morv {

namespace {

// The order has to match the header labels in BuildFileList and the texts in FillFileRows. Column
// 0 also carries the check box, and colCount, being last, gives the number of columns.
enum { colOldName, colNewName, colError, colOldFolder, colNewFolder, colCount };

// The hourglass until the end of the scope.
class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    // Qt stacks override cursors, so a copy would take off one more than was put on.
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

void ShowMessage(QWidget* owner, const std::string& text, TMsgDlgType type) {
    Prompts().MessageBox(owner, AppTitle(), text, type, mbOK);
}

}  // namespace

// The row shows the time of the batch; through Job the select and delete handlers find the
// journal's file.
TUndoJobListItem::TUndoJobListItem(const TUndoJob& job) : Job(job) {
    setText(0, ToQ(FormatItemDateTime(job.DateTime)));
}

TUndoBatchForm::TUndoBatchForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("UndoBatchForm"));
    setWindowTitle(UIQ("undobatchu.tundobatchform", "Undo"));
    TAppGuiHelper::SetHelpKeyword(*this, "undobatch");
    resize(900, 520);

    auto* layout = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    layout->addLayout(body, 1);

    BuildJobList(*body);
    BuildFileList(*body);
    AddButtonRow(*this, *layout,
                 {{&btnUndoList, "btnUndoList", UIQ("undobatchu.btnundolist", "Undo this list")},
                  {&btnClose, "btnClose", UIQ("undobatchu.btnclose", "Close")}});
    // There is nothing to undo until a job is selected; listUndoJobsSelectItem enables the button.
    btnUndoList->setEnabled(false);
    ConnectControls();

    // FormCreate: texts of the language now, placement, the lists, the journals.
    FileRows = std::make_unique<TUndoFileRows>();
    TAppGuiHelper::RestoreWindowSize(*this);
    UndoList = std::make_unique<TUndoList>();
    JobList = std::make_unique<TUndoJobList>();
    TAppGuiHelper::AdjustButtons(*this);
    // This has to come last, as it uses the controls and the three objects made above.
    LoadJobs();
}

void TUndoBatchForm::BuildJobList(QBoxLayout& body) {
    auto* left = new QVBoxLayout;
    listUndoJobs = new QTreeWidget(this);
    listUndoJobs->setObjectName(QStringLiteral("listUndoJobs"));
    listUndoJobs->setColumnCount(1);
    listUndoJobs->setHeaderHidden(true);
    listUndoJobs->setRootIsDecorated(false);
    listUndoJobs->setFrameShape(QFrame::NoFrame);
    listUndoJobs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listUndoJobs->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The select and delete handlers take the first selected row, which relies on there being at
    // most one.
    listUndoJobs->setSelectionMode(QAbstractItemView::SingleSelection);
    listUndoJobs->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    listUndoJobs->setMinimumWidth(170);
    listUndoJobs->setMaximumWidth(240);
    // With this policy Qt only sends a signal on a right click; ConnectControls shows the menu in
    // answer to it. The file list works the same way.
    listUndoJobs->setContextMenuPolicy(Qt::CustomContextMenu);
    pmUndoJobs = new QMenu(listUndoJobs);
    pmUndoJobs->setObjectName(QStringLiteral("pmUndoJobs"));
    mniDeleteUndoJob = pmUndoJobs->addAction(UIQ("undobatchu.mnideleteundojob", "Delete..."));
    mniDeleteUndoJob->setObjectName(QStringLiteral("mniDeleteUndoJob"));
    left->addWidget(listUndoJobs, 1);
    lblSkippedJobs = new QLabel(this);
    lblSkippedJobs->setObjectName(QStringLiteral("lblSkippedJobs"));
    lblSkippedJobs->setWordWrap(true);
    lblSkippedJobs->setMaximumWidth(240);
    // Stays hidden until LoadJobs meets journals that could not be read.
    lblSkippedJobs->hide();
    left->addWidget(lblSkippedJobs);
    body.addLayout(left);
}

void TUndoBatchForm::BuildFileList(QBoxLayout& body) {
    auto* right = new QVBoxLayout;
    lblUndoDesciption = new QLabel(
        UIQ("undobatchu.lblundodesciption",
            "Choose a batch of the last 30 days in the list to the left, check the items to revert and press "
            "\"Undo this list\"."),
        this);
    lblUndoDesciption->setObjectName(QStringLiteral("lblUndoDesciption"));
    lblUndoDesciption->setWordWrap(true);
    right->addWidget(lblUndoDesciption);
    lblSelectUndoJob =
        new QLabel(UIQ("undobatchu.lblselectundojob", "Select an undo job in the list to the left"), this);
    lblSelectUndoJob->setObjectName(QStringLiteral("lblSelectUndoJob"));
    lblSelectUndoJob->setAlignment(Qt::AlignCenter);
    // This label and the file list below share the same space with equal stretch; one of them is
    // hidden whenever the other shows.
    right->addWidget(lblSelectUndoJob, 1);
    listUndoFiles = new QTreeWidget(this);
    listUndoFiles->setObjectName(QStringLiteral("listUndoFiles"));
    listUndoFiles->setColumnCount(colCount);
    // The labels of columns 1 and 4 are only a start: selecting a job replaces them with captions
    // that suit the mode of its batch.
    listUndoFiles->setHeaderLabels({UIQ("undobatchu.listundofiles.0", "Original Item"),
                                    UIQ("undobatchu.listundofiles.1", "Renamed Filename"),
                                    UIQ("undobatchu.listundofiles.2", "Error"),
                                    UIQ("undobatchu.listundofiles.3", "Original Folder"),
                                    UIQ("undobatchu.listundofiles.4", "Renamed Folder")});
    listUndoFiles->setRootIsDecorated(false);
    listUndoFiles->setUniformRowHeights(true);
    listUndoFiles->header()->setStretchLastSection(false);
    listUndoFiles->setFrameShape(QFrame::NoFrame);
    listUndoFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listUndoFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    listUndoFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    listUndoFiles->setContextMenuPolicy(Qt::CustomContextMenu);
    // First widths, replaced by the stored ones when the list is shown for the first time.
    for (int c = 0; c < colCount; ++c) listUndoFiles->setColumnWidth(c, c == colError ? 180 : 150);
    listUndoFiles->hide();
    PopupMenu1 = new QMenu(listUndoFiles);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Checkall1 = PopupMenu1->addAction(UIQ("undobatchu.checkall1", "Check all"));
    Uncheckall1 = PopupMenu1->addAction(UIQ("undobatchu.uncheckall1", "Uncheck all"));
    mniUncheckerroneousitems =
        PopupMenu1->addAction(UIQ("undobatchu.mniuncheckerroneousitems", "Uncheck &erroneous items"));
    right->addWidget(listUndoFiles, 1);
    body.addLayout(right, 1);
}

void TUndoBatchForm::ConnectControls() {
    connect(listUndoJobs, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem*> selected = listUndoJobs->selectedItems();
        // The signal also comes when a selection goes away, for example as the list is cleared;
        // then there is nothing to load.
        if (!selected.isEmpty()) listUndoJobsSelectItem(selected.front());
    });
    connect(listUndoJobs, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The menu's entries are enabled or disabled before it opens, so they fit the present
        // selection. The position arrives in viewport coordinates, hence the mapping through the
        // viewport.
        pmUndoJobsPopup();
        pmUndoJobs->popup(listUndoJobs->viewport()->mapToGlobal(at));
    });
    connect(listUndoFiles, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupMenu1Popup();
        PopupMenu1->popup(listUndoFiles->viewport()->mapToGlobal(at));
    });
    connect(listUndoFiles, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        // itemChanged reports changes of any column, made by the program or the user. Only a click
        // on the check box, which sits in column 0, should reach the rows.
        if (filling_ || column != 0) return;
        const int row = listUndoFiles->indexOfTopLevelItem(item);
        if (row >= 0 && row < static_cast<int>(FileRows->Rows.size()))
            FileRows->Rows[static_cast<size_t>(row)].Checked = item->checkState(0) == Qt::Checked;
    });
    connect(mniDeleteUndoJob, &QAction::triggered, this, [this] { mniDeleteUndoJobClick(); });
    connect(Checkall1, &QAction::triggered, this, [this] { Checkall1Click(); });
    connect(Uncheckall1, &QAction::triggered, this, [this] { Uncheckall1Click(); });
    connect(mniUncheckerroneousitems, &QAction::triggered, this, [this] { mniUncheckerroneousitemsClick(); });
    connect(btnUndoList, &QPushButton::clicked, this, [this] { btnUndoListClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

// Size and column widths are saved when the form is destroyed, whichever way it was closed. A
// failed save is caught and shown here, because an exception that leaves a destructor ends the
// program.
TUndoBatchForm::~TUndoBatchForm() {
    TAppGuiHelper::SaveWindowSize(*this);
    TConfig& cfg = Config();
    // Widths of a list that was never laid out say nothing: the stored ones stay.
    if (filesShown_) cfg.UndoListViewColumnsWidth = TAppGuiHelper::GetColumnWidths(*listUndoFiles);
    try {
        cfg.Save();
    } catch (const std::exception& e) {
        TAppGuiHelper::ShowError(e.what());
    }
}

// Changes only what is visible; both callers empty the rows and the list themselves.
void TUndoBatchForm::ResetFileView() {
    lblSelectUndoJob->show();
    listUndoFiles->hide();
    btnUndoList->setEnabled(false);
}

void TUndoBatchForm::LoadJobs() {
    // The right side and the loaded journal are dropped before the list is read again, so the undo
    // button can't act on a job that is no longer selected.
    ResetFileView();
    // This deletes the row objects, so a pointer to a job row must not be used after a call to
    // LoadJobs.
    listUndoJobs->clear();
    UndoList->Clear();
    FileRows->Clear();
    listUndoFiles->clear();
    JobList->Refresh();
    const QIcon icon = style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    for (int32_t i = 0; i < JobList->Count(); ++i) {
        auto* item = new TUndoJobListItem(JobList->GetItem(i));
        item->setIcon(0, icon);
        listUndoJobs->addTopLevelItem(item);
    }
    const auto& skipped = JobList->Skipped;
    // The label gives the number of unreadable journals and its tool tip their paths, one on each
    // line.
    lblSkippedJobs->setVisible(!skipped.empty());
    if (!skipped.empty()) {
        lblSkippedJobs->setText(
            ToQ(FormatCounts(UIText("undobatchu.lblskippedjobs",
                                    "%d undo journals could not be read; they were left in the undo folder."),
                             {static_cast<int>(skipped.size())})));
        std::string names;
        for (const std::string& path : skipped) {
            if (!names.empty()) names += '\n';
            names += PathForDisplay(path);
        }
        lblSkippedJobs->setToolTip(ToQ(names));
    }
}

void TUndoBatchForm::listUndoJobsSelectItem(QTreeWidgetItem* item) {
    auto* row = dynamic_cast<TUndoJobListItem*>(item);
    if (!row) return;
    // The list is made visible before the journal is read; if reading fails, ResetFileView below
    // hides it again.
    lblSelectUndoJob->hide();
    listUndoFiles->show();
    btnUndoList->setEnabled(true);
    // The stored widths are applied once, at the first showing, so widths the user drags later
    // survive the choice of another job. Activating the layout first gives the list its real size.
    // The flag also tells the destructor that there are widths worth saving.
    if (!filesShown_) {
        filesShown_ = true;
        layout()->activate();
        TAppGuiHelper::SetColumnWidths(*listUndoFiles, Config().UndoListViewColumnsWidth);
    }
    try {
        UndoList->LoadFromFile(row->Job.FileName);
    } catch (const std::exception& e) {
        // A journal that can't be read leaves the form as if no job were chosen, so no rows of the
        // job before remain to be reverted.
        UndoList->Clear();
        FileRows->Clear();
        listUndoFiles->clear();
        ResetFileView();
        TMorvApplication::ShowErrorBox(e.what());
        return;
    }
    const auto [newItem, newPath] = TUndoFileRows::ModeCaptions(UndoList->BatchMode);
    listUndoFiles->headerItem()->setText(colNewName, ToQ(newItem));
    listUndoFiles->headerItem()->setText(colNewFolder, ToQ(newPath));
    // FileRows has to be loaded before FillFileRows, which reads nothing else.
    FileRows->Load(*UndoList);
    FillFileRows();
}

void TUndoBatchForm::FillFileRows() {
    filling_ = true;
    // With updates off the list is drawn once at the end and not for each change.
    listUndoFiles->setUpdatesEnabled(false);
    listUndoFiles->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(FileRows->Rows.size()));
    for (const TUndoFileRow& row : FileRows->Rows) {
        // The error column starts empty; ApplyRow fills it along with the check mark, tool tip and
        // colours.
        auto* item = new QTreeWidgetItem({ToQ(row.OldName), ToQ(row.NewName), QString(), ToQ(row.OldFolder),
                                          ToQ(row.NewFolder)});
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        ApplyRow(*item, row);
        items.push_back(item);
    }
    // The items go in as one block in the order of Rows, which makes an item's index the index of
    // its row.
    listUndoFiles->addTopLevelItems(items);
    listUndoFiles->setUpdatesEnabled(true);
    filling_ = false;
}

void TUndoBatchForm::ApplyRow(QTreeWidgetItem& item, const TUndoFileRow& row) {
    // The old value is put back, not false: FillFileRows calls this in the middle of its own
    // filling, and a plain false would lift its guard after the first row.
    const bool wasFilling = filling_;
    filling_ = true;
    item.setCheckState(0, row.Checked ? Qt::Checked : Qt::Unchecked);
    item.setText(colError, ToQ(row.Status));
    item.setToolTip(colError, ToQ(row.Detail));
    TAppGuiHelper::PaintStatusRow(item, FileRows->IsGood(row), colError);
    filling_ = wasFilling;
}

// Updates the items that are there instead of making new ones, so selection and scroll position
// stay. If the counts differ, only the rows present on both sides are touched.
void TUndoBatchForm::PaintRows() {
    listUndoFiles->setUpdatesEnabled(false);
    const int n = std::min(listUndoFiles->topLevelItemCount(), static_cast<int>(FileRows->Rows.size()));
    for (int i = 0; i < n; ++i) ApplyRow(*listUndoFiles->topLevelItem(i), FileRows->Rows[static_cast<size_t>(i)]);
    listUndoFiles->setUpdatesEnabled(true);
}

// Copies the marks the tree shows into the rows, again by index and no further than the shorter
// side.
void TUndoBatchForm::TakeChecks() {
    for (int i = 0; i < listUndoFiles->topLevelItemCount() && i < static_cast<int>(FileRows->Rows.size()); ++i)
        FileRows->Rows[static_cast<size_t>(i)].Checked = listUndoFiles->topLevelItem(i)->checkState(0) == Qt::Checked;
}

// Takes the marks, reverts, repaints the rows and then reports. An empty journal is answered with
// a message before anything is touched.
void TUndoBatchForm::btnUndoListClick() {
    if (UndoList->Count() == 0) {
        ShowMessage(this, lang::msg_error_noundolist(), TMsgDlgType::mtError);
        return;
    }
    TakeChecks();
    int32_t errors = 0;
    std::string journalError;
    {
        // The enclosing block ends before the result messages, so they appear with the normal
        // cursor.
        TWaitCursor wait;
        try {
            errors = FileRows->Revert(*UndoList, journalError);
        } catch (const std::exception& e) {
            // The journal cannot be written again: nothing was reverted.
            TMorvApplication::ShowErrorBox(e.what());
            return;
        }
        // The rows show their outcome behind the message, also when the whole journal went.
        PaintRows();
    }
    // Trouble with the journal is reported apart from the item errors, so it can show up even when
    // the error count is 0.
    if (!journalError.empty()) TMorvApplication::ShowErrorBox(journalError);
    if (errors == 0) {
        ShowMessage(this, lang::msg_info_undosuccess(), TMsgDlgType::mtInformation);
        // The journals are read again only after a run without errors, and only once the message
        // is closed, since this empties the rows behind it. After errors the rows stay, so their
        // status can be read.
        LoadJobs();
    } else {
        ShowMessage(this, FormatCounts(lang::msg_info_undohasended(), {errors}), TMsgDlgType::mtInformation);
    }
}

void TUndoBatchForm::PopupMenu1Popup() {
    const bool rows = listUndoFiles->topLevelItemCount() > 0;
    Checkall1->setEnabled(rows);
    Uncheckall1->setEnabled(rows);
}

void TUndoBatchForm::pmUndoJobsPopup() { mniDeleteUndoJob->setEnabled(!listUndoJobs->selectedItems().isEmpty()); }

// All rows get the same mark, so the marks in the tree need not be taken first; the same holds for
// unchecking all.
void TUndoBatchForm::Checkall1Click() {
    FileRows->CheckAll(true);
    PaintRows();
}

void TUndoBatchForm::Uncheckall1Click() {
    FileRows->CheckAll(false);
    PaintRows();
}

void TUndoBatchForm::mniUncheckerroneousitemsClick() {
    // PaintRows writes the rows' marks over those in the tree, so the tree's marks are taken first
    // to keep what the user set.
    TakeChecks();
    FileRows->UncheckErroneous();
    PaintRows();
}

void TUndoBatchForm::mniDeleteUndoJobClick() {
    const QList<QTreeWidgetItem*> selected = listUndoJobs->selectedItems();
    auto* row = selected.isEmpty() ? nullptr : dynamic_cast<TUndoJobListItem*>(selected.front());
    if (!row) return;
    const std::string file = row->Job.FileName;
    if (TPlatformUtils::DeleteFile(file)) {
        // Loading again also clears the right side, which may still show the deleted job.
        LoadJobs();
    } else {
        // errno is read at once, because the calls that build the message may overwrite it.
        const int err = errno;
        ShowMessage(this, "Unable to delete file \"" + PathForDisplay(file) + "\": " + std::strerror(err),
                    TMsgDlgType::mtError);
    }
}

void TUndoBatchForm::keyPressEvent(QKeyEvent* event) {
    // Only a plain F1 opens the help for the focused control. Other keys go on to QDialog, which
    // among others closes on Escape.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        TAppGuiHelper::ShowContextHelp(this, focusWidget());
        return;
    }
    QDialog::keyPressEvent(event);
}

// The form lives only for this call, so its destructor stores size and column widths as soon as
// ShowModal returns.
void ShowUndoBatch(QWidget* owner) {
    TUndoBatchForm form(owner);
    Prompts().ShowModal(form);
}

}  // namespace morv
