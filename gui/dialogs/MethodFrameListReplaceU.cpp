/*
 * Edits a list of search and replacement pairs in a two-column grid, either inside the frame or in
 * a larger window of its own. Changes to cells and rows restart a 300 ms timer, and its end calls
 * ControlChanged, so a burst of edits is reported once. Loading silences those signals while the
 * code fills the grid itself, and the code then reports one change by hand. The window works on a
 * copy of the method, which is taken over only on OK. Leaving the frame, loading or writing stops
 * the timer.
 */
#include "MethodFrameListReplaceU.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "CSVImportDataU.h"
#include "CsvText.h"
#include "DeferTimer.h"
#include "FindBar.h"
#include "GuiHelper.h"
#include "JsonUtil.h"
#include "MethodPanelU.h"
#include "PromptService.h"
#include "QtText.h"
#include "Utf8.h"
#include "lang.h"

namespace morv {

namespace {

constexpr int kWindowImage = 66;

QToolButton* MoveButton(QWidget* parent, const char* name, const QString& text, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    return b;
}

}  // namespace

// The widgets are added from top to bottom in the order of the Build calls. The timer is created
// before the signals are connected, because their handlers restart it.
TMethodFrameListReplace::TMethodFrameListReplace(QWidget* parent) : TMethodFrameOf(parent, "method_listreplace") {
    BuildValueGrid();
    BuildChecks();
    BuildButtons();
    BuildMenu();
    ValuesTimer = new TDeferTimer(this, 300, [this] { ValuesTimerTimer(); });
    ConnectControls();
    InitControls();
}

void TMethodFrameListReplace::ConnectControls() {
    connect(edtReplaceValues, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmReplaceValues->exec(edtReplaceValues->viewport()->mapToGlobal(at)); });
    connect(edtReplaceValues, &QTableWidget::itemChanged, this, [this] { edtReplaceValuesStringsChange(); });
    QAbstractItemModel* model = edtReplaceValues->model();
    // Adding or removing a row does not emit itemChanged, so the model's row signals are needed
    // for those edits to be noticed.
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] { edtReplaceValuesStringsChange(); });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { edtReplaceValuesStringsChange(); });
    connect(mniRemoveRow, &QAction::triggered, this, [this] { mniRemoveRowClick(); });
    connect(btnRemove, &QPushButton::clicked, this, [this] { mniRemoveRowClick(); });
    connect(mniClear, &QAction::triggered, this, [this] { mniClearClick(); });
    connect(mniAddCSV, &QAction::triggered, this, [this] { mniAddCSVClick(); });
    connect(mniFind, &QAction::triggered, this, [this] { mniFindClick(); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(btnWindow, &QToolButton::clicked, this, [this] { btnWindowClick(); });
    // The numbers are MoveRow's targets: 0 top, 1 up, 2 down, 3 bottom.
    connect(mniListTop, &QToolButton::clicked, this, [this] { MoveRow(0); });
    connect(mniListUp, &QToolButton::clicked, this, [this] { MoveRow(1); });
    connect(mniListDown, &QToolButton::clicked, this, [this] { MoveRow(2); });
    connect(mniListBottom, &QToolButton::clicked, this, [this] { MoveRow(3); });
}

void TMethodFrameListReplace::BuildValueGrid() {
    pnlFind = new TFindBar(this);
    pnlFind->OnFindNext = [this] { btnFindNextClick(); };
    pnlFind->OnClose = [this] { edtReplaceValues->setFocus(); };
    Panels->addWidget(pnlFind);

    edtReplaceValues = new QTableWidget(0, 2, this);
    edtReplaceValues->setObjectName(QStringLiteral("edtReplaceValues"));
    edtReplaceValues->setColumnWidth(0, 140);
    edtReplaceValues->setColumnWidth(1, 195);
    edtReplaceValues->horizontalHeader()->setStretchLastSection(true);
    edtReplaceValues->verticalHeader()->setDefaultSectionSize(edtReplaceValues->fontMetrics().height() + 6);
    edtReplaceValues->setSelectionMode(QAbstractItemView::SingleSelection);
    edtReplaceValues->setEditTriggers(QAbstractItemView::AllEditTriggers);
    edtReplaceValues->setTabKeyNavigation(true);
    edtReplaceValues->setMinimumHeight(160);
    edtReplaceValues->setContextMenuPolicy(Qt::CustomContextMenu);
    // Lets eventFilter see the table's keys before the table does, so a key at the end of the list
    // can add a row.
    edtReplaceValues->installEventFilter(this);
    Panels->addWidget(edtReplaceValues, 1);
}

void TMethodFrameListReplace::BuildChecks() {
    auto* checks = new QWidget(this);
    auto* checkRow = new QHBoxLayout(checks);
    checkRow->setContentsMargins(0, 0, 0, 0);
    chkRegularExpressions = NewCheck(checks, "chkRegularExpressions",
                                     UIQ("methodframelistreplaceu.chkregularexpressions", "Use regular expressions"));
    chkCaseSensitive =
        NewCheck(checks, "chkCaseSensitive", UIQ("methodframelistreplaceu.chkcasesensitive", "Case sensitive"));
    checkRow->addWidget(chkRegularExpressions);
    checkRow->addWidget(chkCaseSensitive);
    checkRow->addStretch(1);
    Panels->addWidget(checks);
}

void TMethodFrameListReplace::BuildButtons() {
    auto* buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("pnlButtons"));
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    btnAdd = new QPushButton(UIQ("methodframelistreplaceu.btnadd", "Add"), buttons);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnRemove = new QPushButton(UIQ("methodframelistreplaceu.btnremove", "Remove"), buttons);
    btnRemove->setObjectName(QStringLiteral("btnRemove"));
    pnlMoveControls = new QWidget(buttons);
    pnlMoveControls->setObjectName(QStringLiteral("pnlMoveControls"));
    auto* moves = new QHBoxLayout(pnlMoveControls);
    moves->setContentsMargins(0, 0, 0, 0);
    moves->setSpacing(2);
    mniListTop = MoveButton(pnlMoveControls, "mniListTop", QString::fromUtf8("\u2912"),
                            UIQ("methodframelistreplaceu.mnilisttop", "Top"));
    mniListUp = MoveButton(pnlMoveControls, "mniListUp", QString::fromUtf8("\u2191"),
                           UIQ("methodframelistreplaceu.mnilistup", "Up"));
    mniListDown = MoveButton(pnlMoveControls, "mniListDown", QString::fromUtf8("\u2193"),
                             UIQ("methodframelistreplaceu.mnilistdown", "Down"));
    mniListBottom = MoveButton(pnlMoveControls, "mniListBottom", QString::fromUtf8("\u2913"),
                               UIQ("methodframelistreplaceu.mnilistbottom", "Bottom"));
    for (QToolButton* b : {mniListTop, mniListUp, mniListDown, mniListBottom}) moves->addWidget(b);
    // Moving rows is offered only in the separate window; SetInWindow shows these buttons there.
    pnlMoveControls->setVisible(false);
    btnWindow = new QToolButton(buttons);
    btnWindow->setObjectName(QStringLiteral("btnWindow"));
    btnWindow->setText(QString::fromUtf8("\u2922"));
    btnWindow->setToolTip(UIQ("methodframelistreplaceu.btnwindow", "Show in window"));
    row->addWidget(btnAdd);
    row->addWidget(btnRemove);
    row->addWidget(pnlMoveControls);
    row->addStretch(1);
    row->addWidget(btnWindow);
    Panels->addWidget(buttons);
    BuildApplyToPanel(true, true);
}

void TMethodFrameListReplace::BuildMenu() {
    pmReplaceValues = new QMenu(this);
    pmReplaceValues->setObjectName(QStringLiteral("pmReplaceValues"));
    mniRemoveRow = pmReplaceValues->addAction(UIQ("methodframelistreplaceu.mniremoverow", "Remove row"));
    mniRemoveRow->setObjectName(QStringLiteral("mniRemoveRow"));
    mniClear = pmReplaceValues->addAction(UIQ("methodframelistreplaceu.mniclear", "Clear"));
    mniClear->setObjectName(QStringLiteral("mniClear"));
    pmReplaceValues->addSeparator();
    mniAddCSV = pmReplaceValues->addAction(UIQ("methodframelistreplaceu.mniaddcsv", "Add from CSV file..."));
    mniAddCSV->setObjectName(QStringLiteral("mniAddCSV"));
    pmReplaceValues->addSeparator();
    mniFind = pmReplaceValues->addAction(UIQ("methodframelistreplaceu.mnifind", "Find"));
    mniFind->setObjectName(QStringLiteral("mniFind"));
    mniFind->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    mniFind->setVisible(false);
    // The shortcut works for the widget an action belongs to and its children. The menu alone
    // would not cover the grid, so the action is added to the frame too.
    addAction(mniFind);
}

// A change still waiting for the timer is given up here, not written.
TMethodFrameListReplace::~TMethodFrameListReplace() { ValuesTimer->stop(); }

void TMethodFrameListReplace::DropMethod() {
    // Stopped before the method is let go, so a waiting change cannot fire for it later. A caller
    // that wants to keep the change must run the timer's handler first, as btnWindowClick does.
    ValuesTimer->stop();
    TMethodFrameOf::DropMethod();
}

void TMethodFrameListReplace::InitControls() {
    TMethodFrame::InitControls();
    TAppGuiHelper::ApplyThemeImageIndex(*btnWindow);
}

void TMethodFrameListReplace::DoLoad() {
    chkRegularExpressions->setChecked(Method->RegularExpressions);
    chkCaseSensitive->setChecked(Method->CaseSensitive);
    ShowApplyTo(Method->ApplyTo);
    edtReplaceValues->setHorizontalHeaderLabels({ToQ(lang::txtreplace()), ToQ(lang::txtreplacewith())});
    // Takes the shorter length, so 3 search texts with 2 replacements give 2 rows and the third
    // text is not shown.
    const size_t n = std::min(Method->Replace.size(), Method->ReplaceWith.size());
    // Emptying the grid first removes the old cell items, and with them anything left from the
    // method shown before.
    edtReplaceValues->setRowCount(0);
    edtReplaceValues->setRowCount(static_cast<int>(n));
    for (size_t i = 0; i < n; ++i) {
        SetCell(static_cast<int>(i), 0, Method->Replace[i]);
        SetCell(static_cast<int>(i), 1, Method->ReplaceWith[i]);
    }
    TAppGuiHelper::LoadButtonGlyph(*btnWindow, kWindowImage);
    mniFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    // Filling the grid emits the same signals as typing. Stopping the timer last drops a wait they
    // may have started, so loading is not reported as an edit.
    ValuesTimer->stop();
}

void TMethodFrameListReplace::DoWrite() {
    // Everything in the grid is stored now, so a pending change has nothing left to report.
    ValuesTimer->stop();
    // An empty grid writes both lists empty, so cleared pairs do not come back.
    std::vector<std::string> replace, with;
    // Both lists grow together and so have equal length. Rows with blank cells are stored as well,
    // as empty texts.
    for (const TPair& p : Pairs()) {
        replace.push_back(p.first);
        with.push_back(p.second);
    }
    Method->Replace = std::move(replace);
    Method->ReplaceWith = std::move(with);
    Method->CaseSensitive = chkCaseSensitive->isChecked();
    Method->RegularExpressions = chkRegularExpressions->isChecked();
    Method->ApplyTo = ChosenApplyTo();
}

// A cell of a freshly inserted row has no item yet, so one is created on the first write; later
// writes reuse it.
void TMethodFrameListReplace::SetCell(int row, int column, const std::string& text) {
    QTableWidgetItem* item = edtReplaceValues->item(row, column);
    if (item)
        item->setText(ToQ(text));
    else
        edtReplaceValues->setItem(row, column, new QTableWidgetItem(ToQ(text)));
}

std::string TMethodFrameListReplace::Cell(int row, int column) const {
    const QTableWidgetItem* item = edtReplaceValues->item(row, column);
    // A cell nobody has filled has no item and counts as empty text.
    return item ? FromQ(item->text()) : std::string();
}

std::vector<TMethodFrameListReplace::TPair> TMethodFrameListReplace::Pairs() const {
    std::vector<TPair> out;
    const int n = edtReplaceValues->rowCount();
    out.reserve(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r) out.emplace_back(Cell(r, 0), Cell(r, 1));
    return out;
}

// Switches the frame between its embedded and its window form. In the window, Find and the move
// buttons appear, and the button that opens the window goes away, so no second window can be
// opened from there.
void TMethodFrameListReplace::SetInWindow(bool value) {
    InWindow = value;
    btnWindow->setVisible(!value);
    mniFind->setVisible(value);
    pnlMoveControls->setVisible(value);
}

void TMethodFrameListReplace::edtReplaceValuesStringsChange() {
    // The code's own changes under a TLoadingGuard end here; AppendPairs and MoveRow call this
    // again once the guard is gone.
    if (Loading) return;
    ValuesTimer->Restart();
}

// Also called directly to hand over a waiting change at once, hence the stop, which prevents a
// second report.
void TMethodFrameListReplace::ValuesTimerTimer() {
    ValuesTimer->stop();
    ControlChanged();
}

void TMethodFrameListReplace::AddRow() { edtReplaceValues->insertRow(edtReplaceValues->rowCount()); }

void TMethodFrameListReplace::btnAddClick() {
    AddRow();
    // Puts the fifth row from the end at the top, so the new row is seen with those before it.
    // With 20 rows that is row 15; with 3 rows it is row 0.
    const int top = std::max(0, edtReplaceValues->rowCount() - 5);
    edtReplaceValues->scrollTo(edtReplaceValues->model()->index(top, 0), QAbstractItemView::PositionAtTop);
}

// Does nothing without a current row. The change is reported by the model's rowsRemoved signal, so
// no call is needed here.
void TMethodFrameListReplace::mniRemoveRowClick() {
    const int row = edtReplaceValues->currentRow();
    if (row >= 0 && row < edtReplaceValues->rowCount()) edtReplaceValues->removeRow(row);
}

void TMethodFrameListReplace::mniClearClick() {
    if (Prompts().MessageBox(this, AppTitle(), lang::msg_confirm_clearrows(), TMsgDlgType::mtConfirmation,
                             mbYes | mbNo) != mrYes)
        return;
    edtReplaceValues->setRowCount(0);
}

// Moves the current row by taking it out and putting it in again at the target. With 4 rows and
// row 1 current, the targets are 0 for top, 0 for up, 2 for down and 3 for bottom.
void TMethodFrameListReplace::MoveRow(int where) {
    const int count = edtReplaceValues->rowCount();
    const int current = edtReplaceValues->currentRow();
    if (current < 0) return;
    int target = 0;
    switch (where) {
        case 0: target = 0; break;
        case 1: target = current - 1; break;
        case 2: target = current + 1; break;
        default: target = count - 1; break;
    }
    // Up on the first row gives -1 and down on the last gives the row count; both leave the list
    // alone, as does a move to the same place.
    if (target < 0 || target == current || target >= count) return;
    const int column = std::max(0, edtReplaceValues->currentColumn());
    edtReplaceValues->setCurrentItem(nullptr);
    if (QWidget* editor = edtReplaceValues->indexWidget(edtReplaceValues->currentIndex())) editor->clearFocus();
    // Read before the removal, because removeRow deletes the cell items.
    const TPair moving(Cell(current, 0), Cell(current, 1));
    {
        TLoadingGuard guard(Loading);
        edtReplaceValues->removeRow(current);
        // The target needs no correction after the removal: with 4 rows, bottom is 3, and
        // inserting at 3 into the remaining 3 rows appends.
        edtReplaceValues->insertRow(target);
        SetCell(target, 0, moving.first);
        SetCell(target, 1, moving.second);
    }
    // The current cell follows the moved row, so pressing a move button again moves the same row
    // on.
    edtReplaceValues->setCurrentCell(target, column);
    edtReplaceValuesStringsChange();
}

// Takes the first two columns and ignores the rest. A row "a","b","c" gives the pair a and b, a
// row with just "a" gets an empty replacement, and an empty row gives an empty pair.
std::vector<TMethodFrameListReplace::TPair> TMethodFrameListReplace::CsvPairs(const TCsvData& data) {
    std::vector<TPair> out;
    out.reserve(data.Rows.size());
    for (const auto& row : data.Rows)
        out.emplace_back(row.empty() ? std::string() : row[0], row.size() > 1 ? row[1] : std::string());
    return out;
}

void TMethodFrameListReplace::AppendPairs(const std::vector<TPair>& pairs) {
    {
        TLoadingGuard guard(Loading);
        for (const TPair& p : pairs) {
            const int last = edtReplaceValues->rowCount() - 1;
            // Reuses the last row when both its cells are empty. Two pairs added to a grid that
            // ends in a blank row therefore add one row, not two. An empty pair among the new ones
            // is likewise overwritten by the pair after it.
            if (last < 0 || !Cell(last, 0).empty() || !Cell(last, 1).empty()) AddRow();
            const int row = edtReplaceValues->rowCount() - 1;
            SetCell(row, 0, p.first);
            SetCell(row, 1, p.second);
        }
    }
    // One report for the whole import, and none when nothing was imported.
    if (!pairs.empty()) edtReplaceValuesStringsChange();
}

void TMethodFrameListReplace::mniAddCSVClick() {
    TfrmCSVImportData dialog(this);
    dialog.lblDesc->setVisible(false);
    if (Prompts().ShowModal(dialog) != mrOK) return;
    AppendPairs(CsvPairs(dialog.Table()));
}

void TMethodFrameListReplace::mniFindClick() {
    if (InWindow) pnlFind->Toggle();
}

// Finds the next cell holding the text, without regard to case, going left to right and then down.
// Columns count from 1 here, and the search does not wrap: past the last cell it answers -1, -1.
// With rows "ab","cd" and "xa","ab", searching "AB" from row 0, column 1 passes "cd" and "xa" and
// answers row 1, column 2.
std::pair<int, int> TMethodFrameListReplace::FindNextCell(const std::vector<TPair>& cells, int row, int column,
                                                          const std::string& text) {
    if (text.empty() || cells.empty()) return {-1, -1};
    // Start after the current cell (at the first one when there is none).
    if (row < 0) {
        row = 0;
        column = 1;
    } else if (column == 1) {
        column = 2;
    } else {
        ++row;
        column = 1;
    }
    const std::string find = Utf8LowerCase(text);
    for (size_t r = static_cast<size_t>(row); r < cells.size(); ++r) {
        // Only the first row searched may start at its second column; later rows start at the
        // first.
        for (int c = (r == static_cast<size_t>(row) ? column : 1); c <= 2; ++c) {
            const std::string& cell = c == 1 ? cells[r].first : cells[r].second;
            if (Utf8LowerCase(cell).find(find) != std::string::npos) return {static_cast<int>(r), c};
        }
    }
    return {-1, -1};
}

void TMethodFrameListReplace::btnFindNextClick() {
    const std::vector<TPair> cells = Pairs();
    const int row = edtReplaceValues->currentRow();
    // The table counts columns from 0 and FindNextCell from 1, so one is added here and taken off
    // again below. Searching on from the cell just selected makes repeated calls step through the
    // matches.
    const int column = edtReplaceValues->currentColumn() + 1;
    const auto [r, c] = FindNextCell(cells, row, column, FromQ(pnlFind->edtFind->text()));
    if (r < 0) return;
    edtReplaceValues->setCurrentCell(r, c - 1);
    edtReplaceValues->setFocus();
}

// Lets the user grow the list from the keyboard: Down in the last row, or Tab in its second cell,
// adds a row and goes to its first cell.
bool TMethodFrameListReplace::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtReplaceValues && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const int last = edtReplaceValues->rowCount() - 1;
        const int row = edtReplaceValues->currentRow();
        const bool pastEnd = (k->key() == Qt::Key_Down && row == last) ||
                             (k->key() == Qt::Key_Tab && row == last && edtReplaceValues->currentColumn() == 1);
        // In an empty grid the current row and the last row are both -1 and would match, so the
        // extra test keeps the keys from adding a row there.
        if (pastEnd && last >= 0) {
            AddRow();
            edtReplaceValues->setCurrentCell(last + 1, 0);
            // The key is used up, so the table does not move the current cell a second time.
            return true;
        }
    }
    return TMethodFrameOf::eventFilter(watched, event);
}

// Opens the same editor in a window on a copy of the method. Cancelling drops the copy and leaves
// Method as it was.
void TMethodFrameListReplace::btnWindowClick() {
    if (!Method) return;
    // Hands over edits still waiting in this frame first, so they are meant to be in Method before
    // it is copied.
    if (ValuesTimer->isActive()) ValuesTimerTimer();
    TMethodPanelWnd wnd(this);
    TBatchMethodListReplace copy;
    copy.LoadFromJSON(Method->SaveToJSON());
    // The window is the parent and deletes the frame with itself, so it is not deleted here.
    auto* frame = new TMethodFrameListReplace(&wnd);
    frame->LoadMethod(&copy);
    wnd.SetControl(frame);
    frame->SetInWindow(true);
    frame->InitControls();
    wnd.setWindowTitle(ToQ(Method->GetDisplayName()));
    const bool ok = Prompts().ShowModal(wnd) == mrOK;
    // Edits still waiting in the copy's timer belong to the copy.
    if (ok && frame->ValuesTimer->isActive()) frame->ValuesTimerTimer();
    // The copy is declared after the window and is therefore destroyed before it. The frame has to
    // let go of the copy while it still exists.
    frame->DropMethod();
    if (ok) {
        // Fills the existing method object instead of replacing it, so pointers to it remain
        // valid. The grid is then loaded again to show the accepted pairs.
        Method->LoadFromJSON(copy.SaveToJSON());
        LoadMethod(Method);
        RaiseChange();
    }
}

}  // namespace morv
