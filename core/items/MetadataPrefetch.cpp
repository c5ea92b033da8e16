#include "MetadataPrefetch.h"

#include <algorithm>
#include <vector>

#include "PlatformUtils.h"
#include "WorkerThreads.h"
#include "metadata.h"

namespace morv {

namespace {

// Items a worker takes at a time: few enough to share the work out evenly.
constexpr size_t kChunk = 8;
// Below this many files to load, threads cost more than they save.
constexpr size_t kMinParallel = 16;

// The threads for that many files to load or ask about.
unsigned ThreadsFor(size_t files) {
    return files < kMinParallel ? 1u : static_cast<unsigned>(std::max(0, MetadataReadThreads()));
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
        // The outside tool's run for the first of them fills the others' values too.
        if (item.ReadsWithExifTool()) {
            own.push_back(i);
            continue;
        }
        pooled.push_back(i);
        if (item.HasMetaDataToRead()) ++loads;
    }
    // ReadMetaData keeps a reader's failure to its item; anything else ends the read.
    RunOnWorkers(pooled.size(), kChunk, ThreadsFor(loads), [&](size_t k) { readOne(pooled[k]); });
    for (size_t i : own) readOne(i);
}

void ReadItemsFileInfo(const TRenInfoList& items, size_t first, size_t last) {
    last = std::min(last, items.size());
    if (first >= last) return;
    // The file system is asked on the workers; the folder counts are kept on this thread.
    std::vector<TPlatformFileInfo> infos(last - first);
    RunOnWorkers(infos.size(), kChunk, ThreadsFor(infos.size()),
                 [&](size_t k) { TPlatformUtils::GetFileInfo(items[first + k]->Filename, infos[k]); });
    for (size_t i = first; i < last; ++i) items[i]->ReadFileSystemInfo(&infos[i - first]);
    ReadItemsMetaData(items, first, last);
}

}  // namespace morv
