#pragma once
// New Case method.
#include <cstdint>
#include <set>
#include <string>

#include "BatchMethod.h"
#include "CaseChange.h"
#include "StuffPositions.h"

namespace morv {

MORV_DECLARE_EXCEPTION(ENewCaseException)

enum class TNewCaseLocation : std::uint8_t {
    all = 0,
    firstletter = 1,
    firstletter_word = 2,
    pattern = 3,
    position = 4
};

// Read only, from method files older than the two enumerations above.
enum class TCaseType : std::uint8_t {
    lowercase = 0,
    uppercase = 1,
    lowercase_firstletter = 2,
    uppercase_firstletter = 3,
    lowercase_firstletter_word = 4,
    uppercase_firstletter_word = 5,
    lowercase_pattern = 6,
    uppercase_pattern = 7,
    invert = 8
};

// Word converters: lower-case the word first, empty gives value 0, unknown raises.
std::string NewCaseTypeToStr(TNewCaseType value);
TNewCaseType StrToNewCaseType(const std::string& word);
std::string NewCaseLocationToStr(TNewCaseLocation value);
TNewCaseLocation StrToNewCaseLocation(const std::string& word);
TCaseType StrToCaseType(const std::string& word);
// The two new options an older case type stands for.
void CaseTypeToNewCase(TCaseType value, TNewCaseType& caseType, TNewCaseLocation& location);

class TBatchMethodNewCase : public TBatchMethod {
public:
    TNewCaseType NewCaseType = TNewCaseType::lower;
    TNewCaseLocation NewCaseLocation = TNewCaseLocation::all;
    TApplyTo ApplyTo = TApplyTo::name;
    std::string Pattern;
    bool RegularExpressions = false;
    std::string PosStart;
    std::string PosCount;

    // The case change: lower, upper, inverse or title case of a UTF-8 text; title case
    // uses the word separators and title-case exceptions of the settings.
    static std::string ChangeCase(const std::string& text, TNewCaseType caseType);
    // Title case with explicit separator bytes and exception words (lower case).
    static std::string TitleCase(const std::string& text, const TCharSet& separators,
                                 const std::set<std::string>& exceptions);

    std::string GetDisplayName() const override;
    void Apply(TBatchList& items, bool testMode) override;
    void ExchangeFields(TMethodFields& fields) override;
    bool ReadsMetadataBesidesPatterns() const override { return false; }
};

}  // namespace morv
