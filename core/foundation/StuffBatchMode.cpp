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

bool PerformBatchOperation(TBatchMode Mode, const std::string& OldPath, const std::string& NewPath) {
    if (Mode != TBatchMode::bmRename && Mode != TBatchMode::bmMove && Mode != TBatchMode::bmCopy)
        ThrowUnknownMode(Mode);
    // A folder is not moved into itself, and no folder is made inside it for that.
    if (Mode != TBatchMode::bmCopy && TPlatformUtils::MovesIntoItself(OldPath, NewPath)) return false;
    // A folder that cannot be made shows as a failed operation below.
    ForceFolderOf(NewPath);
    if (Mode == TBatchMode::bmCopy) return TPlatformUtils::CopyFile(OldPath, NewPath);
    return TPlatformUtils::MoveFile(OldPath, NewPath);
}

bool IsUnchangedCopy(const std::string& Copy, const std::string& Original) {
    // A file of its own (not a link, not another name of the original) with the bytes of
    // the original: deleting it loses nothing.
    if (!TPlatformUtils::RegularFileExists(Copy)) return false;
    if (TPlatformUtils::SameFile(Copy, Original)) return false;
    // The original may by now be a link to the copy, which then holds the only data.
    if (TPlatformUtils::SameFile(Copy, Original, true)) return false;
    return TPlatformUtils::SameContents(Copy, Original);
}

bool RevertBatchOperation(TBatchMode Mode, const std::string& CurrentPath, const std::string& PreviousPath) {
    if (Mode != TBatchMode::bmRename && Mode != TBatchMode::bmMove && Mode != TBatchMode::bmCopy)
        ThrowUnknownMode(Mode);
    if (Mode == TBatchMode::bmCopy) {
        ForceFolderOf(PreviousPath);
        // The copy goes only while the original is still there and the copy still is what
        // was copied.
        if (!TPlatformUtils::FileExists(PreviousPath)) return false;
        if (!IsUnchangedCopy(CurrentPath, PreviousPath)) return false;
        return TPlatformUtils::DeleteFile(CurrentPath);
    }
    if (TPlatformUtils::MovesIntoItself(CurrentPath, PreviousPath)) return false;
    ForceFolderOf(PreviousPath);
    return TPlatformUtils::MoveFile(CurrentPath, PreviousPath);
}

std::string BatchModeToStr(TBatchMode Mode) {
    switch (Mode) {
        case TBatchMode::bmRename: return "Rename";
        case TBatchMode::bmMove: return "Move";
        case TBatchMode::bmCopy: return "Copy";
    }
    ThrowUnknownMode(Mode);
}

TBatchMode StrToBatchMode(const std::string& Text) {
    std::string lower = Text;
    for (auto& c : lower)
        c = AsciiLowerChar(c);
    if (lower == "rename") return TBatchMode::bmRename;
    if (lower == "move") return TBatchMode::bmMove;
    if (lower == "copy") return TBatchMode::bmCopy;
    throw Exception("Batch mode not recognized (" + lower + ")");
}

std::string BatchModeToDisplayStr(TBatchMode Mode) {
    switch (Mode) {
        case TBatchMode::bmRename: return lang::txtbatchmoderename();
        case TBatchMode::bmMove: return lang::txtbatchmodemove();
        case TBatchMode::bmCopy: return lang::txtbatchmodecopy();
    }
    ThrowUnknownMode(Mode);
}

bool IsStatusOk(int Code) {
    switch (Code) {
        case 100: case 115: case 122: case 125: case 127: case 128: case 129: case 130: return true;
        default: return false;
    }
}

bool IsStatusOkWithNote(int Code) {
    return Code == 128 || Code == 129 || Code == 130;
}

std::string CleanFileName(const std::string& Name) {
    std::string s = Name;
    while (!s.empty() && s.back() == '.') s.pop_back();
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 32) out += c;
    return out;
}

std::string GetUniqueFileName(const std::string& Path) {
    // Any entry counts as taken, so the name found can be created.
    if (!TPlatformUtils::FileExists(Path) && !TPlatformUtils::DirectoryExists(Path)) return Path;
    const auto dot = PathExtensionDot(Path);
    std::string base = Path, ext;
    if (dot != std::string::npos) {
        base = Path.substr(0, dot);
        ext = Path.substr(dot);
    }
    for (long n = 2;; ++n) {
        std::string candidate = base + std::to_string(n) + ext;
        if (!TPlatformUtils::FileExists(candidate) && !TPlatformUtils::DirectoryExists(candidate)) return candidate;
    }
}

}  // namespace morv
