/*
 * A worker thread turns folder notifications into batches, and the main thread filters them and
 * raises the owner's callbacks. TWatchTree maps watch descriptors to paths and builds a
 * TWatchQueue, which DeliverChanges posts through PostToMain, blocking until it is taken or the
 * watch stops. Both sides meet in TShared, which posted calls keep alive after the worker object
 * is gone. Path, IncludeSubfolders and PostToMain must be set before Start, since the worker reads
 * them without a lock.
 */
#include "DirectoryWatch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "DirectoryNotifier.h"
#include "Exception.h"
#include "PlatformUtils.h"
#include "Regex.h"
#include "StuffPaths.h"
#include "StuffScan.h"

namespace morv {

namespace {

// The size test keeps the root folder: "/data//" becomes "/data", but "/" stays "/".
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// "/a/b" gives "/a", "/a" gives "/", and a path without a slash gives an empty string.
std::string ParentPart(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

void SortNaturally(TPathList& list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const std::string& a, const std::string& b) { return NaturalCompare(a, b) < 0; });
}

}  // namespace

// What the worker and the main thread's hand-over calls share; the calls hold it too, so
// a call that runs after the watch stopped finds stop set and does nothing.
struct TDirectoryWatchThread::TShared {
    // Guards Stop, Answered and Taken. Owner and Notifier are set before the thread starts.
    std::mutex Lock;
    std::condition_variable Changed;
    bool Stop = false;
    // Number of the last hand-over attempt the main thread answered. Attempts count from 1, so 0
    // matches none.
    uint64_t Answered = 0;
    // Whether that attempt took the queue; it has a meaning only once Answered equals the attempt
    // waited for.
    bool Taken = false;
    // Not owned. Posted calls use it only after finding Stop unset, because the watch's destructor
    // sets Stop before the watch goes away.
    TDirectoryWatch* Owner = nullptr;
    std::unique_ptr<TDirectoryNotifier> Notifier;
};

TDirectoryWatchThread::TDirectoryWatchThread(TDirectoryWatch& owner) : owner_(owner), shared_(std::make_shared<TShared>()) {
    shared_->Owner = &owner;
    shared_->Notifier = std::make_unique<TDirectoryNotifier>();
}

TDirectoryWatchThread::~TDirectoryWatchThread() { Terminate(); }

void TDirectoryWatchThread::Start() {
    // An exception leaving a thread function would end the whole program, so both handlers turn it
    // into an Ended message.
    thread_ = std::thread([this] {
        try {
            Execute();
        } catch (const std::exception& e) {
            Ended(e.what());
        } catch (...) {
            Ended("Folder watching ended");
        }
    });
}

void TDirectoryWatchThread::Terminate() {
    {
        std::lock_guard<std::mutex> lk(shared_->Lock);
        // Set under the lock so that a worker between testing its wait condition and falling
        // asleep cannot miss the notification that follows.
        shared_->Stop = true;
    }
    shared_->Changed.notify_all();
    // The condition variable wakes only DeliverChanges; a worker sitting in the notifier's Wait
    // has to be woken through the notifier.
    shared_->Notifier->Stop();
    // A thread cannot join itself, and a second call, such as the one from the destructor, finds
    // nothing left to join.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void TDirectoryWatchThread::Ended(const std::string& message) {
    std::shared_ptr<TShared> sh = shared_;
    // Posted rather than called, since WorkerEnded stops the watch and so joins this very thread.
    // The call captures sh and not this, because that stop also destroys the worker object.
    owner_.PostToMain([sh, message] {
        {
            std::lock_guard<std::mutex> lk(sh->Lock);
            if (sh->Stop) return;
        }
        // Runs with the lock released: WorkerEnded leads to Terminate, which takes the same mutex.
        sh->Owner->WorkerEnded(message);
    });
}

void TDirectoryWatchThread::DeliverChanges(std::shared_ptr<TWatchQueue> queue) {
    std::shared_ptr<TShared> sh = shared_;
    // Shared by all watches, so no two attempts carry the same number and an answer cannot be
    // mistaken for that of another attempt.
    static std::atomic<uint64_t> attempts{0};
    for (;;) {
        const uint64_t attempt = ++attempts;
        {
            std::lock_guard<std::mutex> lk(sh->Lock);
            if (sh->Stop) return;
        }
        owner_.PostToMain([sh, queue, attempt] {
            {
                std::lock_guard<std::mutex> lk(sh->Lock);
                if (sh->Stop) return;
            }
            TDirectoryWatch* watch = sh->Owner;
            const bool idle = !watch->IsIdle || watch->IsIdle();
            // Called without the lock, so a callback may stop the watch. The call's own sh and
            // queue stay valid even then.
            if (idle) watch->PassChangesToOwner(*queue);
            {
                std::lock_guard<std::mutex> lk(sh->Lock);
                sh->Answered = attempt;
                sh->Taken = idle;
            }
            sh->Changed.notify_all();
        });
        std::unique_lock<std::mutex> lk(sh->Lock);
        sh->Changed.wait(lk, [&] { return sh->Stop || sh->Answered == attempt; });
        // When the window was busy the same queue is posted again after kRetryMs. The wait in
        // between ends early on Stop, and no new notifications are read until the queue is taken.
        if (sh->Stop || sh->Taken) return;
        if (sh->Changed.wait_for(lk, std::chrono::milliseconds(kRetryMs), [&] { return sh->Stop; })) return;
    }
}

namespace {

// The folders one worker watches, by watch descriptor, and how a batch of changes
// becomes a queue.
class TWatchTree {
public:
    TWatchTree(TDirectoryNotifier& notifier, std::string root, bool subfolders)
        : Root(std::move(root)), notifier_(notifier), subfolders_(subfolders) {}

    const std::string Root;
    // Why the watch cannot go on, once Add or QueueChanges said so.
    std::string EndMessage;

    // One folder and, with subfolders, every folder below it (links not followed, hidden
    // folders left out, as every scan does); `files` gets the files found in them. False
    // when the watch cannot go on.
    bool Add(const std::string& folder, TPathList* files) {
        std::vector<std::string> list{folder};
        if (subfolders_) {
            TScanProblems problems;
            ListSubFolders(folder, list, true, &problems);
        }
        for (const std::string& f : list) {
            std::string error;
            bool limit = false;
            const int32_t wd = notifier_.AddWatch(f, error, limit);
            // Reaching the limit or failing on the root ends the watch; another folder that fails
            // is merely left unwatched.
            if (wd < 0) {
                if (limit) {
                    EndMessage = "The system's limit of watched folders is reached (" + error + "): " + f;
                    return false;
                }
                if (f == Root) {
                    EndMessage = "The folder cannot be watched (" + error + "): " + f;
                    return false;
                }
                continue;  // gone again, or not readable
            }
            folders_[wd] = f;
            if (f == Root) rootWatch_ = wd;
        }
        // Files are listed after the watches are set, so one created in between is found by the
        // scan, a notification or both. PassChangesToOwner drops duplicates within a batch.
        if (files) {
            TScanProblems problems;
            FindFilesInFolder(folder, subfolders_, *files, {"*"}, "", false, &problems);
        }
        return true;
    }

    // The entries of one batch; false (EndMessage set) when the watch cannot go on.
    bool QueueChanges(const std::vector<TDirChange>& changes, TWatchQueue& queue) {
        for (const TDirChange& c : changes) {
            // Lost events cannot be rebuilt from the rest, so the batch is marked for a full scan
            // while its remaining entries are still processed.
            if (c.Kind == TDirChangeKind::dcOverflow) {
                queue.Rescan = true;
                continue;
            }
            if (c.Kind == TDirChangeKind::dcWatchGone) {
                if (c.Watch == rootWatch_) {
                    EndMessage = "The watched folder is gone: " + Root;
                    return false;
                }
                folders_.erase(c.Watch);
                continue;
            }
            const auto it = folders_.find(c.Watch);
            // Events of a folder already dropped by Forget can still be in the batch; their
            // descriptor is unknown here and they are skipped.
            if (it == folders_.end() || c.Name.empty()) continue;
            // The root folder contributes no text of its own, so "/" and "a" give "/a" and not
            // "//a".
            const std::string full = (it->second == "/" ? std::string() : it->second) + "/" + c.Name;
            if (c.IsFolder) {
                if (!subfolders_) continue;
                if (c.Kind == TDirChangeKind::dcAdded && c.Name[0] != '.') {
                    TPathList files;
                    // Files may have been put into a new folder before its watch existed, so those
                    // found by the scan are queued as added.
                    if (!Add(full, &files)) return false;
                    queue.Entries.insert(queue.Entries.end(), files.begin(), files.end());
                } else if (c.Kind == TDirChangeKind::dcRemoved) {
                    Forget(full);
                }
                continue;
            }
            if (c.Kind == TDirChangeKind::dcRemoved) {
                // The disk decides, not the event: a file removed and created again within the
                // batch is not reported as deleted.
                if (!TPlatformUtils::FileExists(full)) queue.Entries.push_back(kDeletedPrefix + full);
            } else if (TPlatformUtils::FileExists(full) && !IsHiddenFile(full)) {
                queue.Entries.push_back(full);
            }
        }
        return true;
    }

private:
    // A folder moved out: its watches would report under the old path.
    void Forget(const std::string& folder) {
        // The slash keeps siblings apart: forgetting "/a/b" drops "/a/b/x" but not "/a/bc".
        const std::string below = folder + "/";
        for (auto f = folders_.begin(); f != folders_.end();) {
            if (f->second == folder || f->second.compare(0, below.size(), below) == 0) {
                notifier_.RemoveWatch(f->first);
                f = folders_.erase(f);
            } else {
                ++f;
            }
        }
    }

    TDirectoryNotifier& notifier_;
    const bool subfolders_;
    std::unordered_map<int32_t, std::string> folders_;
    int32_t rootWatch_ = -1;
};

enum class TGathered { gStopped, gFailed, gChanges };

// Waits for changes, then takes those that follow closely into the same batch.
TGathered GatherChanges(TDirectoryNotifier& notifier, std::vector<TDirChange>& changes, std::string& error, int gatherMs,
                        int gatherLimitMs) {
    const auto wait = notifier.Wait(-1);
    if (wait == TDirectoryNotifier::TWaitResult::wrStopped) return TGathered::gStopped;
    changes.clear();
    bool ok = wait == TDirectoryNotifier::TWaitResult::wrChanges && notifier.Read(changes, error);
    const auto gatherStart = std::chrono::steady_clock::now();
    // The limit is tested only between waits, so with 30 and 300 ms a steady stream is gathered
    // for about 330 ms at most, plus the time for reading.
    while (ok && std::chrono::steady_clock::now() - gatherStart < std::chrono::milliseconds(gatherLimitMs)) {
        const auto more = notifier.Wait(gatherMs);
        if (more == TDirectoryNotifier::TWaitResult::wrStopped) return TGathered::gStopped;
        // A quiet interval ends the gathering with ok still true, so what was read so far is
        // delivered.
        if (more != TDirectoryNotifier::TWaitResult::wrChanges) break;
        ok = notifier.Read(changes, error);
    }
    return ok ? TGathered::gChanges : TGathered::gFailed;
}

}  // namespace

void TDirectoryWatchThread::Execute() {
    const bool subfolders = owner_.IncludeSubfolders;
    TWatchTree tree(*shared_->Notifier, WithoutTrailingSlash(owner_.Path), subfolders);
    // No file list is passed, so files present when the watch starts are not reported.
    if (!tree.Add(tree.Root, nullptr)) {
        Ended(tree.EndMessage);
        return;
    }
    std::vector<TDirChange> changes;
    for (;;) {
        std::string error;
        const TGathered gathered = GatherChanges(*shared_->Notifier, changes, error, kGatherMs, kGatherLimitMs);
        if (gathered == TGathered::gStopped) return;
        if (gathered == TGathered::gFailed) {
            Ended("Reading the changes of the watched folder failed (" + (error.empty() ? "poll" : error) +
                  "): " + tree.Root);
            return;
        }
        auto queue = std::make_shared<TWatchQueue>();
        if (!tree.QueueChanges(changes, *queue)) {
            Ended(tree.EndMessage);
            return;
        }
        // The scan runs here on the worker, so the main thread only has to filter its result.
        if (queue->Rescan) {
            TScanProblems problems;
            FindFilesInFolder(tree.Root, subfolders, queue->Existing, {"*"}, "", false, &problems);
        }
        if (!queue->Entries.empty() || queue->Rescan) DeliverChanges(queue);
        {
            std::lock_guard<std::mutex> lk(shared_->Lock);
            if (shared_->Stop) return;
        }
    }
}

// ---- TDirectoryWatch ------------------------------------------------------------------

TDirectoryWatch::TDirectoryWatch() = default;

TDirectoryWatch::~TDirectoryWatch() { Stop(); }

void TDirectoryWatch::Start() {
    if (Thread) return;
    RegexFilter.reset();
    if (!RegexText.empty()) {
        auto regex = std::make_unique<TRegex>(RegexText);
        // Compiled before the worker exists: a bad expression throws while Thread is still null
        // and Active false.
        regex->Compile();
        RegexFilter = std::move(regex);
    }
    if (!PostToMain) throw Exception("The folder watch has no way to the main thread");
    Thread = std::make_unique<TDirectoryWatchThread>(*this);
    Active = true;
    Thread->Start();
}

void TDirectoryWatch::Stop() {
    if (Thread) {
        Thread->Terminate();
        Thread.reset();
    }
    Active = false;
    RegexFilter.reset();
}

void TDirectoryWatch::WorkerEnded(const std::string& message) {
    // Stopping first clears Thread, so OnEnded sees an inactive watch and may call Start again.
    Stop();
    if (OnEnded) OnEnded(message);
}

bool TDirectoryWatch::NamePasses(const std::string& fullPath) const {
    std::string name = PathLastPart(fullPath);
    // The expression sees the added dot too: "README" is tested as "README.".
    if (name.find('.') == std::string::npos) name += '.';
    if (!Mask.empty() && !MatchesMask(name, Mask)) return false;
    if (RegexFilter && !RegexFilter->Exec(name)) return false;
    return true;
}

bool TDirectoryWatch::InWatch(const std::string& fullPath) const {
    const std::string root = WithoutTrailingSlash(Path);
    if (ParentPart(fullPath) == root) return true;
    if (!IncludeSubfolders) return false;
    // With root "/data" and subfolders, "/data/sub/a" lies inside and "/database/a" does not.
    const std::string below = root == "/" ? root : root + "/";
    return fullPath.size() > below.size() && fullPath.compare(0, below.size(), below) == 0;
}

void TDirectoryWatch::PassChangesToOwner(const TWatchQueue& queue) {
    try {
        if (OnChange && !queue.Entries.empty()) {
            TPathList added, deleted;
            std::unordered_set<std::string> seen;
            for (const std::string& entry : queue.Entries) {
                // The prefix is 8 characters long, so "DELETED:/a/b" yields "/a/b".
                const bool isDeleted = entry.compare(0, 8, kDeletedPrefix) == 0;
                const std::string path = isDeleted ? entry.substr(8) : entry;
                // The set covers both lists, so a path lands in only one of them, chosen by its
                // first entry that passes the filters.
                if (!NamePasses(path) || !seen.insert(path).second) continue;
                (isDeleted ? deleted : added).push_back(path);
            }
            SortNaturally(added);
            if (!added.empty() || !deleted.empty()) OnChange(added, deleted);
        }
        if (OnResync && queue.Rescan) {
            TPathList existing;
            for (const std::string& path : queue.Existing)
                if (NamePasses(path)) existing.push_back(path);
            SortNaturally(existing);
            OnResync(existing);
        }
    } catch (...) {
        // A failing hand-over loses this batch, never the watch.
    }
}

// Expects existing to be filtered already, as OnResync delivers it, and appends to both results
// without clearing them. With existing {a, b} and listed {b, c}, a is added, and c is deleted if
// it lies in the watch, passes the filters and is gone from disk.
void TDirectoryWatch::ResyncChanges(const TPathList& existing, const TPathList& listed, TPathList& added,
                                    TPathList& deleted) const {
    const std::unordered_set<std::string> listedSet(listed.begin(), listed.end());
    for (const std::string& path : existing)
        if (!listedSet.count(path)) added.push_back(path);
    for (const std::string& path : listed)
        if (InWatch(path) && NamePasses(path) && !TPlatformUtils::FileExists(path)) deleted.push_back(path);
}

}  // namespace morv
