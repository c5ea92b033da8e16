// Building the usage record of a finished batch over many items (the items need not exist:
// the record reads only their flags and statuses).
//   bench_usage_record [count]   (default 100000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BatchList.h"
#include "BatchMethod_NewName.h"
#include "BatchRunner.h"
#include "NameCollisionRule.h"
#include "RenInfo.h"
#include "UsageStatistics.h"
#include "uPreparedTags.h"

using namespace morv;
using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    TBatchList list;
    for (int i = 0; i < count; ++i) {
        auto* item = new TRenInfo("/bench/f" + std::to_string(i) + ".jpg", true);
        // With the default 100000 items, every third one is an image (33334) and every 97th,
        // counted from item 0, has failed (1031), so the record is built from mixed flags and
        // statuses.
        item->IsImage = (i % 3) == 0;
        item->ErrorCode = (i % 97) == 0 ? stFileExists : stOk;
        list.Add(item);
    }
    TBatchMethodNewName method;
    method.Mask = "<Name>_<Inc Nr>";
    TNameCollisionRuleFail rule;
    TBatchRunner runner;
    // The runner gets addresses only, so the list, the rule and the method are declared before it
    // and outlive it.
    runner.Items = &list;
    runner.CollisionRule = &rule;
    runner.Methods = {&method};
    BeginTagUsage();
    double best = 1e9;
    size_t pairs = 0;
    for (int round = 0; round < 5; ++round) {
        const auto start = Clock::now();
        // The temporary record is destroyed at the end of this statement, so the time covers
        // building and freeing it; its size is kept for the printout.
        pairs = TUsageStatistics::BuildRecord(runner).size();
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    EndTagUsage();
    std::printf("usage record of %d items: %.2f ms (best of 5, %zu pairs)\n", count, best, pairs);
    list.Clear();
    return 0;
}
