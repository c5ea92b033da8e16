/*
 * Carries out the list-wide commands that do not depend on how a view draws its items: removing,
 * marking, overriding new names and opening the current item. Most removals and several mark
 * commands only build a test and hand it to RemoveWhere or MarkWhere, which walk the list and
 * finish with Changed. Changed then redraws through the view's own UpdateView and afterwards
 * raises OnChange, so listeners run after the view has been updated. What counts as selected or
 * current comes from the derived view through IsSelected and GetCurrentItem. A null Items makes
 * the removing and marking commands do nothing.
 */
#include "ItemsViewHelper.h"

#include "BatchFileStore.h"
#include "BatchList.h"
#include "BatchMethodCondition.h"
#include "ItemSort.h"
#include "PromptService.h"
#include "RenInfo.h"
#include "StuffBatchMode.h"
#include "StuffScan.h"
#include "Utf8.h"
#include "lang.h"
#include "uPreparedTags.h"

namespace morv {

std::string JoinClipboardLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

void TItemsViewHelper::ClearItems() {
    if (!Items) return;
    // The selection goes first and the thumbnail handler runs next, because both deal with items
    // that must still be in the list; Items->Clear comes only after them.
    ClearSelection();
    if (ThumbnailRemoveHandler())
        for (TRenInfo* item : Items->Items())
            if (item->ThumbnailNumber > 0) ThumbnailRemoveHandler()(item);
    Items->Clear();
    ClearItemCountCache();
    TBatchFileStore::Clear();
    Changed();
}

void TItemsViewHelper::RemoveWhere(const std::function<bool(const TRenInfo&)>& chosen) {
    if (!Items) return;
    Items->DeleteWhere(chosen);
    ClearItemCountCache();
    Changed();
}

void TItemsViewHelper::MarkWhere(bool value, const std::function<bool(const TRenInfo&)>& chosen) {
    if (!Items) return;
    for (TRenInfo* item : Items->Items())
        if (chosen(*item)) item->Checked = value;
    Changed();
}

void TItemsViewHelper::RemoveMarkedItems() {
    RemoveWhere([](const TRenInfo& i) { return i.Checked; });
}

void TItemsViewHelper::RemoveSelected() {
    RemoveWhere([this](const TRenInfo& i) { return IsSelected(i); });
}

void TItemsViewHelper::RemoveByCondition(TBatchMethodCondition& condition) {
    if (!Items) return;
    condition.Prepare();
    // Matched first, so a failing expression removes nothing.
    std::vector<const TRenInfo*> chosen;
    for (const TRenInfo* item : Items->Items())
        if (condition.Matches(*item)) chosen.push_back(item);
    // A single cursor walks chosen beside the deletion pass. This relies on DeleteWhere asking
    // about items in list order, as the matching loop did; in another order, matches would be
    // passed over.
    size_t at = 0;
    RemoveWhere([&](const TRenInfo& i) {
        if (at < chosen.size() && chosen[at] == &i) {
            ++at;
            return true;
        }
        return false;
    });
}

void TItemsViewHelper::RemoveByPattern(const std::string& pattern, bool isRegex) {
    if (!Items) return;
    const TFileNameMatcher matcher(pattern, isRegex);
    RemoveWhere([&](const TRenInfo& i) { return matcher.Matches(i); });
}

void TItemsViewHelper::RemoveErrors() {
    RemoveWhere([](const TRenInfo& i) { return !IsStatusOk(i.ErrorCode); });
}

void TItemsViewHelper::RemoveUnchanged() {
    RemoveWhere([](const TRenInfo& i) { return !i.IsChanged(); });
}

void TItemsViewHelper::RemoveUnmarked() {
    RemoveWhere([](const TRenInfo& i) { return !i.Checked; });
}

void TItemsViewHelper::InvertMarks() {
    if (!Items) return;
    for (TRenInfo* item : Items->Items()) item->Checked = !item->Checked;
    Changed();
}

void TItemsViewHelper::SetMarks(bool value, bool selectedOnly) {
    MarkWhere(value, [&](const TRenInfo& i) { return !selectedOnly || IsSelected(i); });
}

void TItemsViewHelper::SetMarksOfErrorItems(bool value) {
    MarkWhere(value, [](const TRenInfo& i) { return !IsStatusOk(i.ErrorCode); });
}

void TItemsViewHelper::MarkByCondition(bool value, TBatchMethodCondition& condition) {
    if (!Items) return;
    condition.Prepare();
    std::vector<TRenInfo*> chosen;
    for (TRenInfo* item : Items->Items())
        if (condition.Matches(*item)) chosen.push_back(item);
    // Marks are set only after every item has been matched, so an expression that raises halfway
    // leaves all marks as they were, and one that reads marks sees the old ones throughout.
    for (TRenInfo* item : chosen) item->Checked = value;
    Changed();
}

void TItemsViewHelper::MarkByPattern(bool unmark, bool notMatching, const std::string& pattern, bool isRegex) {
    if (!Items) return;
    Items->CheckByMask(unmark, notMatching, pattern, isRegex);
    Changed();
}

void TItemsViewHelper::Changed() {
    UpdateView();
    if (OnChange) OnChange(*this);
}

void TItemsViewHelper::OpenItem() {
    if (TRenInfo* item = GetCurrentItem()) Prompts().OpenUrl(item->Filename);
}

void TItemsViewHelper::OverrideNewName(const std::string& pattern) {
    TPreparedTags* tags = GetPreparedTags(pattern);
    if (!tags) throw Exception(lang::err_116());
    if (Items) {
        for (int32_t i = 0; i < Items->Count(); ++i) {
            TRenInfo& item = *Items->GetItem(i);
            if (!IsSelected(item)) continue;
            // The position passed is the one in the whole list, not among the selected items: with
            // items 2 and 5 selected, the tags are evaluated with 2 and 5.
            item.SetNewNameOverride(std::string(TrimControls(tags->Evaluate(item, i))));
        }
    }
    Changed();
}

bool TItemsViewHelper::NextSortDescending(const TColumn& column) {
    // Repeated sorts by one column alternate: ascending, descending, ascending. Changing to
    // another column starts ascending again.
    return LastSortColumn() == &column && !LastSortDescending();
}

}  // namespace morv
