#include "BatchMethod.h"

#include <string_view>

#include "BatchList.h"
#include "ItemStatus.h"
#include "MethodWords.h"
#include "RenInfo.h"
#include "StuffPaths.h"
#include "Utf8.h"
#include "uPreparedTags.h"

namespace morv {

// ---- TMethodValues ----

std::string TMethodValues::Value(const std::string& name) const {
    for (const auto& e : entries_)
        if (SameTextAscii(e.first, name)) return e.second;
    return {};
}

bool TMethodValues::Has(const std::string& name) const {
    for (const auto& e : entries_)
        if (SameTextAscii(e.first, name)) return true;
    return false;
}

void TMethodValues::SetValue(const std::string& name, const std::string& value) {
    for (auto& e : entries_)
        if (SameTextAscii(e.first, name)) {
            e.second = value;
            return;
        }
    entries_.emplace_back(name, value);
}

namespace {

// The older form's pairs as a name=value list.
void ReadLegacyValues(const std::string& text, TMethodValues& values) {
    std::vector<std::string> lines;
    ReadPropertyList(lines, text);
    values.Clear();
    for (const auto& line : lines) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            values.SetValue(line, "");
        else
            values.SetValue(line.substr(0, eq), line.substr(eq + 1));
    }
}

}  // namespace

// ---- TBatchMethod ----

TBatchMethod::TBatchMethod() = default;
TBatchMethod::~TBatchMethod() = default;

void TBatchMethod::Execute(TBatchList& items, bool testMode) {
    if (items.Count() > 0 && Active) Apply(items, testMode);
}

bool TBatchMethod::MatchesCondition(TRenInfo& item) {
    try {
        return Condition.Matches(item);
    } catch (const EConditionRegexException& e) {
        item.SetErrorCode(stInvalidRegex);
        item.ErrorMessage = e.what();
        return false;
    }
}

bool TBatchMethod::TakesItem(TRenInfo& item, bool invalidTags) {
    if (!MatchesCondition(item)) return false;
    if (!invalidTags) return true;
    if (item.ErrorCode == stOk) item.SetErrorCode(stInvalidTag);
    return false;
}

void TBatchMethod::LoadFromJSON(const TJSON& obj) {
    Description = JSONGetStr(obj, "description", "");
    Active = JSONGetBool(obj, "active", true);
    if (const TJSON* cond = JSONGetObject(obj, "condition")) Condition.LoadFromJSON(*cond);
}

TJSON TBatchMethod::SaveToJSON() const {
    TJSON obj = TJSON::object();
    obj["methodname"] = GetMethodId();
    if (!Description.empty()) obj["description"] = Description;
    obj["active"] = Active;
    if (Condition.GetActive()) obj["condition"] = Condition.SaveToJSON();
    return obj;
}

void TBatchMethod::LoadFromLegacyValues(const std::string& text) {
    TMethodValues values;
    ReadLegacyValues(text, values);
    Description = values.Value("methoddescription");
    const std::string active = values.Value("active");
    Active = active.empty() || active == "1";
    LoadFromStrings(values);
}

namespace {

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    for (;;) {
        size_t hit = text.find(from, pos);
        if (hit == std::string_view::npos) break;
        out.append(text, pos, hit - pos);
        out.append(to);
        pos = hit + from.size();
    }
    out.append(text, pos, std::string_view::npos);
    return out;
}

}  // namespace

std::string TBatchMethod::EscapeLineBreaks(const std::string& text) {
    return ReplaceAll(ReplaceAll(text, "\r", "$?$13$:$"), "\n", "$?$10$:$");
}

std::string TBatchMethod::UnescapeLineBreaks(const std::string& text) {
    return ReplaceAll(ReplaceAll(text, "$?$13$:$", "\r"), "$?$10$:$", "\n");
}

TJSON TBatchMethod::StringsToJSONArray(const std::vector<std::string>& strings) {
    TJSON arr = TJSON::array();
    for (const auto& s : strings) arr.push_back(s);
    return arr;
}

void TBatchMethod::JSONArrayToStrings(const TJSON* array, std::vector<std::string>& strings) {
    strings.clear();
    if (!array || !array->is_array()) return;
    for (const auto& el : *array) {
        if (el.is_string())
            strings.push_back(el.get<std::string>());
        else
            strings.push_back(el.dump());
    }
}

namespace {

const char* const kApplyToWords[] = {"name", "extension", "nameandextension"};

}  // namespace

std::string TBatchMethod::ApplyToToStr(TApplyTo value) {
    return WordOfValue<EApplyToException>(kApplyToWords, static_cast<int>(value), "ApplyTo");
}

TApplyTo TBatchMethod::StrToApplyTo(const std::string& text) {
    return static_cast<TApplyTo>(ValueOfWord<EApplyToException>(kApplyToWords, text, "ApplyTo", true));
}

// ---- the name part ----

std::size_t TBatchMethod::ExtensionDot(const std::string& name) {
    return NameExtensionDot(name);
}

std::string TBatchMethod::NamePartOf(const std::string& newName, bool isFile, TApplyTo applyTo) {
    if (!isFile || applyTo == TApplyTo::nameandextension) return newName;
    const std::size_t dot = ExtensionDot(newName);
    if (applyTo == TApplyTo::name) return dot == std::string::npos ? newName : newName.substr(0, dot);
    return dot == std::string::npos ? std::string() : newName.substr(dot + 1);
}

std::string TBatchMethod::WithNamePart(const std::string& newName, bool isFile, TApplyTo applyTo,
                                       const std::string& part) {
    if (!isFile || applyTo == TApplyTo::nameandextension) return part;
    const std::size_t dot = ExtensionDot(newName);
    if (applyTo == TApplyTo::name)
        return dot == std::string::npos ? part : part + newName.substr(dot);
    const std::string ext = (!part.empty() && part[0] == '.') ? part : "." + part;
    return (dot == std::string::npos ? newName : newName.substr(0, dot)) + ext;
}

std::string TBatchMethod::GetNamePart(const TRenInfo& item, TApplyTo applyTo) {
    return NamePartOf(item.NewName, item.isFile, applyTo);
}

void TBatchMethod::SetNamePart(TRenInfo& item, TApplyTo applyTo, const std::string& part) {
    item.NewName = WithNamePart(item.NewName, item.isFile, applyTo, part);
}

}  // namespace morv
