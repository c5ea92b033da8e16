#include "WorkerThreads.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace morv {

namespace {

// One call of RunOnWorkers: the range, the next index to take and the helpers at work.
struct TJob {
    size_t count = 0;
    size_t chunk = 1;
    const std::function<void(size_t)>* fn = nullptr;
    std::atomic<size_t> next{0};
    std::mutex mutex;
    std::condition_variable idle;
    size_t running = 0;  // helpers inside Work
    bool closed = false;  // the caller is done: helpers that come later do nothing
    std::exception_ptr failure;

    void Work() {
        try {
            for (;;) {
                const size_t at = next.fetch_add(chunk);
                if (at >= count) return;
                const size_t end = std::min(count, at + chunk);
                for (size_t i = at; i < end; ++i) (*fn)(i);
            }
        } catch (...) {
            std::lock_guard<std::mutex> lock(mutex);
            if (!failure) failure = std::current_exception();
            next.store(count);
        }
    }

    // A helper's share: nothing once the caller has closed the job.
    void Help() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (closed) return;
            ++running;
        }
        Work();
        std::lock_guard<std::mutex> lock(mutex);
        if (--running == 0) idle.notify_all();
    }
};

// Threads kept for the next calls, so a run of many short calls does not start threads for
// each. They wait for jobs until the process ends.
class TWorkerPool {
public:
    // Queues helpers for the job, starting threads while fewer are idle than asked for.
    void Post(const std::shared_ptr<TJob>& job, size_t helpers) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (size_t i = 0; i < helpers; ++i) queue_.push_back(job);
        const size_t cap = 4 * static_cast<size_t>(ProcessorCount());
        while (idle_ < queue_.size() && threads_ < cap) {
            try {
                std::thread([this] { Serve(); }).detach();
            } catch (const std::system_error&) {
                break;  // no more threads: those there and the caller do the work
            }
            ++threads_;
            ++idle_;
        }
        for (size_t i = 0; i < helpers; ++i) wake_.notify_one();
    }

private:
    void Serve() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return !queue_.empty(); });
            std::shared_ptr<TJob> job = std::move(queue_.front());
            queue_.pop_front();
            --idle_;
            lock.unlock();
            job->Help();
            job.reset();
            lock.lock();
            ++idle_;
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<TJob>> queue_;
    size_t threads_ = 0;
    size_t idle_ = 0;
};

// Never destroyed: its threads may still wait in it while the process ends.
TWorkerPool& WorkerPool() {
    static TWorkerPool* pool = new TWorkerPool();
    return *pool;
}

}  // namespace

unsigned ProcessorCount() {
    return std::max(1u, std::thread::hardware_concurrency());
}

void RunOnWorkers(size_t count, size_t chunk, unsigned threads, const std::function<void(size_t)>& fn) {
    if (count == 0) return;
    chunk = std::max<size_t>(chunk, 1);
    size_t workers = threads == 0 ? ProcessorCount() : threads;
    workers = std::min(workers, (count + chunk - 1) / chunk);
    if (workers <= 1) {
        for (size_t i = 0; i < count; ++i) fn(i);
        return;
    }
    auto job = std::make_shared<TJob>();
    job->count = count;
    job->chunk = chunk;
    job->fn = &fn;
    WorkerPool().Post(job, workers - 1);
    job->Work();
    {
        // Helpers not begun yet stay out; those at work are waited for.
        std::unique_lock<std::mutex> lock(job->mutex);
        job->closed = true;
        job->idle.wait(lock, [&] { return job->running == 0; });
    }
    if (job->failure) std::rethrow_exception(job->failure);
}

}  // namespace morv
