/*
 * Turns the text of one tag into a flat list of named rows and back. Load has the text parsed and
 * lists the tag, its fallbacks, its parameters and then each modifier with its arguments. Build
 * walks such a list and writes the text again, using row order and the key names to tell where a
 * group of arguments starts. The insert and delete functions keep that order: row 0 is the tag,
 * fallbacks come right after it, and arguments follow their modifier.
 */
#include "TagConfigRows.h"

#include <algorithm>
#include <memory>

#include "Utf8.h"
#include "uPreparedTags.h"
#include "uTagParser.h"

namespace morv {

namespace {

// Looks a name up regardless of ASCII case. Empty text and text starting with a digit are ruled
// out first, so Quote leaves a value such as 10 unquoted.
const TTagModifierDefinition* ModifierNamed(const std::string& name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return nullptr;
    return FindTagModifier(AsciiLowerCase(name));
}

// Pairs names with values by position. A name without a value gets an empty row; a value beyond
// the names gets its zero-based index as name. Two names and three values therefore end with a row
// called "Param 2".
void AddParamRows(TTagConfigRowList& rows, const std::vector<std::string>& names, const TTagParams& values) {
    for (size_t i = 0; i < names.size(); ++i) rows.push_back({names[i], i < values.size() ? values[i] : std::string()});
    for (size_t i = names.size(); i < values.size(); ++i) rows.push_back({"Param " + std::to_string(i), values[i]});
}

}  // namespace

// Empty text, text the parser rejects, several segments or a segment of another kind all give an
// empty list. The check of Kind must come before the cast to TTagSegment.
TTagConfigRowList TTagConfigRows::Load(const std::string& text) {
    if (text.empty()) return {};
    std::unique_ptr<TPreparedTags> prepared;
    try {
        prepared = std::make_unique<TPreparedTags>(text);
    } catch (const EInvalidTagsException&) {
        return {};
    }
    if (prepared->Segments.size() != 1 || prepared->Segments[0]->Kind != TSegmentKind::Tag) return {};
    const auto& tag = static_cast<const TTagSegment&>(*prepared->Segments[0]);
    TTagConfigRowList rows{{KeyTag, tag.OrigText}};
    for (const auto& alt : tag.Alternatives) {
        if (alt->IsTag) rows.push_back({KeyFallbackTag, alt->OrigText});
        else rows.push_back({KeyFallbackText, alt->Text});
    }
    AddParamRows(rows, tag.Definition ? tag.Definition->ParamNames : std::vector<std::string>{}, tag.Params);
    for (const auto& m : tag.Modifiers) {
        rows.push_back({KeyModifier, m->Text});
        if (const TTagModifierDefinition* def = ModifierNamed(m->Text)) AddParamRows(rows, def->ParamNames, m->Args);
    }
    return rows;
}

// An empty value comes back empty, which lets Build write it as nothing between two colons. The
// value say "hi" becomes "say ""hi""".
std::string TTagConfigRows::Quote(const std::string& value) {
    if (value.find_first_of(":|\"") == std::string::npos && !ModifierNamed(value)) return value;
    std::string out = "\"";
    for (char c : value) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string TTagConfigRows::Build(const TTagConfigRowList& rows, const std::string& unchanged) {
    if (rows.empty() || rows[0].Value.empty()) return unchanged;
    // Which argument rows are written: a group is the tag's parameters or one modifier with
    // its arguments; within it every row up to the last non-empty one.
    std::vector<bool> written(rows.size(), false);
    // The first pass marks rows group by group. A tag x with the parameters empty, 2, empty marks
    // the first two, so the result is <x::2>; the empty one in front stays because it holds the
    // position of the 2.
    size_t groupStart = 1;
    bool groupNamed = true;  // the tag's own group; a modifier group needs its name
    auto closeGroup = [&](size_t end) {
        // The value end means that no argument is filled, in which case none is written. A named
        // modifier row is still marked, giving a bare :name.
        size_t last = end;
        for (size_t i = groupStart; i < end; ++i)
            if (!IsFallbackKey(rows[i].Key) && rows[i].Key != KeyModifier && !rows[i].Value.empty()) last = i;
        if (!groupNamed) return;
        for (size_t i = groupStart; i < end; ++i) {
            if (IsFallbackKey(rows[i].Key)) continue;
            if (rows[i].Key == KeyModifier) written[i] = true;
            else written[i] = last != end && i <= last;
        }
    };
    for (size_t i = 1; i < rows.size(); ++i) {
        if (rows[i].Key == KeyModifier) {
            closeGroup(i);
            groupStart = i;
            groupNamed = !rows[i].Value.empty();
        }
    }
    closeGroup(rows.size());

    std::string text = "<" + rows[0].Value;
    // The second pass writes in row order. Fallbacks do not consult the marks: tag x, fallback
    // text a|b and parameter 1 give <x|"a|b":1>. Modifier names go out unquoted, since quotes are
    // what keeps a value from being read as one.
    for (size_t i = 1; i < rows.size(); ++i) {
        const TTagConfigRow& r = rows[i];
        if (r.Key == KeyFallbackTag) {
            if (!r.Value.empty()) text += "||" + r.Value;
        } else if (r.Key == KeyFallbackText) {
            if (!r.Value.empty()) text += "|" + Quote(r.Value);
        } else if (written[i]) {
            text += ':';
            text += r.Key == KeyModifier ? r.Value : Quote(r.Value);
        }
    }
    text += '>';
    return text;
}

// Starts behind the tag row and stops at the first row that is no fallback. For an empty list the
// minimum turns 1 into 0.
size_t TTagConfigRows::FallbackInsertIndex(const TTagConfigRowList& rows) {
    size_t i = 1;
    while (i < rows.size() && IsFallbackKey(rows[i].Key)) ++i;
    return std::min(i, rows.size());
}

bool TTagConfigRows::InsertFallback(TTagConfigRowList& rows, const std::string& key) {
    if (rows.empty() || !IsFallbackKey(key)) return false;
    rows.insert(rows.begin() + static_cast<ptrdiff_t>(FallbackInsertIndex(rows)), TTagConfigRow{key, {}});
    return true;
}

bool TTagConfigRows::AddModifier(TTagConfigRowList& rows, const std::string& name) {
    if (rows.empty()) return false;
    const TTagModifierDefinition* def = FindTagModifier(name);
    if (!def) return false;
    rows.push_back({KeyModifier, def->Name});
    for (const std::string& p : def->ParamNames) rows.push_back({p, {}});
    return true;
}

bool TTagConfigRows::DeleteFallback(TTagConfigRowList& rows, size_t index) {
    if (index == 0 || index >= rows.size() || !IsFallbackKey(rows[index].Key)) return false;
    rows.erase(rows.begin() + static_cast<ptrdiff_t>(index));
    return true;
}

// Finds the end of the modifier's group before erasing. With Tag, Modifier, p, Modifier, q and
// index 1, end is 3 and rows 1 and 2 go.
bool TTagConfigRows::DeleteModifier(TTagConfigRowList& rows, size_t index) {
    if (index == 0 || index >= rows.size() || rows[index].Key != KeyModifier) return false;
    size_t end = index + 1;
    while (end < rows.size() && rows[end].Key != KeyModifier) ++end;
    rows.erase(rows.begin() + static_cast<ptrdiff_t>(index), rows.begin() + static_cast<ptrdiff_t>(end));
    return true;
}

std::vector<std::string> TTagConfigRows::ModifierNames() {
    std::vector<std::string> names;
    for (const TTagModifierDefinition& m : TagModifierDefinitions()) names.push_back(m.Name);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace morv
