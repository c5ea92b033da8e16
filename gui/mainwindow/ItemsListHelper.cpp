/*
 * Connects a table view to a list of items and a list of columns, neither of which it copies. The
 * model reports counts and fetches texts when asked, the delegate paints the cells, the filter
 * turns keys and right clicks into calls on the helper, and the thumbnail feed learns which items
 * are in view. Grid column 0 holds the marks, so grid column c shows entry c - 1 of the column
 * list. After the item list changes, UpdateView must run to bring the model's row count in line
 * and to outdate the cached selection, which selectionStamp_ tracks.
 */
#include "ItemsListHelper.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <cmath>
#include <map>
#include <unordered_set>

#include "BatchList.h"
#include "GuiHelper.h"
#include "ItemSort.h"
#include "QtText.h"
#include "RenInfo.h"
#include "StuffBatchMode.h"
#include "column.h"
#include "lang.h"
#include "uThumbnailManager.h"

namespace morv {

namespace {

// The check column and minimum column widths are used as plain widget pixels; the row heights and
// icon measures below go through ScaleToWidget first.
constexpr int kCheckColumnWidth = 22;
constexpr int kMinColumnWidth = 50;
constexpr int kRowHeight = 21;
constexpr int kThumbnailRowHeight = 100;
constexpr int kThumbnailTextIndent = 153;  // not scaled
constexpr int kIconSize = 16;
constexpr int kIconTextIndent = 18;
const char* const kRowsMime = "application/x-morvane-item-rows";

// The desktop's icon of a file type, by MIME type from the name only, one per type.
const QIcon& FileIcon(const TRenInfo& item, const QStyle* style) {
    static std::map<QString, QIcon> cache;
    static QMimeDatabase mimes;
    QString key;
    if (!item.isFile) key = QStringLiteral("inode/directory");
    else key = mimes.mimeTypeForFile(ToQ(std::string(item.Name()).append(item.Extension())), QMimeDatabase::MatchExtension).name();
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    QIcon icon;
    if (!item.isFile) {
        icon = QIcon::fromTheme(QStringLiteral("folder"), style->standardIcon(QStyle::SP_DirIcon));
    } else {
        const QMimeType mime = mimes.mimeTypeForName(key);
        // The theme is asked for the exact type's icon, then for the generic one of its family,
        // and the style's plain file icon is the last resort.
        icon = QIcon::fromTheme(mime.iconName(),
                                QIcon::fromTheme(mime.genericIconName(), style->standardIcon(QStyle::SP_FileIcon)));
    }
    // A std::map does not move its entries when others are added, so the returned reference stays
    // valid as the cache grows.
    return cache.emplace(key, icon).first->second;
}

bool ContainsText(const std::string& cell, const QString& needle) {
    return !cell.empty() && ToQ(cell).contains(needle, Qt::CaseInsensitive);
}

}  // namespace

// Design sizes are meant for 96 dpi: 22 becomes 33 on a 144 dpi widget. Without a widget the value
// stays as it is.
int ScaleToWidget(const QWidget* widget, int value) {
    const int ppi = widget ? widget->logicalDpiY() : 96;
    return static_cast<int>(std::lround(static_cast<double>(value) * ppi / 96.0));
}

// The inverse, used for widths that get stored, so they do not depend on the screen: 150 pixels at
// 144 dpi are stored as 100. Rounding can make a round trip differ by a pixel.
int UnscaleFromWidget(const QWidget* widget, int value) {
    const int ppi = widget ? widget->logicalDpiY() : 96;
    return static_cast<int>(std::lround(static_cast<double>(value) * 96.0 / ppi));
}

QColor CellColor(const TRenInfo& item, int columnType) {
    const int s = item.ErrorCode;
    // The status decides before the values are compared. A status other than stOk that still
    // counts as ok gives the note or the warning colour; any other nonzero status gives the error
    // colour.
    if (s != stOk && IsStatusOk(s)) return (s == 128 || s == 129 || s == 130) ? ItemNoteColor : ItemWarningColor;
    if (s != stOk && s != 0) return ItemErrorColor;
    bool unchanged = false;
    // Only the columns for new values are compared with their old counterpart; a cell of another
    // column type is not greyed as unchanged.
    switch (columnType) {
    case ctNewFilename: unchanged = item.GetNewFilename() == item.Filename; break;
    case ctNewPath: unchanged = item.NewPath() == item.Path(); break;
    case ctNewModifiedDate: unchanged = item.NewModifiedDate == item.ModifiedDate; break;
    case ctNewCreatedDate: unchanged = item.NewCreatedDate == item.CreatedDate; break;
    default: break;
    }
    return unchanged ? ItemUnchangedColor : ItemDefaultColor;
}

// Rows are items, column 0 the marks, then one column per TColumn; texts made on demand.
class TItemsListModel : public QAbstractTableModel {
public:
    explicit TItemsListModel(TItemsListHelper& owner) : owner_(owner) {}
    int Rows = 0;  // the item count the view knows

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : Rows; }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : owner_.ColumnCount();
    }
    // Both limits matter: between a change of the list and the next UpdateView, Rows may be larger
    // or smaller than the item count. Row -1, which Qt gives for no current cell, also ends in
    // null.
    TRenInfo* Item(int row) const {
        TBatchList* items = owner_.Items;
        if (!items || row < 0 || row >= items->Count() || row >= Rows) return nullptr;
        return items->Items()[static_cast<size_t>(row)];
    }
    QVariant data(const QModelIndex& index, int role) const override {
        TRenInfo* item = Item(index.row());
        if (!item) return {};
        if (index.column() == 0) {
            if (role == Qt::CheckStateRole) return item->Checked ? Qt::Checked : Qt::Unchecked;
            return {};
        }
        if (role == Qt::DisplayRole) return ToQ(owner_.CellText(index.row(), index.column()));
        return {};
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::CheckStateRole || index.column() != 0) return false;
        TRenInfo* item = Item(index.row());
        if (!item) return false;
        const bool checked = value.toInt() == Qt::Checked;
        // Setting the state the item already has counts as success, but notifies no one and
        // reloads nothing.
        if (item->Checked == checked) return true;
        item->Checked = checked;
        if (owner_.OnCheckChanged) owner_.OnCheckChanged(owner_.Grid());
        owner_.Reload();
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
        if (index.column() == 0) f |= Qt::ItemIsUserCheckable;
        return f;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        TColumnList* cols = owner_.Columns();
        // Section 0, the marks, has no caption; section 1 takes the first column's.
        if (section < 1 || !cols || section > cols->Count()) return {};
        return ToQ((*cols)[section - 1].Caption);
    }
    QStringList mimeTypes() const override { return {QString::fromLatin1(kRowsMime)}; }
    QMimeData* mimeData(const QModelIndexList&) const override {
        auto* data = new QMimeData();
        // The drag carries the address of this model and no row numbers. The rows to move are read
        // from the selection when the drop arrives.
        data->setData(QString::fromLatin1(kRowsMime), QByteArray::number(reinterpret_cast<quintptr>(this)));
        return data;
    }
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction | Qt::MoveAction; }
    bool canDropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex&) const override {
        return FromThisGrid(data);
    }
    bool dropMimeData(const QMimeData* data, Qt::DropAction, int row, int, const QModelIndex& parent) override {
        if (!FromThisGrid(data)) return false;
        // A drop on a cell has a valid parent, a drop between rows gives row, and a drop on the
        // empty area gives row -1, which becomes the position after the last row.
        const int target = parent.isValid() ? parent.row() : (row >= 0 ? row : Rows);
        owner_.DropOnRow(target);
        return false;  // the rows were moved here; the view removes nothing
    }
    void Repaint() {
        if (Rows > 0) emit dataChanged(index(0, 0), index(Rows - 1, columnCount() - 1));
    }
    void ResetColumns() {
        // The helper swaps the column list itself, so the view can only learn of the new column
        // count through a reset.
        beginResetModel();
        endResetModel();
    }
    // The row count follows the list's item count.
    void SetRows(int n) {
        // Rows has to change between the begin and end calls, as the view relies on the old count
        // before and the new one after. Going from 10 to 7 removes rows 7 to 9; an equal count
        // signals nothing.
        if (n > Rows) {
            beginInsertRows({}, Rows, n - 1);
            Rows = n;
            endInsertRows();
        } else if (n < Rows) {
            beginRemoveRows({}, n, Rows - 1);
            Rows = n;
            endRemoveRows();
        }
    }

private:
    bool FromThisGrid(const QMimeData* data) const {
        // The address differs for each live model, so rows dragged from another list are refused.
        return data && data->data(QString::fromLatin1(kRowsMime)) ==
                           QByteArray::number(reinterpret_cast<quintptr>(this));
    }
    TItemsListHelper& owner_;
};

namespace {

// Draws a cell: status colour, icon or thumbnail beside the file name, ellipsis.
class TItemsListDelegate : public QStyledItemDelegate {
public:
    TItemsListDelegate(TItemsListHelper& owner, QObject* parent) : QStyledItemDelegate(parent), owner_(owner) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        try {
            PaintCell(painter, option, index);
        } catch (...) {
            // A paint never raises.
        }
    }

private:
    void PaintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
        if (index.column() == 0) {
            // The base class draws the check box from the model's CheckStateRole.
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // The style is to draw only the background and selection; the text is drawn further down
        // with its own colour and indent.
        opt.text.clear();
        const QWidget* w = option.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, w);
        TColumnList* cols = owner_.Columns();
        TBatchList* items = owner_.Items;
        // A paint can come while the list is already shorter than the view believes, so the row is
        // checked against the list itself.
        if (!cols || !items || index.column() > cols->Count() || index.row() >= items->Count()) return;
        const TColumn& column = (*cols)[index.column() - 1];
        TRenInfo& item = *items->Items()[static_cast<size_t>(index.row())];
        const std::string text = column.GetValue(item);
        // An empty value ends here, and so a file name cell without text gets no icon or thumbnail
        // either.
        if (text.empty()) return;
        const QRect r = option.rect;
        int left = r.left() + 1;
        if (column.ColumnType == ctFilename) {
            if (owner_.ShowThumbnails()) {
                TThumbnailManager& thumbs = ThumbnailManager();
                thumbs.DrawThumbnail(item, *painter, QRect(r.topLeft(), QSize(thumbs.MaxWidth, thumbs.MaxHeight)));
                left += kThumbnailTextIndent;
            } else if (owner_.SmallImages) {
                const int size = ScaleToWidget(w, kIconSize);
                FileIcon(item, style).paint(painter, QRect(r.left(), r.top() + (r.height() - size) / 2, size, size));
                left += ScaleToWidget(w, kIconTextIndent);
            }
        }
        const bool selected = option.state & QStyle::State_Selected;
        // On a selected row the highlight's text colour replaces the status colour, which might be
        // unreadable on that background.
        QColor color = selected ? option.palette.color(QPalette::HighlightedText) : CellColor(item, column.ColumnType);
        // An invalid colour stands for the palette's normal text, so the list follows the
        // desktop's theme.
        if (!color.isValid()) color = option.palette.color(QPalette::Text);
        // In a column narrower than the indent the width would turn negative; it is held at zero.
        const QRect textRect(left, r.top(), std::max(0, r.right() - 1 - left), r.height());
        const Qt::Alignment align =
            (column.Alignment == taRightJustify ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        painter->save();
        painter->setPen(color);
        painter->setFont(option.font);
        painter->drawText(textRect, static_cast<int>(align),
                          option.fontMetrics.elidedText(ToQ(text), Qt::ElideRight, textRect.width()));
        painter->restore();
    }
    TItemsListHelper& owner_;
};

}  // namespace

// Keys and right clicks of the grid and its header.
class TItemsListFilter : public QObject {
public:
    explicit TItemsListFilter(TItemsListHelper& owner) : owner_(owner) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        QTableView* grid = owner_.Grid();
        if (!grid) return false;
        if (watched == grid && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Keys of the number pad carry an extra modifier; without masking it, Enter there
            // would not count as unmodified.
            const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
            if (mods == Qt::NoModifier) {
                switch (key->key()) {
                case Qt::Key_Return:
                case Qt::Key_Enter: owner_.OpenItem(); return true;
                // With no current cell the row is -1, for which ToggleCheck does nothing.
                case Qt::Key_Space: owner_.ToggleCheck(grid->currentIndex().row()); return true;
                case Qt::Key_Delete: owner_.RemoveSelected(); return true;
                default: break;
                }
            } else if (mods == Qt::ControlModifier && key->key() == Qt::Key_A) {
                owner_.SelectAll();
                return true;
            }
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::RightButton) return false;
            if (watched == grid->horizontalHeader()->viewport()) {
                if (owner_.ColumnsPopup) owner_.ColumnsPopup->popup(mouse->globalPosition().toPoint());
                // The header's right click ends here, whether or not a menu is set.
                return true;
            }
            if (watched == grid->viewport()) {
                const QModelIndex index = grid->indexAt(mouse->position().toPoint());
                // Over the marks column or below the last row no menu opens.
                if (index.isValid() && index.column() != 0 && owner_.ListPopup)
                    owner_.ListPopup->popup(mouse->globalPosition().toPoint());
                // The release still goes on to the view, so it can finish its own mouse handling.
                return false;
            }
        }
        return false;
    }

private:
    TItemsListHelper& owner_;
};

TItemsListHelper::TItemsListHelper() : model_(std::make_unique<TItemsListModel>(*this)) {}

TItemsListHelper::~TItemsListHelper() {
    // The feed goes first because its callbacks use this object. The grid must then let go of the
    // model, which is destroyed together with the helper.
    feed_.reset();
    if (grid_) {
        grid_->setModel(nullptr);
        grid_->removeEventFilter(filter_.get());
    }
}

// Counts the marks column too, so the result is 1 even before columns are set.
int TItemsListHelper::ColumnCount() const { return (columns_ ? columns_->Count() : 0) + 1; }

// At 144 dpi a plain row is 32 pixels high (21 times 1.5, rounded) and a thumbnail row 150.
int TItemsListHelper::RowHeight() const { return ScaleToWidget(grid_, showThumbnails_ ? kThumbnailRowHeight : kRowHeight); }

void TItemsListHelper::AttachGrid(QTableView* grid) {
    grid_ = grid;
    filter_ = std::make_unique<TItemsListFilter>(*this);
    grid->setModel(model_.get());
    // setModel gives the grid a new selection model, so this connection has to come after it.
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::selectionChanged, grid,
                     [this] { ++selectionStamp_; });
    grid->setItemDelegate(new TItemsListDelegate(*this, grid));
    grid->setSortingEnabled(false);
    grid->setWordWrap(false);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setDragEnabled(true);
    grid->setAcceptDrops(true);
    grid->setDragDropMode(QAbstractItemView::DragDrop);
    // After a drag that ends as a move, the view would delete the source rows from the model. The
    // helper reorders the items itself, so copy is the default.
    grid->setDefaultDropAction(Qt::CopyAction);
    grid->setDragDropOverwriteMode(true);
    grid->setDropIndicatorShown(true);
    grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setMinimumSectionSize(1);
    QHeaderView* header = grid->horizontalHeader();
    // The last column reaches the list's right edge; its stored width stays its own.
    header->setStretchLastSection(true);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    header->setHighlightSections(false);
    header->setMinimumSectionSize(1);
    header->setFixedHeight(ScaleToWidget(grid, 22));
    grid->installEventFilter(filter_.get());
    grid->viewport()->installEventFilter(filter_.get());
    header->viewport()->installEventFilter(filter_.get());
    QObject::connect(header, &QHeaderView::sectionClicked, grid, [this](int section) {
        // Section 0 sorts nothing. The upper limit keeps a click from reaching past the column
        // list.
        if (section >= 1 && columns_ && section <= columns_->Count()) SortByColumn(&(*columns_)[section - 1]);
        Reload();
    });
    QObject::connect(header, &QHeaderView::sectionResized, grid,
                     [this](int section, int, int size) { ColumnResized(section, size); });
    // Called for its effect on the row height; feed_ does not exist yet, which the method allows
    // for.
    SetShowThumbnails(false);
    TThumbnailManager& thumbs = ThumbnailManager();
    thumbs.MaxWidth = ScaleToWidget(grid, 150);
    thumbs.MaxHeight = ScaleToWidget(grid, 100);
    feed_ = std::make_unique<TThumbnailFeed>(
        grid,
        [this](int firstRow, int lastRow) {
            std::vector<TRenInfo*> items;
            const int n = Items ? Items->Count() : 0;
            // The range in view is cut to the items that exist: with 10 items, rows 8 to 14 yield
            // items 8 and 9, and an empty list yields none.
            for (int i = std::max(0, firstRow); i <= std::min(n - 1, lastRow); ++i)
                items.push_back(Items->Items()[static_cast<size_t>(i)]);
            return items;
        },
        [this] { return showThumbnails_; });
}

void TItemsListHelper::SetColumns(TColumnList* columns) {
    columns_ = columns;
    RebuildColumns();
}

void TItemsListHelper::RebuildColumns() {
    // The remembered sort column may be one of the columns being replaced.
    ClearLastSortColumn();
    QString remembered;
    if (SearchColumnCombo) {
        // The choice is remembered by caption, because its index may mean another column once the
        // list is replaced.
        remembered = SearchColumnCombo->currentText();
        SearchColumnCombo->clear();
        SearchColumnCombo->addItem(ToQ(lang::txtallcolumns()));
    }
    if (!grid_) return;
    // resizeSection comes back through ColumnResized. The flag keeps these sizes from being
    // written to the columns as if the user had dragged them.
    adjustingWidth_ = true;
    model_->ResetColumns();
    QHeaderView* header = grid_->horizontalHeader();
    header->setSortIndicatorShown(false);
    header->resizeSection(0, kCheckColumnWidth);
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    for (int i = 0; columns_ && i < columns_->Count(); ++i) {
        const TColumn& c = (*columns_)[i];
        header->setSectionResizeMode(i + 1, QHeaderView::Interactive);
        header->resizeSection(i + 1, ScaleToWidget(grid_, c.Width));
        if (SearchColumnCombo) SearchColumnCombo->addItem(ToQ(c.Caption));
    }
    adjustingWidth_ = false;
    if (SearchColumnCombo) {
        const int at = SearchColumnCombo->findText(remembered, Qt::MatchExactly);
        // Entry 0 stands for all columns. It is also the choice when the remembered caption is
        // gone and findText returns -1.
        SearchColumnCombo->setCurrentIndex(at > 0 ? at : 0);
    }
    grid_->viewport()->update();
}

void TItemsListHelper::ColumnResized(int column, int newSize) {
    // The method's own resizeSection calls land here again; the flag ends that recursion and
    // shields the stored widths while others set sizes.
    if (adjustingWidth_ || !grid_) return;
    QHeaderView* header = grid_->horizontalHeader();
    adjustingWidth_ = true;
    if (column == 0) {
        // The marks column is put back to its fixed width whatever size was asked for.
        if (newSize != kCheckColumnWidth) header->resizeSection(0, kCheckColumnWidth);
    } else {
        if (newSize < kMinColumnWidth) {
            newSize = kMinColumnWidth;
            // The header's own minimum is 1, so the lower limit for columns is enforced here:
            // dragging to 30 snaps back to 50, and 50 is what gets stored.
            header->resizeSection(column, newSize);
        }
        // The stretched last column gets its size from the window, so storing it would overwrite
        // the width the user chose.
        const bool stretched = header->stretchLastSection() && column == header->count() - 1;
        if (columns_ && column <= columns_->Count() && !stretched)
            (*columns_)[column - 1].SetWidth(UnscaleFromWidget(grid_, newSize));
    }
    adjustingWidth_ = false;
}

void TItemsListHelper::SetShowThumbnails(bool on) {
    showThumbnails_ = on;
    if (!grid_) return;
    grid_->verticalHeader()->setDefaultSectionSize(RowHeight());
    // With thumbnails the name starts right of the picture: its column shows both (for the
    // time being; the stored width stays the user's).
    if (columns_) {
        QHeaderView* header = grid_->horizontalHeader();
        adjustingWidth_ = true;
        for (int i = 0; i < columns_->Count(); ++i) {
            const TColumn& c = (*columns_)[i];
            if (c.ColumnType != ctFilename) continue;
            const int stored = ScaleToWidget(grid_, c.Width);
            // At 96 dpi the picture column needs at least 153 + 150 = 303 pixels. A stored width
            // of 200 is shown as 303 and returns to 200 when thumbnails go off.
            header->resizeSection(i + 1, on ? std::max(stored, kThumbnailTextIndent + ScaleToWidget(grid_, 150)) : stored);
        }
        adjustingWidth_ = false;
    }
    grid_->viewport()->update();
    if (feed_) feed_->Update();
}

void TItemsListHelper::FitColumns() {
    if (!grid_ || !columns_ || columns_->Count() == 0) return;
    // The columns share what the marks column leaves, rounded down: 800 pixels for three columns
    // give 266 each.
    const int width = (grid_->viewport()->width() - grid_->horizontalHeader()->sectionSize(0)) / columns_->Count();
    for (int i = 0; i < columns_->Count(); ++i) (*columns_)[i].SetWidth(UnscaleFromWidget(grid_, width));
    // The new widths are only in the column list so far; rebuilding applies them to the header.
    RebuildColumns();
}

void TItemsListHelper::InvalidateValueColumns() {
    // Cell texts are not kept anywhere, so a repaint is enough to fetch the new values.
    if (grid_) grid_->viewport()->update();
}

std::string TItemsListHelper::CellText(int row, int gridColumn) const {
    if (!Items || !columns_ || gridColumn < 1 || gridColumn > columns_->Count() || row < 0 || row >= Items->Count())
        return {};
    return (*columns_)[gridColumn - 1].GetValue(*Items->Items()[static_cast<size_t>(row)]);
}

bool TItemsListHelper::FindText(const std::string& text, int startRow, int gridColumn) {
    if (!Items || !grid_) return false;
    const QString needle = ToQ(text);
    const int rows = std::min(model_->Rows, Items->Count());
    // A negative gridColumn searches all the text columns; column 0 has no text and finds nothing.
    const int first = gridColumn < 0 ? 1 : gridColumn;
    const int last = gridColumn < 0 ? ColumnCount() - 1 : gridColumn;
    // startRow counts like the grid's rows: 0 is the header, item r is row r + 1.
    for (int row = std::max(0, startRow); row < rows; ++row)
        for (int c = first; c <= last; ++c)
            if (ContainsText(CellText(row, c), needle)) {
                // The hit becomes the current cell, which also scrolls it into view.
                grid_->setCurrentIndex(model_->index(row, c));
                return true;
            }
    return false;
}

std::string TItemsListHelper::TableText(int firstColumn, int lastColumn, bool selectedOnly) const {
    std::vector<std::string> lines;
    if (!Items) return {};
    std::vector<int> selected;
    if (selectedOnly) selected = SelectedRows();
    size_t next = 0;
    const int rows = std::min(model_->Rows, Items->Count());
    // Callers may pass 0 or ColumnCount() as limits; both are cut to the text columns. With no
    // column list, last becomes 0 and the loop below never touches columns_.
    const int first = std::max(firstColumn, 1);
    const int last = std::min(lastColumn, ColumnCount() - 1);
    for (int row = 0; row < rows; ++row) {
        if (selectedOnly) {
            while (next < selected.size() && selected[next] < row) ++next;
            // Both sequences ascend, so one pass matches them. For selected rows 2 and 5, next
            // stays at 2 until row 2 is copied and then waits for row 5.
            if (next >= selected.size() || selected[next] != row) continue;
        }
        TRenInfo& item = *Items->Items()[static_cast<size_t>(row)];
        std::string line;
        for (int c = first; c <= last; ++c) {
            const std::string value = (*columns_)[c - 1].GetValue(item);
            if (!line.empty()) line += '\t';
            line += value;
        }
        lines.push_back(std::move(line));
    }
    return JoinClipboardLines(lines);
}

std::vector<int> TItemsListHelper::SelectedRows() const {
    std::vector<int> rows;
    if (!grid_ || !grid_->selectionModel()) return rows;
    for (const QItemSelectionRange& range : grid_->selectionModel()->selection()) {
        // A row has several cells in the selection; testing a single column counts it once per
        // range and skips ranges that miss that column.
        if (range.left() > 1 || range.right() < 1) continue;  // the cell of column 1 counts
        for (int r = range.top(); r <= range.bottom(); ++r) rows.push_back(r);
    }
    // Ranges come in the order they were selected. MoveUp, MoveDown and TableText rely on
    // ascending rows without duplicates.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

bool TItemsListHelper::IsSelected(const TRenInfo& item) const {
    if (!Items || !grid_) return false;
    // One look-up set per selection and row state, so a pass over the list stays linear.
    if (selectedStamp_ != selectionStamp_ || !selectedValid_) {
        selected_.clear();
        for (int row : SelectedRows())
            if (row < Items->Count()) selected_.insert(Items->Items()[static_cast<size_t>(row)]);
        selectedStamp_ = selectionStamp_;
        selectedValid_ = true;
    }
    return selected_.count(&item) > 0;
}

void TItemsListHelper::SetItems(TBatchList* list) {
    Items = list;
    Reload();
}

void TItemsListHelper::ClearSelection() {
    if (grid_) grid_->clearSelection();
    ++selectionStamp_;
}

void TItemsListHelper::CopyColumn() {
    if (!grid_) return;
    const int c = grid_->currentIndex().column();
    CopyTable(c, c, false);
}

void TItemsListHelper::CopyRows() { CopyTable(0, ColumnCount(), true); }

void TItemsListHelper::CopyTable(int firstColumn, int lastColumn, bool selectedOnly) {
    QApplication::clipboard()->setText(ToQ(TableText(firstColumn, lastColumn, selectedOnly)));
}

void TItemsListHelper::CopyValue() {
    if (!grid_) return;
    const QModelIndex current = grid_->currentIndex();
    if (!current.isValid() || current.column() < 1 || !GetCurrentItem()) return;
    QApplication::clipboard()->setText(ToQ(CellText(current.row(), current.column())));
}

void TItemsListHelper::Reload() { Changed(); }

void TItemsListHelper::UpdateView() {
    // Sorting or moving puts other items in the selected rows without any selection signal, so the
    // stamp is raised by hand.
    ++selectionStamp_;
    if (!grid_) return;
    if (feed_) feed_->Update();
    const int n = Items ? Items->Count() : 0;
    if (n < model_->Rows) {
        // Rows of removed items say nothing about the rows that stay. Dropped without the
        // view repainting range by range; the current cell stays where it can.
        const QModelIndex current = grid_->currentIndex();
        // reset drops the selection without a signal; the stamp raised at the start of the method
        // accounts for it.
        grid_->selectionModel()->reset();
        model_->SetRows(n);
        if (current.isValid() && n > 0)
            grid_->selectionModel()->setCurrentIndex(model_->index(std::min(current.row(), n - 1), current.column()),
                                                     QItemSelectionModel::NoUpdate);
    } else {
        model_->SetRows(n);
    }
    grid_->viewport()->update();
}

void TItemsListHelper::SelectRows(int first, int last) {
    if (!grid_) return;
    const int rows = model_->Rows;
    grid_->clearSelection();
    ++selectionStamp_;
    if (rows == 0) return;
    // Both ends are forced into the list, and last is not below first: with 10 rows, -1 to 2
    // selects 0 to 2. The return above matters, since clamp needs a valid range.
    first = std::clamp(first, 0, rows - 1);
    last = std::clamp(last, first, rows - 1);
    // The current column is kept, or 0 if there was no current cell. NoUpdate leaves selecting to
    // the call that follows.
    grid_->selectionModel()->setCurrentIndex(model_->index(first, std::max(0, grid_->currentIndex().column())),
                                             QItemSelectionModel::NoUpdate);
    grid_->selectionModel()->select(
        QItemSelection(model_->index(first, 0), model_->index(last, ColumnCount() - 1)), QItemSelectionModel::Select);
}

void TItemsListHelper::SelectAll() {
    if (!grid_ || model_->Rows == 0) return;
    // The current cell stays where it is, so the view does not scroll.
    grid_->selectionModel()->select(QItemSelection(model_->index(0, 0), model_->index(model_->Rows - 1, ColumnCount() - 1)),
                                    QItemSelectionModel::Select);
    ++selectionStamp_;
}

TRenInfo* TItemsListHelper::GetCurrentItem() {
    if (!grid_) return nullptr;
    return model_->Item(grid_->currentIndex().row());
}

void TItemsListHelper::ToggleCheck(int row) {
    TRenInfo* item = model_->Item(row);
    // Rows stays 0 until a grid is attached, so an item found here means that grid_ can be used.
    if (!item) return;
    item->Checked = !item->Checked;
    // The mark's cell is widened by the width of the viewport to repaint the whole row.
    grid_->viewport()->update(grid_->visualRect(model_->index(row, 0)).adjusted(0, 0, grid_->viewport()->width(), 0));
}

bool TItemsListHelper::SortByColumn(const TColumn* column) {
    if (!column || !Items) return false;
    // The direction is settled before sorting, so that the sort and the header's arrow below use
    // the same one.
    const bool descending = NextSortDescending(*column);
    const bool sorted = SortItemsByColumn(*Items, *column, descending);
    if (sorted && grid_) {
        // The header shows the sorted column and its direction.
        QHeaderView* header = grid_->horizontalHeader();
        int section = -1;
        // The column is found by address, so a column that is not in the displayed list can still
        // sort the items, but the header then shows no arrow.
        for (int i = 0; columns_ && i < columns_->Count(); ++i)
            if (&(*columns_)[i] == column) section = i + 1;
        header->setSortIndicatorShown(section > 0);
        if (section > 0) header->setSortIndicator(section, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        grid_->viewport()->update();
    }
    return sorted;
}

void TItemsListHelper::MoveUp(int count) {
    if (!Items) return;
    std::vector<int> rows = SelectedRows();
    rows.erase(std::remove(rows.begin(), rows.end(), 0), rows.end());
    if (!rows.empty()) {
        // The rows close up into one block: rows 3 and 5 with a count of 1 go to 2 and 3, which
        // are then selected. Going upwards in ascending order, a move leaves the later selected
        // rows where they were.
        const int f = rows.front();
        int t = f - count;
        for (int row : rows) {
            if (t >= 0) Items->Move(row, t);
            ++t;
        }
        SelectRows(f - count, f - count + static_cast<int>(rows.size()) - 1);
    }
    Reload();
}

void TItemsListHelper::MoveDown(int count) {
    if (!Items) return;
    const int n = Items->Count();
    std::vector<int> rows = SelectedRows();
    rows.erase(std::remove(rows.begin(), rows.end(), n - 1), rows.end());
    if (!rows.empty()) {
        // The mirror image, from the last row backwards so that the earlier rows keep their
        // numbers. With 10 items, rows 3 and 5 and a count of 2, row 5 goes to 7 and row 3 to 6;
        // then 6 to 7 are selected.
        const int l = rows.back();
        int t = l + count;
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            if (t < n) Items->Move(*it, t);
            --t;
        }
        SelectRows(l + count - static_cast<int>(rows.size()) + 1, l + count);
    }
    Reload();
}

void TItemsListHelper::MoveToTop() {
    const std::vector<int> rows = SelectedRows();
    // The distance is the first selected row: rows 4 and 6 move by 4 and end at 0 and 1. With no
    // selection only the reload happens.
    MoveUp(rows.empty() ? 0 : rows.front());
}

void TItemsListHelper::MoveToBottom() {
    const std::vector<int> rows = SelectedRows();
    const int n = Items ? Items->Count() : 0;
    // With 10 items and rows 4 and 6 the distance is 10 - 6 - 1 = 3, so they end at 8 and 9.
    MoveDown(rows.empty() ? 0 : n - rows.back() - 1);
}

void TItemsListHelper::DropOnRow(int target) {
    const std::vector<int> rows = SelectedRows();
    if (rows.empty() || !Items) return;
    // Below the last row counts as the last row.
    target = std::min(target, Items->Count() - 1);
    // Moving up, the block's first row lands on the target; moving down, its last row does. Rows 4
    // and 6 dropped on 1 move by 3 to rows 1 and 2; dropped on 8 they move by 2 to rows 7 and 8.
    if (target < rows.front()) MoveUp(rows.front() - target);
    else MoveDown(target - rows.back());
}

}  // namespace morv
