#pragma once
// The JavaScript engine behind the Script method: one run of a user's script over an
// item list on QuickJS. Each run gets a fresh runtime and context with the natives on
// the global object, a prelude that wraps every item in a proxy object, the pre-batch
// script, the per-item function and a driver loop that writes each result into the
// item's new name. A run is bounded by 3000 ms plus 10 ms per item.
//
// The run state (error text, stack, log lines) is process-wide and keeps the last run's
// values until the next run starts; only one run may be in progress at a time.
#include <cstdint>
#include <string>
#include <vector>

#include "ApplyTo.h"
#include "RenInfo.h"

namespace morv {

class TBatchMethod_Script_QuickJS {
public:
    TRenInfoList Items;  // not owned; the script's items[0..n-1]
    std::string PreScript;
    std::string Script;  // the body of function(index, item)
    TApplyTo ApplyTo = TApplyTo::name;

    // Performs one run; afterwards ErrorText() tells whether it failed.
    void Execute();

    // Completion entries of the script editor for a prefix ("app", "item", "").
    static void GetCompletionItems(const std::string& prefix, std::vector<std::string>& list);

    // The last run's first error ("" when it was good), the stack text of that error
    // and its log lines.
    static const std::string& ErrorText();
    static const std::string& ErrorStack();
    static const std::vector<std::string>& LogList();
    // A run took place in this process (before the first one there is no log).
    static bool HasRun();

    // 3000 ms plus 10 ms per item.
    static int64_t TimeLimitFor(std::size_t itemCount) { return 3000 + 10 * static_cast<int64_t>(itemCount); }

    // The generated sources of a run.
    std::string BuildPrelude() const;
    std::string BuildItemFunction() const;
    std::string BuildDriver() const;
};

}  // namespace morv
