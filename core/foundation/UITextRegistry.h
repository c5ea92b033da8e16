#pragma once
// The UI strings of other units than lang that have been registered so far.
#include <string>
#include <utility>
#include <vector>

namespace morv {

// Name and English text of every UI string registered through UIText (name, English).
std::vector<std::pair<std::string, std::string>> RegisteredUITexts();

}  // namespace morv
