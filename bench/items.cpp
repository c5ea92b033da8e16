// Gathers many files into an item list and reports time and memory per item,
// next to the time `find` takes for the same tree.
//   bench_items [folder]   (without a folder: 100,000 empty files in a temporary tree)
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BatchList.h"
#include "RenInfo.h"
#include "StuffScan.h"

using namespace morv;
using Clock = std::chrono::steady_clock;

static double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Asks glibc's allocator for the bytes now in use, so the difference between two calls is what was
// allocated and kept in between.
static size_t HeapInUse() { return mallinfo2().uordblks; }

int main(int argc, char** argv) {
    std::string root;
    bool made = false;
    if (argc > 1) {
        // A folder from the command line is only read: `made` stays false, and the removal at the
        // end is skipped.
        root = argv[1];
    } else {
        char templ[] = "/tmp/morvbench.XXXXXX";
        if (!mkdtemp(templ)) return 1;
        root = templ;
        made = true;
        char name[64];
        // 100 folders of 1000 files make 100,000. Both numbers are in the file name, so no name
        // repeats across folders.
        for (int d = 0; d < 100; ++d) {
            std::string folder = root + "/holiday_photos_" + std::to_string(d);
            mkdir(folder.c_str(), 0755);
            for (int f = 0; f < 1000; ++f) {
                snprintf(name, sizeof name, "/IMG_2024_%02d_%04d.dat", d, f);
                FILE* fp = fopen((folder + name).c_str(), "w");
                if (fp) fclose(fp);
            }
        }
    }

    std::string cmd = "find '" + root + "' -type f > /dev/null";
    // This time includes starting the shell and the find process, which weighs more on a small
    // tree.
    auto f0 = Clock::now();
    if (std::system(cmd.c_str()) != 0) fprintf(stderr, "find failed\n");
    auto f1 = Clock::now();

    auto t0 = Clock::now();
    std::vector<std::string> paths;
    FindFilesInFolder(root, true, paths, {"*"});
    auto t1 = Clock::now();

    // Taken after the scan, so the path strings are already in the base value and do not count
    // towards the items.
    size_t heap0 = HeapInUse();
    std::vector<TRenInfo*> made_items;
    // Reserving up front avoids regrowth and fixes the capacity that is subtracted from heap1
    // below.
    made_items.reserve(paths.size());
    for (const std::string& p : paths) made_items.push_back(new TRenInfo(p, true));
    // Creation, ReadFileInfo and Add run as separate loops so that each phase gets its own time.
    auto c1 = Clock::now();
    for (TRenInfo* item : made_items) item->ReadFileInfo();
    auto c2 = Clock::now();
    TBatchList list;
    for (TRenInfo* item : made_items) list.Add(item);
    auto t2 = Clock::now();
    // The pointer array was allocated after heap0 but is not part of an item, so it is taken out:
    // for 100,000 pointers of 8 bytes that is 800,000 bytes.
    size_t heap1 = HeapInUse() - made_items.capacity() * sizeof(TRenInfo*);

    size_t n = list.Count();
    printf("items: %zu\n", n);
    printf("find:                 %8.1f ms\n", Ms(f0, f1));
    printf("scan:                 %8.1f ms\n", Ms(t0, t1));
    printf("  create:             %8.1f ms\n", Ms(t1, c1));
    printf("  ReadFileInfo:       %8.1f ms\n", Ms(c1, c2));
    printf("  Add:                %8.1f ms\n", Ms(c2, t2));
    printf("items + ReadFileInfo: %8.1f ms\n", Ms(t1, t2));
    printf("scan + items:         %8.1f ms (%.2f x find)\n", Ms(t0, t2), Ms(t0, t2) / Ms(f0, f1));
    // An empty tree prints 0.0 instead of dividing by zero. What the heap figure has beyond sizeof
    // is memory outside the object, such as long strings and the list's own storage.
    printf("heap per item:        %8.1f bytes (sizeof TRenInfo %zu)\n",
           n ? double(heap1 - heap0) / n : 0.0, sizeof(TRenInfo));
    list.Clear();
    ClearItemCountCache();
    if (made) std::filesystem::remove_all(root);
    return 0;
}
