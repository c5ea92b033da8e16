#pragma once
// Program name and version as written into files and texts.
namespace morv {
inline constexpr const char* kProgramName = "Morvane 4.25";
inline constexpr int kProgramVersion = 4250000;
}
