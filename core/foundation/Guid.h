#pragma once
// Random identifiers in the GUID text form.
#include <string>

namespace morv {

// A new random (version 4) GUID: 36 upper-case hexadecimal digits and hyphens, 8-4-4-4-12.
std::string NewGuidText();

}  // namespace morv
