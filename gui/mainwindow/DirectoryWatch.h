#pragma once
// Watching one folder for new and removed files. A worker thread reads the folder's
// change notifications, queues the paths of one batch and hands them to the main thread,
// which filters them by the mask and the expression and passes them on. No toolkit here:
// the owner says how a call reaches the main thread (PostToMain) and when it may be
// taken (IsIdle).
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace morv {

class TRegex;
class TDirectoryWatch;

using TPathList = std::vector<std::string>;

// Queue entries of deleted paths start with this.
inline constexpr const char* kDeletedPrefix = "DELETED:";

// One notification batch: entries in the order seen; after lost events a full scan.
struct TWatchQueue {
    TPathList Entries;
    bool Rescan = false;
    TPathList Existing;  // every file found by the scan (Rescan only)
};

// The worker of one watch. Lives from Start to Stop of its watch; Stop joins it.
class TDirectoryWatchThread {
public:
    explicit TDirectoryWatchThread(TDirectoryWatch& owner);
    ~TDirectoryWatchThread();
    TDirectoryWatchThread(const TDirectoryWatchThread&) = delete;
    TDirectoryWatchThread& operator=(const TDirectoryWatchThread&) = delete;

    void Start();
    // Sets the stop event and waits for the worker to end.
    void Terminate();

    // Milliseconds the worker waits for more changes before it hands a batch over, so
    // files made together arrive together.
    static constexpr int kGatherMs = 30;
    // Longest a batch is gathered.
    static constexpr int kGatherLimitMs = 300;
    // Between two hand-over attempts while the window is busy.
    static constexpr int kRetryMs = 100;

private:
    struct TShared;
    void Execute();
    // Hands the queue to the main thread and waits until it was taken there (retried
    // every kRetryMs while the window is busy) or the watch stops.
    void DeliverChanges(std::shared_ptr<TWatchQueue> queue);
    void Ended(const std::string& message);

    TDirectoryWatch& owner_;
    std::shared_ptr<TShared> shared_;
    std::thread thread_;
};

class TDirectoryWatch {
public:
    TDirectoryWatch();
    ~TDirectoryWatch();
    TDirectoryWatch(const TDirectoryWatch&) = delete;
    TDirectoryWatch& operator=(const TDirectoryWatch&) = delete;

    std::string Path;
    std::string Mask;       // empty = all files
    std::string RegexText;  // empty = none
    bool IncludeSubfolders = false;
    bool Active = false;
    // Added paths (natural order) and deleted paths of one batch, after the filters.
    std::function<void(const TPathList& added, const TPathList& deleted)> OnChange;
    // After lost events: every file that is there now and passes the filters.
    std::function<void(const TPathList& existing)> OnResync;
    // The worker ended on its own (folder gone, read error, watch limit); Active is false.
    std::function<void(const std::string& message)> OnEnded;
    // Runs the function later on the main thread (a queued call). Must be set before Start.
    std::function<void(std::function<void()>)> PostToMain;
    // The main window may take changes now; unset counts as idle.
    std::function<bool()> IsIdle;

    // Compiles the expression (raises on a bad one) and starts the worker; nothing when
    // one runs.
    void Start();
    // Stops and joins the worker; its pending hand-overs are dropped.
    void Stop();

    // The filters of one entry's name: the mask (case-insensitive, a name without '.' gets
    // one so "*.*" matches it) and the expression.
    bool NamePasses(const std::string& fullPath) const;
    // Main thread: filters a queue and raises OnChange or OnResync (errors swallowed).
    void PassChangesToOwner(const TWatchQueue& queue);
    // The paths a resync changes: files there and not listed are added; listed files
    // inside the watch (the folder, or below it with subfolders) that pass the filters
    // and are not there any more are deleted.
    void ResyncChanges(const TPathList& existing, const TPathList& listed, TPathList& added,
                       TPathList& deleted) const;
    // The path lies in the watch: directly in the folder, or below it with subfolders.
    bool InWatch(const std::string& fullPath) const;

private:
    friend class TDirectoryWatchThread;
    void WorkerEnded(const std::string& message);
    std::unique_ptr<TRegex> RegexFilter;
    std::unique_ptr<TDirectoryWatchThread> Thread;
};

}  // namespace morv
