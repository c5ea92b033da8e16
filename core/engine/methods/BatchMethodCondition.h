#pragma once
// Condition that restricts a method to matching items.
#include <cstdint>
#include <memory>
#include <string>

#include "JsonUtil.h"

#include "Exception.h"
#include "RegexSearch.h"

namespace morv {

class TRenInfo;
class TRegex;

MORV_DECLARE_EXCEPTION(EConditionException)

enum class TConditionField : int {
    name = 0,
    newname = 1,
    ext = 2,
    newext = 3,
    path = 4,
    pathandname = 5,
    newpathandname = 6
};

enum class TConditionMatchType : int {
    contains = 0,
    startswith = 1,
    endswith = 2,
    equals = 3,
    regex = 4,
    lengthshorter = 5,
    lengthlonger = 6
};

std::string ConditionFieldToStr(TConditionField value);
TConditionField StrToConditionField(const std::string& word);
std::string ConditionMatchTypeToStr(TConditionMatchType value);
TConditionMatchType StrToConditionMatchType(const std::string& word);

// A regular expression the engine rejected, with the engine's message.
using EConditionRegexException = ERegexCompileError;

class TBatchMethodCondition {
public:
    TBatchMethodCondition();
    ~TBatchMethodCondition();
    TBatchMethodCondition(const TBatchMethodCondition&) = delete;
    TBatchMethodCondition& operator=(const TBatchMethodCondition&) = delete;

    bool GetActive() const { return active_; }
    void SetActive(bool value);
    const std::string& GetPattern() const { return pattern_; }
    void SetPattern(const std::string& value);
    TConditionMatchType GetMatchType() const { return matchType_; }
    void SetMatchType(TConditionMatchType value);

    TConditionField Field = TConditionField::name;
    bool NotMatching = false;

    // Frees the compiled expression and prepares what the match type needs.
    void Prepare();
    // An inactive condition or an empty pattern matches every item. A regular
    // expression that does not compile, or a match the engine cannot finish, raises
    // EConditionRegexException.
    bool Matches(const TRenInfo& item);
    // Whether the tested field comes from the item's metadata.
    bool ReadsMetadata() const;
    // The tested text of an item for the field.
    static std::string FieldText(const TRenInfo& item, TConditionField field);
    // Tests a text directly.
    bool MatchesText(const std::string& value);

    void LoadFromJSON(const TJSON& obj);
    TJSON SaveToJSON() const;

private:
    bool active_ = false;
    std::string pattern_;
    TConditionMatchType matchType_ = TConditionMatchType::contains;
    std::unique_ptr<TRegex> regex_;
    std::int32_t lengthLimit_ = 0;
};

}  // namespace morv
