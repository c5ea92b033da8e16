#pragma once
// The two views of the main window's current item list: the list (a table) and the
// thumbnail grid. The helpers show the items of a list they do not own.
#include <functional>

class QComboBox;
class QListWidget;
class QMenu;
class QTableWidget;

namespace morv {

class TBatchList;
class TColumnList;

class TItemsViewHelper {
public:
    virtual ~TItemsViewHelper() = default;
    void SetItems(TBatchList* items) { Items = items; }
    TBatchList* Items = nullptr;
    std::function<void()> OnCheckChanged;
    std::function<void()> OnChange;
    // Shows the items again.
    virtual void Refresh() = 0;
    // Clears the view and the list's items.
    virtual void ClearItems();
};

class TItemsListHelper : public TItemsViewHelper {
public:
    // A copy of the columns is kept.
    void SetColumns(const TColumnList& columns);
    void AttachGrid(QTableWidget* grid);
    void SetSearchColumnCombo(QComboBox* combo) { searchColumn_ = combo; }
    void SetPopupMenus(QMenu* list, QMenu* columns) {
        popupList_ = list;
        popupColumns_ = columns;
    }
    // The grid's columns from the column list.
    void RebuildColumns();
    void Refresh() override;
    ~TItemsListHelper() override;

private:
    QTableWidget* grid_ = nullptr;
    QComboBox* searchColumn_ = nullptr;
    QMenu* popupList_ = nullptr;
    QMenu* popupColumns_ = nullptr;
    TColumnList* columns_ = nullptr;
};

class TItemsThumbnailGridHelper : public TItemsViewHelper {
public:
    void AttachGrid(QListWidget* grid) { grid_ = grid; }
    void SetPopupMenu(QMenu* list) { popupList_ = list; }
    std::function<void()> OnSelectionChanged;
    void Refresh() override;

private:
    QListWidget* grid_ = nullptr;
    QMenu* popupList_ = nullptr;
};

}  // namespace morv
