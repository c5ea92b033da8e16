#pragma once
// Which part of a file name a method or a script changes.

namespace morv {

// Folders are always changed as a whole name.
enum class TApplyTo : int { name = 0, extension = 1, nameandextension = 2 };

}  // namespace morv
