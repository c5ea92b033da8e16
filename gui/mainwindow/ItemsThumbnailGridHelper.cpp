/*
 * Lays the batch list out as a wrapping grid of tiles, item i sitting at row i / columns_ and
 * column i % columns_. The table model supplies just the cell counts; the delegate maps a cell
 * back to an item and paints from the helper's state, while the event filter turns mouse, keys and
 * drops into helper calls. Selection holds the picked items in picking order and selected_ the
 * same pointers for lookup, so both must change together. FocusIndex, AnchorIndex and DropIndex
 * are positions, so a reordering has to set them again. Layout must run after the item or column
 * count changes.
 */
#include "ItemsThumbnailGridHelper.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <QTableView>
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "BatchList.h"
#include "ItemSort.h"
#include "ItemsListHelper.h"
#include "QtText.h"
#include "RenInfo.h"
#include "column.h"
#include "uThumbnailManager.h"

namespace morv {

namespace {

// Sizes in pixels at 96 pixels per inch, scaled to the widget before use.
constexpr int kTileWidth = 176;
constexpr int kTileHeight = 140;
constexpr int kThumbHeight = 100;
constexpr int kCheckSize = 16;
// The drag needs some data to carry. The drag handlers below recognise their own drag by its
// source widget and do not read this type.
const char* const kTileMime = "application/x-morvane-tile";

}  // namespace

// Cells without data; the delegate draws each tile from the helper.
class TThumbnailGridModel : public QAbstractTableModel {
public:
    // One cell is the minimum, as in Layout, so an empty list still has a background tile.
    int Rows = 1, Columns = 1;
    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : Rows; }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : Columns; }
    QVariant data(const QModelIndex&, int) const override { return {}; }
    void SetSize(int rows, int columns) {
        // A model reset makes the view drop its current cell, so a layout that ends in the same
        // size avoids it.
        if (rows == Rows && columns == Columns) return;
        beginResetModel();
        Rows = rows;
        Columns = columns;
        endResetModel();
    }
};

namespace {

class TTileDelegate : public QStyledItemDelegate {
public:
    TTileDelegate(TItemsThumbnailGridHelper& owner, QObject* parent) : QStyledItemDelegate(parent), owner_(owner) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        try {
            // The view uses one painter for many cells, and PaintTile changes pen, brush and
            // clipping.
            painter->save();
            PaintTile(*painter, option, owner_.IndexAt(index.row(), index.column()));
            painter->restore();
        } catch (...) {
            // A paint never raises.
        }
    }

private:
    static int S(const QStyleOptionViewItem& o, int v) { return ScaleToWidget(o.widget, v); }
    void PaintTile(QPainter& p, const QStyleOptionViewItem& o, int i) const {
        const QRect r = o.rect;
        const QPalette& pal = o.palette;
        // Cells after the last item have index -1: 5 items in 4 columns fill 2 rows and leave 3
        // such cells, which get the background alone. An index of 0 or more implies that Items is
        // set, because IndexAt checks it against the item count.
        TRenInfo* item = i >= 0 ? owner_.Items->Items()[static_cast<size_t>(i)] : nullptr;
        const bool selected = item && owner_.IsSelected(*item);
        p.fillRect(r, pal.color(selected ? QPalette::Highlight : QPalette::Base));
        if (item) {
            // A QRect made of two points includes both corners, so at 96 pixels per inch the
            // picture area is 101 pixels high. The margins 6 and 5 are not scaled.
            const QRect thumb(QPoint(r.left() + 6, r.top() + 5), QPoint(r.right() - 6, r.top() + 5 + S(o, kThumbHeight)));
            ThumbnailManager().DrawThumbnail(*item, p, thumb);
            // Mark box.
            const int w = S(o, kCheckSize);
            // Painted after the thumbnail so that it lies on top. The filter's Press computes the
            // same rectangle for its hit test; change both together.
            const QRect box(r.left() + S(o, 6 - 2), r.top() + S(o, 6), w, w);
            p.fillRect(box, pal.color(QPalette::Base));
            p.setPen(pal.color(QPalette::Dark));
            // drawRect with a thin pen reaches one pixel past the rectangle at the right and
            // bottom, hence the adjustment.
            p.drawRect(box.adjusted(0, 0, -1, -1));
            if (item->Checked) {
                QPen pen(pal.color(QPalette::Highlight), std::max(1, S(o, 2)));
                p.setPen(pen);
                // The tick runs a, b, c in fractions of the box. For a 16 pixel box at 0,0 the
                // points are (3,8), (6,12) and (13,3).
                const QPoint a(box.left() + w / 5, box.top() + w / 2), b(box.left() + 2 * w / 5, box.bottom() - w / 5),
                    c(box.right() - w / 8, box.top() + w / 5);
                p.drawLine(a, b);
                p.drawLine(b, c);
            }
            const int line = o.fontMetrics.height();
            const int bottom = r.bottom() - 2;
            // The old name gets its height first and the new name what is left. In a 140 pixel
            // tile at top 0 the picture ends at 105 and bottom is 137: with 18 pixel lines the old
            // name covers 107 to 124 and the new one starts at 125 with 12 pixels. The max with 0
            // keeps a tiny tile from giving a negative height.
            const QRect oldBand(r.left() + 4, thumb.bottom() + 2, r.width() - 8, std::min(line, bottom - thumb.bottom() - 2));
            const QRect newBand(oldBand.left(), oldBand.bottom() + 1, oldBand.width(),
                                std::max(0, std::min(line, bottom - oldBand.bottom() - 1)));
            const auto text = [&](const QRect& band, const TColumn& column, int type) {
                // On a selected tile the highlight text colour replaces the status colour, which
                // might be unreadable on the highlight. An invalid status colour means the normal
                // text colour.
                QColor color = selected ? pal.color(QPalette::HighlightedText) : CellColor(*item, type);
                if (!color.isValid()) color = pal.color(QPalette::Text);
                p.setPen(color);
                p.drawText(band, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                           o.fontMetrics.elidedText(ToQ(column.GetValue(*item)), Qt::ElideRight, band.width()));
            };
            p.setClipRect(r);
            text(oldBand, *owner_.NameColumn, ctFilename);
            text(newBand, *owner_.NewNameColumn, ctNewFilename);
            p.setClipping(false);
            if (i == owner_.FocusIndex) {
                p.setPen(pal.color(QPalette::Highlight));
                // With a brush set, drawRect would fill the tile and cover what was painted
                // before.
                p.setBrush(Qt::NoBrush);
                p.drawRect(r.adjusted(1, 1, -2, -2));
            }
        }
        const int count = owner_.Items ? owner_.Items->Count() : 0;
        // DropIndex is a gap from 0 to count. Gap k is shown at the left edge of tile k; gap count
        // has no tile, so the last tile shows it at its right edge. The test for 0 or more matters
        // because empty cells have i == -1, the same value as no drop.
        if (owner_.DropIndex >= 0 && (i == owner_.DropIndex || (owner_.DropIndex == count && i == count - 1))) {
            const int x = i == owner_.DropIndex ? r.left() + 1 : r.right() - 2;
            p.fillRect(QRect(x, r.top() + 2, 3, r.height() - 4), pal.color(QPalette::Highlight));
        }
    }
    TItemsThumbnailGridHelper& owner_;
};

}  // namespace

// Mouse, keys, resizing and drag and drop of the grid.
class TThumbnailGridFilter : public QObject {
public:
    explicit TThumbnailGridFilter(TItemsThumbnailGridHelper& o) : owner_(o) {}
    // Installed on both the view and its viewport: keys arrive at the view, mouse, resize and drag
    // events at the viewport. Returning true keeps the event from the view's own handling.
    bool eventFilter(QObject* watched, QEvent* event) override {
        QTableView* grid = owner_.Grid();
        if (!grid) return false;
        if (watched == grid) {
            if (event->type() == QEvent::KeyPress) return Key(*static_cast<QKeyEvent*>(event));
            return false;
        }
        if (watched != grid->viewport()) return false;
        switch (event->type()) {
        case QEvent::Resize: {
            // Columns follow the client width; only a change of the count lays out again.
            const int columns = owner_.ColumnCountFor(static_cast<QResizeEvent*>(event)->size().width());
            if (columns != owner_.GridColumns()) owner_.Layout();
            // The view must still see the resize to update its scroll bars.
            return false;
        }
        case QEvent::MouseButtonPress: return Press(*static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonRelease: {
            auto* m = static_cast<QMouseEvent*>(event);
            // The menu opens on release, after Press has made sure that the tile under the pointer
            // is selected.
            if (m->button() == Qt::RightButton && TileAt(m->position().toPoint()) >= 0 && owner_.ListPopup)
                owner_.ListPopup->popup(m->globalPosition().toPoint());
            return true;
        }
        case QEvent::MouseButtonDblClick: return true;
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(event);
            // A drag starts once the pointer, with the left button down, is far enough from the
            // press position. exec below runs its own event loop, so dragging_ blocks a second
            // drag from moves that arrive meanwhile.
            if ((m->buttons() & Qt::LeftButton) &&
                (m->position().toPoint() - pressPos_).manhattanLength() >= QApplication::startDragDistance() &&
                owner_.CanDrag() && !dragging_) {
                dragging_ = true;
                auto* drag = new QDrag(grid);
                auto* data = new QMimeData();
                data->setData(QString::fromLatin1(kTileMime), QByteArray("1"));
                drag->setMimeData(data);
                // Returns when the drag has ended; a drop on this grid passes through the Drop
                // case below during the call. Qt deletes the drag object, which owns its data.
                drag->exec(Qt::MoveAction);
                dragging_ = false;
                // A drag cancelled with Escape may bring no drop, so the marker is removed here
                // too.
                owner_.DropIndex = -1;
                owner_.Repaint();
            }
            return true;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so the cast holds for both event types.
            auto* d = static_cast<QDragMoveEvent*>(event);
            if (d->source() != grid || !owner_.CanDrag()) {
                d->ignore();
                return true;
            }
            const QPoint pos = d->position().toPoint();
            const QModelIndex cell = grid->indexAt(pos);
            // A point outside the cells counts as behind the last item. An empty cell in the last
            // row can give a number above the item count; DropTarget clamps it.
            int tile = cell.isValid() ? cell.row() * owner_.GridColumns() + cell.column() : owner_.ItemCount();
            const bool right = cell.isValid() && pos.x() > grid->visualRect(cell).center().x();
            const int target = owner_.DropTarget(tile, right);
            // Move events come in quick succession, so a repaint is requested just when the marker
            // changes place.
            if (target != owner_.DropIndex) {
                owner_.DropIndex = target;
                owner_.Repaint();
            }
            d->acceptProposedAction();
            return true;
        }
        case QEvent::DragLeave:
            owner_.DropIndex = -1;
            owner_.Repaint();
            return true;
        case QEvent::Drop: {
            auto* d = static_cast<QDropEvent*>(event);
            // The target is the DropIndex left by the last drag move; the position of the drop
            // event itself is not used.
            if (d->source() == grid && owner_.CanDrag()) {
                owner_.DropSelected();
                d->acceptProposedAction();
            }
            return true;
        }
        default: return false;
        }
    }

private:
    int TileAt(const QPoint& pos) const {
        const QModelIndex cell = owner_.Grid()->indexAt(pos);
        // Gives -1 both outside the cells and on an empty cell of the last row.
        return cell.isValid() ? owner_.IndexAt(cell.row(), cell.column()) : -1;
    }
    bool Press(QMouseEvent& m) {
        pressPos_ = m.position().toPoint();
        const int e = TileAt(pressPos_);
        if (m.button() == Qt::RightButton) {
            // A right click inside a multiple selection keeps it, so the menu can act on the whole
            // selection.
            if (e >= 0 && !owner_.IsSelected(*owner_.Items->Items()[static_cast<size_t>(e)])) owner_.SelectOnly(e);
            return true;
        }
        if (m.button() != Qt::LeftButton) return true;
        if (e < 0) {
            owner_.ClearSelection();
            return true;
        }
        const QRect tile = owner_.Grid()->visualRect(owner_.Grid()->indexAt(pressPos_));
        const int w = owner_.Scaled(kCheckSize);
        const QRect box(tile.left() + owner_.Scaled(6 - 2), tile.top() + owner_.Scaled(6), w, w);
        const Qt::KeyboardModifiers mods = m.modifiers();
        // The box is tested before the modifiers, so a click on it toggles the mark even with
        // Shift or Ctrl held. Shift selects from the anchor, and Ctrl with Shift adds that range
        // to the selection.
        if (box.contains(pressPos_)) owner_.ToggleCheck(e);
        else if (mods & Qt::ShiftModifier) owner_.SelectRange(owner_.AnchorIndex < 0 ? e : owner_.AnchorIndex, e, mods & Qt::ControlModifier);
        else if (mods & Qt::ControlModifier) owner_.ToggleSelected(e);
        else owner_.SelectOnly(e);
        return true;
    }
    bool Key(QKeyEvent& k) {
        const int n = owner_.ItemCount();
        if (n == 0) return false;
        // Arrow keys may carry the keypad modifier, on macOS for example, and it must not make
        // Enter or Delete look modified.
        const Qt::KeyboardModifiers mods = k.modifiers() & ~Qt::KeypadModifier;
        // Without a focused tile the keys count from tile 0, so Right goes to tile 1.
        const int from = owner_.FocusIndex < 0 ? 0 : owner_.FocusIndex;
        int to = -1;
        switch (k.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (mods != Qt::NoModifier) return false;
            owner_.OpenItem();
            return true;
        case Qt::Key_Delete:
            if (mods != Qt::NoModifier) return false;
            owner_.RemoveSelected();
            owner_.SelectionChanged();
            return true;
        case Qt::Key_Space:
            if (owner_.FocusIndex >= 0) owner_.ToggleCheck(owner_.FocusIndex);
            return true;
        case Qt::Key_Left: to = from - 1; break;
        case Qt::Key_Right: to = from + 1; break;
        case Qt::Key_Up: to = from - owner_.GridColumns(); break;
        case Qt::Key_Down: to = from + owner_.GridColumns(); break;
        case Qt::Key_Home: to = 0; break;
        case Qt::Key_End: to = n - 1; break;
        default: return false;
        }
        // Steps over the edge stop at the first or last item: with 10 items in 5 columns, Down
        // from 7 gives 12 and lands on 9, Up from 2 gives -3 and lands on 0.
        to = std::clamp(to, 0, n - 1);
        // The anchor stays put while Shift is held, so repeated steps grow or shrink the range
        // from the same end.
        if (mods & Qt::ShiftModifier) owner_.SelectRange(owner_.AnchorIndex < 0 ? from : owner_.AnchorIndex, to, mods & Qt::ControlModifier);
        else owner_.SelectOnly(to);
        return true;
    }
    TItemsThumbnailGridHelper& owner_;
    QPoint pressPos_;
    bool dragging_ = false;
};


TItemsThumbnailGridHelper::TItemsThumbnailGridHelper()
    : NameColumn(TColumn::CreateWithType(ctFilename, "")), NewNameColumn(TColumn::CreateWithType(ctNewFilename, "")),
      model_(std::make_unique<TThumbnailGridModel>()) {}

TItemsThumbnailGridHelper::~TItemsThumbnailGridHelper() {
    // The feed goes first, since its callback uses this object and the grid. The grid may live on,
    // so the filters and the model are taken off before they are destroyed with the helper.
    feed_.reset();
    if (grid_) {
        grid_->removeEventFilter(filter_.get());
        grid_->viewport()->removeEventFilter(filter_.get());
        grid_->setModel(nullptr);
    }
}

int TItemsThumbnailGridHelper::Scaled(int value) const { return ScaleToWidget(grid_, value); }

// A missing list counts as empty. Methods that have checked an index against this count may
// therefore use Items without a null test.
int TItemsThumbnailGridHelper::ItemCount() const { return Items ? Items->Count() : 0; }

void TItemsThumbnailGridHelper::AttachGrid(QTableView* grid) {
    grid_ = grid;
    filter_ = std::make_unique<TThumbnailGridFilter>(*this);
    grid->setModel(model_.get());
    // The view does not take ownership of a delegate; the grid as parent deletes it.
    grid->setItemDelegate(new TTileDelegate(*this, grid));
    grid->horizontalHeader()->setVisible(false);
    grid->verticalHeader()->setVisible(false);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Selection is kept by the helper, so the view must not build one of its own. Its current cell
    // is still used, for scrolling.
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setShowGrid(false);
    grid->setAcceptDrops(true);
    grid->setFocusPolicy(Qt::StrongFocus);
    grid->installEventFilter(filter_.get());
    grid->viewport()->installEventFilter(filter_.get());
    TThumbnailManager& thumbs = ThumbnailManager();
    thumbs.MaxWidth = Scaled(150);
    thumbs.MaxHeight = Scaled(kThumbHeight);
    feed_ = std::make_unique<TThumbnailFeed>(
        grid,
        [this](int firstRow, int lastRow) {
            std::vector<TRenInfo*> items;
            // Only the items the layout has taken in (analysed).
            const int n = std::min(ItemCount(), laidOut_);
            // Turns the visible rows, last one included, into item positions: rows 2 to 3 with 5
            // columns give items 10 to 19.
            for (int i = std::max(0, firstRow) * columns_; i < std::min(n, (lastRow + 1) * columns_); ++i)
                items.push_back(Items->Items()[static_cast<size_t>(i)]);
            return items;
        },
        [] { return true; });
    // Comes last because it sizes the model and starts the feed, so both have to be in place.
    Layout();
}

int TItemsThumbnailGridHelper::ColumnCountFor(int clientWidth) const {
    // Whole tiles that fit: at 176 pixels per tile, widths from 880 to 1055 give 5 columns. A
    // client narrower than one tile still gets one column, and the inner max prevents a division
    // by zero.
    return std::max(1, clientWidth / std::max(Scaled(kTileWidth), 1));
}

void TItemsThumbnailGridHelper::Layout() {
    const int w = Scaled(kTileWidth), h = Scaled(kTileHeight);
    columns_ = ColumnCountFor(grid_ ? grid_->viewport()->width() : 0);
    const int n = ItemCount();
    // Rounds up: 11 items in 5 columns need (11 + 4) / 5 = 3 rows. An empty list gets one row.
    rows_ = std::max(1, (n + columns_ - 1) / columns_);
    laidOut_ = n;
    // Without a grid the counts above are still set, with one column.
    if (!grid_) return;
    grid_->horizontalHeader()->setDefaultSectionSize(w);
    grid_->verticalHeader()->setDefaultSectionSize(h);
    model_->SetSize(rows_, columns_);
    Repaint();
    if (feed_) feed_->Update();
}

int TItemsThumbnailGridHelper::IndexAt(int row, int column) const {
    const int i = row * columns_ + column;
    // The column test keeps a cell beyond the row's end from being taken for the first item of the
    // next row. The result is -1 when the cell holds no item.
    return (column >= 0 && column < columns_ && row >= 0 && i < ItemCount()) ? i : -1;
}

void TItemsThumbnailGridHelper::Repaint() {
    if (grid_) grid_->viewport()->update();
}

void TItemsThumbnailGridHelper::SelectionChanged() {
    // Call this after Selection, selected_ and the focus are final, since the listener may read
    // them.
    Repaint();
    if (OnSelectionChanged) OnSelectionChanged(grid_.data());
}

bool TItemsThumbnailGridHelper::IsSelected(const TRenInfo& item) const { return selected_.count(&item) > 0; }

void TItemsThumbnailGridHelper::SetFocusIndex(int index) {
    FocusIndex = index;
    // Making the cell current also lets the view scroll to it: index 13 with 5 columns is row 2,
    // column 3. For -1 the view's current cell stays as it was.
    if (grid_ && index >= 0 && columns_ > 0)
        grid_->setCurrentIndex(model_->index(index / columns_, index % columns_));
}

void TItemsThumbnailGridHelper::SelectOnly(int index) {
    Selection.clear();
    selected_.clear();
    // An index outside the list leaves the selection empty.
    if (index >= 0 && index < ItemCount()) {
        TRenInfo* item = Items->Items()[static_cast<size_t>(index)];
        Selection.push_back(item);
        selected_.insert(item);
    }
    AnchorIndex = index;
    SetFocusIndex(index);
    SelectionChanged();
}

void TItemsThumbnailGridHelper::ToggleSelected(int index) {
    if (index < 0 || index >= ItemCount()) return;
    TRenInfo* item = Items->Items()[static_cast<size_t>(index)];
    // erase returns the number removed, so it both tests and deselects; the remaining items keep
    // their picking order.
    if (selected_.erase(item)) Selection.erase(std::remove(Selection.begin(), Selection.end(), item), Selection.end());
    else {
        Selection.push_back(item);
        selected_.insert(item);
    }
    AnchorIndex = index;
    SetFocusIndex(index);
    SelectionChanged();
}

// Selects both ends and what lies between, in list order whichever way the range runs: from 7 to 3
// picks 3, 4, 5, 6, 7. The focus goes to the end given by to, and an existing anchor is kept.
void TItemsThumbnailGridHelper::SelectRange(int from, int to, bool add) {
    const int n = ItemCount();
    if (n == 0) return;
    from = std::clamp(from, 0, n - 1);
    to = std::clamp(to, 0, n - 1);
    if (!add) {
        Selection.clear();
        selected_.clear();
    }
    for (int i = std::min(from, to); i <= std::max(from, to); ++i) {
        TRenInfo* item = Items->Items()[static_cast<size_t>(i)];
        // With add, the range may overlap the old selection; the insert result keeps an item from
        // entering Selection twice.
        if (selected_.insert(item).second) Selection.push_back(item);
    }
    if (AnchorIndex < 0) AnchorIndex = from;
    SetFocusIndex(to);
    SelectionChanged();
}

void TItemsThumbnailGridHelper::ToggleCheck(int index) {
    if (index < 0 || index >= ItemCount()) return;
    // The marked tile becomes the sole selection, so the selection listener runs before the check
    // listener, which then sees the mark already switched.
    SelectOnly(index);
    TRenInfo* item = Items->Items()[static_cast<size_t>(index)];
    item->Checked = !item->Checked;
    if (OnCheckChanged) OnCheckChanged(grid_.data());
    Changed();
    Repaint();
}

void TItemsThumbnailGridHelper::SetItems(TBatchList* list) {
    // Setting the same list again does nothing; changed contents need Reload.
    if (list == Items) return;
    Items = list;
    // The selection points to items of the previous list and has to go before the new one is laid
    // out.
    ClearSelection();
    Reload();
}

void TItemsThumbnailGridHelper::ClearSelection() {
    Selection.clear();
    selected_.clear();
    AnchorIndex = FocusIndex = -1;
    SelectionChanged();
}

void TItemsThumbnailGridHelper::Reload() {
    const int n = ItemCount();
    if (!Items) {
        Selection.clear();
        selected_.clear();
    } else if (!Selection.empty()) {
        // Compares pointers without looking into the selected items, because items that left the
        // list may no longer exist. The picking order of the others is kept, and the selection
        // listener is not called.
        std::unordered_set<const TRenInfo*> present(Items->Items().begin(), Items->Items().end());
        std::erase_if(Selection, [&](TRenInfo* i) { return !present.count(i); });
        selected_ = std::unordered_set<const TRenInfo*>(Selection.begin(), Selection.end());
    }
    // The anchor is not limited here; SelectRange clamps it when it is used.
    if (FocusIndex >= n) FocusIndex = n - 1;
    if (n == 0) AnchorIndex = FocusIndex = -1;
    Layout();
}

void TItemsThumbnailGridHelper::UpdateView() { Reload(); }

void TItemsThumbnailGridHelper::SelectAll() {
    Selection.clear();
    selected_.clear();
    for (TRenInfo* item : Items ? Items->Items() : TRenInfoList()) {
        Selection.push_back(item);
        selected_.insert(item);
    }
    // Set directly instead of through SetFocusIndex, so the view does not scroll to the first
    // tile.
    AnchorIndex = FocusIndex = ItemCount() > 0 ? 0 : -1;
    SelectionChanged();
}

TRenInfo* TItemsThumbnailGridHelper::GetCurrentItem() {
    // The focus is a position and may be out of date after the list shrank, hence the range check.
    return FocusIndex >= 0 && FocusIndex < ItemCount() ? Items->Items()[static_cast<size_t>(FocusIndex)] : nullptr;
}

// Column 0 is the old name and column 1 the new one: (0, 1) gives both with a tab between, (1, 1)
// the new name without a leading tab. Lines follow the list order, not the picking order.
std::string TItemsThumbnailGridHelper::TableText(int firstColumn, int lastColumn, bool selectedOnly) const {
    std::vector<std::string> lines;
    for (TRenInfo* item : Items ? Items->Items() : TRenInfoList()) {
        if (selectedOnly && !IsSelected(*item)) continue;
        std::string line;
        if (firstColumn < 1) line = NameColumn->GetValue(*item);
        if (lastColumn > 0) {
            if (!line.empty()) line += '\t';
            line += NewNameColumn->GetValue(*item);
        }
        lines.push_back(std::move(line));
    }
    return JoinClipboardLines(lines);
}

void TItemsThumbnailGridHelper::CopyTable(int firstColumn, int lastColumn, bool selectedOnly) {
    QApplication::clipboard()->setText(ToQ(TableText(firstColumn, lastColumn, selectedOnly)));
}

void TItemsThumbnailGridHelper::CopyColumn() { CopyTable(1, 1, false); }
void TItemsThumbnailGridHelper::CopyRows() { CopyTable(0, 1, true); }

void TItemsThumbnailGridHelper::CopyValue() {
    TRenInfo* item = GetCurrentItem();
    if (!item) return;
    const std::string target = item->GetNewFilename();
    const size_t slash = target.rfind('/');
    // Copies the part after the last slash: "a/b/c.jpg" gives "c.jpg".
    QApplication::clipboard()->setText(ToQ(slash == std::string::npos ? target : target.substr(slash + 1)));
}

// Puts focus and anchor back on an item after a reordering. The caller must fetch the item before
// the move, while FocusIndex still points to it.
void TItemsThumbnailGridHelper::FollowFocus(TRenInfo* focused) {
    if (!focused || !Items) return;
    const auto& list = Items->Items();
    const auto it = std::find(list.begin(), list.end(), focused);
    if (it == list.end()) return;
    AnchorIndex = static_cast<int>(it - list.begin());
    FocusIndex = AnchorIndex;
}

void TItemsThumbnailGridHelper::MoveUp(int count) {
    if (!Items) return;
    TRenInfo* focused = GetCurrentItem();
    const int n = ItemCount();
    // One pass moves the selected items up one place, past an unselected neighbour. With C and D
    // selected, A B C D becomes A C D B, then C D A B. Items at the top or behind a selected one
    // stay, so blocks keep their order. After n passes nothing is left to move.
    for (int pass = 0; pass < std::min(count, n); ++pass)
        for (int i = 1; i < n; ++i)
            if (IsSelected(*Items->Items()[static_cast<size_t>(i)]) && !IsSelected(*Items->Items()[static_cast<size_t>(i - 1)]))
                Items->Move(i, i - 1);
    FollowFocus(focused);
    Changed();
}

void TItemsThumbnailGridHelper::MoveDown(int count) {
    if (!Items) return;
    TRenInfo* focused = GetCurrentItem();
    const int n = ItemCount();
    // Mirrors MoveUp. The inner loop must run from the end: going forward, it would meet the item
    // it had just moved and carry it to the bottom in one pass.
    for (int pass = 0; pass < std::min(count, n); ++pass)
        for (int i = n - 2; i >= 0; --i)
            if (IsSelected(*Items->Items()[static_cast<size_t>(i)]) && !IsSelected(*Items->Items()[static_cast<size_t>(i + 1)]))
                Items->Move(i, i + 1);
    FollowFocus(focused);
    Changed();
}

void TItemsThumbnailGridHelper::MoveToTop() { MoveUp(ItemCount()); }
void TItemsThumbnailGridHelper::MoveToBottom() { MoveDown(ItemCount()); }

bool TItemsThumbnailGridHelper::SortByColumn(const TColumn* column) {
    if (!column || !Items) return false;
    TRenInfo* focused = GetCurrentItem();
    // A failed sort returns before the focus is changed or a change is reported.
    if (!SortItemsByColumn(*Items, *column, NextSortDescending(*column))) return false;
    FollowFocus(focused);
    Changed();
    return true;
}

// Gives the gap before or after a tile. With 10 items, the right half of tile 3 is gap 4 and that
// of tile 9 is gap 10, behind the last item.
int TItemsThumbnailGridHelper::DropTarget(int tileIndex, bool rightHalf) const {
    return std::clamp(tileIndex + (rightHalf ? 1 : 0), 0, ItemCount());
}

void TItemsThumbnailGridHelper::DropSelected() {
    if (!CanDrag() || !Items || DropIndex < 0) return;
    const auto& list = Items->Items();
    // The item picked first is the one that moves, even if more are selected.
    const auto it = std::find(list.begin(), list.end(), Selection.front());
    if (it == list.end()) return;
    const int f = static_cast<int>(it - list.begin());
    const int n = ItemCount();
    int t = std::min(DropIndex, n);
    // Taking the item out shifts the later ones down by one: item 2 dropped in gap 5 ends at index
    // 4, while item 4 dropped in gap 1 ends at index 1.
    if (f < t) --t;
    t = std::clamp(t, 0, n - 1);
    Items->Move(f, t);
    FocusIndex = AnchorIndex = t;
    DropIndex = -1;
    Changed();
}

}  // namespace morv
