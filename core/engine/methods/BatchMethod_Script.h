#pragma once
// Script method: new names computed by a user's JavaScript function, run once per item
// by the script engine over the whole item list.
#include <cstdint>
#include <string>

#include "BatchMethod.h"

namespace morv {

class TBatchMethodScript : public TBatchMethod {
public:
    static constexpr const char* kDefaultScript = "return item.newBasename;";

    std::string Script = kDefaultScript;  // body of function(index, item)
    std::string PreScript;                // run once before the first item
    TApplyTo ApplyTo = TApplyTo::name;

    std::string GetDisplayName() const override;
    // Runs the script over every item (the condition is not consulted); a failed run
    // gives every item stInvalidScript with the run's error text.
    void Apply(TBatchList& items, bool testMode) override;
    void ExchangeFields(TMethodFields& fields) override;
    void FieldsLoaded(bool legacy) override;
};

}  // namespace morv
