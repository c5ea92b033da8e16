// The worker threads: every index once, on kept threads from call to call, errors raised
// again, and calls from several threads or from inside a call at once.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "WorkerThreads.h"

using namespace morv;

namespace {

// Calls of a run: how often each index came and the threads that took part.
struct TCalls {
    explicit TCalls(size_t count) : seen(count) {}
    void Call(size_t i) {
        seen[i].fetch_add(1);
        std::lock_guard<std::mutex> lock(mutex);
        threads.insert(std::this_thread::get_id());
    }
    bool EachOnce() const {
        for (const auto& n : seen)
            if (n.load() != 1) return false;
        return true;
    }
    std::vector<std::atomic<int>> seen;
    std::mutex mutex;
    std::set<std::thread::id> threads;
};

}  // namespace

TEST(WorkerThreads, EveryIndexOnceAndTheThreadsAreKeptForTheNextCall) {
    // Calls taken by a thread other than this one, over all the runs: more than one run
    // has indexes when the threads outlive the runs.
    static thread_local size_t tTaken = 0;
    const std::thread::id self = std::this_thread::get_id();
    std::atomic<size_t> mostTaken{0};
    for (int run = 0; run < 200; ++run) {
        const size_t count = 1 + static_cast<size_t>(run) * 7 % 300;
        TCalls calls(count);
        RunOnWorkers(count, 3, 4, [&](size_t i) {
            calls.Call(i);
            if (std::this_thread::get_id() != self) {
                const size_t taken = ++tTaken;
                size_t most = mostTaken.load();
                while (taken > most && !mostTaken.compare_exchange_weak(most, taken)) {
                }
            }
            std::this_thread::yield();
        });
        ASSERT_TRUE(calls.EachOnce()) << run;
        EXPECT_LE(calls.threads.size(), 4u);
    }
    EXPECT_GT(mostTaken.load(), 300u);
    // One thread, or fewer indexes than a chunk: all on the calling thread.
    for (unsigned threads : {1u, 8u}) {
        TCalls calls(5);
        RunOnWorkers(5, threads == 1 ? 1 : 8, threads, [&](size_t i) { calls.Call(i); });
        EXPECT_TRUE(calls.EachOnce());
        EXPECT_EQ(calls.threads, std::set<std::thread::id>{std::this_thread::get_id()});
    }
}

TEST(WorkerThreads, AFailureEndsTheCallAndIsRaisedAgain) {
    std::atomic<int> after{0};
    EXPECT_THROW(RunOnWorkers(10000, 1, 8,
                              [&](size_t i) {
                                  if (i == 10) throw std::runtime_error("item 10");
                                  if (i > 5000) after.fetch_add(1);
                              }),
                 std::runtime_error);
    EXPECT_LT(after.load(), 5000);
    // The threads serve the next call as before.
    TCalls calls(500);
    RunOnWorkers(500, 2, 8, [&](size_t i) { calls.Call(i); });
    EXPECT_TRUE(calls.EachOnce());
}

TEST(WorkerThreads, CallsFromSeveralThreadsAndFromInsideACall) {
    std::vector<std::thread> callers;
    std::atomic<int> failures{0};
    for (int t = 0; t < 6; ++t)
        callers.emplace_back([&] {
            for (int run = 0; run < 10; ++run) {
                TCalls outer(40);
                RunOnWorkers(40, 1, 0, [&](size_t i) {
                    outer.Call(i);
                    // Each index runs a call of its own, as a scan inside a scan would.
                    TCalls inner(20);
                    RunOnWorkers(20, 2, 0, [&](size_t j) { inner.Call(j); });
                    if (!inner.EachOnce()) failures.fetch_add(1);
                });
                if (!outer.EachOnce()) failures.fetch_add(1);
            }
        });
    for (std::thread& t : callers) t.join();
    EXPECT_EQ(failures.load(), 0);
}
