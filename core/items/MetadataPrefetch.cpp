#include "MetadataPrefetch.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

#include "metadata.h"

namespace morv {

namespace {

// Items a worker takes at a time: few enough to share the work out evenly.
constexpr size_t kChunk = 8;
// Below this many files to load, threads cost more than they save.
constexpr size_t kMinParallel = 16;

size_t WorkerCount(size_t loads) {
    size_t threads = static_cast<size_t>(std::max(0, MetadataReadThreads()));
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    if (loads < kMinParallel) return 1;
    return std::min(threads, (loads + kChunk - 1) / kChunk);
}

}  // namespace

int& MetadataReadThreads() {
    static int threads = 0;
    return threads;
}

void ReadItemsMetaData(const TRenInfoList& items, size_t first, size_t last) {
    last = std::min(last, items.size());
    if (first >= last) return;
    const uint64_t base = TKeyRegistrationOrder::Reserve(last - first);
    auto readOne = [&](size_t i) {
        TKeyRegistrationOrder order(base + (i - first));
        items[i]->ReadMetaData();
    };

    std::vector<size_t> pooled, own;  // the outside tool's items stay on this thread
    size_t loads = 0;
    for (size_t i = first; i < last; ++i) {
        const TRenInfo& item = *items[i];
        if (item.ReadsWithExifTool() && item.HasMetaDataToRead()) {
            own.push_back(i);
            continue;
        }
        pooled.push_back(i);
        if (item.HasMetaDataToRead()) ++loads;
    }

    const size_t workers = WorkerCount(loads);
    if (workers <= 1) {
        for (size_t i : pooled) readOne(i);
    } else {
        std::atomic<size_t> next{0};
        std::exception_ptr failure;
        std::atomic<bool> failed{false};
        auto work = [&] {
            try {
                for (;;) {
                    const size_t at = next.fetch_add(kChunk);
                    if (at >= pooled.size()) return;
                    const size_t end = std::min(pooled.size(), at + kChunk);
                    for (size_t k = at; k < end; ++k) readOne(pooled[k]);
                }
            } catch (...) {
                // ReadMetaData keeps a reader's failure to its item; anything else ends the read.
                if (!failed.exchange(true)) failure = std::current_exception();
                next.store(pooled.size());
            }
        };
        std::vector<std::thread> threads;
        threads.reserve(workers - 1);
        try {
            for (size_t t = 1; t < workers; ++t) threads.emplace_back(work);
        } catch (const std::system_error&) {
            // No more threads to be had: those started and this one do the work.
        }
        work();
        for (std::thread& t : threads) t.join();
        if (failure) std::rethrow_exception(failure);
    }
    for (size_t i : own) readOne(i);
}

}  // namespace morv
