#pragma once
// List Replace method: search line k of one list is replaced by line k of another, pair
// after pair, in the name part of every matching item.
#include <cstdint>
#include <string>
#include <vector>

#include "BatchMethod.h"

namespace morv {

class TBatchMethodListReplace : public TBatchMethod {
public:
    std::vector<std::string> Replace;      // search texts (tag patterns or regular expressions)
    std::vector<std::string> ReplaceWith;  // replacement k for search line k (tag patterns)
    bool CaseSensitive = false;
    TApplyTo ApplyTo = TApplyTo::name;
    bool RegularExpressions = false;

    std::string GetDisplayName() const override;
    void Apply(TBatchList& items, bool testMode) override;
    void ExchangeFields(TMethodFields& fields) override;
    bool ReadsMetadataBesidesPatterns() const override { return false; }

    // The parts of a search line with wildcards: cut at every '\' and at blanks and
    // control characters; a part in double quotes keeps them and loses the quotes
    // (a doubled quote inside stands for one).
    static std::vector<std::string> SplitWildcardLine(const std::string& line);
};

}  // namespace morv
