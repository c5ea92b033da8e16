#pragma once
// Sorting the items of a list by a column of the item view or by the value of a tag
// pattern. Only the order of the list's item references changes; pair groups stay.
// Items that compare equal keep their order (the sort is stable). One sort at a time.
#include <string>

namespace morv {

class TBatchList;
class TColumn;

// False, with the list unchanged, when the column cannot be sorted by. Otherwise sorts by
// the column's sort texts (natural order; a column whose field name contains "date" reads
// them as dates, falling back to the text order for a pair when either is no date; ties of
// date-named fields are broken by the items' sub-second values) and returns true. The
// column is remembered as the last sort; it must outlive that use.
bool SortItemsByColumn(TBatchList& items, const TColumn& column, bool descending);
// Sorts by the natural order of the pattern's value per item (evaluated with item number
// 0). An invalid pattern raises EInvalidTagsException with the status text of stInvalidTag
// before anything is sorted.
void SortItemsByPattern(TBatchList& items, const std::string& pattern, bool descending = false);

// The column and direction of the last column sort; null when none or cleared.
const TColumn* LastSortColumn();
bool LastSortDescending();
void ClearLastSortColumn();

}  // namespace morv
