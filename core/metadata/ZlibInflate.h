#pragma once
// zlib-format inflate into memory with a limit on the output.
#include <cstdint>
#include <string>
#include <string_view>

namespace morv {

// Inflates zlib data (header included) into out. False when the data is damaged
// or incomplete or would inflate to more than maxBytes; out then holds what was
// inflated before (at most maxBytes).
bool InflateZlib(std::string_view data, std::string& out, int64_t maxBytes);

}  // namespace morv
