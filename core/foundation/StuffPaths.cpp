/*
 * Works out where the program keeps its own files, splits paths held as '/' strings, and copies
 * folder trees. Both cached folders sit in one record behind a mutex. GetAppFilePath fills the
 * program folder first, then has the global settings file in it read to choose the data folder, so
 * the second depends on the first. That read runs with the mutex released, because it comes back
 * through GetAppFilePath and would lock the same mutex twice. For a tree copy, CopyFolderRecursive
 * prepares the target root, CopyTree walks the source, and CopyOneFile swaps each finished copy
 * into place.
 */
#include "StuffPaths.h"

#include <cerrno>
#include <mutex>
#include <string_view>
#include <vector>

#include "IniFile.h"
#include "PlatformUtils.h"
#include "uGlobalSettings.h"

namespace morv {

std::size_t NameExtensionDot(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    // A trailing dot still counts: "photo." gives 5, so its extension is a lone ".".
    if (dot == std::string_view::npos || dot == 0) return std::string_view::npos;
    return dot;
}

std::size_t PathExtensionDot(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = NameExtensionDot(path.substr(start));
    // The dot was found in the last part only, so start is added back: in "/a.b/c.txt" start is 5,
    // the dot is at 1 there, and the result is 6.
    return dot == std::string_view::npos ? dot : start + dot;
}

std::string PathExtension(std::string_view path) {
    const std::size_t dot = PathExtensionDot(path);
    return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot));
}

std::string PathLastPart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

namespace {

// The mutex guards all three strings. An empty folder string means "compute again", so clearing
// one is enough to invalidate it.
struct PathCache {
    std::mutex mutex;
    std::string programFolder;  // with trailing '/'; empty until computed
    std::string dataFolder;     // with trailing '/'; empty until computed
    std::string programOverride;
};

PathCache& Cache() {
    // Built on the first call, so it also works when called while other files' static objects are
    // still being initialised.
    static PathCache cache;
    return cache;
}

std::string ExecutableFolder() {
    const std::string exe = TPlatformUtils::ProgramFilePath();
    const size_t slash = exe.rfind('/');
    // Without any '/' the folder becomes "./", which counts from the working folder.
    return slash == std::string::npos ? "./" : exe.substr(0, slash + 1);
}

// Call with the cache locked.
const std::string& ProgramFolderLocked(PathCache& c) {
    if (c.programFolder.empty())
        c.programFolder = c.programOverride.empty() ? ExecutableFolder() : IncludeTrailingPathDelimiter(c.programOverride);
    // The reference points into the cache, so callers copy the text before they release the lock.
    return c.programFolder;
}


int ReadLocation(const std::string& globalSettingsFile) {
    try {
        TMemIniFile ini(globalSettingsFile);
        return ini.ReadInteger(kGlobalSettingsSection, "location", 0);
    } catch (...) {
        return 0;  // an unreadable file means the per-user folder
    }
}

// Copies one file beside its target, then puts it in place. False on any failure, with
// the target left as it was.
bool CopyOneFile(const std::string& src, const std::string& dst, bool keepDatesOff) {
    TPlatformFile in;
    TOpenFileInfo info;
    // Anything but a regular file is refused here, before a temporary file exists that would need
    // removing.
    if (!in.OpenRead(src) || !in.GetInfo(info) || !info.IsRegular) return false;
    const TPlatformUtils::TModifiedStamp stamp = TPlatformUtils::GetModifiedStamp(src);
    std::string tmp;
    TPlatformFile out;
    // Looks for an unused name beside the target, such as "a.jpg.morvcopy4711-0", then "-1" and so
    // on. Only EEXIST leads to another try; any other error would repeat with each name, so it
    // ends the loop.
    for (int attempt = 0; attempt < 100 && !out.IsOpen(); ++attempt) {
        tmp = dst + ".morvcopy" + std::to_string(TPlatformUtils::ProcessId()) + "-" + std::to_string(attempt);
        if (!out.CreateNew(tmp, info.Permissions) && errno != EEXIST) break;
    }
    if (!out.IsOpen()) return false;
    bool ok = true;
    char buf[65536];
    // done starts at the buffer size just to enter the loop; a read that does not fill the buffer
    // marks the end. 70000 bytes take reads of 65536 and 4464; a file of exactly 65536 bytes takes
    // a second read of 0.
    for (std::size_t done = sizeof buf; ok && done == sizeof buf;)
        ok = in.Read(buf, sizeof buf, done) && out.Write(std::string_view(buf, done));
    in.Close();
    // A write error may be reported only on closing, so a failed close counts as a failed copy.
    if (!out.Close()) ok = false;
    // Set after the close, since writing would change the time again. The outcome is not looked
    // at: a copy with another date still counts as done.
    if (ok && !keepDatesOff) TPlatformUtils::SetModifiedStamp(tmp, stamp);
    // The target may only be replaced when it is a file (never a folder or something else).
    if (ok && TPlatformUtils::EntryExists(dst) && !TPlatformUtils::IsLink(dst) &&
        !TPlatformUtils::RegularFileExists(dst))
        ok = false;
    if (ok && !TPlatformUtils::ReplaceFile(tmp, dst)) ok = false;
    // ok is never set back to true and nothing returns early after the file was created, so each
    // failed step above leads here and the temporary file is removed.
    if (!ok) TPlatformUtils::DeleteFile(tmp);
    return ok;
}

}  // namespace

std::string IncludeTrailingPathDelimiter(const std::string& path) {
    // An empty path stays empty; adding '/' would turn it into the root folder.
    if (path.empty() || path.back() == '/') return path;
    return path + "/";
}

bool ForceDirectories(const std::string& path) {
    return TPlatformUtils::ForceDirectories(path);
}

std::string GetProgramFolder() {
    PathCache& c = Cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    return ProgramFolderLocked(c);
}

std::string GetDataFolder(int location) {
    // GetProgramFolder takes the cache mutex, so this must not be called with that mutex held.
    if (location == 1) return GetProgramFolder() + "MorvData/";
    return UserDataHome() + "Quorbel/Morvane 4/Data/";
}

std::string ReadSettingsLocation() {
    // This goes back into GetAppFilePath, which may itself be the caller. It does not recurse
    // further, because the global settings kind returns from the first switch there, before the
    // data folder is asked for.
    std::string folder = GetDataFolder(ReadLocation(GetAppFilePath(TAppFileKind::afkGlobalSettings)));
    ForceDirectories(folder);
    return folder;
}

std::string GetAppFilePath(TAppFileKind kind) {
    PathCache& c = Cache();
    std::string program;
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        program = ProgramFolderLocked(c);
    }
    // Kinds in the program folder return here, and unknown values throw, before the data folder is
    // computed or created. Only the kinds that lie in the data folder go on.
    switch (kind) {
        case TAppFileKind::afkGlobalSettings:
            return program + "globalsettings";
        case TAppFileKind::afkLanguageFolder:
            return program + "Lang/";
        case TAppFileKind::afkProgramMethodsFolder:
            return program + "BatchMethods/";
        case TAppFileKind::afkProgramToolCache:
            return program + "exiftool.json";
        case TAppFileKind::afkDataFolder:
        case TAppFileKind::afkUndoFolder:
        case TAppFileKind::afkMethodsFile:
        case TAppFileKind::afkUpdateFile:
        case TAppFileKind::afkSettingsFile:
        case TAppFileKind::afkToolCache:
            break;
        default:
            throw Exception("FileIndex key not supported");
    }
    std::string data;
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        data = c.dataFolder;
    }
    if (data.empty()) {
        data = ReadSettingsLocation();
        std::lock_guard<std::mutex> lock(c.mutex);
        // Two threads may both have found the cache empty and read the settings. The first to
        // store wins, and the other takes over that value.
        if (c.dataFolder.empty()) c.dataFolder = data;
        data = c.dataFolder;
    }
    switch (kind) {
        case TAppFileKind::afkDataFolder:
            return data;
        case TAppFileKind::afkUndoFolder:
            return data + "UndoLists/";
        case TAppFileKind::afkMethodsFile:
            return data + "methods.morv";
        case TAppFileKind::afkUpdateFile:
            return data + "update";
        case TAppFileKind::afkSettingsFile:
            return data + "config.json";
        case TAppFileKind::afkToolCache:
            return data + "exiftool.json";
        // Only kinds that left the first switch by break get this far, so a new data folder kind
        // has to be added to both switches.
        default:
            throw Exception("FileIndex key not supported");
    }
}

void ClearDataFolderCache() {
    PathCache& c = Cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.dataFolder.clear();
}

void SetProgramFolderOverride(const std::string& folder) {
    PathCache& c = Cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.programOverride = folder;
    c.programFolder.clear();
    // The data folder goes too, because its location is read from the global settings file in the
    // program folder.
    c.dataFolder.clear();
}

namespace {

// src and dst must end with '/', as names are appended directly. Names are collected first and
// copied once the listing has ended, so the copying does not change a folder while it is being
// listed.
void CopyTree(const std::string& src, const std::string& dst, bool keepDatesOff, const std::string& root,
              std::vector<std::string>* failed) {
    // A failure is noted but does not stop the walk; the entries below are still tried and
    // reported one by one.
    if (!ForceDirectories(dst) && failed) failed->push_back(dst);
    std::vector<std::string> files, folders;
    const bool listed = TPlatformUtils::ListFolder(src, [&](std::string_view entry) {
        std::string name(entry);
        if (name[0] == '.') return true;  // hidden entries
        bool isFolder = false;
        if (!TPlatformUtils::EntryExists(src + name, isFolder)) return true;
        if (isFolder) {
            // Never descend into the target tree itself (a target inside the source).
            if (!TPlatformUtils::SameFile(src + name, root, true)) folders.push_back(std::move(name));
            return true;
        }
        // A link to a file is copied as the file; links to folders are not followed.
        TPlatformFileInfo info;
        if (TPlatformUtils::GetFileInfo(src + name, info) && info.IsRegular) files.push_back(std::move(name));
        return true;
    });
    // After a failed listing the names collected so far are dropped, so nothing from this folder
    // is copied and only the folder itself is reported.
    if (!listed) {
        if (failed) failed->push_back(src);
        return;
    }
    for (const auto& name : folders)
        CopyTree(src + name + "/", dst + name + "/", keepDatesOff, root, failed);
    for (const auto& name : files)
        if (!CopyOneFile(src + name, dst + name, keepDatesOff) && failed) failed->push_back(dst + name);
}

}  // namespace

void CopyFolderRecursive(const std::string& source, const std::string& target, bool keepDatesOff,
                         std::vector<std::string>* failed) {
    std::string src = IncludeTrailingPathDelimiter(source);
    std::string dst = IncludeTrailingPathDelimiter(target);
    // The target must exist before the walk, so that CopyTree can recognise it when it lies inside
    // the source.
    ForceDirectories(dst);
    TPlatformFileInfo root;
    if (!TPlatformUtils::GetFileInfo(dst, root)) {
        if (failed) failed->push_back(dst);
        return;
    }
    CopyTree(src, dst, keepDatesOff, dst, failed);
}

// Works on the text alone and does not follow links. "/a/b" with "../c/./d" is joined to
// "/a/b/../c/./d", ".." drops "b", and the result is "/a/c/d/". A relative text that starts with
// '/' still counts from the base, since empty parts are skipped.
std::string ResolveRelativeFolder(const std::string& baseFolder, const std::string& relative) {
    std::string joined = baseFolder;
    if (joined.empty() || joined[0] != '/') {
        std::string current = TPlatformUtils::CurrentFolder();
        joined = (current.empty() ? std::string("/") : current) + "/" + joined;
    }
    joined += "/" + relative;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= joined.size()) {
        size_t end = joined.find('/', start);
        if (end == std::string::npos) end = joined.size();
        const std::string part = joined.substr(start, end - start);
        if (part == "..") {
            // A ".." at the root has nothing to drop and is ignored, so the result cannot climb
            // above "/".
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out = "/";
    for (const auto& p : parts) out += p + "/";
    return out;
}

std::string HomeFolder() {
    const std::string home = TPlatformUtils::EnvironmentVariable("HOME");
    if (!home.empty()) return home;
    const std::string account = TPlatformUtils::AccountHomeFolder();
    // An empty result would make the callers build ".local/share/" or ".config/" relative to the
    // working folder.
    return account.empty() ? "/tmp" : account;
}

std::string UserDataHome() {
    const std::string xdg = TPlatformUtils::EnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.empty() && xdg[0] == '/') return IncludeTrailingPathDelimiter(xdg);
    return IncludeTrailingPathDelimiter(HomeFolder()) + ".local/share/";
}

std::string UserConfigHome() {
    const std::string xdg = TPlatformUtils::EnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.empty() && xdg[0] == '/') return IncludeTrailingPathDelimiter(xdg);
    return IncludeTrailingPathDelimiter(HomeFolder()) + ".config/";
}

}  // namespace morv
