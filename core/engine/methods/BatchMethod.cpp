/*
 * Holds what batch methods share: running behind a switch and a condition, loading and saving
 * settings, and reading or replacing one part of a new name. A kind names its stored fields once,
 * in ExchangeFields, and the visitor passed to it decides what happens to them. Four visitors load
 * or save the JSON form and the older name=value form, taking a field according to its form flags;
 * a fifth only looks for tag patterns that may need metadata. After either kind of load,
 * FieldsLoaded is called once the fields are filled.
 */
#include "BatchMethod.h"

#include <string_view>

#include "BatchList.h"
#include "BatchMethod_List.h"
#include "ItemStatus.h"
#include "MethodFields.h"
#include "MethodWords.h"
#include "RenInfo.h"
#include "StuffDates.h"
#include "StuffPaths.h"
#include "Utf8.h"
#include "uPreparedTags.h"

namespace morv {

// ---- TMethodValues ----

std::string TMethodValues::Value(const std::string& name) const {
    // Names match without regard to ASCII case. A missing name and an empty value both give empty
    // text; Has tells them apart.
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
    // Setting a name again replaces its value but leaves its place and first spelling, so no name
    // is held twice.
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
        // Splits at the first '=', so "mask=a=b" gives the value "a=b". A line without one becomes
        // a name with an empty value, and of repeated names the last value stays.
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
    // Apply is not reached from here with an empty list or a method that is switched off.
    if (items.Count() > 0 && Active) Apply(items, testMode);
}

namespace {

// Walks a kind's stored fields and notes whether some text of them is a tag pattern that
// may read metadata. Texts that the kind does not use as patterns only make it say yes
// where no is possible, never the other way.
class TMetadataPatternScan : public TMethodFields {
public:
    bool Reads = false;
    // The form flags are ignored, so a pattern counts even if its field is kept in just one of the
    // forms.
    void Text(const char*, std::string& field, unsigned) override { Look(field); }
    void Block(const char*, std::string& field, unsigned) override { Look(field); }
    void Flag(const char*, bool&, unsigned) override {}
    void Number(const char*, std::int32_t&, std::int32_t, unsigned) override {}
    void LinesInText(const char*, std::vector<std::string>& field, unsigned) override { LookAll(field); }
    void LinesInArray(const char*, std::vector<std::string>& field, unsigned) override { LookAll(field); }
    void Word(const char*, const std::function<std::optional<std::string>()>&, const std::function<void(const std::string&)>&,
              unsigned, const char*) override {}

private:
    void Look(const std::string& text) {
        if (!Reads) Reads = PatternReadsMetadata(text);
    }
    void LookAll(const std::vector<std::string>& lines) {
        for (const std::string& line : lines) Look(line);
    }
};

}  // namespace

bool TBatchMethod::NeedsMetadata() {
    if (!Active) return false;
    // The fields are walked only if both direct answers are no. The scan changes none of them,
    // though ExchangeFields hands them out as writable.
    if (ReadsMetadataBesidesPatterns() || Condition.ReadsMetadata()) return true;
    TMetadataPatternScan scan;
    ExchangeFields(scan);
    return scan.Reads;
}

bool TBatchMethod::MatchesCondition(TRenInfo& item) {
    try {
        return Condition.Matches(item);
    } catch (const EConditionRegexException& e) {
        // A bad expression is recorded on the item and counts as no match, so the caller can go on
        // with the next item. Other exceptions pass through.
        item.SetErrorCode(stInvalidRegex);
        item.SetErrorMessage(e.what());
        return false;
    }
}

bool TBatchMethod::TakesItem(TRenInfo& item, bool invalidTags) {
    // The condition is tested first, so an item it turns down gets no invalid-tag error. An error
    // already on the item is kept, since only stOk is overwritten.
    if (!MatchesCondition(item)) return false;
    if (!invalidTags) return true;
    if (item.ErrorCode == stOk) item.SetErrorCode(stInvalidTag);
    return false;
}

// ---- the stored fields in each form ----

void TMethodFields::Part(TApplyTo& field, unsigned forms) {
    // The callbacks turn the enum into its word and back, so a visitor can store it without
    // knowing the type. They hold the field by reference and must not be kept beyond this call.
    Word(
        "applyto", [&]() -> std::optional<std::string> { return TBatchMethod::ApplyToToStr(field); },
        [&](const std::string& w) { field = TBatchMethod::StrToApplyTo(w); }, forms);
}

namespace {

using TSaveWord = std::function<std::optional<std::string>()>;
using TLoadWord = std::function<void(const std::string&)>;

// Fills fields from the older form. A name that is not there reads as empty text: a flag becomes
// false, a number its default, and a word is loaded from "". A field whose flags lack ffLegacyLoad
// keeps its value. The values must outlive the visitor.
class TLegacyLoad : public TMethodFields {
public:
    explicit TLegacyLoad(const TMethodValues& values) : values_(values) {}
    void Text(const char* key, std::string& field, unsigned forms) override {
        if (forms & ffLegacyLoad) field = values_.Value(key);
    }
    void Block(const char* key, std::string& field, unsigned forms) override {
        if (forms & ffLegacyLoad) field = TBatchMethod::UnescapeLineBreaks(values_.Value(key));
    }
    void Flag(const char* key, bool& field, unsigned forms) override {
        if (forms & ffLegacyLoad) field = values_.Value(key) == "1";
    }
    void Number(const char* key, std::int32_t& field, std::int32_t def, unsigned forms) override {
        if (forms & ffLegacyLoad) field = StrToIntDef(values_.Value(key), def);
    }
    void LinesInText(const char* key, std::vector<std::string>& field, unsigned forms) override {
        // Unescaping has to come before the split, because in this form the line breaks are stored
        // as marks within one value.
        if (forms & ffLegacyLoad)
            field = TBatchMethodList::SplitLines(TBatchMethod::UnescapeLineBreaks(values_.Value(key)));
    }
    void LinesInArray(const char* key, std::vector<std::string>& field, unsigned forms) override {
        LinesInText(key, field, forms);
    }
    void Word(const char* key, const TSaveWord&, const TLoadWord& load, unsigned forms, const char*) override {
        if (forms & ffLegacyLoad) load(values_.Value(key));
    }

private:
    const TMethodValues& values_;
};

// Writes the older form, where a value has to stay on one line; blocks and line lists are
// therefore escaped.
class TLegacySave : public TMethodFields {
public:
    explicit TLegacySave(TMethodValues& values) : values_(values) {}
    void Text(const char* key, std::string& field, unsigned forms) override {
        if (Takes(forms)) values_.SetValue(key, field);
    }
    void Block(const char* key, std::string& field, unsigned forms) override {
        if (Takes(forms)) values_.SetValue(key, TBatchMethod::EscapeLineBreaks(field));
    }
    void Flag(const char* key, bool& field, unsigned forms) override {
        if (Takes(forms)) values_.SetValue(key, field ? "1" : "0");
    }
    void Number(const char* key, std::int32_t& field, std::int32_t, unsigned forms) override {
        if (Takes(forms)) values_.SetValue(key, std::to_string(field));
    }
    void LinesInText(const char* key, std::vector<std::string>& field, unsigned forms) override {
        if (Takes(forms)) values_.SetValue(key, TBatchMethod::EscapeLineBreaks(TBatchMethodList::JoinLines(field)));
    }
    void LinesInArray(const char* key, std::vector<std::string>& field, unsigned forms) override {
        LinesInText(key, field, forms);
    }
    void Word(const char* key, const TSaveWord& save, const TLoadWord&, unsigned forms, const char*) override {
        if (!Takes(forms)) return;
        // No word from save means that the entry is left out, not written empty.
        if (std::optional<std::string> w = save()) values_.SetValue(key, *w);
    }

private:
    bool Takes(unsigned forms) const { return Writes(forms, ffLegacySave); }
    TMethodValues& values_;
};

// A missing key gives empty text, false or the given default, so a field that is taken does not
// keep its earlier value. Blocks need no unescaping, as JSON strings can carry line breaks.
class TJsonLoad : public TMethodFields {
public:
    explicit TJsonLoad(const TJSON& obj) : obj_(obj) {}
    void Text(const char* key, std::string& field, unsigned forms) override {
        if (forms & ffJsonLoad) field = JSONGetStr(obj_, key, "");
    }
    void Block(const char* key, std::string& field, unsigned forms) override { Text(key, field, forms); }
    void Flag(const char* key, bool& field, unsigned forms) override {
        if (forms & ffJsonLoad) field = JSONGetBool(obj_, key, false);
    }
    void Number(const char* key, std::int32_t& field, std::int32_t def, unsigned forms) override {
        if (forms & ffJsonLoad) field = JSONGetInt(obj_, key, def);
    }
    void LinesInText(const char* key, std::vector<std::string>& field, unsigned forms) override {
        if (forms & ffJsonLoad) field = TBatchMethodList::SplitLines(JSONGetStr(obj_, key, ""));
    }
    void LinesInArray(const char* key, std::vector<std::string>& field, unsigned forms) override {
        if (!(forms & ffJsonLoad)) return;
        const TJSON* value = JSONFind(obj_, key);
        // Checked here because JSONArrayToStrings would turn a wrong type into an empty list
        // without an error. A missing key is allowed and empties the field.
        if (value && !value->is_array()) throw EJSONInvalidCast(kInvalidTypeCastText);
        TBatchMethod::JSONArrayToStrings(value, field);
    }
    void Word(const char* key, const TSaveWord&, const TLoadWord& load, unsigned forms,
              const char* jsonDefault) override {
        if (forms & ffJsonLoad) load(JSONGetStr(obj_, key, jsonDefault));
    }

private:
    const TJSON& obj_;
};

// Adds to an object that SaveToJSON has begun. An equal key is overwritten, so a field must not be
// called "methodname", "description", "active" or "condition".
class TJsonSave : public TMethodFields {
public:
    explicit TJsonSave(TJSON& obj) : obj_(obj) {}
    void Text(const char* key, std::string& field, unsigned forms) override {
        if (Takes(forms)) obj_[key] = field;
    }
    void Block(const char* key, std::string& field, unsigned forms) override { Text(key, field, forms); }
    void Flag(const char* key, bool& field, unsigned forms) override {
        if (Takes(forms)) obj_[key] = field;
    }
    void Number(const char* key, std::int32_t& field, std::int32_t, unsigned forms) override {
        if (Takes(forms)) obj_[key] = field;
    }
    void LinesInText(const char* key, std::vector<std::string>& field, unsigned forms) override {
        if (Takes(forms)) obj_[key] = TBatchMethodList::JoinLines(field);
    }
    void LinesInArray(const char* key, std::vector<std::string>& field, unsigned forms) override {
        if (Takes(forms)) obj_[key] = TBatchMethod::StringsToJSONArray(field);
    }
    void Word(const char* key, const TSaveWord& save, const TLoadWord&, unsigned forms, const char*) override {
        if (!Takes(forms)) return;
        if (std::optional<std::string> w = save()) obj_[key] = *w;
    }

private:
    bool Takes(unsigned forms) const { return Writes(forms, ffJsonSave); }
    TJSON& obj_;
};

}  // namespace

void TBatchMethod::LoadFromJSON(const TJSON& obj) {
    Description = JSONGetStr(obj, "description", "");
    Active = JSONGetBool(obj, "active", true);
    // Without a condition in the object, the present one stays as it is.
    if (const TJSON* cond = JSONGetObject(obj, "condition")) Condition.LoadFromJSON(*cond);
    TJsonLoad fields(obj);
    ExchangeFields(fields);
    FieldsLoaded(false);
}

TJSON TBatchMethod::SaveToJSON() const {
    TJSON obj = TJSON::object();
    obj["methodname"] = GetMethodId();
    if (!Description.empty()) obj["description"] = Description;
    obj["active"] = Active;
    if (Condition.GetActive()) obj["condition"] = Condition.SaveToJSON();
    TJsonSave fields(obj);
    // ExchangeFields is not const because loading writes through it. The save visitor must only
    // read the fields, as callers rely on a const method.
    const_cast<TBatchMethod*>(this)->ExchangeFields(fields);
    return obj;
}

void TBatchMethod::LoadFromStrings(const TMethodValues& values) {
    TLegacyLoad fields(values);
    ExchangeFields(fields);
    FieldsLoaded(true);
}

void TBatchMethod::SaveToStrings(TMethodValues& values) const {
    TLegacySave fields(values);
    const_cast<TBatchMethod*>(this)->ExchangeFields(fields);
}

void TBatchMethod::LoadFromLegacyValues(const std::string& text) {
    TMethodValues values;
    ReadLegacyValues(text, values);
    Description = values.Value("methoddescription");
    const std::string active = values.Value("active");
    // A missing or empty entry means active, matching the JSON default; text other than "1"
    // switches the method off.
    Active = active.empty() || active == "1";
    LoadFromStrings(values);
}

namespace {

// Goes through the source once from left to right, so text just put in is not searched again. The
// searched text must not be empty: it would be found at the same place each time and the loop
// would not end.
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
    // 13 and 10 are the character codes of CR and LF. The marks hold neither character, so the
    // second pass leaves those of the first alone.
    return ReplaceAll(ReplaceAll(text, "\r", "$?$13$:$"), "\n", "$?$10$:$");
}

std::string TBatchMethod::UnescapeLineBreaks(const std::string& text) {
    return ReplaceAll(ReplaceAll(text, "$?$13$:$", "\r"), "$?$10$:$", "\n");
}

TJSON TBatchMethod::StringsToJSONArray(const std::vector<std::string>& strings) { return StringsToArray(strings); }

void TBatchMethod::JSONArrayToStrings(const TJSON* array, std::vector<std::string>& strings) {
    strings.clear();
    if (!array || !array->is_array()) return;
    for (const auto& el : *array) {
        // Elements of another type are kept as their JSON text, 5 as "5" and true as "true", so
        // the number of lines stays the same.
        if (el.is_string())
            strings.push_back(el.get<std::string>());
        else
            strings.push_back(el.dump());
    }
}

namespace {

// The place of a word is the numeric value of its TApplyTo, in both directions, so the order must
// follow the enum. The words are stored in saved methods and cannot be renamed freely.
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
    // A folder's name is taken whole. For a file "photo.jpg" the dot is at 5: the name part is
    // "photo" and the extension "jpg", without the dot. With no dot the extension is empty.
    if (!isFile || applyTo == TApplyTo::nameandextension) return newName;
    const std::size_t dot = ExtensionDot(newName);
    if (applyTo == TApplyTo::name) return dot == std::string::npos ? newName : newName.substr(0, dot);
    return dot == std::string::npos ? std::string() : newName.substr(dot + 1);
}

std::string TBatchMethod::WithNamePart(const std::string& newName, bool isFile, TApplyTo applyTo,
                                       const std::string& part) {
    // Puts back what NamePartOf took out with the same arguments. In "photo.jpg" the name part "x"
    // gives "x.jpg". An extension may come with or without its dot: "png" and ".png" both give
    // "photo.png", and "readme" with "txt" becomes "readme.txt".
    if (!isFile || applyTo == TApplyTo::nameandextension) return part;
    const std::size_t dot = ExtensionDot(newName);
    if (applyTo == TApplyTo::name)
        return dot == std::string::npos ? part : part + newName.substr(dot);
    const std::string ext = (!part.empty() && part[0] == '.') ? part : "." + part;
    return (dot == std::string::npos ? newName : newName.substr(0, dot)) + ext;
}

std::string TBatchMethod::GetNamePart(const TRenInfo& item, TApplyTo applyTo) {
    // Reads NewName, which SetNamePart also writes, so a method builds on what earlier ones left
    // there.
    return NamePartOf(item.NewName, item.isFile, applyTo);
}

void TBatchMethod::SetNamePart(TRenInfo& item, TApplyTo applyTo, const std::string& part) {
    item.NewName = WithNamePart(item.NewName, item.isFile, applyTo, part);
}

TPreparedTags* TBatchMethod::PreparedPosition(const std::string& text) {
    // An empty position counts as "1".
    return GetPreparedTags(text.empty() ? std::string("1") : text);
}

}  // namespace morv
