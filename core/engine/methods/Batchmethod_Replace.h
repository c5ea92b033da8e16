#pragma once
// Replace method: search texts (tag patterns) or one regular expression replaced by a
// replacement pattern in the name part.
#include <cstdint>
#include <string>

#include "BatchMethod.h"

namespace morv {

class TBatchMethodReplace : public TBatchMethod {
public:
    std::string Replace;
    std::string ReplaceWith;
    bool CaseSensitive = false;
    TApplyTo ApplyTo = TApplyTo::name;
    bool RegularExpressions = false;
    // 0 every occurrence, n only the n-th, negative none.
    std::int32_t Occurrence = 0;

    std::string GetDisplayName() const override;
    void Apply(TBatchList& items, bool testMode) override;
    void ExchangeFields(TMethodFields& fields) override;
    bool ReadsMetadataBesidesPatterns() const override { return false; }
};

}  // namespace morv
