#pragma once
// New Name method: a tag pattern evaluated per item gives the new name or a part of it.
#include <cstdint>
#include <string>

#include "BatchMethod.h"

namespace morv {

class TBatchMethodNewName : public TBatchMethod {
public:
    std::string Mask;
    TApplyTo ApplyTo = TApplyTo::name;
    // Tag-picker page the editor last showed; stored only.
    std::int32_t TagPage = 0;

    std::string GetDisplayName() const override;
    void Apply(TBatchList& items, bool testMode) override;
    void ExchangeFields(TMethodFields& fields) override;
    bool ReadsMetadataBesidesPatterns() const override { return false; }
};

}  // namespace morv
