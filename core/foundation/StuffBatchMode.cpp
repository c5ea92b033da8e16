#include "StuffBatchMode.h"


#include <cerrno>
#include <cstdio>

#include "Exception.h"
#include "PlatformUtils.h"
#include "StuffPaths.h"
#include "lang.h"
#include "Utf8.h"

namespace morv {

namespace {

[[noreturn]] void ThrowUnknownMode(TBatchMode mode) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "Unknown batch mode (%d)", static_cast<int>(mode));
    throw Exception(buf);
}

// Folder part of a path without its trailing separator; empty when there is none.
std::string FolderOf(const std::string& path) {
    auto pos = path.rfind('/');
    if (pos == std::string::npos) return std::string();
    if (pos == 0) return "/";
    return path.substr(0, pos);
}

// Creates the folder of a path with its missing parents (nothing to do for a bare name).
void ForceFolderOf(const std::string& path) {
    const std::string folder = FolderOf(path);
    if (!folder.empty()) TPlatformUtils::ForceDirectories(folder);
}

}  // namespace

bool PerformBatchOperation(TBatchMode mode, const std::string& oldPath, const std::string& newPath) {
    if (mode != TBatchMode::bmRename && mode != TBatchMode::bmMove && mode != TBatchMode::bmCopy)
        ThrowUnknownMode(mode);
    // A folder is not moved into itself, and no folder is made inside it for that.
    if (mode != TBatchMode::bmCopy && TPlatformUtils::MovesIntoItself(oldPath, newPath)) return false;
    // A folder that cannot be made shows as a failed operation below.
    ForceFolderOf(newPath);
    if (mode == TBatchMode::bmCopy) return TPlatformUtils::CopyFile(oldPath, newPath);
    return TPlatformUtils::MoveFile(oldPath, newPath);
}

bool IsUnchangedCopy(const std::string& copy, const std::string& original) {
    // A file of its own (not a link, not another name of the original) with the bytes of
    // the original: deleting it loses nothing.
    if (!TPlatformUtils::RegularFileExists(copy)) return false;
    if (TPlatformUtils::SameFile(copy, original)) return false;
    // The original may by now be a link to the copy, which then holds the only data.
    if (TPlatformUtils::SameFile(copy, original, true)) return false;
    return TPlatformUtils::SameContents(copy, original);
}

bool RevertBatchOperation(TBatchMode mode, const std::string& currentPath, const std::string& previousPath) {
    if (mode != TBatchMode::bmRename && mode != TBatchMode::bmMove && mode != TBatchMode::bmCopy)
        ThrowUnknownMode(mode);
    if (mode == TBatchMode::bmCopy) {
        ForceFolderOf(previousPath);
        // The copy goes only while the original is still there and the copy still is what
        // was copied.
        if (!TPlatformUtils::FileExists(previousPath)) return false;
        if (!IsUnchangedCopy(currentPath, previousPath)) return false;
        return TPlatformUtils::DeleteFile(currentPath);
    }
    if (TPlatformUtils::MovesIntoItself(currentPath, previousPath)) return false;
    ForceFolderOf(previousPath);
    return TPlatformUtils::MoveFile(currentPath, previousPath);
}

std::string BatchModeToStr(TBatchMode mode) {
    switch (mode) {
        case TBatchMode::bmRename: return "Rename";
        case TBatchMode::bmMove: return "Move";
        case TBatchMode::bmCopy: return "Copy";
    }
    ThrowUnknownMode(mode);
}

TBatchMode StrToBatchMode(const std::string& text) {
    std::string lower = text;
    for (auto& c : lower)
        c = AsciiLowerChar(c);
    if (lower == "rename") return TBatchMode::bmRename;
    if (lower == "move") return TBatchMode::bmMove;
    if (lower == "copy") return TBatchMode::bmCopy;
    throw Exception("Batch mode not recognized (" + lower + ")");
}

std::string BatchModeToDisplayStr(TBatchMode mode) {
    switch (mode) {
        case TBatchMode::bmRename: return lang::txtbatchmoderename();
        case TBatchMode::bmMove: return lang::txtbatchmodemove();
        case TBatchMode::bmCopy: return lang::txtbatchmodecopy();
    }
    ThrowUnknownMode(mode);
}

bool IsStatusOk(int code) {
    switch (code) {
        case 100: case 115: case 122: case 125: case 127: case 128: case 129: case 130: return true;
        default: return false;
    }
}

bool IsStatusOkWithNote(int code) {
    return code == 128 || code == 129 || code == 130;
}

std::string CleanFileName(const std::string& name) {
    std::string s = name;
    while (!s.empty() && s.back() == '.') s.pop_back();
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 32) out += c;
    return out;
}

std::string GetUniqueFileName(const std::string& path) {
    // Any entry counts as taken, so the name found can be created.
    if (!TPlatformUtils::FileExists(path) && !TPlatformUtils::DirectoryExists(path)) return path;
    const auto dot = PathExtensionDot(path);
    std::string base = path, ext;
    if (dot != std::string::npos) {
        base = path.substr(0, dot);
        ext = path.substr(dot);
    }
    for (long n = 2;; ++n) {
        std::string candidate = base + std::to_string(n) + ext;
        if (!TPlatformUtils::FileExists(candidate) && !TPlatformUtils::DirectoryExists(candidate)) return candidate;
    }
}

}  // namespace morv
