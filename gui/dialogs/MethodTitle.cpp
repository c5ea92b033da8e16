/*
 * Plain helpers without widgets or shared state: title text and colours for method headers,
 * accordion state, a recent-paths list and display names for paths.
 */
#include "MethodTitle.h"

#include <algorithm>

#include "StuffPaths.h"

namespace morv {

// A description wins over the setting and the summary. Otherwise mdAuto adds the summary only when
// the kind occurs more than once: index 0, "Replace" and summary "a" give "1: Replace: a" for a
// count of 2, but "1: Replace" for 1.
TMethodTitle BuildMethodTitle(int index, const std::string& displayName, const std::string& description,
                              bool hasFrame, const std::string& summary, int kindCount, TMethodDescription setting) {
    TMethodTitle t;
    t.Text = std::to_string(index + 1) + ": " + displayName;
    if (!description.empty()) {
        t.Text += ": " + description;
        t.Hint = description;
        return t;
    }
    if (setting == mdNever || !hasFrame) return t;
    if (setting == mdAuto && kindCount <= 1) return t;
    if (!summary.empty()) {
        t.Text += ": " + summary;
        t.Hint = summary;
    }
    return t;
}

// Only the third colour depends on expanded.
THeaderColors MethodHeaderColors(bool active, bool dark, bool expanded) {
    if (!active && dark) return {0x78706D, 0x959595, expanded ? 0x645C59u : 0x58504Du};
    if (!active) return {0xC5C5C5, 0x757575, expanded ? 0xD2D2D2u : 0xDDDDDDu};
    if (dark) return {0x415873, 0xEEEFEF, expanded ? 0x2E4863u : 0x213853u};
    return {0x7EAFE8, 0x0B2242, expanded ? 0xB8E2FFu : 0xCBECFFu};
}

// At most one entry is open after opening one: with the second open, index 0 closes it and opens
// the first; index 0 again closes all.
void ToggleAccordion(std::vector<bool>& expanded, int index) {
    if (index < 0 || index >= static_cast<int>(expanded.size())) return;
    if (expanded[static_cast<size_t>(index)]) {
        expanded[static_cast<size_t>(index)] = false;
        return;
    }
    std::fill(expanded.begin(), expanded.end(), false);
    expanded[static_cast<size_t>(index)] = true;
}

int LastExpandedIndex(const std::vector<bool>& expanded) {
    for (int i = static_cast<int>(expanded.size()) - 1; i >= 0; --i)
        if (expanded[static_cast<size_t>(i)]) return i;
    return -1;
}

// A known path moves to the front instead of appearing twice: b added to a, b, c gives b, a, c.
// The path must not refer to an element of recent, as erasing shifts the elements.
void AddRecentPath(std::vector<std::string>& recent, const std::string& path, size_t maxCount) {
    recent.erase(std::remove(recent.begin(), recent.end(), path), recent.end());
    recent.insert(recent.begin(), path);
    if (recent.size() > maxCount) recent.resize(maxCount);
}

std::string MethodListDisplayName(const std::string& path) {
    std::string name = PathLastPart(path);
    const size_t dot = NameExtensionDot(name);
    if (dot != std::string::npos) name.resize(dot);
    return name;
}

}  // namespace morv
