#pragma once
// One tag of the tag language as named rows (the tag, its fallbacks, its parameters, its
// modifiers with their arguments) and the tag text rebuilt from such rows. No widgets.
#include <cstddef>
#include <string>
#include <vector>

namespace morv {

struct TTagConfigRow {
    std::string Key;
    std::string Value;
    bool operator==(const TTagConfigRow&) const = default;
};
using TTagConfigRowList = std::vector<TTagConfigRow>;

class TTagConfigRows {
public:
    TTagConfigRows() = delete;

    static constexpr const char* KeyTag = "Tag";
    static constexpr const char* KeyFallbackTag = "Fallback tag";
    static constexpr const char* KeyFallbackText = "Fallback text";
    static constexpr const char* KeyModifier = "Modifier";

    static bool IsFallbackKey(const std::string& key) { return key == KeyFallbackTag || key == KeyFallbackText; }

    // The rows of a text that compiles to exactly one tag (not a delimiter); empty otherwise.
    static TTagConfigRowList Load(const std::string& text);
    // The tag text of the rows; `unchanged` when there are no rows or the tag row is empty.
    // Trailing empty arguments of the tag and of each modifier are left out, inner ones stay
    // empty; empty fallbacks and modifiers without a name are left out.
    static std::string Build(const TTagConfigRowList& rows, const std::string& unchanged);
    // A parameter or fallback text as written in a tag: in double quotes (inner ones doubled)
    // when it holds ':', '|' or '"', or would read as a modifier name.
    static std::string Quote(const std::string& value);

    // Where a new fallback row goes: after the tag row and the fallback rows that follow it.
    static size_t FallbackInsertIndex(const TTagConfigRowList& rows);
    // Inserts an empty fallback row of the key; false (nothing done) without a tag row.
    static bool InsertFallback(TTagConfigRowList& rows, const std::string& key);
    // Appends a modifier row and one empty row per parameter of the modifier; false when the
    // name is no modifier or there is no tag row.
    static bool AddModifier(TTagConfigRowList& rows, const std::string& name);
    // Deletes the fallback row at the index (never row 0).
    static bool DeleteFallback(TTagConfigRowList& rows, size_t index);
    // Deletes the modifier row at the index and its argument rows up to the next modifier.
    static bool DeleteModifier(TTagConfigRowList& rows, size_t index);
    // The names of the modifier table, sorted.
    static std::vector<std::string> ModifierNames();
};

}  // namespace morv
