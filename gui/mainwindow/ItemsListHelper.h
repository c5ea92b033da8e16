#pragma once
// The item list as a table: a check-box column, then one column per TColumn of the user's
// column list. Cell texts are made when a cell is painted; nothing is cached.
#include <QColor>
#include <QPointer>
#include <cstdint>
#include <memory>
#include <vector>
#include <string>
#include <unordered_set>

#include "ItemsViewHelper.h"

class QComboBox;
class QMenu;
class QTableView;
class QWidget;

namespace morv {

class TColumnList;
class TItemsListModel;

// Pixels at 96 pixels per inch scaled to the widget's font resolution, and back.
int ScaleToWidget(const QWidget* widget, int value);
int UnscaleFromWidget(const QWidget* widget, int value);

// The text colour of an item's cell by its status and the column's type.
QColor CellColor(const TRenInfo& item, int columnType);

class TItemsListHelper : public TItemsViewHelper {
public:
    TItemsListHelper();
    ~TItemsListHelper() override;

    QTableView* Grid() const { return grid_; }
    TColumnList* Columns() const { return columns_; }
    QMenu* ListPopup = nullptr;     // not owned
    QMenu* ColumnsPopup = nullptr;  // not owned
    QComboBox* SearchColumnCombo = nullptr;  // not owned
    bool SmallImages = true;  // the desktop's file icons are drawn
    bool ShowThumbnails() const { return showThumbnails_; }

    void AttachGrid(QTableView* grid);
    // Shows the list (the settings' list, not owned) and rebuilds the grid columns.
    void SetColumns(TColumnList* columns);
    // Also forgets the last column sort: its column may be gone.
    void RebuildColumns();
    void SetShowThumbnails(bool on);
    void FitColumns();
    void InvalidateValueColumns();
    // Searches the item rows from startRow on (0-based, so the grid row after startRow
    // with the header as row 0) for a cell holding the text (any case), in every column
    // (-1) or one grid column; the found cell becomes current.
    bool FindText(const std::string& text, int startRow, int gridColumn);
    // The text of a grid cell (column 0 and cells without an item or column: empty).
    std::string CellText(int row, int gridColumn) const;
    // What CopyTable puts on the clipboard.
    std::string TableText(int firstColumn, int lastColumn, bool selectedOnly) const;
    int ColumnCount() const;  // grid columns, the check-box column included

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

    // Rows dropped on a row (0-based; the item count or more for below the last row).
    void DropOnRow(int target);
    // Selects whole rows first..last (0-based, clamped) and makes first current.
    void SelectRows(int first, int last);

private:
    friend class TItemsListModel;
    friend class TItemsListFilter;
    void ColumnResized(int column, int newSize);
    void ToggleCheck(int row);
    std::vector<int> SelectedRows() const;  // ascending
    int RowHeight() const;
    QPointer<QTableView> grid_;
    std::unique_ptr<TItemsListModel> model_;
    std::unique_ptr<class TItemsListFilter> filter_;
    std::unique_ptr<class TThumbnailFeed> feed_;
    TColumnList* columns_ = nullptr;
    bool showThumbnails_ = false;
    bool adjustingWidth_ = false;
    uint64_t selectionStamp_ = 0;  // changes with the selection and the rows
    mutable uint64_t selectedStamp_ = 0;
    mutable bool selectedValid_ = false;
    mutable std::unordered_set<const TRenInfo*> selected_;  // the items of the selected rows
};

}  // namespace morv
