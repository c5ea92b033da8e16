/*
 * Removes listed characters from the start, the end, both ends or everywhere in the name part.
 * Apply hands the part of each matching item to TrimText, which splits both the list and the text
 * into whole UTF-8 characters and compares these. Location decides where it removes, InverseMatch
 * turns the list into the characters to keep.
 */
#include "BatchMethod_Trim.h"

#include <set>
#include <vector>

#include "BatchList.h"
#include "MethodWords.h"
#include "RenInfo.h"
#include "Utf8.h"
#include "lang.h"

namespace morv {

namespace {

// The position of a word is the numeric value of its location, so the order must follow the
// enumeration.
const char* const kTrimLocationWords[] = {"start_and_end", "start", "end", "all"};

// The characters of a text, each as its own text.
std::vector<std::string> SplitCharacters(const std::string& text) {
    std::vector<std::string> chars;
    for (std::size_t i = 0; i < text.size();) {
        const auto len = static_cast<std::size_t>(Utf8CharLen(text, i));
        chars.push_back(text.substr(i, len));
        // The loop ends only because each character length is at least 1.
        i += len;
    }
    return chars;
}

}  // namespace

std::string TrimLocationToStr(TTrimLocation value) {
    return WordOfValue<ETrimLocationException>(kTrimLocationWords, static_cast<unsigned>(value), "Location");
}

TTrimLocation StrToTrimLocation(const std::string& word) {
    return static_cast<TTrimLocation>(
        ValueOfWord<ETrimLocationException>(kTrimLocationWords, word, "Location", true));
}

std::string TBatchMethodTrim::GetDisplayName() const {
    return lang::methodname_trim();
}

std::string TBatchMethodTrim::TrimText(const std::string& text) const {
    // Whole characters, so a character of several bytes never loses part of itself.
    std::set<std::string> list;
    // Empty means the default characters, as a loaded list reads it.
    for (const auto& ch : SplitCharacters(Characters.empty() ? std::string(DefaultCharacters) : Characters))
        list.insert(CaseSensitive ? ch : Utf8LowerCase(ch));
    // Kept in the original case; lower-casing is used for comparing only, so the remaining text is
    // not altered.
    const std::vector<std::string> chars = SplitCharacters(text);
    auto isTrim = [&](const std::string& ch) {
        const bool listed = list.count(CaseSensitive ? ch : Utf8LowerCase(ch)) != 0;
        // Without InverseMatch a listed character is trimmed, with it an unlisted one.
        return listed != InverseMatch;
    };
    std::string out;
    if (Location == TTrimLocation::all) {
        for (const auto& ch : chars)
            if (!isTrim(ch)) out += ch;
        return out;
    }
    // The kept range runs from first up to but not including last. Trimming "-" at both ends of
    // "--a-b-" gives first 2 and last 5, so "a-b" remains with its inner hyphen. If all characters
    // are trimmed, first meets last and the result is empty.
    std::size_t first = 0, last = chars.size();
    if (Location == TTrimLocation::start || Location == TTrimLocation::start_and_end)
        while (first < last && isTrim(chars[first])) ++first;
    if (Location == TTrimLocation::end || Location == TTrimLocation::start_and_end)
        while (last > first && isTrim(chars[last - 1])) --last;
    for (std::size_t i = first; i < last; ++i) out += chars[i];
    return out;
}

void TBatchMethodTrim::Apply(TBatchList& items, bool /*testMode*/) {
    for (int i = 0; i < items.Count(); ++i) {
        TRenInfo& item = *items.GetItem(i);
        if (!MatchesCondition(item)) continue;
        SetNamePart(item, ApplyTo, TrimText(GetNamePart(item, ApplyTo)));
    }
}

void TBatchMethodTrim::ExchangeFields(TMethodFields& f) {
    f.Text("characters", Characters);
    // Location and InverseMatch are exchanged in JSON only; other formats do not carry them.
    f.Choice("location", Location, TrimLocationToStr, StrToTrimLocation, ffJson);
    f.Part(ApplyTo);
    f.Flag("casesensitive", CaseSensitive);
    f.Flag("inversematch", InverseMatch, ffJson);
}

void TBatchMethodTrim::FieldsLoaded(bool) {
    if (Characters.empty()) Characters = DefaultCharacters;
}

}  // namespace morv
