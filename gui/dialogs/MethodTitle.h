#pragma once
// Rules of the method panels that need no widgets: the title text and hint of a method's
// header, the header colours, the accordion and the recent-file list.
#include <cstdint>
#include <string>
#include <vector>

#include "lang.h"
#include "uConfig.h"

namespace morv {

struct TMethodTitle {
    std::string Text;
    std::string Hint;
};

// "3: Replace", then ": " and the description when there is one, else ": " and the summary
// when the setting asks for it ("auto": only while the list holds more than one method of
// the kind). hasFrame false means there is no summary at all.
TMethodTitle BuildMethodTitle(int index, const std::string& displayName, const std::string& description,
                              bool hasFrame, const std::string& summary, int kindCount, TMethodDescription setting);

struct THeaderColors {
    uint32_t Edge;  // 0xRRGGBB
    uint32_t Text;
    uint32_t Fill;
};
THeaderColors MethodHeaderColors(bool active, bool dark, bool expanded);

// Title click on panel index: an expanded panel closes; a closed one opens after all others
// closed. The flags are the panels' expanded states in list order.
void ToggleAccordion(std::vector<bool>& expanded, int index);
// The last expanded index, -1 when none is.
int LastExpandedIndex(const std::vector<bool>& expanded);

// The path first, no other copy of it, at most maxCount entries.
void AddRecentPath(std::vector<std::string>& recent, const std::string& path, size_t maxCount = 20);

// The file name of a path without folder and extension ("/a/b/list.morv" -> "list").
std::string MethodListDisplayName(const std::string& path);

}  // namespace morv
