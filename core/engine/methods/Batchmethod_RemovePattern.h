#pragma once
// Remove Pattern method: every occurrence of search texts (tag patterns), of a wildcard
// range, or of the matches of one regular expression removed from the name part.
#include <cstdint>
#include <string>

#include "BatchMethod.h"

namespace morv {

class TBatchMethodRemovePattern : public TBatchMethod {
public:
    std::string Pattern;
    bool CaseSensitive = false;
    TApplyTo ApplyTo = TApplyTo::name;
    bool RegularExpressions = false;

    std::string GetDisplayName() const override;
    void Apply(TBatchList& items, bool testMode) override;
    void ExchangeFields(TMethodFields& fields) override;
    bool ReadsMetadataBesidesPatterns() const override { return false; }
};

}  // namespace morv
