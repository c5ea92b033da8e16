#pragma once
// Remove method: removes a range, what a pattern finds, accents, a class of characters or
// listed characters from the name part.
#include <cstdint>
#include <string>

#include "BatchMethod.h"

namespace morv {

enum class TRemoveType : std::uint8_t {
    position = 0,
    pattern = 1,
    diacritics = 2,
    wordchars = 3,
    nonwordchars = 4,
    uppercase = 5,
    lowercase = 6,
    charlist = 7,
    numbers = 8,
    notnumbers = 9
};

enum class TRemoveLocation : std::uint8_t { anywhere = 0, start = 1, end = 2 };

// Words matched exactly; an unknown word reads as position and anywhere.
std::string RemoveTypeToStr(TRemoveType value);
TRemoveType StrToRemoveType(const std::string& word);
std::string RemoveLocationToStr(TRemoveLocation value);
TRemoveLocation StrToRemoveLocation(const std::string& word);

class TBatchMethodRemove : public TBatchMethod {
public:
    TRemoveType RemoveType = TRemoveType::position;
    std::string Start = "1";
    std::string Count = "1";
    std::string Pattern;
    std::string CharList;
    std::string CharExceptions;
    bool Backwards = false;
    bool CaseSensitive = false;
    TApplyTo ApplyTo = TApplyTo::name;
    bool RegularExpressions = false;
    TRemoveLocation Location = TRemoveLocation::anywhere;

    // The expression of the kinds that remove by a regular expression; empty for the others.
    std::string BuildExpression() const;

    std::string GetDisplayName() const override;
    void Apply(TBatchList& items, bool testMode) override;
    void ExchangeFields(TMethodFields& fields) override;
    bool ReadsMetadataBesidesPatterns() const override { return false; }
    void FieldsLoaded(bool legacy) override;

private:
    void ApplyPlainPattern(TBatchList& items);
};

}  // namespace morv
