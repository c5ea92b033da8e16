#pragma once
// The one interface through which the main window's list commands act on the shown item
// list: marking, removing, moving, sorting, copying and new-name overrides. A view shows
// a list it does not own; its selection is its own and never stored in the items.
#include <functional>
#include <string>
#include <vector>

namespace morv {

class TBatchList;
class TBatchMethodCondition;
class TColumn;
class TRenInfo;

class TItemsViewHelper {
public:
    virtual ~TItemsViewHelper() = default;

    TBatchList* Items = nullptr;  // not owned; may be null
    // The user toggled a mark in the view (the argument is the view's grid).
    std::function<void(void* sender)> OnCheckChanged;
    // Raised by Changed after every change of the list made through the view.
    std::function<void(TItemsViewHelper&)> OnChange;

    virtual bool IsSelected(const TRenInfo& item) const = 0;
    virtual void SetItems(TBatchList* list) { Items = list; }
    virtual void ClearItems();
    virtual void RemoveMarkedItems();
    virtual void ClearSelection() = 0;
    virtual void CopyColumn() = 0;
    virtual void CopyRows() = 0;
    virtual void CopyTable(int firstColumn, int lastColumn, bool selectedOnly) = 0;
    virtual void CopyValue() = 0;
    virtual void RemoveSelected();
    virtual void InvertMarks();
    virtual void Reload() = 0;
    virtual void MarkByCondition(bool value, TBatchMethodCondition& condition);
    virtual void MarkByPattern(bool unmark, bool notMatching, const std::string& pattern, bool isRegex);
    virtual void SetMarks(bool value, bool selectedOnly);
    virtual void SetMarksOfErrorItems(bool value);
    virtual void MoveToBottom() = 0;
    virtual void MoveDown(int count) = 0;
    virtual void MoveToTop() = 0;
    virtual void MoveUp(int count) = 0;
    virtual void Changed();
    virtual void OpenItem();
    // Raises with the status text of 116 when the pattern does not compile (no item changes).
    virtual void OverrideNewName(const std::string& pattern);
    virtual void UpdateView() = 0;
    virtual void RemoveByCondition(TBatchMethodCondition& condition);
    // An invalid regular expression raises before any item is removed.
    virtual void RemoveByPattern(const std::string& pattern, bool isRegex);
    virtual void RemoveErrors();
    virtual void RemoveUnchanged();
    virtual void RemoveUnmarked();
    virtual void SelectAll() = 0;
    virtual TRenInfo* GetCurrentItem() = 0;
    virtual bool SortByColumn(const TColumn* column) = 0;

protected:
    // Deletes the chosen items in one pass, empties the folder-count cache, then Changed.
    void RemoveWhere(const std::function<bool(const TRenInfo&)>& chosen);
    // Sets the marks of the chosen items, then Changed.
    void MarkWhere(bool value, const std::function<bool(const TRenInfo&)>& chosen);
    // The descending flag of the next sort by the column: descending exactly when it is
    // the last sorted column and that sort was ascending.
    static bool NextSortDescending(const TColumn& column);
};

// Lines joined by CR LF with a final CR LF ("" for no lines): the clipboard form of a table.
std::string JoinClipboardLines(const std::vector<std::string>& lines);

}  // namespace morv
