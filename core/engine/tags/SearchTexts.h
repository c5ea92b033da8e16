#pragma once
// Search texts of the methods that find and replace in the name part: the typed list, the
// wildcard rule and the replacement forms they share.
#include <string>
#include <vector>

namespace morv {

// Search texts of a list typed with '/' or '\' between them, empty ones included.
std::vector<std::string> SplitSearchTexts(const std::string& text);
// Only a search text that holds '*' itself is a wildcard range.
bool IsWildcardSearch(const std::string& text);
// Whether every text is a tag pattern that compiles (each one is compiled).
bool AllValidTagPatterns(const std::vector<std::string>& texts);
// A found text replaced in a part: as a wildcard range its first range, else its
// occurrence-th occurrence (0 every one, below 0 none).
std::string ReplaceSearchText(const std::string& part, const std::string& find, const std::string& with,
                              bool wildcard, bool caseSensitive, int occurrence);
// In a regular-expression replacement "\1" means the same as "$1".
std::string BackslashGroupsToDollar(std::string text);

}  // namespace morv
