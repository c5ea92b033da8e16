// Gathers a large folder tree into an item list the way the console program does:
// folder scan, then one item per file with ReadFileInfo, added to a TBatchList.
// Prints the wall time of each phase, the peak resident memory and the bytes per item.
//
//   bench_gather [folder]     (default /tmp/morv-bench-gather)
//
// The tree (100 folders of 1000 empty files) is built when the folder lacks it.
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "BatchList.h"
#include "RenInfo.h"
#include "StuffScan.h"

using namespace morv;

namespace {

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 1000;

long PeakRssKb() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

// Current resident memory in kB (from /proc/self/statm).
long CurrentRssKb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

bool BuildTree(const std::string& root) {
    const std::string marker = root + "/.complete";
    if (access(marker.c_str(), F_OK) == 0) return true;
    std::printf("building %d folders x %d files under %s\n", kFolders, kFilesPerFolder, root.c_str());
    if (mkdir(root.c_str(), 0755) != 0 && errno != EEXIST) return false;
    char name[64];
    for (int d = 0; d < kFolders; ++d) {
        std::snprintf(name, sizeof name, "/folder%03d", d);
        const std::string folder = root + name;
        if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return false;
        for (int f = 0; f < kFilesPerFolder; ++f) {
            std::snprintf(name, sizeof name, "/file%05d.dat", d * kFilesPerFolder + f);
            int fd = open((folder + name).c_str(), O_WRONLY | O_CREAT, 0644);
            if (fd < 0) return false;
            close(fd);
        }
    }
    int fd = open(marker.c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0) return false;
    close(fd);
    return true;
}

// Bytes of the heap in use.
size_t HeapInUse() {
    return mallinfo2().uordblks;
}

double Seconds(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string root = argc > 1 ? argv[1] : "/tmp/morv-bench-gather";
    if (!BuildTree(root)) {
        std::perror(root.c_str());
        return 1;
    }

    const long rssStart = CurrentRssKb();
    const size_t heapStart = HeapInUse();
    const auto t0 = std::chrono::steady_clock::now();

    std::vector<std::string> paths;
    TScanProblems problems;
    FindFilesInFolder(root, true, paths, {"*.*"}, "", false, &problems);
    const auto t1 = std::chrono::steady_clock::now();
    const long rssScan = CurrentRssKb();
    const size_t heapScan = HeapInUse();

    TBatchList list;
    double createSec = 0, readSec = 0, addSec = 0;
    for (auto& path : paths) {
        auto a = std::chrono::steady_clock::now();
        // The scan's path moves into the item: no second copy of each path.
        auto* item = new TRenInfo(std::move(path), true);
        auto b = std::chrono::steady_clock::now();
        item->ReadFileInfo();
        auto c = std::chrono::steady_clock::now();
        list.Add(item);
        auto d = std::chrono::steady_clock::now();
        createSec += Seconds(a, b);
        readSec += Seconds(b, c);
        addSec += Seconds(c, d);
    }
    const auto t2 = std::chrono::steady_clock::now();
    const long rssItems = CurrentRssKb();
    // The path list of the scan is the caller's; its texts now live in the items.
    paths.clear();
    paths.shrink_to_fit();
    const long rssListOnly = CurrentRssKb();
    const size_t heapList = HeapInUse();
    const long peak = PeakRssKb();

    const size_t n = static_cast<size_t>(list.Count());
    std::printf("items: %zu (problems: %zu)\n", n, problems.size());
    std::printf("wall time: %.3f s (scan %.3f s, items %.3f s: create %.3f, ReadFileInfo %.3f, Add %.3f)\n",
                Seconds(t0, t2), Seconds(t0, t1), Seconds(t1, t2), createSec, readSec, addSec);
    std::printf("peak RSS: %ld kB (start %ld kB, after scan %ld kB, after items %ld kB, list alone %ld kB)\n", peak,
                rssStart, rssScan, rssItems, rssListOnly);
    if (n) {
        std::printf("bytes per item: %.0f (peak - start), %.0f (list alone - start), scan path list %.0f\n",
                    (peak - rssStart) * 1024.0 / static_cast<double>(n),
                    (rssListOnly - rssStart) * 1024.0 / static_cast<double>(n),
                    (rssScan - rssStart) * 1024.0 / static_cast<double>(n));
    }
    if (n) {
        std::printf("heap in use per item: %.0f (item list alone), %.0f (scan path list)\n",
                    static_cast<double>(heapList - heapStart) / static_cast<double>(n),
                    static_cast<double>(heapScan - heapStart) / static_cast<double>(n));
    }
    list.Clear();
    return 0;
}
