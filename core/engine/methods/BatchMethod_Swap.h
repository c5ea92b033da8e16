#pragma once
// Swap method: the two halves of the name part exchanged around one occurrence of a
// separator ("Last, First" becomes "First, Last").
#include <cstdint>
#include <string>

#include "BatchMethod.h"

namespace morv {

class TBatchMethodSwap : public TBatchMethod {
public:
    TApplyTo ApplyTo = TApplyTo::name;
    std::string Separator;
    // Which occurrence of the separator (1 = the first) is the swap point.
    std::int32_t Occurrence = 0;

    // The text swapped around the occurrence-th separator (exact, not overlapping); the
    // text as it is when there are fewer.
    static std::string SwapText(const std::string& text, const std::string& separator, int occurrence);

    std::string GetDisplayName() const override;
    void Apply(TBatchList& items, bool testMode) override;
    void ExchangeFields(TMethodFields& fields) override;
    bool ReadsMetadataBesidesPatterns() const override { return false; }
    void FieldsLoaded(bool legacy) override;
};

}  // namespace morv
