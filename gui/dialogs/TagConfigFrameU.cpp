/*
 * Edits one tag as a two-column grid, with row names on the left and editable values on the right.
 * LoadTag has the text split into rows and ShowRows fills the grid with them. A changed value
 * raises itemChanged, which calls Rebuild: it reads the grid back through Rows, puts the new text
 * in TagText and calls OnChange. The menu commands change a copy of the rows and show that copy
 * again. As loading_ mutes itemChanged during such a refill, adding or deleting a modifier and
 * deleting a fallback call Rebuild themselves.
 */
#include "TagConfigFrameU.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "QtText.h"

namespace morv {

namespace {

// Values are edited in a line edit whose every change reaches the grid at once.
class TLiveEditDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Keeps the standard editor and adds a commit on each keystroke, so the view writes the text
    // to the item while the editor stays open. Without it the value would arrive when the editor
    // closes. Editors that are not line edits are returned as they are.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // createEditor is const but emitting commitData is not, hence the cast. Using the
            // delegate as the connection's context ends the connection with either object.
            auto* self = const_cast<TLiveEditDelegate*>(this);
            connect(e, &QLineEdit::textEdited, self, [self, e] { emit self->commitData(e); });
        }
        return w;
    }
};

}  // namespace

TTagConfigFrame::TTagConfigFrame(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("TagConfigFrame"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    lstTagConfig = new QTableWidget(0, 2, this);
    lstTagConfig->setObjectName(QStringLiteral("lstTagConfig"));
    lstTagConfig->horizontalHeader()->setVisible(false);
    lstTagConfig->verticalHeader()->setVisible(false);
    lstTagConfig->setColumnWidth(0, 140);
    lstTagConfig->horizontalHeader()->setStretchLastSection(true);
    lstTagConfig->setSelectionMode(QAbstractItemView::SingleSelection);
    // These triggers include a change of the current cell, so moving to a value cell opens its
    // editor without a double click. mniAddFallbackClick relies on this after setCurrentCell.
    lstTagConfig->setEditTriggers(QAbstractItemView::AllEditTriggers);
    lstTagConfig->setItemDelegateForColumn(1, new TLiveEditDelegate(lstTagConfig));
    lstTagConfig->setContextMenuPolicy(Qt::CustomContextMenu);
    v->addWidget(lstTagConfig, 1);

    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    auto* h = new QHBoxLayout(pnlBottom);
    h->setContentsMargins(0, 2, 0, 0);
    btnAddModifier = new QPushButton(UIQ("tagconfigframeu.btnaddmodifier", "Add modifier"), pnlBottom);
    btnAddModifier->setObjectName(QStringLiteral("btnAddModifier"));
    btnAddFallback = new QPushButton(UIQ("tagconfigframeu.btnaddfallback", "Add fallback"), pnlBottom);
    btnAddFallback->setObjectName(QStringLiteral("btnAddFallback"));
    h->addWidget(btnAddModifier);
    h->addWidget(btnAddFallback);
    h->addStretch(1);
    v->addWidget(pnlBottom);

    auto menu = [this](const char* name) {
        auto* m = new QMenu(this);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    auto item = [](QMenu* m, const char* name, const char* ui, const char* caption) {
        QAction* a = m->addAction(UIQ(std::string("tagconfigframeu.") + ui, caption));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    pmAddModifier = menu("pmAddModifier");
    pmAddFallback = menu("pmAddFallback");
    mniAddFallbackTag = item(pmAddFallback, "mniAddFallbackTag", "mniaddfallbacktag", "Fallback tag");
    mniAddFallbackText = item(pmAddFallback, "mniAddFallbackText", "mniaddfallbacktext", "Fallback text");
    pmTagConfig = menu("pmTagConfig");
    mniDeleteModifier = item(pmTagConfig, "mniDeleteModifier", "mnideletemodifier", "Delete modifier");
    mniDeleteFallback = item(pmTagConfig, "mniDeleteFallback", "mnideletefallback", "Delete fallback");

    connect(btnAddModifier, &QPushButton::clicked, this, [this] { pmAddModifier->popup(QCursor::pos()); });
    connect(btnAddFallback, &QPushButton::clicked, this, [this] { pmAddFallback->popup(QCursor::pos()); });
    // The menu is filled when it is about to show, so the modifier table is not read before the
    // first use.
    connect(pmAddModifier, &QMenu::aboutToShow, this, [this] { pmAddModifierPopup(); });
    connect(mniAddFallbackTag, &QAction::triggered, this,
            [this] { mniAddFallbackClick(TTagConfigRows::KeyFallbackTag); });
    connect(mniAddFallbackText, &QAction::triggered, this,
            [this] { mniAddFallbackClick(TTagConfigRows::KeyFallbackText); });
    connect(pmTagConfig, &QMenu::aboutToShow, this, [this] { pmTagConfigPopup(); });
    connect(mniDeleteModifier, &QAction::triggered, this, [this] { mniDeleteModifierClick(); });
    connect(mniDeleteFallback, &QAction::triggered, this, [this] { mniDeleteFallbackClick(); });
    // The grid reports the point in viewport coordinates, so the viewport has to map it to the
    // screen. The point just places the menu; the delete commands act on the current row.
    connect(lstTagConfig, &QTableWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmTagConfig->popup(lstTagConfig->viewport()->mapToGlobal(p)); });
    // Catches both typing in the editor and SetValue. Column 0 holds the row names, which are not
    // edited, and loading_ keeps a refill from building text out of a half-filled grid.
    connect(lstTagConfig, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!loading_ && item->column() == 1) Rebuild();
    });
}

// Replaces the whole grid. Setting the row count to 0 first drops the old items, and an empty list
// leaves the grid empty. Names get flags without ItemIsEditable, while values keep the default
// flags and can be edited.
void TTagConfigFrame::ShowRows(const TTagConfigRowList& rows) {
    loading_ = true;
    lstTagConfig->setRowCount(0);
    lstTagConfig->setRowCount(static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        auto* key = new QTableWidgetItem(ToQ(rows[i].Key));
        key->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        lstTagConfig->setItem(static_cast<int>(i), 0, key);
        lstTagConfig->setItem(static_cast<int>(i), 1, new QTableWidgetItem(ToQ(rows[i].Value)));
    }
    loading_ = false;
}

// TagText takes the text even when it gives no rows. Build then has nothing to work from and hands
// this same text back, so it is not lost.
void TTagConfigFrame::LoadTag(const std::string& text) {
    TagText = text;
    ShowRows(TTagConfigRows::Load(text));
}

// Reads row order and values straight from the grid, which is the sole store of the rows between
// edits. A missing item counts as an empty string.
TTagConfigRowList TTagConfigFrame::Rows() const {
    TTagConfigRowList rows;
    for (int i = 0; i < lstTagConfig->rowCount(); ++i) {
        const QTableWidgetItem* k = lstTagConfig->item(i, 0);
        const QTableWidgetItem* v = lstTagConfig->item(i, 1);
        rows.push_back({k ? FromQ(k->text()) : std::string(), v ? FromQ(v->text()) : std::string()});
    }
    return rows;
}

void TTagConfigFrame::SetValue(int row, const std::string& value) {
    if (QTableWidgetItem* v = lstTagConfig->item(row, 1)) v->setText(ToQ(value));
}

// Passes the current TagText as the fallback result, so clearing the tag's own value keeps the
// last text. The grid is not refilled here, which leaves an open editor and its cursor alone.
void TTagConfigFrame::Rebuild() {
    TagText = TTagConfigRows::Build(Rows(), TagText);
    if (OnChange) OnChange(lstTagConfig);
}

// No Rebuild follows, because Build leaves out an empty fallback and the text would stay the same
// until a value is typed.
void TTagConfigFrame::mniAddFallbackClick(const std::string& key) {
    TTagConfigRowList rows = Rows();
    if (!TTagConfigRows::InsertFallback(rows, key)) return;
    // Rows() still reads the old grid here, so this is the index the row was inserted at. With
    // Tag, Fallback tag and one parameter it is 2, and the parameter moves to row 3.
    const int at = static_cast<int>(TTagConfigRows::FallbackInsertIndex(Rows()));
    ShowRows(rows);
    lstTagConfig->setCurrentCell(at, 1);
}

// Fills the menu once; later openings find it non-empty and return. Each action's caption is the
// modifier name that AddModifierItemClick looks up.
void TTagConfigFrame::pmAddModifierPopup() {
    if (!pmAddModifier->isEmpty()) return;
    for (const std::string& name : TTagConfigRows::ModifierNames()) {
        QAction* a = pmAddModifier->addAction(ToQ(name));
        connect(a, &QAction::triggered, this, [this, a] { AddModifierItemClick(a); });
    }
}

void TTagConfigFrame::AddModifierItemClick(QAction* item) {
    TTagConfigRowList rows = Rows();
    if (!item || !TTagConfigRows::AddModifier(rows, FromQ(item->text()))) return;
    ShowRows(rows);
    Rebuild();
}

// Enables each delete command for the kind of row that is current. Row 0 is the tag itself and
// cannot be deleted, and currentRow is -1 when there is none, so both give a disabled menu.
void TTagConfigFrame::pmTagConfigPopup() {
    const int row = lstTagConfig->currentRow();
    const TTagConfigRowList rows = Rows();
    const bool valid = row > 0 && row < static_cast<int>(rows.size());
    mniDeleteModifier->setEnabled(valid && rows[static_cast<size_t>(row)].Key == TTagConfigRows::KeyModifier);
    mniDeleteFallback->setEnabled(valid && TTagConfigRows::IsFallbackKey(rows[static_cast<size_t>(row)].Key));
}

// The row is tested for -1 before the cast to an unsigned index. DeleteModifier checks the key
// again, so a call on some other row changes nothing.
void TTagConfigFrame::mniDeleteModifierClick() {
    TTagConfigRowList rows = Rows();
    const int row = lstTagConfig->currentRow();
    if (row < 0 || !TTagConfigRows::DeleteModifier(rows, static_cast<size_t>(row))) return;
    ShowRows(rows);
    Rebuild();
}

void TTagConfigFrame::mniDeleteFallbackClick() {
    TTagConfigRowList rows = Rows();
    const int row = lstTagConfig->currentRow();
    if (row < 0 || !TTagConfigRows::DeleteFallback(rows, static_cast<size_t>(row))) return;
    ShowRows(rows);
    Rebuild();
}

}  // namespace morv
