/*
 * Decides whether an item passes a method's condition: FieldText picks one text of the item,
 * MatchesText compares it with the pattern by the match type, and NotMatching can invert the
 * result. The setters for pattern, match type and active flag each call Prepare, which rebuilds
 * the compiled expression or the length limit, so this work is not repeated for each item. Loading
 * goes through the same setters and sets the active flag last.
 */
#include "BatchMethodCondition.h"

#include <cctype>
#include <climits>

#include "Regex.h"
#include "RenInfo.h"
#include "StuffPaths.h"
#include "Utf8.h"

namespace morv {

namespace {


struct TFieldWord {
    const char* word;
    TConditionField value;
};
// Both conversions search this table. The words must be lower case, because StrToConditionField
// lowers its input but not the table's word.
const TFieldWord kFields[] = {
    {"name", TConditionField::name},
    {"newname", TConditionField::newname},
    {"ext", TConditionField::ext},
    {"newext", TConditionField::newext},
    {"path", TConditionField::path},
    {"pathandname", TConditionField::pathandname},
    {"newpathandname", TConditionField::newpathandname},
};

struct TMatchWord {
    const char* word;
    TConditionMatchType value;
};
const TMatchWord kMatches[] = {
    {"contains", TConditionMatchType::contains},
    {"startswith", TConditionMatchType::startswith},
    {"endswith", TConditionMatchType::endswith},
    {"equals", TConditionMatchType::equals},
    {"regex", TConditionMatchType::regex},
    {"lengthshorter", TConditionMatchType::lengthshorter},
    {"lengthlonger", TConditionMatchType::lengthlonger},
};

// Decimal integer with an optional sign that fits 32 bits, else 0.
std::int32_t IntOrZero(const std::string& s) {
    size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    if (i == s.size()) return 0;
    // The bound is tested after every digit, so v stays far below the 64-bit limit however long
    // the text is. One more than INT_MAX passes here because "-2147483648" is valid; the same
    // digits without the minus are turned to 0 by the range test after the loop.
    long long v = 0;
    for (; i < s.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return 0;
        v = v * 10 + (s[i] - '0');
        if (v > static_cast<long long>(INT_MAX) + 1) return 0;
    }
    if (neg) v = -v;
    if (v > INT_MAX || v < INT_MIN) return 0;
    return static_cast<std::int32_t>(v);
}

// The extension of a name without its dot; a name whose only dot is its first
// character has none.
std::string ExtNoDot(const std::string& name) {
    const size_t dot = NameExtensionDot(name);
    if (dot == std::string::npos) return {};
    return name.substr(dot + 1);
}

}  // namespace

// ---- word conversions ----

std::string ConditionFieldToStr(TConditionField value) {
    for (const auto& f : kFields)
        if (f.value == value) return f.word;
    // Reached only by a number cast to the enum that no table row holds.
    throw EConditionException("Unknown ConditionField (" + std::to_string(static_cast<int>(value)) + ")");
}

TConditionField StrToConditionField(const std::string& word) {
    const std::string w = AsciiLowerCase(word);
    // An object without the key arrives here as "", the default LoadFromJSON passes, and so tests
    // the name.
    if (w.empty()) return TConditionField::name;
    for (const auto& f : kFields)
        if (w == f.word) return f.value;
    throw EConditionException("Unknown ConditionField (" + w + ")");
}

std::string ConditionMatchTypeToStr(TConditionMatchType value) {
    for (const auto& m : kMatches)
        if (m.value == value) return m.word;
    throw EConditionException("Unknown ConditionMatchType (" + std::to_string(static_cast<int>(value)) + ")");
}

TConditionMatchType StrToConditionMatchType(const std::string& word) {
    const std::string w = AsciiLowerCase(word);
    if (w.empty()) return TConditionMatchType::contains;
    for (const auto& m : kMatches)
        if (w == m.word) return m.value;
    throw EConditionException("Unknown ConditionMatchType (" + w + ")");
}

// ---- TBatchMethodCondition ----

TBatchMethodCondition::TBatchMethodCondition() = default;
TBatchMethodCondition::~TBatchMethodCondition() = default;

void TBatchMethodCondition::SetActive(bool value) {
    active_ = value;
    Prepare();
}

void TBatchMethodCondition::SetPattern(const std::string& value) {
    pattern_ = value;
    Prepare();
}

void TBatchMethodCondition::SetMatchType(TConditionMatchType value) {
    matchType_ = value;
    Prepare();
}

void TBatchMethodCondition::Prepare() {
    // The old expression has to go first: MatchesText compiles only when regex_ is null, so one
    // left over from an earlier pattern would go on being used.
    regex_.reset();
    // lengthLimit_ may keep an old value here. MatchesText returns before reading it while the
    // condition is inactive, and SetActive prepares again.
    if (!active_) return;
    switch (matchType_) {
        case TConditionMatchType::regex:
            // The second argument asks for matching without regard to case.
            regex_ = std::make_unique<TRegex>(pattern_, true);
            break;
        case TConditionMatchType::lengthshorter:
        case TConditionMatchType::lengthlonger:
            // Text that is not a whole number, such as "12a", gives the limit 0, with which both
            // length tests are false.
            lengthLimit_ = IntOrZero(std::string(TrimControls(pattern_)));
            break;
        default:
            break;
    }
}

std::string TBatchMethodCondition::FieldText(const TRenInfo& item, TConditionField field) {
    switch (field) {
        case TConditionField::name: return item.Name;
        case TConditionField::newname: return item.NewName;
        case TConditionField::ext:
            // item.Extension is stored with its dot, which substr(1) drops. The empty test is
            // needed because substr(1) on an empty string throws.
            return Utf8Copy(item.Extension.empty() ? std::string() : item.Extension.substr(1), 1, 255);
        case TConditionField::newext: return Utf8Copy(ExtNoDot(item.NewName), 1, 255);
        case TConditionField::path: return item.Path;
        case TConditionField::pathandname: return item.Filename;
        case TConditionField::newpathandname: return item.GetNewFilename();
    }
    return {};
}

bool TBatchMethodCondition::ReadsMetadata() const {
    if (!active_ || pattern_.empty()) return false;
    // There is no default branch on purpose of safety for new fields: a field not listed here
    // counts as metadata, so NeedsMetadata asks for a read until the field is added to the list.
    switch (Field) {
        case TConditionField::name:
        case TConditionField::newname:
        case TConditionField::ext:
        case TConditionField::newext:
        case TConditionField::path:
        case TConditionField::pathandname:
        case TConditionField::newpathandname: return false;
    }
    return true;
}

// The early return spares building the field text. It also comes before NotMatching, so an
// inactive condition or an empty pattern accepts the item even when NotMatching is set.
bool TBatchMethodCondition::Matches(const TRenInfo& item) {
    if (!active_ || pattern_.empty()) return true;
    return MatchesText(FieldText(item, Field));
}

bool TBatchMethodCondition::MatchesText(const std::string& value) {
    if (!active_ || pattern_.empty()) return true;
    bool result = false;
    switch (matchType_) {
        case TConditionMatchType::contains:
            result = Utf8LowerCase(value).find(Utf8LowerCase(pattern_)) != std::string::npos;
            break;
        case TConditionMatchType::startswith: {
            const std::string v = Utf8LowerCase(value), p = Utf8LowerCase(pattern_);
            // No length test is needed: compare cuts the range to what v has, so "ab" against the
            // pattern "abc" is simply unequal.
            result = v.compare(0, p.size(), p) == 0;
            break;
        }
        case TConditionMatchType::endswith: {
            const std::string v = Utf8LowerCase(value), p = Utf8LowerCase(pattern_);
            // The length test must come first. With a longer pattern the unsigned subtraction
            // would wrap to a huge start index and compare would throw.
            result = v.size() >= p.size() && v.compare(v.size() - p.size(), p.size(), p) == 0;
            break;
        }
        case TConditionMatchType::equals:
            result = SameTextAscii(value, pattern_);
            break;
        case TConditionMatchType::regex:
            if (!regex_) regex_ = std::make_unique<TRegex>(pattern_, true);
            result = regex_->Exec(value);
            break;
        case TConditionMatchType::lengthshorter:
            // Both length tests are strict: with the limit 5, a size of 4 is shorter, 6 is longer
            // and 5 is neither.
            result = lengthLimit_ > 0 && static_cast<long long>(value.size()) < lengthLimit_;
            break;
        case TConditionMatchType::lengthlonger:
            result = lengthLimit_ > 0 && static_cast<long long>(value.size()) > lengthLimit_;
            break;
    }
    // The inversion also covers an unusable length limit: its false result becomes true, so with
    // NotMatching every tested text matches.
    return NotMatching ? !result : result;
}

// An unknown field or match word raises midway, leaving the values set before it changed and the
// later ones as they were.
void TBatchMethodCondition::LoadFromJSON(const TJSON& obj) {
    SetPattern(JSONGetStr(obj, "pattern", ""));
    Field = StrToConditionField(JSONGetStr(obj, "field", ""));
    SetMatchType(StrToConditionMatchType(JSONGetStr(obj, "match", "")));
    NotMatching = JSONGetBool(obj, "notmatching", false);
    // Comes last so that the final Prepare sees the new pattern and match type together. On a
    // condition that was inactive, the earlier setters prepare nothing.
    SetActive(JSONGetBool(obj, "active", false));
}

TJSON TBatchMethodCondition::SaveToJSON() const {
    TJSON obj = TJSON::object();
    obj["pattern"] = pattern_;
    obj["field"] = ConditionFieldToStr(Field);
    obj["match"] = ConditionMatchTypeToStr(matchType_);
    obj["notmatching"] = NotMatching;
    obj["active"] = active_;
    return obj;
}

}  // namespace morv
