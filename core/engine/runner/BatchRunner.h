#pragma once
// The batch runner: one batch over an item list. It resets the items, applies the
// output-folder method (move and copy) and the methods in order, gives pair followers
// their head's name, checks every new name (characters, length, clashes in the batch
// and on disk), lets the collision rule resolve clashes, and unless the batch is a test
// sets the new dates, renames, moves or copies each good item and stores the undo
// journal. Virtual hooks tell a front end what happens.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "Exception.h"
#include "StuffBatchMode.h"
#include "StuffScan.h"

namespace morv {

class TBatchList;
class TBatchMethod;
class TBatchMethodOutputFolder;
class TNameCollisionRule;
class TRenInfo;
class TBatchRunner;
class TUndoList;

// A stop request (SIGINT, SIGTERM, SIGHUP) ended the file operations of a batch.
MORV_DECLARE_EXCEPTION(EBatchStopped)

// The methods of a batch in order; not owned.
using TBatchMethodList = std::vector<TBatchMethod*>;

// Services of units above the engine that plug into the runner. Each is empty until its
// unit sets it, and the runner then skips the call.
struct TBatchRunnerServices {
    // Usage statistics: builds and posts the record of a real batch.
    std::function<void(const TBatchRunner&)> SendBatchStatistics;
};
TBatchRunnerServices& BatchRunnerServices();

class TBatchRunner {
public:
    TBatchRunner();
    virtual ~TBatchRunner();
    TBatchRunner(const TBatchRunner&) = delete;
    TBatchRunner& operator=(const TBatchRunner&) = delete;

    bool TestMode = false;
    TNameCollisionRule* CollisionRule = nullptr;  // not owned; must be set before Run
    TBatchList* Items = nullptr;                  // not owned; must be set before Run
    TBatchMethodList Methods;                     // not owned
    TBatchMode BatchMode = TBatchMode::bmRename;
    TBatchMethodOutputFolder* OutputFolderMethod = nullptr;  // not owned; needed for move and copy
    int32_t ErrorCount = 0;  // after Run: failed items among the checked items
    int32_t OkCount = 0;     // after Run: good checked items
    bool ItemsAreFiles = true;
    int32_t ElapsedMs = 0;
    bool UpdateMainWindow = true;  // read by the windowed program's runner only
    // Index code - ItemStatusFirst: how many items ended the checks with that code.
    std::vector<int32_t> StatusCounts;
    // The journal the last real run wrote (empty after a test or an abort).
    std::string JournalFileName;
    // Listings a folder scan took of the items' folders just before the next run: that run
    // knows from them what is on disk at its targets in those folders instead of listing
    // them again, and then drops them.
    std::vector<TFolderListing> FolderListings;

    // One batch. Per-item problems become status codes; other exceptions leave Run after
    // the clean-up, and once file operations have begun the journal of what was done is
    // written first.
    void Run(bool testMode);

    // Whether Run needs the items' metadata read before it: an active method needs it
    // (TBatchMethod::NeedsMetadata), the output folder's pattern in the move and copy modes
    // reads some, or the collision rule does.
    bool NeedsMetadata() const;

    // The journal path for now: the local time in seconds since 1970 (taken as UTC) with
    // ".json" in the folder, with 2, 3, ... after the number when that name is taken.
    static std::string NewJournalFileName(const std::string& undoFolder);

protected:
    virtual void BatchStarted() {}
    // Base: after a real batch with program analytics on, sends the usage record;
    // exceptions from that are ignored.
    virtual void BatchEnded();
    virtual void ItemProcessed(TRenInfo& /*item*/) {}
    virtual bool ConfirmExtensionChange() { return true; }
    virtual bool ConfirmContinueWithErrors() { return true; }
    virtual void MethodApplied() {}
    // Not called by Run; for front ends.
    virtual void ProgressStart(int32_t /*count*/) {}
    virtual void ProgressEnd() {}
    virtual void ProgressStep(int32_t /*position*/, bool& /*cancel*/) {}
    // A line for the front end's log about the run itself (not about one item).
    virtual void Note(const std::string& /*line*/) {}

    // The file operation of one item, as PerformBatchOperation does it: makes the target
    // folder (once per run for files), then renames, moves or copies without replacing
    // anything. False when it failed (errno tells why); raises with a message when the
    // target folder cannot be made.
    virtual bool PerformFileOperation(TBatchMode mode, const std::string& oldPath, const std::string& newPath);

private:
    struct TRunState;
    // The steps of Run, in order.
    void BeginRun(TRunState& state, bool testMode);  // counters, indexes, the run context
    void BuildWorkList(TRunState& state);  // the items the methods see, and the pair followers
    void ResetItems();
    void ApplyMethods(TRunState& state);
    // The new names' checks; counts the errors and the statuses.
    void CheckItems(TRunState& state);
    void OpenJournal(TRunState& state);
    // The file operations of the good checked items, each with its new dates.
    void PerformOperations(TRunState& state);
    void FinishJournal(TRunState& state);

    void ApplyTimestamps(TRenInfo& item);
    void PerformItemOperation(TUndoList& undo, const std::string& target, TRenInfo& item);
    // The file operation of one item; on failure the item's status and message are set.
    // `done` tells whether it happened; the result whether the pair stays in the journal.
    bool RunItemOperation(const std::string& target, TRenInfo& item, bool& done);
    // Writes the journal into a new file (the undo folder, else the data folder, else the
    // temporary folder), kept open for the pairs to come when keepOpen; `problem` tells
    // when it went elsewhere or nowhere (JournalFileName stays empty then).
    void SaveJournal(TUndoList& undo, std::string& problem, bool keepOpen, size_t expectedBytes = 0);

    std::unordered_set<std::string> knownFolders_;  // target folders known to exist in this run
    std::string lastKnownFolder_;                    // the last of them that a target went into
    // Target folders of copies and moves cleared of what killed copies left in this run.
    std::unordered_set<std::string> clearedFolders_;
};

}  // namespace morv
