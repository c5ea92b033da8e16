#pragma once
// Text positions given by a tag pattern: the pattern is evaluated for the item
// and its value resolved against the text (a value produced by tags is looked
// for as text, never taken as a position number).
#include <cstdint>
#include <string>

namespace morv {

class TPreparedTags;
class TRenInfo;

// Positions are 1-based characters; 0 means not found. With fromEnd (and no
// regular expression) start counts from the end of the text. A regular
// expression that the engine rejects raises ERegexCompileError.
int FindTextPosition(const std::string& text, TPreparedTags& pattern, int32_t itemNumber, int start, TRenInfo& item,
                     bool countMode, bool fromEnd, bool regex);

}  // namespace morv
