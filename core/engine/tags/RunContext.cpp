/*
 * Keeps what the tags need to know about the running batch in one process-wide object. BeginRun
 * resets the checked table and used random numbers, while the folder counters are emptied by
 * EndRun, so both calls frame a run. CountCheckedBefore builds its table on the first request and
 * then only reads it.
 */
#include "RunContext.h"

#include "BatchList.h"
#include "RenInfo.h"
#include "TagDateTime.h"

namespace morv {

TRunContext& RunContext() {
    static TRunContext ctx;
    return ctx;
}

void TRunContext::BeginRun(TBatchList* items, int32_t itemCount, TDateTime batchTime) {
    ++RunNumber_;
    Items_ = items;
    ItemCount_ = itemCount;
    SetBatchTime(batchTime);
    CheckedValid_ = false;
    CheckedPrefix_.clear();
    UsedRandoms_.clear();
}

void TRunContext::EndRun() {
    FolderCounters_.clear();
    Items_ = nullptr;
    CheckedValid_ = false;
    CheckedPrefix_.clear();
}

int32_t TRunContext::ListCount() const {
    return Items_ ? static_cast<int32_t>(Items_->Count()) : 0;
}

void TRunContext::SetBatchTime(TDateTime t) {
    BatchTime_ = t;
    const tagdate::TDateParts p = tagdate::Decode(t);
    Year_ = p.Year;
    Month_ = p.Month;
    Day_ = p.Day;
    Hour_ = p.Hour;
    Minute_ = p.Minute;
    Second_ = p.Second;
}

int32_t TRunContext::CountChecked(const TBatchList& list, int32_t n) {
    const int32_t count = static_cast<int32_t>(list.Count());
    if (n > count) n = count;
    int32_t checked = 0;
    for (int32_t i = 0; i < n; ++i)
        if (list.GetItem(i)->Checked) ++checked;
    return checked;
}

int32_t TRunContext::CountCheckedBefore(int32_t n) {
    if (!Items_ || n <= 0) return 0;
    if (!CheckedValid_) {
        const int32_t count = static_cast<int32_t>(Items_->Count());
        // One entry more than items, so that index 0 answers "before the first item". Checked,
        // unchecked, checked gives 0, 1, 1, 2, and n = 2 returns 1. Later changes to the check
        // marks are not seen until the table is rebuilt.
        CheckedPrefix_.assign(static_cast<size_t>(count) + 1, 0);
        for (int32_t i = 0; i < count; ++i)
            CheckedPrefix_[i + 1] = CheckedPrefix_[i] + (Items_->GetItem(i)->Checked ? 1 : 0);
        CheckedValid_ = true;
    }
    const int32_t last = static_cast<int32_t>(CheckedPrefix_.size()) - 1;
    return CheckedPrefix_[n > last ? last : n];
}

int32_t TRunContext::NextFolderCounter(const std::string& folderKey, int32_t start, int32_t step) {
    auto [it, added] = FolderCounters_.try_emplace(folderKey, start);
    // The first call for a folder returns start without the step: start 5, step 2 gives 5, 7, 9.
    // The unsigned addition makes an overflow wrap instead of being undefined.
    if (!added) it->second = static_cast<int32_t>(static_cast<uint32_t>(it->second) + static_cast<uint32_t>(step));
    return it->second;
}

}  // namespace morv
