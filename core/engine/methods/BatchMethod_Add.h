#pragma once
// Add method: a tag pattern's value inserted into the name part at a position that is
// itself a tag pattern.
#include <cstdint>
#include <string>

#include "BatchMethod.h"

namespace morv {

class TBatchMethodAdd : public TBatchMethod {
public:
    std::string Position = "1";
    std::string Add;
    bool Backwards = false;
    TApplyTo ApplyTo = TApplyTo::name;
    bool RegularExpressions = false;

    std::string GetDisplayName() const override;
    void Apply(TBatchList& items, bool testMode) override;
    void ExchangeFields(TMethodFields& fields) override;
    bool ReadsMetadataBesidesPatterns() const override { return false; }
    void FieldsLoaded(bool legacy) override;
};

}  // namespace morv
