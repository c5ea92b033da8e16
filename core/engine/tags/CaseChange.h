#pragma once
// The case change shared by the New Case method and the case modifiers of tags.
#include <cstdint>
#include <set>
#include <string>

#include "StuffPositions.h"

namespace morv {

enum class TNewCaseType : std::uint8_t { lower = 0, upper = 1, inverse = 2, title = 3 };

// Lower, upper, inverse or title case of a UTF-8 text; title case uses the word separators
// and title-case exceptions of the settings.
std::string ChangeCase(const std::string& text, TNewCaseType caseType);
// Title case with explicit separator bytes and exception words (lower case).
std::string TitleCase(const std::string& text, const TCharSet& separators, const std::set<std::string>& exceptions);

}  // namespace morv
