#pragma once
// Trim method: chosen characters stripped from the start, the end or both ends of the
// name part, or removed everywhere.
#include <cstdint>
#include <string>

#include "BatchMethod.h"

namespace morv {

MORV_DECLARE_EXCEPTION(ETrimLocationException)

enum class TTrimLocation : std::uint8_t { start_and_end = 0, start = 1, end = 2, all = 3 };

// "start_and_end", "start", "end", "all"; raises "Unknown Location (%d)".
std::string TrimLocationToStr(TTrimLocation value);
// Read in lower case; empty gives start_and_end; raises "Location not recognized (%s)".
TTrimLocation StrToTrimLocation(const std::string& word);

class TBatchMethodTrim : public TBatchMethod {
public:
    static constexpr const char* DefaultCharacters = " .,_-";

    std::string Characters = DefaultCharacters;
    TTrimLocation Location = TTrimLocation::start_and_end;
    TApplyTo ApplyTo = TApplyTo::name;
    bool CaseSensitive = false;
    bool InverseMatch = false;

    // The text trimmed by the options (characters compared as whole code points).
    std::string TrimText(const std::string& text) const;

    std::string GetDisplayName() const override;
    void Apply(TBatchList& items, bool testMode) override;
    void ExchangeFields(TMethodFields& fields) override;
    bool ReadsMetadataBesidesPatterns() const override { return false; }
    void FieldsLoaded(bool legacy) override;
};

}  // namespace morv
