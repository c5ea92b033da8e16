/*
 * Evaluates the pattern for the item first, then passes HasTags along so the resolver can tell tag
 * output from typed text.
 */
#include "TagPositions.h"

#include "StuffPositions.h"
#include "uPreparedTags.h"

namespace morv {

int FindTextPosition(const std::string& text, TPreparedTags& pattern, int32_t itemNumber, int start, TRenInfo& item,
                     bool countMode, bool fromEnd, bool regex) {
    std::string value;
    pattern.Evaluate(value, item, itemNumber);
    return ResolveTextPosition(text, value, pattern.HasTags, start, countMode, fromEnd, regex);
}

}  // namespace morv
