#pragma once
// Batch modes: the file operation of one item and its undo, the mode words, the status
// sets that count as success, new-name clean-up and the free-name finder.
#include <cstdint>
#include <string>

namespace morv {

// Rename 0, move 1, copy 2. Move and copy take an output folder.
enum class TBatchMode : std::uint8_t { bmRename = 0, bmMove = 1, bmCopy = 2 };

// Creates the folder of newPath (with missing parents), then renames or moves (never
// replacing a target; across file systems: copy, check, delete) or copies. True on
// success. Any other mode raises "Unknown batch mode (%d)".
bool PerformBatchOperation(TBatchMode mode, const std::string& oldPath, const std::string& newPath);
// Undoes one item's operation: renames back, or deletes the copy while the original is
// still there and the copy is unchanged (IsUnchangedCopy). Any other mode raises
// "Unknown batch mode (%d)".
bool RevertBatchOperation(TBatchMode mode, const std::string& currentPath, const std::string& previousPath);
// copy is a file of its own (not a link, not another name of original) holding the same
// bytes as original.
bool IsUnchangedCopy(const std::string& copy, const std::string& original);

// "Rename", "Move", "Copy"; any other value raises "Unknown batch mode (%d)".
std::string BatchModeToStr(TBatchMode mode);
// Reads "rename", "move", "copy" without regard to case; anything else raises
// "Batch mode not recognized (%s)" with the lower-cased text.
TBatchMode StrToBatchMode(const std::string& text);
// The current UI text of the mode; any other value raises "Unknown batch mode (%d)".
std::string BatchModeToDisplayStr(TBatchMode mode);

// Status codes that count as success: stOk, stExtensionChanged, stNoGps, stExifToolError,
// stIgnoreOnDuplicate and the three OK-with-a-note codes.
bool IsStatusOk(int code);
// Success with a note: stOkFilePair, stOkNameOverride, stOkCollisionRule.
bool IsStatusOkWithNote(int code);

// Removes the dots that end the name, then every control character (below 32).
std::string CleanFileName(const std::string& name);
// The path itself when nothing exists there, else the first free path with 2, 3, ...
// after the base name (photo.jpg -> photo2.jpg).
std::string GetUniqueFileName(const std::string& path);

}  // namespace morv
