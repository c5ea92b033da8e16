#pragma once
// The item list as a grid of tiles: thumbnail, mark box, old and new name. The view keeps
// its own selection (any set of items, an anchor for ranges and a focused tile).
#include <QPointer>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "ItemsViewHelper.h"

class QMenu;
class QTableView;

namespace morv {

class TColumn;
class TThumbnailFeed;
class TThumbnailGridModel;

class TItemsThumbnailGridHelper : public TItemsViewHelper {
public:
    TItemsThumbnailGridHelper();
    ~TItemsThumbnailGridHelper() override;

    QTableView* Grid() const { return grid_; }
    std::vector<TRenInfo*> Selection;  // items not owned
    int AnchorIndex = -1;
    int FocusIndex = -1;
    int DropIndex = -1;
    std::unique_ptr<TColumn> NameColumn;
    std::unique_ptr<TColumn> NewNameColumn;
    QMenu* ListPopup = nullptr;  // not owned
    std::function<void(void* sender)> OnSelectionChanged;

    void AttachGrid(QTableView* grid);
    void Layout();
    int ColumnCountFor(int clientWidth) const;
    int GridColumns() const { return columns_; }
    int GridRows() const { return rows_; }
    int IndexAt(int row, int column) const;  // -1 for a cell without an item
    // A drag of the grid onto itself: only one selected item moves.
    bool CanDrag() const { return Selection.size() == 1; }
    // The drop position for the tile under the mouse (right half: one further).
    int DropTarget(int tileIndex, bool rightHalf) const;
    void DropSelected();
    void ToggleCheck(int index);
    void SelectRange(int from, int to, bool add);
    void SelectOnly(int index);
    void ToggleSelected(int index);
    void SetFocusIndex(int index);
    std::string TableText(int firstColumn, int lastColumn, bool selectedOnly) const;

    bool IsSelected(const TRenInfo& item) const override;
    void SetItems(TBatchList* list) override;
    void ClearSelection() override;
    void CopyColumn() override;
    void CopyRows() override;
    void CopyTable(int firstColumn, int lastColumn, bool selectedOnly) override;
    void CopyValue() override;
    void Reload() override;
    void MoveToBottom() override;
    void MoveDown(int count) override;
    void MoveToTop() override;
    void MoveUp(int count) override;
    void UpdateView() override;
    void SelectAll() override;
    TRenInfo* GetCurrentItem() override;
    bool SortByColumn(const TColumn* column) override;

private:
    friend class TThumbnailGridFilter;
    void SelectionChanged();
    void Repaint();
    void FollowFocus(TRenInfo* focused);
    int ItemCount() const;
    int Scaled(int value) const;
    QPointer<QTableView> grid_;
    std::unique_ptr<TThumbnailGridModel> model_;
    std::unique_ptr<class TThumbnailGridFilter> filter_;
    std::unique_ptr<TThumbnailFeed> feed_;
    std::unordered_set<const TRenInfo*> selected_;  // the look-up form of Selection
    int columns_ = 1;
    int rows_ = 1;
    int laidOut_ = 0;  // items when the layout was last made
};

}  // namespace morv
