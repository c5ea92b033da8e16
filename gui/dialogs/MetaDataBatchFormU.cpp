/*
 * Shows the batch rows in a grid, lets the user pick a field and edit the new values, and runs the
 * write with a Cancel button. The first show loads the batch and fills the grid, which stays
 * hidden until a field is chosen. Edits go into Batch.Rows first, then NewValueChanged restarts a
 * short timer whose end previews the rows and repaints them. The filling_ flag keeps the form's
 * own cell updates from being taken for edits, and running_ keeps the window open while a batch
 * runs.
 */
#include "MetaDataBatchFormU.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "ExifToolUtil.h"
#include "GuiHelper.h"
#include "InsertTagWndU.h"
#include "PromptService.h"
#include "QtText.h"
#include "lang.h"

namespace morv {

namespace {

// Grid columns from left to right. The header labels and widths in BuildItemGrid follow this
// order, so a new column must be added in all three places.
enum { colName, colOriginal, colNew, colEdit, colAction, colStatus };

QColor StatusColor(TMetaStatusColor c) {
    switch (c) {
        case TMetaStatusColor::mscUnchanged: return ItemUnchangedColor;
        case TMetaStatusColor::mscWarning: return ItemWarningColor;
        case TMetaStatusColor::mscError: return ItemErrorColor;
        case TMetaStatusColor::mscOk: return QColor(0x00, 0x80, 0x00);
        case TMetaStatusColor::mscDefault: break;
    }
    return ItemDefaultColor;
}

// Builds a cell that the table owns once setItem has taken it. A cell that is not editable stays
// enabled, because the edit and action columns work as buttons and need their clicks reported.
QTableWidgetItem* Cell(const std::string& text, bool editable) {
    auto* cell = new QTableWidgetItem(ToQ(text));
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (editable) flags |= Qt::ItemIsSelectable | Qt::ItemIsEditable;
    cell->setFlags(flags);
    return cell;
}

}  // namespace

// Gives a reference to one static editor shared by all forms, so a replacement assigned through it
// stays in force for later calls. The built-in editor changes value only when it returns true.
TMetaDataBatchForm::TValueEditor& TMetaDataBatchForm::ValueEditor() {
    // The text-field value editor on a temporary edit: no numeric choice, no expression box.
    static TValueEditor editor = [](QWidget* owner, std::string& value) {
        QLineEdit edit(ToQ(value));
        TInsertTagWnd wnd(owner);
        if (!wnd.EditTextField(&edit, false, nullptr)) return false;
        value = FromQ(edit.text());
        return true;
    };
    return editor;
}

// Keeps a reference to the caller's list, not a copy, so the list must live as long as the form.
// The Build methods run before LayOutControls and ConnectControls, which use the widgets they
// create.
TMetaDataBatchForm::TMetaDataBatchForm(QWidget* owner, const TRenInfoList& items) : QDialog(owner), items_(items) {
    setObjectName(QStringLiteral("MetaDataBatchForm"));
    setWindowTitle(UIQ("metadatabatchformu.caption", "Batch write metadata"));
    resize(1000, 436);
    setMinimumSize(800, 300);
    TAppGuiHelper::SetHelpKeyword(*this, "write_metadata");
    TAppGuiHelper::RestoreWindowSize(*this);

    BuildFieldControls();
    BuildItemGrid();
    BuildMenus();
    UpdateNewValuesTimer = new QTimer(this);
    // A single shot that each edit starts anew: edits at 0 and 200 ms give one preview at 600 ms,
    // not two.
    UpdateNewValuesTimer->setInterval(400);
    UpdateNewValuesTimer->setSingleShot(true);
    connect(UpdateNewValuesTimer, &QTimer::timeout, this, [this] { UpdateNewValuesTimerTimer(); });

    LayOutControls();
    ConnectControls();
}

void TMetaDataBatchForm::LayOutControls() {
    auto* fieldRow = new QHBoxLayout;
    fieldRow->addWidget(lblMetadataField);
    fieldRow->addWidget(cbMetaDataField);
    fieldRow->addWidget(mniAction);
    fieldRow->addStretch(1);
    // Hidden widgets take no room in the layout, so Close and Cancel can sit side by side here and
    // appear only when they are needed.
    fieldRow->addWidget(btnClose);
    fieldRow->addWidget(btnCancelBatch);
    fieldRow->addWidget(btnStart);
    auto* top = new QVBoxLayout(this);
    top->addWidget(lblDesc);
    top->addLayout(fieldRow);
    top->addWidget(lstItems, 1);
}

void TMetaDataBatchForm::ConnectControls() {
    // The activated signal comes from the user's choice only, so filling the list and resetting
    // its index in showEvent choose no field.
    connect(cbMetaDataField, qOverload<int>(&QComboBox::activated), this, [this] { cbMetaDataFieldSelect(); });
    connect(mniAction, &QPushButton::clicked, this,
            [this] { pmAction->popup(mniAction->mapToGlobal(QPoint(8, mniAction->height()))); });
    connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
    connect(btnCancelBatch, &QPushButton::clicked, this, [this] { btnCancelBatchClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { done(mrOK); });
    // The edit and action columns hold plain cells, not button widgets; a click on one is routed
    // by its column.
    connect(lstItems, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == colEdit || column == colAction) lstItemsButtonClick(column, row);
    });
    connect(lstItems, &QTableWidget::cellChanged, this, [this](int row, int column) {
        // FillGrid and RepaintRows change cells too and would land here. Without the filling_
        // test, the repaint after a preview could start the next preview.
        if (filling_ || column != colNew || row < 0 || row >= static_cast<int>(Batch.Rows.size())) return;
        Batch.Rows[static_cast<size_t>(row)].NewValue = FromQ(lstItems->item(row, column)->text());
        NewValueChanged();
    });
}

void TMetaDataBatchForm::BuildFieldControls() {
    lblDesc = new QLabel(UIQ("metadatabatchformu.lbldesc",
                             "Changing metadata of files can potentially corrupt files. Please make sure to backup any "
                             "files before attempting to change any metadata. Also only use this functionality on files "
                             "located on local hard drive. Will work with most JPEGs and many other file types."),
                         this);
    lblDesc->setObjectName(QStringLiteral("lblDesc"));
    lblDesc->setWordWrap(true);
    lblMetadataField = new QLabel(UIQ("metadatabatchformu.lblmetadatafield", "Metadata field:"), this);
    cbMetaDataField = new QComboBox(this);
    cbMetaDataField->setObjectName(QStringLiteral("cbMetaDataField"));
    cbMetaDataField->setMaxVisibleItems(20);
    cbMetaDataField->setMinimumWidth(250);
    mniAction = new QPushButton(UIQ("metadatabatchformu.mniaction", "Action"), this);
    mniAction->setObjectName(QStringLiteral("mniAction"));
    // There is nothing to act on until a field is chosen; cbMetaDataFieldSelect enables this
    // button and Start together.
    mniAction->setEnabled(false);
    btnClose = new QPushButton(UIQ("metadatabatchformu.btnclose", "Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->hide();
    btnCancelBatch = new QPushButton(UIQ("metadatabatchformu.btncancelbatch", "Cancel"), this);
    btnCancelBatch->setObjectName(QStringLiteral("btnCancelBatch"));
    btnCancelBatch->hide();
    btnStart = new QPushButton(UIQ("metadatabatchformu.btnstart", "START BATCH"), this);
    btnStart->setObjectName(QStringLiteral("btnStart"));
    QFont bold = btnStart->font();
    bold.setBold(true);
    btnStart->setFont(bold);
    btnStart->setEnabled(false);
}

void TMetaDataBatchForm::BuildItemGrid() {
    lstItems = new QTableWidget(0, 6, this);
    lstItems->setObjectName(QStringLiteral("lstItems"));
    lstItems->setHorizontalHeaderLabels({ToQ(lang::txtfilename()), ToQ(lang::txtoriginalvalue()),
                                         ToQ(lang::txtnewvalue()), QString(), QString(), ToQ(lang::txtstatus())});
    // One width per column in enum order. They add up to 964, which fits the default window width
    // of 1000.
    const int widths[] = {220, 220, 220, 24, 60, 220};
    for (int c = 0; c < 6; ++c) lstItems->setColumnWidth(c, widths[c]);
    lstItems->verticalHeader()->hide();
    lstItems->setSelectionMode(QAbstractItemView::SingleSelection);
    // A single click is enough to open the cell editor, but just the new value column has the
    // editable flag.
    lstItems->setEditTriggers(QAbstractItemView::AllEditTriggers);
    lstItems->hide();
}

void TMetaDataBatchForm::BuildMenus() {
    pmAction = new QMenu(this);
    QMenu* changeCase = pmAction->addMenu(UIQ("metadatabatchformu.mnichangecase", "Change case"));
    changeCase->setObjectName(QStringLiteral("mniChangeCase"));
    const std::pair<std::string, TNewCaseType> cases[] = {{lang::txtlowercase(), TNewCaseType::lower},
                                                          {lang::txtuppercase(), TNewCaseType::upper},
                                                          {lang::txttitlecase(), TNewCaseType::title}};
    // The caption's case kind is copied into the lambda, since the loop variable is gone by the
    // time the menu entry is used.
    for (const auto& [caption, kind] : cases)
        connect(changeCase->addAction(ToQ(caption)), &QAction::triggered, this,
                [this, kind = kind] { ChangeValueCase(kind); });
    pmRowAction = new QMenu(this);
    // The mode is captured by value because this helper ends with BuildMenus, while the menu
    // entries live on. The unit name completes the key of the translated caption.
    auto copy = [this](int mode, const char* unit, const char* caption) {
        connect(pmRowAction->addAction(UIQ(std::string("metadatabatchformu.") + unit, caption)), &QAction::triggered,
                this, [this, mode] { CopyValue(mode); });
    };
    copy(0, "mnicopytoall", "Copy value to all");
    copy(1, "mnicopytoallabove", "Copy value to all above");
    copy(2, "mnicopytoallbelow", "Copy value to all below");
}

TMetaDataBatchForm::~TMetaDataBatchForm() { TAppGuiHelper::SaveWindowSize(*this); }

// Loads the batch on the first show only. The flag is set before loading, so a failed load is
// reported once and not tried again when the window is shown anew. After such a failure the field
// list stays empty and Start cannot be enabled.
void TMetaDataBatchForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    TAppGuiHelper::AdjustButtons(*this);
    try {
        TExifToolUtil tool;
        Batch.Load(items_, tool);
    } catch (const std::exception& e) {
        TAppGuiHelper::ShowError(e.what());
        return;
    }
    FillGrid();
    for (const std::string& field : Batch.Fields) cbMetaDataField->addItem(ToQ(field));
    // A combo box selects the first item added to it, so the selection is removed to make the user
    // choose a field.
    cbMetaDataField->setCurrentIndex(-1);
    if (!Batch.UnsupportedExtensions.empty())
        Prompts().MessageBox(this, AppTitle(), Batch.UnsupportedText(), TMsgDlgType::mtInformation, mbOK);
}

// Only F1 without modifiers opens the help. Other keys, Escape among them, go on to the dialog.
void TMetaDataBatchForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        TAppGuiHelper::ShowContextHelp(this, focusWidget());
        return;
    }
    QDialog::keyPressEvent(event);
}

void TMetaDataBatchForm::done(int result) {
    // btnStartClick handles events between rows, so Escape or the window's close button can arrive
    // in the middle of a batch. Ending the dialog then would pull it away from under the running
    // write.
    if (running_) return;
    QDialog::done(result);
}

// Creates a cell item for each column of each row. RepaintRows only changes these items and does
// not check for null, so this must have run before it.
void TMetaDataBatchForm::FillGrid() {
    filling_ = true;
    lstItems->setRowCount(static_cast<int>(Batch.Rows.size()));
    for (int r = 0; r < lstItems->rowCount(); ++r) {
        const TMetaDataItem& row = Batch.Rows[static_cast<size_t>(r)];
        lstItems->setItem(r, colName, Cell(std::string(row.Item->Name()).append(row.Item->Extension()), false));
        lstItems->setItem(r, colOriginal, Cell(row.OriginalValue, false));
        lstItems->setItem(r, colNew, Cell(row.NewValue, true));
        lstItems->setItem(r, colEdit, Cell("\u270E", false));
        lstItems->setItem(r, colAction, Cell(FromQ(UIQ("metadatabatchformu.txtaction", "Action")), false));
        QTableWidgetItem* status = Cell(row.StatusText, false);
        status->setForeground(StatusColor(row.StatusColor));
        lstItems->setItem(r, colStatus, status);
    }
    filling_ = false;
}

void TMetaDataBatchForm::RepaintRows() {
    filling_ = true;
    // Both limits are tested, so a grid and a row list of different length are painted only as far
    // as both reach.
    for (int r = 0; r < lstItems->rowCount() && r < static_cast<int>(Batch.Rows.size()); ++r) {
        const TMetaDataItem& row = Batch.Rows[static_cast<size_t>(r)];
        lstItems->item(r, colOriginal)->setText(ToQ(row.OriginalValue));
        lstItems->item(r, colNew)->setText(ToQ(row.NewValue));
        lstItems->item(r, colStatus)->setText(ToQ(row.StatusText));
        lstItems->item(r, colStatus)->setForeground(StatusColor(row.StatusColor));
    }
    filling_ = false;
}

int TMetaDataBatchForm::CurrentRow() const { return lstItems->currentRow(); }

// Switches the whole form to the chosen field. Start, Action and the grid all depend on the field
// name being non-empty, so an empty choice disables the buttons and hides the grid again.
void TMetaDataBatchForm::cbMetaDataFieldSelect() {
    // Leaves no current cell, so CopyValue does nothing until a row is picked for the new field.
    lstItems->setCurrentItem(nullptr);
    Batch.ChooseField(FromQ(cbMetaDataField->currentText()));
    btnStart->setEnabled(!Batch.FieldName.empty());
    mniAction->setEnabled(btnStart->isEnabled());
    lstItems->setVisible(btnStart->isEnabled());
    RepaintRows();
    NewValueChanged();
}

// Starting a running timer begins its interval again, which joins a burst of edits into one
// preview.
void TMetaDataBatchForm::NewValueChanged() { UpdateNewValuesTimer->start(); }

void TMetaDataBatchForm::UpdateNewValuesTimerTimer() {
    UpdateNewValuesTimer->stop();
    // Evaluates the rows, up to 10000 of them, which is why this waits for a pause in the edits.
    Batch.Preview([this] { return cancel_; });
    RepaintRows();
}

void TMetaDataBatchForm::lstItemsButtonClick(int column, int row) {
    if (Batch.FieldName.empty() || row < 0 || row >= static_cast<int>(Batch.Rows.size())) return;
    // The row menu opens without blocking, and CopyValue later works on the current row, so the
    // clicked row must become current here.
    lstItems->setCurrentCell(row, colNew);
    if (column == colEdit) {
        // Edited as a copy, so cancelling the editor leaves the row as it was.
        std::string value = Batch.Rows[static_cast<size_t>(row)].NewValue;
        if (!ValueEditor()(this, value)) return;
        Batch.Rows[static_cast<size_t>(row)].NewValue = value;
        RepaintRows();
        NewValueChanged();
    } else if (column == colAction) {
        const QRect cell = lstItems->visualItemRect(lstItems->item(row, colAction));
        pmRowAction->popup(lstItems->viewport()->mapToGlobal(cell.bottomLeft()));
    }
}

// Turns the mode into a row range. With 5 rows and row 2 current, mode 0 fills rows 0 to 4, mode 1
// rows 0 to 1 and mode 2 rows 3 to 4.
void TMetaDataBatchForm::CopyValue(int mode) {
    const int current = CurrentRow();
    if (current < 0) return;
    const int last = static_cast<int>(Batch.Rows.size()) - 1;
    if (mode == 0) Batch.SetNewValues(current, 0, last);
    if (mode == 1) Batch.SetNewValues(current, 0, current - 1);
    if (mode == 2) Batch.SetNewValues(current, current + 1, last);
    RepaintRows();
    NewValueChanged();
}

void TMetaDataBatchForm::ChangeValueCase(TNewCaseType caseType) {
    Batch.ChangeValueCase(caseType);
    RepaintRows();
    NewValueChanged();
}

// Runs the batch after a confirmation. The field controls and cell editing are switched off and
// not switched on again afterwards, so the form is left with Close as its way on.
void TMetaDataBatchForm::btnStartClick() {
    if (Prompts().MessageBox(this, AppTitle(), lang::msg_confirm_startbatchwrite(), TMsgDlgType::mtConfirmation,
                             mbYes | mbNo) != mrYes)
        return;
    // A waiting preview would otherwise fire while events are handled between rows and overwrite
    // the write results in the status column.
    UpdateNewValuesTimer->stop();
    cancel_ = false;
    for (QWidget* w : std::initializer_list<QWidget*>{lblMetadataField, cbMetaDataField, btnStart, mniAction})
        w->setEnabled(false);
    lstItems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    btnCancelBatch->show();
    TMetaDataBatchCounts counts;
    std::string failure;
    running_ = true;
    try {
        TExifToolUtil tool;
        // Between rows the window answers Cancel; no input reaches the rest.
        counts = Batch.Write(tool, [this] {
            // Runs before each row, so it paints the result of the row before. A click on Cancel
            // is picked up by processEvents and stops the batch ahead of this row; a row already
            // being written is finished.
            RepaintRows();
            QApplication::processEvents(QEventLoop::AllEvents);
            return !cancel_;
        });
    } catch (const std::exception& e) {
        // The counts are not assigned when Write throws, so the error is shown in place of the
        // summary. Rows finished before it keep their status.
        failure = e.what();
    }
    // Reset after success and failure alike, since done would ignore Close for as long as it is
    // set.
    running_ = false;
    btnCancelBatch->hide();
    btnClose->show();
    RepaintRows();
    if (!failure.empty()) {
        TAppGuiHelper::ShowError(failure);
        return;
    }
    Prompts().MessageBox(this, AppTitle(), TMetaDataBatch::SummaryText(counts), TMsgDlgType::mtInformation, mbOK);
}

bool MetaDataBatchAccepts(size_t count) {
    if (count == 0) {
        TAppGuiHelper::ShowError(lang::msg_error_listisempty());
        return false;
    }
    // The limit itself is allowed: 10000 items pass, 10001 are refused.
    if (count > static_cast<size_t>(TMetaDataBatch::kMaxItems)) {
        TAppGuiHelper::ShowError(FormatCounts(lang::msg_error_maximumitemcapacity(), {TMetaDataBatch::kMaxItems}));
        return false;
    }
    return true;
}

// The size test counts the whole list, unchecked items included. The form lives on the stack, and
// its reference to items is valid because ShowModal returns before this function does.
void ShowMetaDataBatchWriter(QWidget* owner, const TRenInfoList& items) {
    if (!MetaDataBatchAccepts(items.size())) return;
    TMetaDataBatchForm form(owner, items);
    Prompts().ShowModal(form);
}

}  // namespace morv
