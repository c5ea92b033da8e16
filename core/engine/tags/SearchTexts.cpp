/*
 * Splits typed search lists, checks them as tag patterns and replaces a found text either as a
 * wildcard range or by occurrence.
 */
#include "SearchTexts.h"

#include "StuffPositions.h"
#include "uPreparedTags.h"

namespace morv {

std::vector<std::string> SplitSearchTexts(const std::string& text) {
    // Starting with one text means empty input yields one empty text, and "a//b" yields "a", ""
    // and "b".
    std::vector<std::string> texts(1);
    for (char c : text) {
        if (c == '/' || c == '\\')
            texts.emplace_back();
        else
            texts.back() += c;
    }
    return texts;
}

bool IsWildcardSearch(const std::string& text) {
    return text.find('*') != std::string::npos;
}

bool AllValidTagPatterns(const std::vector<std::string>& texts) {
    bool valid = true;
    for (const auto& text : texts)
        if (!IsValidTagPattern(text)) valid = false;
    return valid;
}

std::string ReplaceSearchText(const std::string& part, const std::string& find, const std::string& with,
                              bool wildcard, bool caseSensitive, int occurrence) {
    // A wildcard range ignores the occurrence number.
    if (wildcard) return ReplaceWildcardRange(part, find, with, caseSensitive);
    return ReplaceOccurrence(part, find, with, caseSensitive, occurrence);
}

std::string BackslashGroupsToDollar(std::string text) {
    // Stopping one short keeps a final backslash as it is; "\12" becomes "$12".
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '\\' && text[i + 1] >= '0' && text[i + 1] <= '9') text[i] = '$';
    return text;
}

}  // namespace morv
