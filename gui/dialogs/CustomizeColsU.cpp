/*
 * Moves columns between a list of available ones and a list of shown ones, and writes the result
 * back into the caller's column list when OK is pressed. Each list row carries a pointer to its
 * own copy of a column, so the caller's list stays as it was until then. The caller sets Columns
 * and ForFiles before the first show, because that is when FormShow fills the lists from them. The
 * handlers move whole rows and finish by calling UpdateButtons, while the width edit changes the
 * selected copies directly. OK and the destructor both release the copies.
 */
#include "CustomizeColsU.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "GuiHelper.h"
#include "QtText.h"
#include "Utf8.h"
#include "column.h"
#include "metadata.h"

namespace morv {

namespace {

// Lies above Qt::UserRole, so the stored pointer does not clash with the roles Qt uses for text
// and check state.
constexpr int kColumnRole = Qt::UserRole + 1;

// Width text typed into the edit: applied on every key release.
class TWidthKeys : public QObject {
public:
    // The dialog is passed as the QObject parent too, so it deletes the filter and dialog_ stays
    // valid for the filter's life.
    explicit TWidthKeys(TCustomizeCols& d) : QObject(&d), dialog_(d) {}
    // By the time a key is released the edit already holds the new text, so WidthKeyUp reads the
    // finished value. Returning false lets the edit go on handling the event itself.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyRelease) dialog_.WidthKeyUp();
        return false;
    }

private:
    TCustomizeCols& dialog_;
};

}  // namespace

// The controls have to exist before the other two steps, which use their pointers. The lists stay
// empty here, since the caller has not yet set Columns and ForFiles.
TCustomizeCols::TCustomizeCols(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("CustomizeCols"));
    setWindowTitle(UIQ("customizecolsu.tcustomizecols", "Columns"));
    auto* grid = new QGridLayout(this);
    BuildControls();
    LayOutControls(*grid);
    ConnectControls();
    TAppGuiHelper::RestoreWindowSize(*this);
}

void TCustomizeCols::BuildControls() {
    lblAvailable = new QLabel(UIQ("customizecolsu.lblavailable", "Available columns:"), this);
    lblSelected = new QLabel(UIQ("customizecolsu.lblselected", "Selected columns:"), this);
    const auto makeList = [this](const char* name) {
        auto* l = new QListWidget(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
        l->setEditTriggers(QAbstractItemView::NoEditTriggers);
        l->setMinimumSize(200, 260);
        return l;
    };
    lstUnselected = makeList("lstUnselected");
    lstColumns = makeList("lstColumns");
    const auto makeButton = [this](const char* name, const char* unit, const char* text) {
        auto* b = new QPushButton(UIQ(std::string("customizecolsu.") + unit, text), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    btnAdd = makeButton("btnAdd", "btnadd", ">");
    btnRemove = makeButton("btnRemove", "btnremove", "<");
    btnRemoveAll = makeButton("btnRemoveAll", "btnremoveall", "<<");
    btnDefault = makeButton("btnDefault", "btndefault", "Default");
    btnUp = makeButton("btnUp", "btnup", "&Up");
    btnDown = makeButton("btnDown", "btndown", "&Down");
    btnTop = makeButton("btnTop", "btntop", "&Top");
    btnBottom = makeButton("btnBottom", "btnbottom", "&Bottom");
    for (QPushButton* b : {btnUp, btnDown, btnTop, btnBottom}) {
        b->setMinimumWidth(120);
        // Nothing is selected at the start. UpdateButtons enables these later, by the number of
        // selected rows.
        b->setEnabled(false);
    }
    lblColumnWidth = new QLabel(UIQ("customizecolsu.lblcolumnwidth", "Column &Width:"), this);
    edtColumnWidth = new QLineEdit(this);
    edtColumnWidth->setObjectName(QStringLiteral("edtColumnWidth"));
    edtColumnWidth->setMaxLength(3);
    EmptyPopup = new QMenu(this);
    // With this policy the edit emits a signal on a right click and does not open its standard
    // menu.
    edtColumnWidth->setContextMenuPolicy(Qt::CustomContextMenu);
    lblColumnWidth->setBuddy(edtColumnWidth);
    btnOK = makeButton("btnOK", "btnok", "OK");
    btnOK->setDefault(true);
    btnCancel = makeButton("btnCancel", "btncancel", "Cancel");
}

void TCustomizeCols::LayOutControls(QGridLayout& grid) {
    auto* middle = new QVBoxLayout();
    middle->addStretch(1);
    for (QPushButton* b : {btnAdd, btnRemove, btnRemoveAll, btnDefault}) middle->addWidget(b);
    middle->addStretch(1);
    auto* moves = new QVBoxLayout();
    for (QPushButton* b : {btnUp, btnDown, btnTop, btnBottom}) moves->addWidget(b);
    moves->addStretch(1);
    auto* width = new QHBoxLayout();
    width->addWidget(lblColumnWidth);
    width->addWidget(edtColumnWidth);
    width->addStretch(1);
    auto* bottom = new QHBoxLayout();
    bottom->addStretch(1);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    grid.addWidget(lblAvailable, 0, 0);
    grid.addWidget(lblSelected, 0, 2);
    grid.addWidget(lstUnselected, 1, 0);
    grid.addLayout(middle, 1, 1);
    grid.addWidget(lstColumns, 1, 2);
    grid.addLayout(moves, 1, 3);
    grid.addLayout(width, 2, 2, 1, 2);
    grid.addLayout(bottom, 3, 0, 1, 4);
}

void TCustomizeCols::ConnectControls() {
    connect(btnAdd, &QPushButton::clicked, this, [this] { MoveSelected(*lstUnselected, *lstColumns); });
    connect(btnRemove, &QPushButton::clicked, this, [this] { MoveSelected(*lstColumns, *lstUnselected); });
    connect(btnRemoveAll, &QPushButton::clicked, this, [this] { RemoveAll(); });
    connect(btnDefault, &QPushButton::clicked, this, [this] { SetDefault(); });
    for (QPushButton* b : {btnUp, btnDown, btnTop, btnBottom})
        connect(b, &QPushButton::clicked, this, [this, b] { MoveButtonClick(b); });
    // With several rows selected the edit shows the width of the first one returned, but a typed
    // width goes to all of them. An empty selection leaves the old number standing.
    connect(lstColumns, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> sel = lstColumns->selectedItems();
        if (!sel.isEmpty()) edtColumnWidth->setText(QString::number(ColumnOf(*sel.front()).Width));
        UpdateButtons();
    });
    edtColumnWidth->installEventFilter(new TWidthKeys(*this));
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

// The rows must be freed here, while the list widgets still exist. The lists delete their items
// but know nothing of the columns behind the stored pointers.
TCustomizeCols::~TCustomizeCols() {
    TAppGuiHelper::SaveWindowSize(*this);
    FreeRows();
}

// Turns the stored integer back into the pointer. Works only for rows made by AddRow, and the
// reference is good until FreeRows.
TColumn& TCustomizeCols::ColumnOf(QListWidgetItem& row) {
    return *reinterpret_cast<TColumn*>(row.data(kColumnRole).value<quintptr>());
}

// Ownership passes from the unique_ptr to the row's raw pointer, so from here on only FreeRows
// deletes the column.
void TCustomizeCols::AddRow(QListWidget& list, std::unique_ptr<TColumn> column) {
    auto* row = new QListWidgetItem(ToQ(column->Caption), &list);
    row->setData(kColumnRole, QVariant::fromValue(reinterpret_cast<quintptr>(column.release())));
}

// takeItem hands the item over without deleting it and addItem gives it to the other list at the
// end. The column pointer travels along inside the item, so nothing is copied.
void TCustomizeCols::MoveRow(QListWidget& from, int row, QListWidget& to) {
    QListWidgetItem* item = from.takeItem(row);
    to.addItem(item);
}

// Deletes the columns before clear() destroys the items, as the pointers are stored nowhere else.
// Calling it again on emptied lists does nothing.
void TCustomizeCols::FreeRows() {
    for (QListWidget* list : {lstUnselected, lstColumns}) {
        if (!list) continue;
        for (int i = 0; i < list->count(); ++i) delete &ColumnOf(*list->item(i));
        list->clear();
    }
}

// An empty field matches the first row of the type, whatever its own field is. btnOKClick relies
// on this to look for a file name column.
int TCustomizeCols::FindColumnIndex(QListWidget& list, int type, const std::string& field) {
    for (int i = 0; i < list.count(); ++i) {
        const TColumn& c = ColumnOf(*list.item(i));
        if (c.ColumnType == type && (field.empty() || SameTextAscii(c.Field, field))) return i;
    }
    return -1;
}

void TCustomizeCols::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

// Puts every candidate into the available list first, then pulls out the ones in use in the order
// of Columns, so the right list ends up in display order.
void TCustomizeCols::FormShow() {
    TAppGuiHelper::AdjustButtons(*this);
    TAppGuiHelper::ArrangeDialogButtons(btnOK, btnCancel);
    FreeRows();
    TColumnList all = TColumnList::CreateAllColumns(!ForFiles);
    for (int i = 0; i < all.Count(); ++i) AddRow(*lstUnselected, TColumn::CreateCopy(all[i]));
    if (ForFiles)
        for (const std::string& key : TMetaDataDictionary::GetAllKeyNames())
            AddRow(*lstUnselected, TColumn::CreateWithType(ctMetaData, key));
    for (int i = 0; Columns && i < Columns->Count(); ++i) {
        const TColumn& current = (*Columns)[i];
        const int at = FindColumnIndex(*lstUnselected, current.ColumnType, current.Field);
        if (at >= 0) {
            // The current width is set on the copy before it moves, otherwise the row would keep
            // the width it was created with.
            ColumnOf(*lstUnselected->item(at)).SetWidth(current.Width);
            MoveRow(*lstUnselected, at, *lstColumns);
        } else {
            // A column without a match among the available ones, such as a second copy of one
            // already moved, is kept by adding it straight to the selected list.
            AddRow(*lstColumns, TColumn::CreateCopy(current));
        }
    }
    UpdateButtons();
}

// Moves the selected rows in their order to the end of the other list, then selects a neighbour,
// so that repeated clicks can work down the list.
void TCustomizeCols::MoveSelected(QListWidget& from, QListWidget& to) {
    int last = -1, moved = 0;
    for (int i = 0; i < from.count();) {
        if (from.item(i)->isSelected()) {
            from.item(i)->setSelected(false);
            // i counts in the shrinking list, and adding the rows already moved gives the original
            // position. With rows A B C D and B, C selected, last ends at 2 and moved at 2, so the
            // row to select is 2 - 2 + 1 = 1, which is D.
            last = i + moved;
            ++moved;
            MoveRow(from, i, to);
        } else {
            ++i;
        }
    }
    if (last < 0) return;
    // The row now standing where the last moved row stood.
    const int at = last - moved + 1;
    from.clearSelection();
    if (at >= 0 && at < from.count()) from.item(at)->setSelected(true);
    UpdateButtons();
}

void TCustomizeCols::RemoveAll() {
    while (lstColumns->count() > 0) MoveRow(*lstColumns, 0, *lstUnselected);
    UpdateButtons();
}

// Emptying the selected list first makes all rows findable in the available one. Defaults with no
// matching row are skipped, and moved rows keep the width they have.
void TCustomizeCols::SetDefault() {
    RemoveAll();
    TColumnList defaults = TColumnList::CreateDefaultColumns();
    for (int i = 0; i < defaults.Count(); ++i) {
        const int at = FindColumnIndex(*lstUnselected, defaults[i].ColumnType, defaults[i].Field);
        if (at >= 0) MoveRow(*lstUnselected, at, *lstColumns);
    }
    UpdateButtons();
}

// Top and bottom take any number of rows and keep their relative order; up and down act on a
// single row. The items are collected first because their row numbers shift during the moves.
void TCustomizeCols::MoveButtonClick(QPushButton* button) {
    QListWidget& list = *lstColumns;
    std::vector<QListWidgetItem*> selected;
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->isSelected()) selected.push_back(list.item(i));
    if (selected.empty()) return;
    if (button == btnTop) {
        for (size_t k = 0; k < selected.size(); ++k) list.insertItem(static_cast<int>(k), list.takeItem(list.row(selected[k])));
    } else if (button == btnBottom) {
        // Works from the last selected row backwards. With A B C D and A, C selected, C goes to
        // index 3, then A to 3 - 1 = 2, giving B D A C.
        for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
            list.takeItem(list.row(*it));
            list.insertItem(list.count() - static_cast<int>(it - selected.rbegin()), *it);
        }
    } else if (selected.size() == 1) {
        const int row = list.row(selected.front());
        // The target is checked against the full list before the row is taken out, so the first
        // row cannot go up nor the last one down.
        const int to = button == btnUp ? row - 1 : row + 1;
        if (to >= 0 && to < list.count()) list.insertItem(to, list.takeItem(row));
    }
    // Taking an item out of the list drops its selection, so it is restored for the next click.
    for (QListWidgetItem* item : selected) item->setSelected(true);
    list.setFocus();
    UpdateButtons();
}

// Text that is not a number, an empty edit included, leaves the widths unchanged while the user is
// still typing.
void TCustomizeCols::WidthKeyUp() {
    bool ok = false;
    const int width = edtColumnWidth->text().toInt(&ok);
    if (!ok) return;
    for (QListWidgetItem* row : lstColumns->selectedItems()) ColumnOf(*row).SetWidth(width);
}

// Up and down need exactly one row, matching the single row branch in MoveButtonClick.
void TCustomizeCols::UpdateButtons() {
    const auto n = lstColumns->selectedItems().size();
    btnTop->setEnabled(n >= 1);
    btnBottom->setEnabled(n >= 1);
    btnUp->setEnabled(n == 1);
    btnDown->setEnabled(n == 1);
}

// Stores copies in the caller's list, so the dialog's own columns can be freed right after.
void TCustomizeCols::btnOKClick() {
    if (Columns) {
        Columns->ClearColumns();
        // The result contains a file name column even if the user removed it; it then goes in
        // first.
        if (FindColumnIndex(*lstColumns, ctFilename, "") < 0) Columns->Add(TColumn::CreateWithType(ctFilename, ""));
        for (int i = 0; i < lstColumns->count(); ++i) Columns->Add(TColumn::CreateCopy(ColumnOf(*lstColumns->item(i))));
    }
    FreeRows();
    done(QDialog::Accepted);
}

}  // namespace morv
