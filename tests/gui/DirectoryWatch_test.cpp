// The folder watcher without a window: real folders, a queue in place of the main thread.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <fstream>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "DirectoryWatch.h"
#include "Exception.h"
#include "TestUtil.h"

using namespace morv;
using namespace morvtest;

namespace {

// Calls posted by the worker, run by the test thread when it pumps.
class TMainQueue {
public:
    // The worker calls this from its own thread while the test thread pumps, so the queue is
    // touched under the lock.
    void Post(std::function<void()> f) {
        std::lock_guard<std::mutex> lk(lock_);
        calls_.push_back(std::move(f));
    }
    // Runs the posted calls until the condition holds or the time is up.
    bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
        // The steady clock is used so that a change of the system time can neither shorten nor
        // stretch the wait.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            RunPending();
            // The condition runs on the same thread as the posted calls, so it may read the rig's
            // lists without a lock.
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // One last round after the deadline takes in calls that arrived during the final sleep. It
        // also lets a timeout of 0 run what is queued once.
        RunPending();
        return done();
    }
    void Pump(int ms) {
        // The condition is never met, so this pumps for the whole time. Tests use it to show that
        // something does not happen.
        PumpUntil([] { return false; }, ms);
    }
    size_t Pending() {
        std::lock_guard<std::mutex> lk(lock_);
        return calls_.size();
    }

private:
    void RunPending() {
        std::deque<std::function<void()>> now;
        {
            std::lock_guard<std::mutex> lk(lock_);
            // The calls are swapped out under the lock and run after it is released. Run under the
            // lock, a call that posts again would block on this non-recursive mutex; this way its
            // new call waits for the next round.
            now.swap(calls_);
        }
        for (auto& f : now) f();
    }
    std::mutex lock_;
    std::deque<std::function<void()>> calls_;
};

// The order of the members matters: Folder is built from Dir, and Watch stands after Main so that
// the queue still exists while the watch is destroyed. The watched folder lies inside the
// temporary one, which leaves room for paths outside the watch.
struct TWatchRig {
    TempDir Dir;
    std::string Folder = Dir / "w";
    TMainQueue Main;
    TDirectoryWatch Watch;
    // One entry per call that added something, so a test can tell one batch of three files from
    // three batches of one.
    std::vector<TPathList> AddedBatches;
    TPathList Added, Deleted;
    std::vector<std::string> Ended;
    // Answers the watch's question whether changes may be handed over; a test sets it to false to
    // play a busy window.
    bool Idle = true;

    TWatchRig() {
        std::filesystem::create_directories(Folder);
        Watch.Path = Folder;
        // The callbacks capture this, so a rig must not be moved or copied. All are set before
        // Start, when the worker may begin to use them.
        Watch.PostToMain = [this](std::function<void()> f) { Main.Post(std::move(f)); };
        Watch.IsIdle = [this] { return Idle; };
        Watch.OnChange = [this](const TPathList& a, const TPathList& d) {
            if (!a.empty()) AddedBatches.push_back(a);
            Added.insert(Added.end(), a.begin(), a.end());
            Deleted.insert(Deleted.end(), d.begin(), d.end());
        };
        Watch.OnEnded = [this](const std::string& m) { Ended.push_back(m); };
    }
    void Start() {
        Watch.Start();
        // The watch is in place once the worker added it; a short settle is enough.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::string Path(const std::string& rel) const { return Folder + "/" + rel; }
};

}  // namespace

TEST(DirectoryWatch, FilesMadeTogetherArriveTogetherInNaturalOrder) {
    TWatchRig rig;
    rig.Start();
    // The files are written out of order. Natural order puts b9 before b10, where plain text order
    // would do the opposite.
    for (const char* n : {"b10.txt", "b9.txt", "a.txt"}) WriteFile(rig.Path(n), "x");
    ASSERT_TRUE(rig.Main.PumpUntil([&] { return rig.Added.size() >= 3; }));
    // One batch for the three files shows that the watch collects changes for a while before it
    // hands them over.
    ASSERT_EQ(rig.AddedBatches.size(), 1u);
    EXPECT_EQ(rig.AddedBatches[0], (TPathList{rig.Path("a.txt"), rig.Path("b9.txt"), rig.Path("b10.txt")}));
    // Deleting one gives it in the deleted list.
    std::filesystem::remove(rig.Path("b9.txt"));
    ASSERT_TRUE(rig.Main.PumpUntil([&] { return !rig.Deleted.empty(); }));
    EXPECT_EQ(rig.Deleted, TPathList{rig.Path("b9.txt")});
}

TEST(DirectoryWatch, MaskExpressionHiddenAndSubfolderRules) {
    struct TCase {
        const char* Mask;
        const char* Regex;
        bool Subfolders;
        std::vector<const char*> Made;
        TPathList Expected;  // relative
    };
    // The rows show that the mask ignores case (photo.JPG), that "*.*" also takes a name without a
    // dot (README), that hidden files are left out even if the mask fits, and that hidden folders
    // are skipped with subfolders on. In the last row "bc" fails for lack of ".txt".
    const std::vector<TCase> cases = {
        {"*.jpg", "", false, {"photo.JPG", "photo.png", ".x.jpg"}, {"photo.JPG"}},
        {"*.*", "", false, {"README", ".x.txt", "a.b"}, {"a.b", "README"}},
        {"", "", false, {"sub/x.txt", "top.txt"}, {"top.txt"}},
        {"", "", true, {"sub/x.txt", "top.txt", ".hid/y.txt"}, {"sub/x.txt", "top.txt"}},
        {"", "^b.*\\.txt$", false, {"a.txt", "b.txt", "bc"}, {"b.txt"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string("mask ") + c.Mask + " regex " + c.Regex);
        TWatchRig rig;
        // Both folders exist before the start, so the files are tested apart from the handling of
        // new folders.
        std::filesystem::create_directories(rig.Path("sub"));
        std::filesystem::create_directories(rig.Path(".hid"));
        rig.Watch.Mask = c.Mask;
        rig.Watch.RegexText = c.Regex;
        rig.Watch.IncludeSubfolders = c.Subfolders;
        rig.Start();
        for (const char* n : c.Made) WriteFile(rig.Path(n), "x");
        TPathList expected;
        for (const std::string& e : c.Expected) expected.push_back(rig.Path(e));
        // The result is not checked here: on a timeout the comparison below shows which paths are
        // missing.
        rig.Main.PumpUntil([&] { return rig.Added.size() >= expected.size(); });
        rig.Main.Pump(400);  // nothing else comes
        // The order of arrival is not the subject here, and files written one by one could come in
        // several batches, so both sides are sorted.
        std::sort(rig.Added.begin(), rig.Added.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(rig.Added, expected);
    }
}

TEST(DirectoryWatch, NewSubfolderIsWatchedAndItsFilesCount) {
    TWatchRig rig;
    rig.Watch.IncludeSubfolders = true;
    rig.Start();
    // Two levels are made at once, so the inner folder may exist before the outer one is watched.
    // The worker has to look inside a new folder, not wait for events alone.
    std::filesystem::create_directories(rig.Path("n1/n2"));
    // Gives the worker time to watch the new folders before the file is written.
    rig.Main.Pump(150);
    WriteFile(rig.Path("n1/n2/deep.txt"), "x");
    ASSERT_TRUE(rig.Main.PumpUntil([&] { return !rig.Added.empty(); }));
    // The new folders themselves are not reported, just the file.
    EXPECT_EQ(rig.Added, TPathList{rig.Path("n1/n2/deep.txt")});
}

TEST(DirectoryWatch, ChangesWaitWhileBusyAndAreTakenOnceIdle) {
    TWatchRig rig;
    rig.Idle = false;
    rig.Start();
    WriteFile(rig.Path("a.txt"), "x");
    // Long enough for a hand-over that ignores the busy state to show up.
    rig.Main.Pump(500);
    EXPECT_TRUE(rig.Added.empty());
    // No further file is written, so what arrives now is the change held back earlier.
    rig.Idle = true;
    ASSERT_TRUE(rig.Main.PumpUntil([&] { return !rig.Added.empty(); }));
    EXPECT_EQ(rig.Added, TPathList{rig.Path("a.txt")});
}

TEST(DirectoryWatch, StopJoinsAWorkerThatWaitsToHandOver) {
    TWatchRig rig;
    rig.Idle = false;
    rig.Start();
    WriteFile(rig.Path("a.txt"), "x");
    // By now the worker has its batch and waits for the idle state, the case in which a join could
    // hang.
    rig.Main.Pump(200);
    const auto t0 = std::chrono::steady_clock::now();
    rig.Watch.Stop();
    // Stop has to wake the waiting worker; if it waited for the idle state, it would not return,
    // as Idle is still false.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(500));
    EXPECT_FALSE(rig.Watch.Active);
    // A hand-over still queued does nothing now.
    rig.Idle = true;
    rig.Main.Pump(100);
    EXPECT_TRUE(rig.Added.empty());
    // Started again, the watch works with a new worker.
    rig.Start();
    WriteFile(rig.Path("b.txt"), "x");
    ASSERT_TRUE(rig.Main.PumpUntil([&] { return !rig.Added.empty(); }));
    EXPECT_EQ(rig.Added.back(), rig.Path("b.txt"));
}

TEST(DirectoryWatch, DeletingTheWatchedFolderEndsTheWatchWithItsName) {
    TWatchRig rig;
    rig.Start();
    std::filesystem::remove_all(rig.Folder);
    ASSERT_TRUE(rig.Main.PumpUntil([&] { return !rig.Ended.empty(); }));
    // The message names the folder, so the user can tell which watch has ended.
    EXPECT_NE(rig.Ended[0].find(rig.Folder), std::string::npos);
    EXPECT_FALSE(rig.Watch.Active);
}

TEST(DirectoryWatch, MissingFolderEndsAtOnceAndABadExpressionRaises) {
    TWatchRig rig;
    rig.Watch.Path = rig.Dir / "missing";
    // The watch is started directly, without the rig's settling time, since no watch will be in
    // place. A missing folder raises nothing: it is reported through OnEnded, like a folder
    // deleted later.
    rig.Watch.Start();
    ASSERT_TRUE(rig.Main.PumpUntil([&] { return !rig.Ended.empty(); }));
    EXPECT_NE(rig.Ended[0].find("missing"), std::string::npos);
    TWatchRig bad;
    bad.Watch.RegexText = "(";
    // A bad expression is raised to the caller of Start instead, and the watch must not be left
    // active.
    EXPECT_ANY_THROW(bad.Watch.Start());
    EXPECT_FALSE(bad.Watch.Active);
}

TEST(DirectoryWatch, ResyncAddsWhatIsNewAndDropsWhatIsGone) {
    TWatchRig rig;
    rig.Watch.Mask = "*.txt";
    // This file really exists on disk, which matters in the second call below.
    WriteFile(rig.Path("kept.txt"), "x");
    WriteFile(rig.Path("new.txt"), "x");
    const TPathList listed = {rig.Path("kept.txt"), rig.Path("gone.txt"), rig.Path("gone.png"),
                              rig.Dir / "elsewhere.txt", rig.Path("sub/gone.txt")};
    TPathList added, deleted;
    // A path found but not listed is added. Of the listed paths not found, just gone.txt is
    // dropped: gone.png fails the mask, elsewhere.txt lies outside the folder, and sub/gone.txt
    // lies in a subfolder while those are off.
    rig.Watch.ResyncChanges({rig.Path("kept.txt"), rig.Path("new.txt")}, listed, added, deleted);
    EXPECT_EQ(added, TPathList{rig.Path("new.txt")});
    EXPECT_EQ(deleted, TPathList{rig.Path("gone.txt")});
    rig.Watch.IncludeSubfolders = true;
    added.clear();
    deleted.clear();
    // The scan is empty this time, yet kept.txt is not reported as deleted, because it is still on
    // disk. With subfolders on, sub/gone.txt now counts.
    rig.Watch.ResyncChanges({}, listed, added, deleted);
    EXPECT_EQ(deleted, (TPathList{rig.Path("gone.txt"), rig.Path("sub/gone.txt")}));
}

TEST(DirectoryWatch, IdleWatchUsesNoCpu) {
    TWatchRig rig;
    rig.Start();
    // std::clock measures the processor time of the whole process, so a worker that loops instead
    // of sleeping would show here although this thread sleeps.
    const std::clock_t c0 = std::clock();
    rig.Main.Pump(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The worker sleeps in poll: the process used almost nothing meanwhile.
    EXPECT_LT(static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC, 0.05);
}

TEST(DirectoryWatch, LostEventsHandOverTheFilteredScan) {
    TWatchRig rig;
    rig.Watch.Mask = "*.txt";
    TPathList resynced;
    rig.Watch.OnResync = [&](const TPathList& existing) { resynced = existing; };
    // The queue is filled by hand and passed on directly, without a worker, so the result does not
    // depend on timing.
    TWatchQueue queue;
    queue.Rescan = true;
    queue.Existing = {rig.Path("b10.txt"), rig.Path("b9.txt"), rig.Path("c.png")};
    queue.Entries = {rig.Path("a.txt"), std::string(kDeletedPrefix) + rig.Path("a.txt"), rig.Path("z.png")};
    rig.Watch.PassChangesToOwner(queue);
    // The scan goes through the same mask and natural order as normal changes: c.png is dropped
    // and b9 comes before b10.
    EXPECT_EQ(resynced, (TPathList{rig.Path("b9.txt"), rig.Path("b10.txt")}));
    // A path in both kinds counts once, as the first seen.
    EXPECT_EQ(rig.Added, TPathList{rig.Path("a.txt")});
    EXPECT_TRUE(rig.Deleted.empty());
}

TEST(DirectoryWatch, AQueueThatRanOverIsScannedAgain) {
    std::ifstream limitFile("/proc/sys/fs/inotify/max_queued_events");
    int limit = 0;
    limitFile >> limit;
    // A limit that cannot be read leaves 0, and a very high one would need too many files, so both
    // cases skip the test.
    if (limit <= 0 || limit > 40000) GTEST_SKIP() << "queue limit " << limit;
    TWatchRig rig;
    TPathList resynced;
    rig.Watch.OnResync = [&](const TPathList& existing) { resynced = existing; };
    rig.Idle = false;  // the worker waits with its first batch, the system queue fills
    rig.Start();
    WriteFile(rig.Path("first.txt"), "x");
    rig.Main.Pump(100);
    // The count must exceed the limit with a margin: for a limit of 16384 it is 8692 files, or
    // 17384 events.
    const int files = limit / 2 + 500;  // a made file gives two events
    for (int i = 0; i < files; ++i) WriteFile(rig.Path("f" + std::to_string(i)), "");
    // The worker can now hand over its first batch and read on, where it finds that events were
    // lost.
    rig.Idle = true;
    ASSERT_TRUE(rig.Main.PumpUntil([&] { return !resynced.empty(); }, 10000));
    // The scan must hold every file, with one more for first.txt, even though many of their events
    // were dropped.
    EXPECT_EQ(resynced.size(), static_cast<size_t>(files) + 1);
    // In natural order the digit in "f0" comes before the letter in "first.txt".
    EXPECT_EQ(resynced.front(), rig.Path("f0"));
}
