/*
 * Gives clashing items of a batch new names, one strategy per rule class, and holds the table the
 * rules are made from. CreateRule copies the manager's texts into a new rule, Prepare turns the
 * start value into a counter or letters, and Resolve works from that state without changing it.
 * The number, character and sub-second rules treat the given item and later ones with the same
 * target, the ignore rule just the later ones, the pattern rules just the given item. New names go
 * through SetResolvedName, which collects the changed items for the runner.
 */
#include "NameCollisionRule.h"

#include <cstdio>
#include <limits>
#include <vector>

#include "BatchList.h"
#include "BatchMethod.h"
#include "FileNameKey.h"
#include "ItemStatus.h"
#include "RenInfo.h"
#include "StuffDates.h"
#include "Utf8.h"
#include "lang.h"
#include "uPreparedTags.h"

namespace morv {

namespace {

// The last part of the item's old path: its old name with extension.
std::string OldNameOf(const TRenInfo& item) {
    const auto sep = item.Filename.rfind('/');
    return sep == std::string::npos ? item.Filename : item.Filename.substr(sep + 1);
}

// Calls fn for every item from position `from` to the end whose new full path is the
// same target as `target`.
template <class Fn>
void ForEachSameTarget(TBatchList* items, int32_t from, const std::string& target, Fn fn) {
    if (!items) return;
    const int32_t count = items->Count();
    // Each target is compared just before fn may rename that item, and the walk never turns back,
    // so an item is handed over at most once per call.
    for (int32_t i = from < 0 ? 0 : from; i < count; ++i) {
        TRenInfo* other = items->GetItem(i);
        if (HasSameTarget(*other, target)) fn(*other);
    }
}

// printf-style formatting of the rule's format text, sized to fit.
std::string FormatNumbered(const std::string& format, const std::string& base, const std::string& sep,
                           int64_t n, const std::string& ext) {
    // The format's lld needs a long long, which int64_t need not be on every platform.
    const long long v = n;
    // The first call only measures; the buffer gets one more byte for the terminating null. Should
    // formatting fail, the plain number without leading zeros is used.
    const int len = std::snprintf(nullptr, 0, format.c_str(), base.c_str(), sep.c_str(), v, ext.c_str());
    if (len < 0) return base + sep + std::to_string(n) + ext;
    std::vector<char> buf(static_cast<size_t>(len) + 1);
    std::snprintf(buf.data(), buf.size(), format.c_str(), base.c_str(), sep.c_str(), v, ext.c_str());
    return std::string(buf.data(), static_cast<size_t>(len));
}

}  // namespace

// ---- TNameCollisionRule ----

TNameCollisionRule::TNameCollisionRule() = default;
TNameCollisionRule::~TNameCollisionRule() = default;

// Callers must come through here for a rename: an item missing from ResolvedItems would not have
// its target read again by the runner.
void TNameCollisionRule::SetResolvedName(TRenInfo& item, const std::string& newName, int32_t status) {
    item.NewName = newName;
    item.SetErrorCode(status);
    ResolvedItems.push_back(&item);
}

// Splits at the same dot as ExtensionOf, so base and extension joined give the whole name back.
// Without such a dot the name is all base and the extension is empty.
std::string TNameCollisionRule::BaseNameOf(const std::string& newName) {
    const size_t dot = TBatchMethod::ExtensionDot(newName);
    return dot == std::string::npos ? newName : newName.substr(0, dot);
}

std::string TNameCollisionRule::ExtensionOf(const std::string& newName) {
    const size_t dot = TBatchMethod::ExtensionDot(newName);
    return dot == std::string::npos ? std::string() : newName.substr(dot);
}

// ---- The kinds ----

void TNameCollisionRuleFail::Resolve(TRenInfo&, int32_t) {}

// The given item keeps its new name, hence index + 1; the later ones go back to their old folder
// and old name. If no later item has this target, nothing changes and ResolvedItems stays empty.
void TNameCollisionRuleIgnore::Resolve(TRenInfo& item, int32_t index) {
    const std::string target = item.GetNewFilename();
    ForEachSameTarget(Items, index + 1, target, [&](TRenInfo& other) {
        other.SetNewPath(other.Path());
        SetResolvedName(other, OldNameOf(other), stIgnoreOnDuplicate);
    });
}

// A start value of 007 gives Counter 7, Digits 3 and the format "%s%s%.3lld%s", so base IMG,
// separator _ and extension .jpg become IMG_007.jpg. A text such as abc counts from 1 but still
// sets the width by its length, giving 001.
void TNameCollisionRuleAppendNumber::Prepare() {
    int64_t value = 0;
    StartValueError.clear();
    if (TryStrToInt64(StartValue, value)) {
        Counter = value;
    } else {
        Counter = 1;
        // Digits alone (with a sign) that do not fit are a number all the same, not a text.
        const size_t from = !StartValue.empty() && (StartValue[0] == '+' || StartValue[0] == '-') ? 1 : 0;
        // The size test keeps a lone sign from passing as a number: the search from its end would
        // find no other character either.
        if (StartValue.size() > from &&
            StartValue.find_first_not_of("0123456789", from) == std::string::npos)
            StartValueError = "The start value " + StartValue + " of the collision rule is too large";
    }
    Digits = StartValue.empty() ? 3 : static_cast<int32_t>(Utf8Length(StartValue));
    Format = "%s%s%." + std::to_string(Digits) + "lld%s";
}

void TNameCollisionRuleAppendNumber::Resolve(TRenInfo& item, int32_t index) {
    // A copy is needed: the first item renamed is normally the given one, and the later items must
    // still be compared with its former target.
    const std::string target = item.GetNewFilename();
    // Counting starts again from Counter in each call, so every group of clashing items gets its
    // own run of numbers.
    int64_t n = Counter;
    bool past = false;  // the counter went past the largest number: the rest keep their names
    ForEachSameTarget(Items, index, target, [&](TRenInfo& other) {
        if (!StartValueError.empty()) {
            // The clash stays, and the item says why.
            if (other.ErrorMessage().empty()) other.SetErrorMessage(StartValueError);
            return;
        }
        if (past) return;
        SetResolvedName(other, FormatNumbered(Format, BaseNameOf(other.NewName), Separator, n,
                                              ExtensionOf(other.NewName)),
                        stOkCollisionRule);
        // Tested before counting on, as going past the largest int64_t would be undefined
        // behaviour. The item that gets this last number is still renamed.
        if (n == std::numeric_limits<int64_t>::max())
            past = true;
        else
            ++n;
    });
}

// Works like a carry from the right: AZ turns its Z into A and raises the A before it, giving BA.
// Only when every letter was the last one does the loop end and the text grow by one. The letters
// must already be in the case lowerCase names, as Prepare leaves them.
std::string TNameCollisionRuleAppendCharacter::NextLetters(std::string letters, bool lowerCase) {
    const char first = lowerCase ? 'a' : 'A', last = lowerCase ? 'z' : 'Z';
    for (size_t i = letters.size(); i-- > 0;) {
        if (letters[i] != last) {
            ++letters[i];
            return letters;
        }
        letters[i] = first;
    }
    letters.insert(letters.begin(), first);
    return letters;
}

void TNameCollisionRuleAppendCharacter::Prepare() {
    const std::string start = StartValue.empty() ? std::string("A") : StartValue;
    // The very first character decides the case, even if it is no letter: b-7C gives bc, while 7b
    // gives B.
    LowerCase = start[0] >= 'a' && start[0] <= 'z';
    // The letters of the start value (other characters skipped), in the case of its first.
    Letters.clear();
    for (char c : start) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c >= 'A' && c <= 'Z') Letters += LowerCase ? static_cast<char>(c - 'A' + 'a') : c;
    }
    if (Letters.empty()) Letters = LowerCase ? "a" : "A";
}

void TNameCollisionRuleAppendCharacter::Resolve(TRenInfo& item, int32_t index) {
    const std::string target = item.GetNewFilename();
    // A local copy, so that the next group of clashing items starts from the first suffix again.
    std::string letters = Letters;
    ForEachSameTarget(Items, index, target, [&](TRenInfo& other) {
        SetResolvedName(other, BaseNameOf(other.NewName) + Separator + letters + ExtensionOf(other.NewName),
                        stOkCollisionRule);
        letters = NextLetters(std::move(letters), LowerCase);
    });
}

// The suffix is each item's own sub-second text, with no counter behind it.
void TNameCollisionRuleAppendImgSubsec::Resolve(TRenInfo& item, int32_t index) {
    const std::string target = item.GetNewFilename();
    ForEachSameTarget(Items, index, target, [&](TRenInfo& other) {
        SetResolvedName(other,
                        BaseNameOf(other.NewName) + Separator + other.Subsecond() + ExtensionOf(other.NewName),
                        stOkCollisionRule);
    });
}

bool TNameCollisionRuleAppendPattern::ReadsMetadata() const { return PatternReadsMetadata(Pattern); }

// Changes the given item alone, with its position in the list as the item number for the pattern.
// An invalid pattern leaves the name as it is and records nothing in ResolvedItems.
void TNameCollisionRuleAppendPattern::Resolve(TRenInfo& item, int32_t index) {
    if (!IsValidTagPattern(Pattern)) return;
    const std::string value = EvaluateTagPattern(Pattern, item, index);
    SetResolvedName(item, BaseNameOf(item.NewName) + Separator + value + ExtensionOf(item.NewName),
                    stOkCollisionRule);
}

bool TNameCollisionRuleNewName::ReadsMetadata() const { return PatternReadsMetadata(Pattern); }

void TNameCollisionRuleNewName::Resolve(TRenInfo& item, int32_t index) {
    if (!IsValidTagPattern(Pattern)) return;
    const std::string value = EvaluateTagPattern(Pattern, item, index);
    // The old base and the separator play no part here; only the extension carries over from the
    // clashing name.
    SetResolvedName(item, value + ExtensionOf(item.NewName), stOkCollisionRule);
}

// ---- TNameCollisionRuleManager ----

namespace {

// Ties a row's class to its factory through one type parameter, so that IndexOfRule finds the same
// row a rule was created from.
template <class T>
TNameCollisionRuleInfo Row(std::string caption, std::string id) {
    return TNameCollisionRuleInfo{std::move(caption), std::move(id), std::type_index(typeid(T)),
                                  [] { return std::unique_ptr<TNameCollisionRule>(new T()); }};
}

}  // namespace

TNameCollisionRuleManager::TNameCollisionRuleManager() {
    // The fail row must stay first: the lookups fall back to index 0 when nothing matches.
    Rows.push_back(Row<TNameCollisionRuleFail>(lang::txtnamecollisionrule_fail(), "fail"));
    Rows.push_back(Row<TNameCollisionRuleIgnore>(lang::txtnamecollisionrule_ignore(), "ignore"));
    Rows.push_back(Row<TNameCollisionRuleAppendNumber>(lang::txtnamecollisionrule_appendnumber(), "append_number"));
    Rows.push_back(
        Row<TNameCollisionRuleAppendCharacter>(lang::txtnamecollisionrule_appendcharacter(), "append_character"));
    Rows.push_back(
        Row<TNameCollisionRuleAppendImgSubsec>(lang::txtnamecollisionrule_appendimgsubsec(), "append_imgsubsec"));
    Rows.push_back(Row<TNameCollisionRuleAppendPattern>(lang::txtnamecollisionrule_appendpattern(), "append_pattern"));
    Rows.push_back(Row<TNameCollisionRuleNewName>(lang::txtnamecollisionrule_newname(), "newname"));
}

std::unique_ptr<TNameCollisionRule> TNameCollisionRuleManager::CreateRule(const TNameCollisionRuleInfo& info) const {
    std::unique_ptr<TNameCollisionRule> rule = info.Factory();
    rule->Id = info.Id;
    // This replaces the rule's own default "_" even when the manager's separator is empty, so the
    // manager's texts must be set before rules are made.
    rule->Separator = Separator;
    rule->Pattern = Pattern;
    rule->StartValue = StartValue;
    return rule;
}

const TNameCollisionRuleInfo& TNameCollisionRuleManager::FindById(const std::string& id) const {
    // Only the id asked for is lower-cased, so the ids in the table must be written in lower case.
    const std::string lower = AsciiLowerCase(id);
    for (const auto& row : Rows)
        if (row.Id == lower) return row;
    return Rows[0];
}

const TNameCollisionRuleInfo& TNameCollisionRuleManager::FindByRule(const TNameCollisionRule& rule) const {
    return Rows[static_cast<size_t>(IndexOfRule(rule))];
}

int32_t TNameCollisionRuleManager::IndexOfRule(const TNameCollisionRule& rule) const {
    // typeid of a reference to a polymorphic object gives its actual class; a class derived from a
    // listed rule would therefore not match that rule's row.
    const std::type_index type(typeid(rule));
    for (size_t i = 0; i < Rows.size(); ++i)
        if (Rows[i].RuleClass == type) return static_cast<int32_t>(i);
    return 0;
}

const TNameCollisionRuleInfo& TNameCollisionRuleManager::GetRuleInfo(int32_t index) const {
    if (index < 0 || index >= Count())
        throw Exception(ListIndexOutOfBoundsText(index));
    return Rows[static_cast<size_t>(index)];
}

// A caption's position is also the index GetRuleInfo takes, so a choice from this list can be
// passed on directly.
std::vector<std::string> TNameCollisionRuleManager::GetCaptions() const {
    std::vector<std::string> captions;
    for (const auto& row : Rows) captions.push_back(row.Caption);
    return captions;
}

}  // namespace morv
