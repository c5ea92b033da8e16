// Real rename of many files on tmpfs by the batch runner (New Name "<Name>_<Inc Nr>",
// undo journal included), beside a minimal loop that only calls renameat2 on the same
// files. Rounds alternate; the best of each is reported.
//   bench_runner_real [count] [rounds]   (default: 20000 files, 5 rounds)
#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BatchList.h"
#include "BatchMethodRegistry.h"
#include "BatchRunner.h"
#include "JsonUtil.h"
#include "NameCollisionRule.h"
#include "RenInfo.h"
#include "StuffPaths.h"

using namespace morv;
using Clock = std::chrono::steady_clock;

static double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    // /dev/shm is kept in memory, so the times show the cost of the calls and the engine rather
    // than of a disk.
    char templ[] = "/dev/shm/morvbench.XXXXXX";
    if (!mkdtemp(templ)) return 1;
    const std::string root = templ;
    // Set before the undo folder is looked up and before the runs, so that the journals land in
    // the temporary tree.
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    const std::string folder = root + "/files/";
    std::filesystem::create_directories(folder);

    std::vector<std::string> oldPaths, newPaths;
    char name[64];
    for (int i = 0; i < count; ++i) {
        snprintf(name, sizeof name, "IMG_%06d", i);
        oldPaths.push_back(folder + name + ".dat");
        // Written to match what the mask yields, so the loop and the runner do equal renames:
        // IMG_000000.dat becomes IMG_000000_1.dat.
        newPaths.push_back(folder + name + "_" + std::to_string(i + 1) + ".dat");
        FILE* fp = fopen(oldPaths.back().c_str(), "w");
        if (fp) fclose(fp);
    }
    // Renames from[i] to to[i], so both lists need the same length and order. RENAME_NOREPLACE
    // makes a call fail when the target exists instead of overwriting it; failures are counted and
    // the loop goes on.
    auto renameAll = [&](const std::vector<std::string>& from, const std::vector<std::string>& to) {
        int failed = 0;
        for (size_t i = 0; i < from.size(); ++i)
            if (renameat2(AT_FDCWD, from[i].c_str(), AT_FDCWD, to[i].c_str(), RENAME_NOREPLACE) != 0) ++failed;
        return failed;
    };

    // `method` keeps ownership and the runners below get a plain pointer, so it has to outlive the
    // rounds.
    auto method = CreateBatchMethod("newname");
    method->LoadFromJSON(TJSON::parse(R"({"methodname":"newname","mask":"<Name>_<Inc Nr>"})"));
    TNameCollisionRuleFail rule;
    const std::string undoFolder = GetAppFilePath(TAppFileKind::afkUndoFolder);

    std::vector<double> floorMs, runnerMs;
    // Each round must begin and end with the files under oldPaths. The loop renames and goes back,
    // then the runner does the same, so both start from the same state and slow phases of the
    // machine touch both.
    for (int r = 0; r < rounds; ++r) {
        auto f0 = Clock::now();
        const int failedFloor = renameAll(oldPaths, newPaths);
        auto f1 = Clock::now();
        floorMs.push_back(Ms(f0, f1));
        // Going back is outside the measured span.
        renameAll(newPaths, oldPaths);

        // Items are built anew because a run leaves them with their new names. Reading their file
        // info is not timed.
        TBatchList list;
        for (const auto& p : oldPaths) {
            auto* item = new TRenInfo(p, true);
            item->ReadFileInfo();
            list.Add(item);
        }
        TBatchRunner runner;
        runner.Items = &list;
        runner.Methods = {method.get()};
        runner.CollisionRule = &rule;
        auto t0 = Clock::now();
        runner.Run(false);
        auto t1 = Clock::now();
        runnerMs.push_back(Ms(t0, t1));
        if (runner.ErrorCount != 0 || failedFloor != 0)
            fprintf(stderr, "failures: runner %d, floor %d\n", runner.ErrorCount, failedFloor);
        const auto journalSize = std::filesystem::file_size(runner.JournalFileName);
        if (r == 0) printf("journal %s: %ju bytes\n", runner.JournalFileName.c_str(), static_cast<uintmax_t>(journalSize));
        // Removed so that journals do not pile up from round to round.
        std::filesystem::remove(runner.JournalFileName);
        // Takes the names the runner really gave, not the expected newPaths. Items were added in
        // the order of oldPaths, so the two lists pair up by index. This has to happen before the
        // list is cleared.
        std::vector<std::string> done;
        for (TRenInfo* item : list.Items()) done.push_back(item->GetNewFilename());
        list.Clear();
        renameAll(done, oldPaths);
    }
    // Once sorted, index 0 is the best round and size / 2 the median: index 2 of 5 rounds. With an
    // even number it is the upper of the two middle values.
    std::sort(floorMs.begin(), floorMs.end());
    std::sort(runnerMs.begin(), runnerMs.end());
    printf("%d files on tmpfs: renameat2 loop %.1f ms (best; median %.1f), runner %.1f ms (best; median %.1f), "
           "ratio %.2f (best) %.2f (median)\n",
           count, floorMs[0], floorMs[floorMs.size() / 2], runnerMs[0], runnerMs[runnerMs.size() / 2],
           runnerMs[0] / floorMs[0], runnerMs[runnerMs.size() / 2] / floorMs[floorMs.size() / 2]);
    std::filesystem::remove_all(root);
    return 0;
}
