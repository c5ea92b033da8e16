#pragma once
#include <cstdint>

namespace morv {

// Days since 1899-12-30, fraction = time of day, local time; 0 = not known.
using TDateTime = double;

// Tri-state setting: false 0, true 1, unknown 2.
enum class TTriState : int { tsFalse = 0, tsTrue = 1, tsUnknown = 2 };

}  // namespace morv
