#include "ItemSort.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "BatchList.h"
#include "ItemStatus.h"
#include "RenInfo.h"
#include "StuffDates.h"
#include "StuffScan.h"
#include "Utf8.h"
#include "column.h"
#include "uPreparedTags.h"

namespace morv {

namespace {

// The sort in progress (and, for columns, the last one).
const TColumn* gSortColumn = nullptr;
bool gDescending = false;

// Dates less than a millisecond apart count as equal.
constexpr double kOneMillisecond = 1.0 / 86400000.0;

// One item with the values its comparer reads, computed once per sort.
struct TSortEntry {
    TRenInfo* Item;
    std::string Text;
    TDateTime Date = 0;
    TNaturalKey Key = MakeNaturalKey(Text);
};

int NaturalCompare(const TSortEntry& a, const TSortEntry& b) {
    return NaturalCompareKeyed(a.Text, a.Key, b.Text, b.Key);
}

// The field name with its first "date" (any case) replaced by "SubSec".
std::string SubSecKey(const std::string& field) {
    const std::string lower = AsciiLowerCase(field);
    const size_t pos = lower.find("date");
    if (pos == std::string::npos) return field;
    return field.substr(0, pos) + "SubSec" + field.substr(pos + 4);
}

int SubSecondCompare(TRenInfo& a, TRenInfo& b) {
    const std::string& field = gSortColumn->Field;
    if (field.empty()) return 0;
    const std::string first = field + "SubSecond";
    int r = a.MetaDataValue(first).compare(b.MetaDataValue(first));
    if (r == 0) {
        const std::string second = SubSecKey(field);
        r = a.MetaDataValue(second).compare(b.MetaDataValue(second));
    }
    return r;
}

int TextCompare(const TSortEntry& a, const TSortEntry& b, bool dateColumn) {
    int r = NaturalCompare(a, b);
    if (r == 0 && dateColumn) r = SubSecondCompare(*a.Item, *b.Item);
    return gDescending ? -r : r;
}

int DateCompare(const TSortEntry& a, const TSortEntry& b) {
    if (a.Date == 0 || b.Date == 0) return TextCompare(a, b, true);
    int r = 0;
    if (std::fabs(a.Date - b.Date) >= kOneMillisecond) r = a.Date < b.Date ? -1 : 1;
    if (r == 0) r = SubSecondCompare(*a.Item, *b.Item);
    return gDescending ? -r : r;
}

template <class Compare>
void SortEntries(TBatchList& items, std::vector<TSortEntry>& entries, Compare compare) {
    auto less = [&](const TSortEntry& a, const TSortEntry& b) { return compare(a, b) < 0; };
    // Lists gathered from one folder usually come in order already.
    if (std::is_sorted(entries.begin(), entries.end(), less)) return;
    std::stable_sort(entries.begin(), entries.end(), less);
    TRenInfoList& list = items.Items();
    for (size_t i = 0; i < entries.size(); ++i) list[i] = entries[i].Item;
}

// Lists gathered from one folder usually come in order already: the column's order is
// checked first, neighbour by neighbour with two entries at a time, and only a list out of
// order gets the entries of all items. (A column's sort text is the same when asked again.)
template <class EntryOf, class Compare>
void SortByColumnEntries(TBatchList& items, EntryOf entryOf, Compare compare) {
    const TRenInfoList& list = items.Items();
    if (list.empty()) return;
    size_t at = 1;
    {
        TSortEntry previous = entryOf(list[0]);
        for (; at < list.size(); ++at) {
            PrefetchItemsAhead(list, at);
            TSortEntry entry = entryOf(list[at]);
            if (compare(entry, previous) < 0) break;
            previous = std::move(entry);
        }
    }
    if (at == list.size()) return;
    std::vector<TSortEntry> entries;
    entries.reserve(list.size());
    for (TRenInfo* item : list) entries.push_back(entryOf(item));
    SortEntries(items, entries, compare);
}

}  // namespace

bool SortItemsByColumn(TBatchList& items, const TColumn& column, bool descending) {
    if (!column.Sortable) return false;
    gSortColumn = &column;
    gDescending = descending;
    const bool dateColumn = column.IsDateColumn();

    auto entryOf = [&](TRenInfo* item) {
        TSortEntry e{item, column.GetSortText(*item)};
        if (dateColumn) e.Date = ParseMetaDateTime(e.Text);
        return e;
    };
    if (dateColumn)
        SortByColumnEntries(items, entryOf, DateCompare);
    else
        SortByColumnEntries(items, entryOf,
                            [](const TSortEntry& a, const TSortEntry& b) { return TextCompare(a, b, false); });
    return true;
}

void SortItemsByPattern(TBatchList& items, const std::string& pattern, bool descending) {
    TPreparedTags* prepared = GetPreparedTags(pattern);
    if (!prepared) throw EInvalidTagsException(GetStatusText(stInvalidTag));

    std::vector<TSortEntry> entries;
    entries.reserve(items.Items().size());
    for (TRenInfo* item : items.Items()) entries.push_back(TSortEntry{item, prepared->Evaluate(*item, 0)});
    SortEntries(items, entries, [descending](const TSortEntry& a, const TSortEntry& b) {
        const int r = NaturalCompare(a, b);
        return descending ? -r : r;
    });
}

const TColumn* LastSortColumn() { return gSortColumn; }
bool LastSortDescending() { return gDescending; }
void ClearLastSortColumn() {
    gSortColumn = nullptr;
    gDescending = false;
}

}  // namespace morv
