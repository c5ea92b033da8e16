#pragma once
// Move method: a run of characters cut out of the name part and put back at another
// position; start, length and target are tag patterns resolved per item.
#include <cstdint>
#include <string>

#include "BatchMethod.h"

namespace morv {

class TBatchMethodMove : public TBatchMethod {
public:
    TApplyTo ApplyTo = TApplyTo::name;
    std::string MoveFrom = "1";
    std::string MoveCount = "1";
    std::string MoveTo = "1";
    bool Relative = false;
    bool Backwards = false;
    bool RegularExpressions = false;

    // The run of count characters that starts at from (with backwards: ends at from) moved
    // to position to; positions below 1 leave the text as it is.
    static std::string MoveRun(const std::string& text, int from, int count, int to, bool backwards);

    std::string GetDisplayName() const override;
    void Apply(TBatchList& items, bool testMode) override;
    void ExchangeFields(TMethodFields& fields) override;
    bool ReadsMetadataBesidesPatterns() const override { return false; }
    void FieldsLoaded(bool legacy) override;
};

}  // namespace morv
