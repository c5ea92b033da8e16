#include "StuffPaths.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "IniFile.h"
#include "uGlobalSettings.h"

namespace morv {

std::size_t NameExtensionDot(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::string_view::npos;
    return dot;
}

std::size_t PathExtensionDot(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = NameExtensionDot(path.substr(start));
    return dot == std::string_view::npos ? dot : start + dot;
}

std::string PathExtension(std::string_view path) {
    const std::size_t dot = PathExtensionDot(path);
    return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot));
}

namespace {

struct PathCache {
    std::mutex mutex;
    std::string programFolder;  // with trailing '/'; empty until computed
    std::string dataFolder;     // with trailing '/'; empty until computed
    std::string programOverride;
};

PathCache& Cache() {
    static PathCache cache;
    return cache;
}

std::string ExecutableFolder() {
    std::vector<char> buf(PATH_MAX + 1);
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return "./";
        if (static_cast<size_t>(n) < buf.size()) {
            std::string exe(buf.data(), static_cast<size_t>(n));
            size_t slash = exe.rfind('/');
            return slash == std::string::npos ? "./" : exe.substr(0, slash + 1);
        }
        buf.resize(buf.size() * 2);
    }
}

// Call with the cache locked.
const std::string& ProgramFolderLocked(PathCache& c) {
    if (c.programFolder.empty())
        c.programFolder = c.programOverride.empty() ? ExecutableFolder() : IncludeTrailingPathDelimiter(c.programOverride);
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
    int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return false;
    }
    std::string tmp;
    int out = -1;
    for (int attempt = 0; attempt < 100 && out < 0; ++attempt) {
        tmp = dst + ".morvcopy" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
        if (out < 0 && errno != EEXIST) break;
    }
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        ssize_t done = 0;
        while (done < n) {
            ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    ::close(in);
    if (::close(out) != 0) ok = false;
    if (ok && !keepDatesOff) {
        struct timespec times[2];
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_NOW;
        times[1] = st.st_mtim;
        ::utimensat(AT_FDCWD, tmp.c_str(), times, 0);
    }
    // The target may only be replaced when it is a file (never a folder or something else).
    struct stat tst {};
    if (ok && ::lstat(dst.c_str(), &tst) == 0 && !S_ISREG(tst.st_mode) && !S_ISLNK(tst.st_mode)) ok = false;
    if (ok && ::rename(tmp.c_str(), dst.c_str()) != 0) ok = false;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

}  // namespace

std::string IncludeTrailingPathDelimiter(const std::string& path) {
    if (path.empty() || path.back() == '/') return path;
    return path + "/";
}

bool ForceDirectories(const std::string& path) {
    if (path.empty()) return false;
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    struct stat st {};
    if (::stat(p.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    size_t slash = p.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        if (!ForceDirectories(p.substr(0, slash))) return false;
    }
    if (::mkdir(p.c_str(), 0777) == 0) return true;
    return errno == EEXIST && ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string GetProgramFolder() {
    PathCache& c = Cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    return ProgramFolderLocked(c);
}

std::string GetDataFolder(int location) {
    if (location == 1) return GetProgramFolder() + "MorvData/";
    return UserDataHome() + "Quorbel/Morvane 4/Data/";
}

std::string ReadSettingsLocation() {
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
    c.dataFolder.clear();
}

namespace {

void CopyTree(const std::string& src, const std::string& dst, bool keepDatesOff, dev_t rootDev, ino_t rootIno,
              std::vector<std::string>* failed) {
    if (!ForceDirectories(dst) && failed) failed->push_back(dst);
    DIR* dir = ::opendir(src.c_str());
    if (!dir) {
        if (failed) failed->push_back(src);
        return;
    }
    std::vector<std::string> files, folders;
    while (struct dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name.empty() || name[0] == '.') continue;  // hidden entries, "." and ".."
        struct stat st {};
        if (::lstat((src + name).c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            // Never descend into the target tree itself (a target inside the source).
            if (!(st.st_dev == rootDev && st.st_ino == rootIno)) folders.push_back(name);
        } else if (S_ISREG(st.st_mode)) {
            files.push_back(name);
        } else if (S_ISLNK(st.st_mode)) {
            // A link to a file is copied as the file; links to folders are not followed.
            struct stat tst {};
            if (::stat((src + name).c_str(), &tst) == 0 && S_ISREG(tst.st_mode)) files.push_back(name);
        }
    }
    ::closedir(dir);
    for (const auto& name : folders)
        CopyTree(src + name + "/", dst + name + "/", keepDatesOff, rootDev, rootIno, failed);
    for (const auto& name : files)
        if (!CopyOneFile(src + name, dst + name, keepDatesOff) && failed) failed->push_back(dst + name);
}

}  // namespace

void CopyFolderRecursive(const std::string& source, const std::string& target, bool keepDatesOff,
                         std::vector<std::string>* failed) {
    std::string src = IncludeTrailingPathDelimiter(source);
    std::string dst = IncludeTrailingPathDelimiter(target);
    ForceDirectories(dst);
    struct stat root {};
    if (::stat(dst.c_str(), &root) != 0) {
        if (failed) failed->push_back(dst);
        return;
    }
    CopyTree(src, dst, keepDatesOff, root.st_dev, root.st_ino, failed);
}

namespace {

std::string CurrentFolder() {
    std::vector<char> buf(4096);
    while (::getcwd(buf.data(), buf.size()) == nullptr) {
        if (errno != ERANGE) return "/";
        buf.resize(buf.size() * 2);
    }
    return std::string(buf.data());
}

}  // namespace

std::string ResolveRelativeFolder(const std::string& baseFolder, const std::string& relative) {
    std::string joined = baseFolder;
    if (joined.empty() || joined[0] != '/') joined = CurrentFolder() + "/" + joined;
    joined += "/" + relative;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= joined.size()) {
        size_t end = joined.find('/', start);
        if (end == std::string::npos) end = joined.size();
        const std::string part = joined.substr(start, end - start);
        if (part == "..") {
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
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    struct passwd pw {};
    struct passwd* res = nullptr;
    std::vector<char> buf(16384);
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &res) == 0 && res && res->pw_dir) return res->pw_dir;
    return "/tmp";
}

std::string UserDataHome() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return IncludeTrailingPathDelimiter(xdg);
    return IncludeTrailingPathDelimiter(HomeFolder()) + ".local/share/";
}

}  // namespace morv
