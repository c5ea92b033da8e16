// The Script method over in-memory items: `return item.name.toUpperCase();` with apply
// to name, beside the same rename done by New Case (upper), in items per second.
//   bench_script [items] [rounds]   (defaults: 10,000 items, 5 rounds; the best round counts)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BatchList.h"
#include "BatchMethod_NewCase.h"
#include "BatchMethod_Script.h"
#include "BatchMethod_Script_QuickJS.h"
#include "RenInfo.h"

using namespace morv;
using Clock = std::chrono::steady_clock;

namespace {

// Puts every item back to its unrenamed state: new name from the name and extension, new path from
// the path, no error. Without this a later round would work on names already changed by an earlier
// one.
void Reset(TBatchList& list) {
    for (TRenInfo* item : list.Items()) {
        item->NewName.assign(item->Name()).append(item->Extension());
        item->SetNewPath(item->Path());
        item->SetErrorCode(stOk);
    }
}

// Resets the items before each round, outside the timed span, and returns the shortest time. The
// start value of 1e30 is there to be beaten by the first round. The items keep the result of the
// last round, which main reads afterwards.
template <class F>
double BestSeconds(int rounds, TBatchList& list, F run) {
    double best = 1e30;
    for (int r = 0; r < rounds; ++r) {
        Reset(list);
        const auto a = Clock::now();
        run();
        const double s = std::chrono::duration<double>(Clock::now() - a).count();
        if (s < best) best = s;
    }
    return best;
}

// Example: 10,000 items in 0.02 s print as 500000 items/s, 2.00 us/item and 20.0 ms.
void Report(const char* what, int count, double seconds) {
    std::printf("%-28s %10.0f items/s  %8.2f us/item  (%.1f ms for %d items)\n", what, count / seconds,
                seconds * 1e6 / count, seconds * 1e3, count);
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    // The rates divide by count and list[count - 1] needs at least one item, so zero, negative and
    // non-numeric arguments stop here.
    if (count <= 0 || rounds <= 0) return 2;

    TBatchList list;
    char name[96];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "/tmp/morv-bench-script/holiday_photo_%05d.jpg", i);
        // The paths do not have to exist, as just their text is used for the new names.
        list.Add(new TRenInfo(name, true));
    }

    TBatchMethodScript script;
    script.Script = "return item.name.toUpperCase();";
    script.ApplyTo = TApplyTo::name;
    const double scriptSeconds = BestSeconds(rounds, list, [&] { script.Apply(list, true); });
    // Copied now because the rounds of New Case reset the items and overwrite NewName.
    const std::string scriptResult = list[count - 1]->NewName;
    // Checked before the comparison, since the time and names of a failed script would say nothing
    // about its speed.
    if (!TBatchMethod_Script_QuickJS::ErrorText().empty()) {
        std::fprintf(stderr, "script failed: %s\n", TBatchMethod_Script_QuickJS::ErrorText().c_str());
        list.Clear();
        return 1;
    }

    TBatchMethodNewCase newCase;
    newCase.NewCaseType = TNewCaseType::upper;
    newCase.ApplyTo = TApplyTo::name;
    const double caseSeconds = BestSeconds(rounds, list, [&] { newCase.Apply(list, true); });
    const std::string caseResult = list[count - 1]->NewName;

    Report("Script (QuickJS)", count, scriptSeconds);
    Report("New Case (upper)", count, caseSeconds);
    std::printf("same names: %s (%s)\n", scriptResult == caseResult ? "yes" : "NO", scriptResult.c_str());
    list.Clear();
    // The last item stands for the list: both methods must have given it the same name for an exit
    // code of 0.
    return scriptResult == caseResult ? 0 : 1;
}
