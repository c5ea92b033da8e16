#pragma once
// Small search with the regular-expression engine for the foundation's own needs (position
// texts, GPS texts). Options: UTF with invalid UTF-8 allowed, '.' matches every character,
// '\w' and '\d' ASCII only.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "Exception.h"

namespace morv {

// A regular expression the engine rejects; the message is the engine's, without a prefix.
MORV_DECLARE_EXCEPTION(ERegexCompileError)

struct TRegexGroup {
    bool matched = false;
    size_t offset = 0;  // 0-based byte offset in the searched text
    size_t length = 0;  // bytes
};

// Searches the first match in text; groups[0] is the whole match, then the groups by
// number. Returns false without a match. Raises ERegexCompileError. Compiled expressions are
// kept per thread for the last few patterns.
bool RegexSearch(std::string_view pattern, std::string_view text, bool caseless, std::vector<TRegexGroup>& groups);

}  // namespace morv
