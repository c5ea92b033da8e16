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

void RunOnWorkers(size_t count, size_t chunk, unsigned threads, const std::function<void(size_t)>& fn) {
    if (count == 0) return;
    chunk = std::max<size_t>(chunk, 1);
    size_t workers = threads == 0 ? ProcessorCount() : threads;
    workers = std::min(workers, (count + chunk - 1) / chunk);
    if (workers <= 1) {
        for (size_t i = 0; i < count; ++i) fn(i);
        return;
    }
    std::atomic<size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureMutex;
    auto work = [&] {
        try {
            for (;;) {
                const size_t at = next.fetch_add(chunk);
                if (at >= count) return;
                const size_t end = std::min(count, at + chunk);
                for (size_t i = at; i < end; ++i) fn(i);
            }
        } catch (...) {
            std::lock_guard<std::mutex> lock(failureMutex);
            if (!failure) failure = std::current_exception();
            next.store(count);
        }
    };
    std::vector<std::thread> started;
    started.reserve(workers - 1);
    try {
        for (size_t t = 1; t < workers; ++t) started.emplace_back(work);
    } catch (const std::system_error&) {
        // No more threads to be had: those started and this one do the work.
    }
    work();
    for (std::thread& t : started) t.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace morv
