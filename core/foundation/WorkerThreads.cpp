#include "WorkerThreads.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace morv {

unsigned ProcessorCount() {
    return std::max(1u, std::thread::hardware_concurrency());
}

void RunOnWorkers(size_t Count, size_t Chunk, unsigned Threads, const std::function<void(size_t)>& Fn) {
    if (Count == 0) return;
    Chunk = std::max<size_t>(Chunk, 1);
    size_t threads = Threads == 0 ? ProcessorCount() : Threads;
    threads = std::min(threads, (Count + Chunk - 1) / Chunk);
    if (threads <= 1) {
        for (size_t i = 0; i < Count; ++i) Fn(i);
        return;
    }
    std::atomic<size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureMutex;
    auto work = [&] {
        try {
            for (;;) {
                const size_t at = next.fetch_add(Chunk);
                if (at >= Count) return;
                const size_t end = std::min(Count, at + Chunk);
                for (size_t i = at; i < end; ++i) Fn(i);
            }
        } catch (...) {
            std::lock_guard<std::mutex> lock(failureMutex);
            if (!failure) failure = std::current_exception();
            next.store(Count);
        }
    };
    std::vector<std::thread> started;
    started.reserve(threads - 1);
    try {
        for (size_t t = 1; t < threads; ++t) started.emplace_back(work);
    } catch (const std::system_error&) {
        // No more threads to be had: those started and this one do the work.
    }
    work();
    for (std::thread& t : started) t.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace morv
