#pragma once
// State of the batch run in progress that the tag language reads: the item
// list, the number of items to number, the batch time, the random numbers
// already handed out and the per-folder counters. One process-wide object;
// the batch runner sets it up at the start of a run and clears it at the end:
//
//   RunContext().BeginRun(&items, n, NowLocal());  // n: see ItemCount()
//   RunContext().SeedRandom(tick count);
//   ... methods ...
//   RunContext().EndRun();                         // in the clean-up
//
// (The compiled-pattern cache and the tag-usage recording are in uPreparedTags.h.)
#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Types.h"

namespace morv {

class TBatchList;

class TRunContext {
public:
    // Start of a run (runner step "set the tag context"): records the item
    // list (not owned), the number of items to number and the batch time,
    // and forgets the random numbers of the last run and the checked counts.
    void BeginRun(TBatchList* items, int32_t itemCount, TDateTime batchTime);
    // End of a run: empties the per-folder counters and forgets the item list.
    void EndRun();

    // Counts the runs started in this process (BeginRun adds one).
    uint64_t RunNumber() const { return RunNumber_; }

    // The run's item list; null outside a run.
    TBatchList* Items() const { return Items_; }
    // Number of items the run numbers: the work list's size, or with
    // "rename.incnr.skipunchecked" the checked items among that many of the
    // list (CountChecked). 32-bit, so large batches number and pad correctly.
    int32_t ItemCount() const { return ItemCount_; }
    void SetItemCount(int32_t n) { ItemCount_ = n; }
    // Number of items of the run's list (0 without a list).
    int32_t ListCount() const;

    // Local time taken at the start of the run; 0 before the first run.
    TDateTime BatchTime() const { return BatchTime_; }
    void SetBatchTime(TDateTime t);
    // The batch time split into its parts.
    int BatchYear() const { return Year_; }
    int BatchMonth() const { return Month_; }
    int BatchDay() const { return Day_; }
    int BatchHour() const { return Hour_; }
    int BatchMinute() const { return Minute_; }
    int BatchSecond() const { return Second_; }

    // Number of checked items among the first n items of the run's list.
    // Counted once per run and then answered from a table.
    int32_t CountCheckedBefore(int32_t n);
    // The same for any list (used by the runner before a run starts).
    static int32_t CountChecked(const TBatchList& list, int32_t n);

    // Random numbers of the rand tag: those already handed out in this run.
    bool RandomUsed(int64_t v) const { return UsedRandoms_.count(v) != 0; }
    void AddUsedRandom(int64_t v) { UsedRandoms_.insert(v); }
    int32_t UsedRandomCount() const { return static_cast<int32_t>(UsedRandoms_.size()); }
    void ClearUsedRandoms() { UsedRandoms_.clear(); }
    // The generator behind the rand tags; the runner reseeds it per run.
    void SeedRandom(uint32_t seed) { Random_.seed(seed); }
    std::mt19937& Random() { return Random_; }

    // Per-folder counters of the per-folder numbering tag: the counter of
    // the folder key, created with the start value on first use, else grown
    // by step. Returns the new value.
    int32_t NextFolderCounter(const std::string& folderKey, int32_t start, int32_t step);
    void ClearFolderCounters() { FolderCounters_.clear(); }

private:
    TBatchList* Items_ = nullptr;
    uint64_t RunNumber_ = 0;
    int32_t ItemCount_ = 0;
    TDateTime BatchTime_ = 0;
    int Year_ = 0, Month_ = 0, Day_ = 0, Hour_ = 0, Minute_ = 0, Second_ = 0;
    std::vector<int32_t> CheckedPrefix_;  // [n] = checked among the first n
    bool CheckedValid_ = false;
    std::unordered_set<int64_t> UsedRandoms_;
    std::mt19937 Random_{std::random_device{}()};
    std::unordered_map<std::string, int32_t> FolderCounters_;
};

// The process-wide run context.
TRunContext& RunContext();

}  // namespace morv
