/*
 * Runs each task on its own thread and tracks it in a process-wide list guarded by one lock. A
 * finishing thread only marks its slot and signals; the thread is joined later, by the next start
 * or wait. Stopping refuses new tasks, raises the network abort flag and waits for a limited time,
 * and tasks can start again only after a restart.
 */
#include "BackgroundTasks.h"

#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

#include "windownloadfile.h"

namespace morv {

namespace {

struct TTask {
    std::thread Thread;
    bool Done = false;
};

struct TTasks {
    std::mutex Lock;
    std::condition_variable Changed;
    std::list<TTask> Running;
    bool Stopped = false;

    // Joins the finished tasks; called with the lock held.
    void Reap() {
        for (auto it = Running.begin(); it != Running.end();) {
            if (it->Done) {
                // Cannot deadlock although the lock is held: Done is set under the same lock, so a
                // thread seen as done has already released it.
                it->Thread.join();
                it = Running.erase(it);
            } else {
                ++it;
            }
        }
    }
    bool WaitIdle(std::unique_lock<std::mutex>& lock, int timeoutMs) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            Reap();
            if (Running.empty()) return true;
            if (Changed.wait_until(lock, until) == std::cv_status::timeout) {
                // A task may have finished just as the time ran out, so look once more.
                Reap();
                return Running.empty();
            }
        }
    }
};

thread_local bool onTaskThread = false;

TTasks& Tasks() {
    // Never destroyed: a task left running at exit must not meet a destroyed list.
    static TTasks* tasks = new TTasks;
    return *tasks;
}

}  // namespace

void StartBackgroundTask(std::function<void()> task) {
    TTasks& t = Tasks();
    std::lock_guard<std::mutex> guard(t.Lock);
    if (t.Stopped) return;
    t.Reap();
    // The thread keeps a reference to its slot, which std::list never moves. The lock is held
    // until Thread is assigned, so the slot cannot be marked done and reaped before that.
    TTask& slot = t.Running.emplace_back();
    slot.Thread = std::thread([&t, &slot, task = std::move(task)] {
        onTaskThread = true;
        try {
            task();
        } catch (...) {
        }
        std::lock_guard<std::mutex> done(t.Lock);
        slot.Done = true;
        t.Changed.notify_all();
    });
}

bool StopBackgroundTasks(int timeoutMs) {
    TTasks& t = Tasks();
    std::unique_lock<std::mutex> lock(t.Lock);
    t.Stopped = true;
    NetworkAbort() = true;
    const bool all = t.WaitIdle(lock, timeoutMs);
    for (TTask& task : t.Running) task.Thread.detach();
    if (!all) {
        // The detached threads still set Done on their slots: keep the slots alive.
        std::list<TTask>* leftover = new std::list<TTask>;
        // Splicing relinks the nodes without moving them, so the threads' references stay valid.
        leftover->splice(leftover->end(), t.Running);
    }
    return all;
}

void RestartBackgroundTasks() {
    TTasks& t = Tasks();
    std::lock_guard<std::mutex> guard(t.Lock);
    t.Stopped = false;
    NetworkAbort() = false;
}

bool WaitBackgroundTasks(int timeoutMs) {
    TTasks& t = Tasks();
    std::unique_lock<std::mutex> lock(t.Lock);
    return t.WaitIdle(lock, timeoutMs);
}

bool OnBackgroundTaskThread() { return onTaskThread; }

bool BackgroundTaskStopping() { return onTaskThread && NetworkAbort().load(); }

}  // namespace morv
