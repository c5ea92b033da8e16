#pragma once
// List method: line n of a list of new names (each may be a tag pattern) renames item n.
#include <cstdint>
#include <string>
#include <vector>

#include "BatchMethod.h"

namespace morv {

class TBatchMethodList : public TBatchMethod {
public:
    std::vector<std::string> NewNames;
    TApplyTo ApplyTo = TApplyTo::name;

    std::string GetDisplayName() const override;
    // Every item takes part: the condition is not consulted.
    void Apply(TBatchList& items, bool testMode) override;
    void ExchangeFields(TMethodFields& fields) override;
    bool ReadsMetadataBesidesPatterns() const override { return false; }

    // Lines of a text broken at CR LF, CR or LF; a break at the very end opens no
    // further line, so "" gives none and "a\r\n" gives one.
    static std::vector<std::string> SplitLines(const std::string& text);
    // Every line followed by CR LF.
    static std::string JoinLines(const std::vector<std::string>& lines);
};

}  // namespace morv
