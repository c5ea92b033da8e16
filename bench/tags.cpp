// Evaluates a typical New Name pattern over in-memory items (no disk access)
// and prints the items per second for several batch sizes.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "RenInfo.h"
#include "RunContext.h"
#include "StuffDates.h"
#include "uPreparedTags.h"

using namespace morv;

namespace {

const char* kPattern = "<Name>_<Inc Nr:0001>_<Date Modified:yyyymmdd>";

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes = {10000, 100000, 1000000};
    if (argc > 1) {
        sizes.clear();
        for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    }
    std::printf("pattern: %s\n", kPattern);
    std::printf("%10s %14s %14s %14s\n", "items", "compiled/s", "by text/s", "ns/item");
    for (int n : sizes) {
        std::vector<std::unique_ptr<TRenInfo>> items;
        items.reserve(n);
        const TDateTime base = EncodeDateTime(2020, 1, 1, 8, 0, 0, 0);
        for (int i = 0; i < n; ++i) {
            auto item = std::make_unique<TRenInfo>("/bench/photos/holiday photo " + std::to_string(i) + ".dat", true);
            item->SetNewModifiedDate(base + i * 0.01);
            items.push_back(std::move(item));
        }
        RunContext().BeginRun(nullptr, n, NowLocal());

        // As a method does it: the compiled pattern once, then one evaluation per item.
        TPreparedTags* tags = GetPreparedTags(kPattern);
        std::string result;
        size_t check = 0;
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < n; ++i) {
            tags->Evaluate(result, *items[i], i);
            check += result.size();
        }
        const double compiled = Seconds(std::chrono::steady_clock::now() - t0);

        // Through the entry point that looks the pattern text up each time.
        t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < n; ++i) check += EvaluateTagPattern(kPattern, *items[i], i).size();
        const double byText = Seconds(std::chrono::steady_clock::now() - t0);

        std::printf("%10d %14.0f %14.0f %14.1f\n", n, n / compiled, n / byText, compiled * 1e9 / n);
        if (n > 0) {
            tags->Evaluate(result, *items[n - 1], n - 1);
            std::printf("%10s last: %s (check %zu)\n", "", result.c_str(), check);
        }
        RunContext().EndRun();
    }
    return 0;
}
