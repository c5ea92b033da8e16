/*
 * Turns a batch list, and the outcome of running it, into texts, table rows and path lists. Each
 * processed item passes once through TBatchResultLists::File, and AddFilesList and AddFilesEntries
 * then address the resulting lists by the same choice number. The other functions work only from
 * their arguments and take their wording from the language texts, so they can be called in any
 * order.
 */
#include "BatchRoad.h"

#include "BatchList.h"
#include "ItemStatus.h"
#include "RenInfo.h"
#include "Utf8.h"
#include "lang.h"

namespace morv {

TStatusBarState StatusBarState(const TBatchList* items) {
    TStatusBarState s;
    if (items) {
        for (const TRenInfo* item : items->Items()) {
            ++s.Total;
            // An unmarked item counts in Total alone, so its error code never turns the status to
            // errors.
            if (!item->Checked) continue;
            ++s.Marked;
            if (!IsStatusOk(item->ErrorCode)) ++s.Errors;
        }
    }
    s.ItemCount = lang::txtitems() + ": " + std::to_string(s.Marked);
    // The total is added only when it differs: 7 marked of 10 gives "7 (10)", 10 of 10 just "10".
    if (s.Marked != s.Total) s.ItemCount += " (" + std::to_string(s.Total) + ")";
    s.ErrorText = lang::txterrors() + ": " + std::to_string(s.Errors);
    s.Status = lang::txtstatus() + ": " + (s.Errors == 0 ? lang::txtok() : lang::txtgoterrors());
    return s;
}

std::string PairRenamingStatusText(const std::string& caption, bool on) {
    return caption + ": " + (on ? lang::txtenabled() : lang::txtdisabled());
}

// Each item lands in AllItems and in exactly one of the two error lists, so their sizes add up to
// that of AllItems. UnchangedItems is an extra subset of the items without errors.
bool TBatchResultLists::File(const TRenInfo& item) {
    if (!IsStatusOk(item.ErrorCode)) {
        ItemsWithErrors.push_back(item.Filename);
        AllItems.push_back(item.Filename);
        return true;
    }
    std::string target = item.GetNewFilename();
    if (!item.IsChanged()) UnchangedItems.push_back(item.Filename);
    // Copied here first, because the next line moves the string away.
    AllItems.push_back(target);
    ItemsWithoutErrors.push_back(std::move(target));
    return false;
}

void TBatchResultLists::Clear() {
    AllItems.clear();
    ItemsWithoutErrors.clear();
    ItemsWithErrors.clear();
    UnchangedItems.clear();
}

// The pointer refers into the given object, so it lives no longer than that object and sees later
// File and Clear calls.
const std::vector<std::string>* AddFilesList(const TBatchResultLists& lists, int choice) {
    switch (choice) {
        case afAll: return &lists.AllItems;
        case afWithErrors: return &lists.ItemsWithErrors;
        case afWithoutErrors: return &lists.ItemsWithoutErrors;
        case afUnchanged: return &lists.UnchangedItems;
        default: return nullptr;
    }
}

std::vector<std::string> AddFilesEntries(const TBatchResultLists* counts) {
    // The position of an entry is its TAddFilesChoice value; the loop below and AddFilesList
    // depend on this order.
    std::vector<std::string> out{lang::txtnone(), lang::txtallitems(), lang::txtwitherrors(),
                                 lang::txtwithouterrors(), lang::txtunchangeditems()};
    if (counts)
        for (int choice = afAll; choice <= afUnchanged; ++choice)
            out[static_cast<size_t>(choice)] += " (" + std::to_string(AddFilesList(*counts, choice)->size()) + ")";
    return out;
}

std::string StatusCodeText(int32_t code) { return "(" + std::to_string(code) + ") " + GetStatusText(code); }

std::string ItemErrorText(const TRenInfo& item) { return item.GetErrorText(); }

std::vector<TErrorRow> ErrorRows(const TBatchList& items) {
    std::vector<TErrorRow> rows;
    // Unmarked items are listed too, unlike in the Errors count of StatusBarState.
    for (const TRenInfo* item : items.Items())
        if (!IsStatusOk(item->ErrorCode)) rows.push_back({item->Filename, StatusCodeText(item->ErrorCode)});
    return rows;
}

std::vector<TSummaryRow> PreRenamingRows(const TPreRenamingInput& in) {
    std::vector<TSummaryRow> rows;
    rows.emplace_back(lang::txtitemtype() + ":", in.Files ? lang::txtfiles() : lang::txtfolders());
    rows.emplace_back(lang::txtitems() + ":", in.Checked == in.Total
                                                  ? std::to_string(in.Total)
                                                  : std::to_string(in.Checked) + " / " + std::to_string(in.Total));
    rows.emplace_back(lang::txtmethods() + ":", std::to_string(in.ActiveMethods));
    const std::string mode = in.Mode == TBatchMode::bmMove   ? lang::txtbatchmodemove()
                             : in.Mode == TBatchMode::bmCopy ? lang::txtbatchmodecopy()
                                                             : lang::txtbatchmoderename();
    // No colon is added, since the default batch mode and output folder captions already end with
    // one; the captions further down get theirs here.
    rows.emplace_back(in.BatchModeCaption, mode);
    if (in.Mode != TBatchMode::bmRename) rows.emplace_back(in.OutputFolderCaption, in.OutputFolder);
    rows.emplace_back(in.CollisionRuleCaption + ":", in.CollisionRuleText);
    rows.emplace_back(in.PairRenamingCaption + ":", in.PairRenaming ? lang::txtenabled() : lang::txtdisabled());
    rows.emplace_back(std::string(), std::string());
    if (in.Counts) {
        bool any = false;
        for (int32_t n : *in.Counts) any = any || n > 0;
        const std::string items = Utf8LowerCase(lang::txtitems());
        // Once any counter is positive, the first status is shown even at zero and the others only
        // when positive. Counters of 0 at index 0 and 3 at index 5 give two rows; all zeros give
        // none.
        for (size_t i = 0; any && i < in.Counts->size(); ++i)
            if (i == 0 || (*in.Counts)[i] > 0)
                rows.emplace_back(GetStatusText(static_cast<int32_t>(ItemStatusFirst + i)),
                                  std::to_string((*in.Counts)[i]) + " " + items);
    }
    return rows;
}

std::string PreRenamingCheck(int32_t itemCount, int32_t methodCount, TBatchMode mode) {
    if (itemCount == 0) return lang::msg_error_renamingnofilesinlist();
    // Only plain renaming needs a method; moving and copying pass without one.
    if (methodCount == 0 && mode == TBatchMode::bmRename) return lang::msg_error_nomethods();
    return std::string();
}

std::unique_ptr<TBatchList> BlockingTargets(const TBatchList& items) {
    auto list = std::make_unique<TBatchList>();
    for (const TRenInfo* item : items.Items()) {
        if (item->ErrorCode != stFileExists || !item->Checked) continue;
        auto target = std::make_unique<TRenInfo>(item->GetNewFilename(), item->isFile);
        try {
            list->Add(target.get());
            // Released only after Add has succeeded. When two items share a target, Add throws for
            // the second, and the unique_ptr deletes the rejected object while the loop goes on.
            target.release();
        } catch (const EAlreadyInListException&) {
        }
    }
    return list;
}

}  // namespace morv
