// Test run of New Name "<Name>_<Inc Nr>" over many items that are empty files in a tmpfs
// folder; reports the time of the run and the peak memory of the process.
//   bench_runner_test [count...]   (default: 10000 and 100000, each in its own process)
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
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

using namespace morv;
using Clock = std::chrono::steady_clock;

static double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// On Linux ru_maxrss is in kilobytes. It is a high-water mark that does not fall when memory is
// freed, which is why each count needs a process of its own.
static long PeakKb() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

// Runs inside a child process, and its return value becomes the exit status of that child.
static int Measure(int count) {
    char templ[] = "/dev/shm/morvbench.XXXXXX";
    if (!mkdtemp(templ)) return 1;
    const std::string root = templ;
    setenv("XDG_DATA_HOME", root.c_str(), 1);
    char name[64];
    for (int i = 0; i < count; ++i) {
        snprintf(name, sizeof name, "/IMG_%06d.dat", i);
        FILE* fp = fopen((root + name).c_str(), "w");
        if (fp) fclose(fp);
    }

    auto c0 = Clock::now();
    TBatchList list;
    for (int i = 0; i < count; ++i) {
        snprintf(name, sizeof name, "/IMG_%06d.dat", i);
        auto* item = new TRenInfo(root + name, true);
        item->ReadFileInfo();
        list.Add(item);
    }
    auto c1 = Clock::now();
    // Read once the items exist, so the later difference is what the runs add on top. It is 0 when
    // they stay below the peak already reached.
    const long beforeKb = PeakKb();

    auto method = CreateBatchMethod("newname");
    method->LoadFromJSON(TJSON::parse(R"({"methodname":"newname","mask":"<Name>_<Inc Nr>"})"));
    TNameCollisionRuleFail rule;
    TBatchRunner runner;
    runner.Items = &list;
    runner.Methods = {method.get()};
    runner.CollisionRule = &rule;

    std::vector<double> times;
    // Run(true) is the test run, so the same files and items serve all seven rounds without being
    // renamed back.
    for (int r = 0; r < 7; ++r) {
        auto t0 = Clock::now();
        runner.Run(true);
        auto t1 = Clock::now();
        times.push_back(Ms(t0, t1));
    }
    std::sort(times.begin(), times.end());
    const long afterKb = PeakKb();
    // Milliseconds times 1000 over the count gives microseconds per item: 150 ms for 100,000 items
    // is 1.50.
    printf("%7d items: test run %8.1f ms (best of 7, %.2f us/item), failed %d; items made in %.0f ms; "
           "peak %ld KB (items %ld KB, run adds %ld KB)\n",
           count, times[0], times[0] * 1000.0 / count, runner.ErrorCount, Ms(c0, c1), afterKb, beforeKb,
           afterKb - beforeKb);
    // The child leaves through _exit, which does not flush stdio, so without this the line would
    // be lost when output goes to a pipe or a file.
    fflush(stdout);
    list.Clear();
    std::filesystem::remove_all(root);
    return 0;
}

int main(int argc, char** argv) {
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
    if (counts.empty()) counts = {10000, 100000};
    for (int count : counts) {
        pid_t pid = fork();
        // The child must end here, or it would go on with the parent's loop and fork children
        // itself.
        if (pid == 0) _exit(Measure(count));
        int status = 0;
        // Waiting before the next fork keeps the counts from running side by side and disturbing
        // each other's times.
        waitpid(pid, &status, 0);
    }
    return 0;
}
