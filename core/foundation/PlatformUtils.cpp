#include "PlatformUtils.h"
#include "StuffPaths.h"

#include "Utf8.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

#include "Exception.h"
#include "StuffDates.h"

namespace morv {

namespace {

constexpr std::int64_t kFileTimeUnixSeconds = 11644473600;  // 1601-01-01 to 1970-01-01
constexpr size_t kCopyChunk = 16u << 20;  // bytes per copy step; a stop request is seen between steps

volatile std::sig_atomic_t gStopSignal = 0;
volatile std::sig_atomic_t gStopDeferred = 0;

extern "C" void OnStopSignal(int signal) {
    if (gStopDeferred) {
        if (!gStopSignal) gStopSignal = signal;
        return;
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// What the last failed copy or move had to say beyond errno, and what a move across file
// systems left in its source.
thread_local std::string tFailureDetail;
thread_local std::vector<std::string> tLeftBehind;

std::string Format(const char* fmt, int value) {
    char buf[160];
    std::snprintf(buf, sizeof buf, fmt, value);
    return buf;
}

// Folder part of a path without its trailing separator ("." when there is none).
std::string ParentOf(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    auto pos = p.rfind('/');
    if (pos == std::string::npos) return ".";
    if (pos == 0) return "/";
    return p.substr(0, pos);
}

std::string NameOf(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    auto pos = p.rfind('/');
    return pos == std::string::npos ? p : p.substr(pos + 1);
}

struct DirCloser {
    void operator()(DIR* d) const { if (d) ::closedir(d); }
};
using DirPtr = std::unique_ptr<DIR, DirCloser>;



// Date-time -> seconds since 1970 and the milliseconds of that second; a local time is
// converted with the time-zone rules in force at that date. Dates before 1970 give
// negative seconds.
std::int64_t DateTimeToUnixSeconds(TDateTime value, bool isLocal, std::int64_t& msOfSecond) {
    const double seconds = isLocal ? LocalDateTimeToUnix(value) : DateTimeToUnixUtc(value);
    const std::int64_t ms = std::llround(seconds * 1000.0);
    msOfSecond = ((ms % 1000) + 1000) % 1000;
    return (ms - msOfSecond) / 1000;
}

// Local date-time -> Unix seconds and nanoseconds (the zone's rules at that date).
timespec LocalDateTimeToTimespec(TDateTime value) {
    std::int64_t ms = 0;
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(DateTimeToUnixSeconds(value, true, ms));
    ts.tv_nsec = static_cast<long>(ms * 1000000);
    return ts;
}

bool LstatOk(const std::string& path, struct stat& st) {
    return ::lstat(path.c_str(), &st) == 0;
}

// Renames `from` over `to` while `to` is still the reservation `mine` made; the reservation
// is removed again when the rename fails.
int RenameOverReservation(const std::string& from, const std::string& to, const struct stat& mine) {
    struct stat now;
    if (!LstatOk(to, now) || now.st_dev != mine.st_dev || now.st_ino != mine.st_ino ||
        (now.st_mode & S_IFMT) != (mine.st_mode & S_IFMT) || (S_ISREG(now.st_mode) && now.st_size != 0)) {
        errno = EEXIST;  // someone else's entry now: left alone
        return -1;
    }
    if (::rename(from.c_str(), to.c_str()) == 0) return 0;
    const int err = errno;
    if (LstatOk(to, now) && now.st_dev == mine.st_dev && now.st_ino == mine.st_ino) {
        if (S_ISDIR(now.st_mode))
            ::rmdir(to.c_str());
        else
            ::unlink(to.c_str());
    }
    errno = err;
    return -1;
}

// renameat2 with RENAME_NOREPLACE. Where the file system refuses the flag, a file is
// first linked under the new name (which fails when the name is taken, with no window for
// another program to step in) and then loses its old name; folders, and files on file
// systems without hard links, first reserve the new name (an empty file made exclusively,
// or an empty folder) and are then renamed over that reservation only while it is still
// the one made here.
int RawRenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return -1;
    struct stat st;
    if (!LstatOk(from, st)) return -1;
    const bool folder = S_ISDIR(st.st_mode);
    if (!folder) {
        if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) == 0) {
            if (::unlink(from.c_str()) == 0) return 0;
            const int err = errno;
            ::unlink(to.c_str());
            errno = err;
            return -1;
        }
        // Only a file system without hard links goes on to the reservation.
        if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK && errno != EXDEV &&
            errno != EINVAL)
            return -1;
    }
    if (folder) {
        if (::mkdir(to.c_str(), 0700) != 0) return -1;
    } else {
        const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return -1;
        ::close(fd);
    }
    struct stat mine;
    if (!LstatOk(to, mine)) return -1;
    return RenameOverReservation(from, to, mine);
}

bool SameEntry(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    if (!LstatOk(a, sa) || !LstatOk(b, sb)) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The folder listing holds an entry spelled exactly like the path's name.
bool NameListedExactly(const std::string& path) {
    DirPtr dir(::opendir(ParentOf(path).c_str()));
    if (!dir) return true;  // cannot tell: treat as taken
    const std::string name = NameOf(path);
    while (dirent* e = ::readdir(dir.get())) {
        if (name == e->d_name) return true;
    }
    return false;
}

// Both paths are one directory entry spelled two ways (./a, a//b, a trailing separator,
// a linked folder): the same name in the same folder.
bool SameDirectoryEntry(const std::string& a, const std::string& b) {
    const std::string name = NameOf(a);
    if (name != NameOf(b) || name == "." || name == ".." || name == "/") return false;
    struct stat pa, pb;
    if (::stat(ParentOf(a).c_str(), &pa) != 0 || ::stat(ParentOf(b).c_str(), &pb) != 0) return false;
    return pa.st_dev == pb.st_dev && pa.st_ino == pb.st_ino && SameEntry(a, b);
}

// `other` names the entry at `path` itself: another spelling of the path, or of its name on a
// file system that ignores letter case. A second hard link under another name is not it.
bool OwnEntry(const std::string& path, const std::string& other) {
    struct stat sa, sb;
    if (!LstatOk(path, sa) || !LstatOk(other, sb)) return false;
    if (sa.st_dev != sb.st_dev || sa.st_ino != sb.st_ino) return false;
    if (S_ISDIR(sa.st_mode) || sa.st_nlink == 1) return true;  // one entry only
    return SameDirectoryEntry(path, other) || !NameListedExactly(other);
}

// The real path of the nearest part of `path` that exists (links followed).
bool RealNearest(std::string path, std::string& out) {
    for (int depth = 0; depth < 4096; ++depth) {
        char* real = ::realpath(path.c_str(), nullptr);
        if (real) {
            out = real;
            std::free(real);
            return true;
        }
        if (errno != ENOENT && errno != ENOTDIR) return false;
        const std::string parent = ParentOf(path);
        if (parent == path) return false;
        path = parent;
    }
    return false;
}

// `old` is a folder (not a link to one) and `target` would lie inside it.
bool IntoItself(const std::string& old, const std::string& target) {
    struct stat st;
    if (!LstatOk(old, st) || !S_ISDIR(st.st_mode)) return false;
    std::string folder, at;
    if (!RealNearest(old, folder) || !RealNearest(ParentOf(target), at)) return false;
    if (folder == "/") return true;
    return at == folder || (at.size() > folder.size() && at.compare(0, folder.size(), folder) == 0 &&
                            at[folder.size()] == '/');
}

// A free temporary name in the folder for the given use ("rename", "copy").
std::string TempNameIn(const std::string& folder, const char* use) {
    static std::atomic<unsigned> counter{0};
    return folder + "/.morv-" + use + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

// Renames one entry to another spelling of its own name (a change of letter case on a
// case-insensitive file system) through a temporary name in the same folder.
bool RenameThroughTemp(const std::string& from, const std::string& to) {
    const std::string folder = ParentOf(to);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string tmp = TempNameIn(folder, "rename");
        if (RawRenameNoReplace(from, tmp) != 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        if (RawRenameNoReplace(tmp, to) == 0) return true;
        int err = errno;
        RawRenameNoReplace(tmp, from);
        errno = err;
        return false;
    }
    errno = EEXIST;
    return false;
}

// Copies the contents of an open regular file into another open file.
bool CopyContents(int in, int out) {
    bool useRange = true;
    std::vector<char> buf;
    for (;;) {
        if (gStopSignal) {
            errno = EINTR;
            return false;
        }
        if (useRange) {
            ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, kCopyChunk, 0);
            if (n > 0) continue;
            if (n == 0) return true;
            if (errno == EINTR) continue;
            if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
                errno == EBADF || errno == EPERM) {
                // Fall back to plain reads and writes from where the copy stands.
                useRange = false;
                buf.resize(1 << 20);
                continue;
            }
            return false;
        }
        ssize_t n = ::read(in, buf.data(), buf.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        ssize_t done = 0;
        while (done < n) {
            ssize_t w = ::write(out, buf.data() + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            done += w;
        }
    }
}

// Opens a file for reading without waiting (a named pipe would wait for a writer).
int OpenForReading(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

bool SameContents(const std::string& a, const std::string& b);

// Copies the extended attributes (user attributes, access lists) of one open entry to
// another. False when the target cannot take one of them (errno and the detail say which).
bool CopyAttributes(int in, int out) {
    ssize_t size = ::flistxattr(in, nullptr, 0);
    if (size < 0) return errno == ENOTSUP || errno == ENOSYS;  // the source keeps none
    std::vector<char> names(static_cast<size_t>(size) + 1), value;
    size = ::flistxattr(in, names.data(), names.size());
    if (size < 0) return false;
    for (size_t at = 0; at < static_cast<size_t>(size); at += std::strlen(names.data() + at) + 1) {
        const char* name = names.data() + at;
        ssize_t n = ::fgetxattr(in, name, nullptr, 0);
        if (n < 0) {
            if (errno == ENODATA) continue;  // gone meanwhile
            return false;
        }
        value.resize(static_cast<size_t>(n) + 1);
        n = ::fgetxattr(in, name, value.data(), value.size());
        if (n < 0) return false;
        if (::fsetxattr(out, name, value.data(), static_cast<size_t>(n), 0) != 0) {
            const int err = errno;
            tFailureDetail = std::string("the target cannot keep the extended attribute \"") + name + "\"";
            errno = err;
            return false;
        }
    }
    return true;
}

// Copies a regular file to a new file with permission bits and times; for a move also the
// owner (when allowed) and every extended attribute, which a move must not lose. The copy
// is written under a temporary name in the target folder, checked against the source and
// then put in place without replacing anything, so no partial copy ever has the target's
// name; a failed or stopped copy leaves nothing behind.
bool CopyRegularFile(const std::string& src, const std::string& dst, bool forMove) {
    tFailureDetail.clear();
    TPlatformFile in(OpenForReading(src));
    if (in.Handle() < 0) return false;
    struct stat st;
    if (::fstat(in.Handle(), &st) != 0) return false;
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    struct stat there;
    if (LstatOk(dst, there)) {
        errno = EEXIST;
        return false;
    }
    const std::string folder = ParentOf(dst);
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = TempNameIn(folder, "copy");
        fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    TPlatformFile out(fd);
    bool ok = CopyContents(in.Handle(), out.Handle());
    if (ok && !SameContents(src, temp)) {
        tFailureDetail = "the copy differs from the source";
        errno = EIO;
        ok = false;
    }
    if (ok && !CopyAttributes(in.Handle(), out.Handle())) {
        if (forMove) {
            ok = false;
        } else {
            tFailureDetail.clear();  // a copy keeps what the target can hold
        }
    }
    if (ok && forMove && ::fchown(out.Handle(), st.st_uid, st.st_gid) != 0) {
        // Not allowed for other users' files; the copy keeps the caller as owner.
    }
    if (ok) ok = ::fchmod(out.Handle(), st.st_mode & 07777) == 0;
    if (ok) {
        timespec times[2] = {st.st_atim, st.st_mtim};
        ok = ::futimens(out.Handle(), times) == 0;
    }
    if (::close(out.Release()) != 0) ok = false;
    if (ok && RawRenameNoReplace(temp, dst) != 0) ok = false;
    if (!ok) {
        int err = errno;
        ::unlink(temp.c_str());
        errno = err;
    }
    return ok;
}

// Both files have the same size and the same bytes.
bool SameContents(const std::string& a, const std::string& b) {
    TPlatformFile fa(OpenForReading(a));
    TPlatformFile fb(OpenForReading(b));
    if (fa.Handle() < 0 || fb.Handle() < 0) return false;
    struct stat sa, sb;
    if (::fstat(fa.Handle(), &sa) != 0 || ::fstat(fb.Handle(), &sb) != 0) return false;
    if (!S_ISREG(sa.st_mode) || !S_ISREG(sb.st_mode)) return false;
    if (sa.st_size != sb.st_size) return false;
    std::vector<char> ba(1 << 20), bb(1 << 20);
    for (;;) {
        ssize_t na = ::read(fa.Handle(), ba.data(), ba.size());
        if (na < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        ssize_t nb = 0;
        while (nb < na) {
            ssize_t r = ::read(fb.Handle(), bb.data() + nb, static_cast<size_t>(na - nb));
            if (r < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            if (r == 0) return false;
            nb += r;
        }
        if (na == 0) {
            char extra;
            return ::read(fb.Handle(), &extra, 1) == 0;
        }
        if (std::memcmp(ba.data(), bb.data(), static_cast<size_t>(na)) != 0) return false;
    }
}

// Deletes a file, link or folder with all its content (links are not followed).
bool RemoveTree(const std::string& path) {
    struct stat st;
    if (!LstatOk(path, st)) return errno == ENOENT;
    if (!S_ISDIR(st.st_mode)) return ::unlink(path.c_str()) == 0;
    bool ok = true;
    {
        DirPtr dir(::opendir(path.c_str()));
        if (!dir) return false;
        std::vector<std::string> names;
        while (dirent* e = ::readdir(dir.get())) {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
            names.emplace_back(e->d_name);
        }
        dir.reset();
        for (const auto& n : names) {
            if (!RemoveTree(path + "/" + n)) ok = false;
        }
    }
    if (!ok) return false;
    return ::rmdir(path.c_str()) == 0;
}

bool CopyLink(const std::string& src, const std::string& dst) {
    std::vector<char> target(4096);
    for (;;) {
        ssize_t n = ::readlink(src.c_str(), target.data(), target.size());
        if (n < 0) return false;
        if (static_cast<size_t>(n) < target.size()) {
            target.resize(static_cast<size_t>(n));
            break;
        }
        target.resize(target.size() * 2);
    }
    std::string t(target.begin(), target.end());
    return ::symlink(t.c_str(), dst.c_str()) == 0;
}

bool SameLink(const std::string& a, const std::string& b) {
    char ta[4096], tb[4096];
    ssize_t na = ::readlink(a.c_str(), ta, sizeof ta);
    ssize_t nb = ::readlink(b.c_str(), tb, sizeof tb);
    return na >= 0 && na == nb && std::memcmp(ta, tb, static_cast<size_t>(na)) == 0;
}

// One entry of a source tree as it was when it was copied.
struct TCopiedEntry {
    std::string path;
    struct stat st;
};

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Copies a folder tree to a new folder (which must not exist); every file is checked
// against its source. Links are copied as links. Every source entry copied is recorded,
// a folder before its content.
bool CopyTree(const std::string& src, const std::string& dst, std::vector<TCopiedEntry>& copied,
              bool* created = nullptr) {
    struct stat st;
    if (!LstatOk(src, st)) return false;
    if (::mkdir(dst.c_str(), 0700) != 0) return false;
    if (created) *created = true;
    copied.push_back(TCopiedEntry{src, st});
    std::vector<std::string> names;
    {
        DirPtr dir(::opendir(src.c_str()));
        if (!dir) return false;
        while (dirent* e = ::readdir(dir.get())) {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
            names.emplace_back(e->d_name);
        }
    }
    for (const auto& n : names) {
        if (gStopSignal) {
            errno = EINTR;
            return false;
        }
        const std::string s = src + "/" + n, d = dst + "/" + n;
        struct stat es;
        if (!LstatOk(s, es)) return false;
        if (S_ISDIR(es.st_mode)) {
            if (!CopyTree(s, d, copied)) return false;
            continue;
        }
        if (S_ISREG(es.st_mode)) {
            if (!CopyRegularFile(s, d, true)) return false;
        } else if (S_ISLNK(es.st_mode)) {
            if (!CopyLink(s, d) || !SameLink(s, d)) return false;
        } else {
            errno = EOPNOTSUPP;  // devices, pipes and sockets are not moved across file systems
            return false;
        }
        copied.push_back(TCopiedEntry{s, es});
    }
    if (::lchown(dst.c_str(), st.st_uid, st.st_gid) != 0) {
        // Not allowed for other users' folders; the copy keeps the caller as owner.
    }
    {
        TPlatformFile in(::open(src.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
        TPlatformFile out(::open(dst.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
        if (in.Handle() < 0 || out.Handle() < 0 || !CopyAttributes(in.Handle(), out.Handle())) return false;
    }
    if (::chmod(dst.c_str(), st.st_mode & 07777) != 0) return false;
    timespec times[2] = {st.st_atim, st.st_mtim};
    return ::utimensat(AT_FDCWD, dst.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

// Deletes the source entries that were copied, content before folders, and only those that
// are still as they were copied: an entry that changed since, or that another program put
// into a folder meanwhile, stays (and its folder with it). False when anything stayed;
// `left` then names what stayed (a folder only when nothing named stayed inside it).
bool RemoveCopiedSource(const std::vector<TCopiedEntry>& copied, std::vector<std::string>& left) {
    left.clear();
    for (auto it = copied.rbegin(); it != copied.rend(); ++it) {
        struct stat now;
        if (!LstatOk(it->path, now)) {
            if (errno != ENOENT) left.push_back(it->path);
            continue;
        }
        const struct stat& was = it->st;
        bool stays = now.st_dev != was.st_dev || now.st_ino != was.st_ino ||
                     (now.st_mode & S_IFMT) != (was.st_mode & S_IFMT);
        // Deleting another link of a file changes its change time, so that time only
        // counts for files with one name.
        if (!stays && !S_ISDIR(now.st_mode))
            stays = now.st_size != was.st_size || !SameTime(now.st_mtim, was.st_mtim) ||
                    (was.st_nlink == 1 && !SameTime(now.st_ctim, was.st_ctim));
        if (!stays) stays = S_ISDIR(now.st_mode) ? ::rmdir(it->path.c_str()) != 0 : ::unlink(it->path.c_str()) != 0;
        if (!stays) continue;
        if (S_ISDIR(now.st_mode)) {
            const std::string inside = it->path + "/";
            bool named = false;
            for (const std::string& l : left) named = named || l.compare(0, inside.size(), inside) == 0;
            if (named) continue;
        }
        left.push_back(it->path);
    }
    std::reverse(left.begin(), left.end());
    if (!left.empty()) errno = ENOTEMPTY;
    return left.empty();
}

// Moves an entry to another file system: copy, check, then delete the source. A folder is
// copied under a temporary name beside the target and then put in place.
bool MoveAcrossFileSystems(const std::string& from, const std::string& to) {
    struct stat st;
    if (!LstatOk(from, st)) return false;
    struct stat tt;
    if (LstatOk(to, tt)) {
        errno = EEXIST;
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        bool created = false;
        std::vector<TCopiedEntry> copied;
        const std::string temp = TempNameIn(ParentOf(to), "copy");
        if (!CopyTree(from, temp, copied, &created) || RawRenameNoReplace(temp, to) != 0) {
            int err = errno;
            if (created) RemoveTree(temp);
            errno = err;
            return false;
        }
        // The copy is complete and checked; a source that cannot be removed fully (or that
        // changed meanwhile) keeps what is left, and the move reports failure.
        return RemoveCopiedSource(copied, tLeftBehind);
    }
    bool copied;
    if (S_ISREG(st.st_mode)) {
        copied = CopyRegularFile(from, to, true);
    } else if (S_ISLNK(st.st_mode)) {
        copied = CopyLink(from, to);
        if (copied && !SameLink(from, to)) {
            ::unlink(to.c_str());
            errno = EIO;
            return false;
        }
    } else {
        errno = EOPNOTSUPP;
        return false;
    }
    if (!copied) return false;
    if (::unlink(from.c_str()) != 0) {
        int err = errno;
        ::unlink(to.c_str());
        errno = err;
        return false;
    }
    return true;
}

// The file system is a local one whose times come from this machine's clock (not a network
// or user-space file system with a server's clock of its own).
bool LocalClock(const std::string& path) {
    struct statfs fs;
    if (::statfs(path.c_str(), &fs) != 0) {
        if (::statfs(ParentOf(path).c_str(), &fs) != 0) return false;
    }
    switch (static_cast<unsigned long>(fs.f_type)) {
        case 0xEF53UL:      // ext2, ext3, ext4
        case 0x01021994UL:  // tmpfs
        case 0x858458F6UL:  // ramfs
        case 0x9123683EUL:  // btrfs
        case 0x58465342UL:  // xfs
        case 0xF2F52010UL:  // f2fs
        case 0x2FC12FC1UL:  // zfs
        case 0xCA451A4EUL:  // bcachefs
        case 0x794C7630UL:  // overlay
            return true;
        default:
            return false;
    }
}

std::string DataHome() {
    std::string folder = UserDataHome();
    folder.pop_back();
    return folder;
}

bool MakeFolder(const std::string& path, mode_t mode) {
    if (::mkdir(path.c_str(), mode) == 0) return true;
    struct stat st;
    return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Path= value of a .trashinfo file: every byte outside the unreserved set and '/' escaped.
std::string TrashUrlEncode(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~' || c == '/') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

[[noreturn]] void ThrowRecycleError(int err) {
    throw Exception(Format("Failed to move file to recycle bin. Error code: %d", err));
}

struct CaseInsensitiveLess {
    bool operator()(const std::string& a, const std::string& b) const { return CompareTextAscii(a, b) < 0; }
};

std::set<std::string, CaseInsensitiveLess>& PathList() {
    static std::set<std::string, CaseInsensitiveLess> list;
    return list;
}

}  // namespace

// ---- TPlatformFile ----

TPlatformFile::~TPlatformFile() {
    if (handle_ >= 0) ::close(handle_);
}

TPlatformFile::TPlatformFile(TPlatformFile&& other) noexcept : handle_(other.Release()) {}

TPlatformFile& TPlatformFile::operator=(TPlatformFile&& other) noexcept {
    if (this != &other) {
        if (handle_ >= 0) ::close(handle_);
        handle_ = other.Release();
    }
    return *this;
}

namespace {

// Opens into the file, which closes what it held before.
bool OpenInto(TPlatformFile& file, int handle) {
    file = TPlatformFile(handle);
    return handle >= 0;
}

}  // namespace

bool TPlatformFile::OpenRead(const std::string& path, bool noWait) {
    int handle;
    do {
        handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (noWait ? O_NONBLOCK : 0));
    } while (handle < 0 && errno == EINTR);
    return OpenInto(*this, handle);
}

bool TPlatformFile::OpenReadWrite(const std::string& path) {
    return OpenInto(*this, ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
}

bool TPlatformFile::CreateNew(const std::string& path, unsigned permissions, bool readWrite) {
    return OpenInto(*this, ::open(path.c_str(), (readWrite ? O_RDWR : O_WRONLY) | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                                  static_cast<mode_t>(permissions)));
}

bool TPlatformFile::CreateOrTruncate(const std::string& path) {
    return OpenInto(*this, ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
}

bool TPlatformFile::CreateTemporary(std::string& path) {
    return OpenInto(*this, ::mkostemp(path.data(), O_CLOEXEC));
}

int TPlatformFile::Release() {
    const int handle = handle_;
    handle_ = -1;
    return handle;
}

bool TPlatformFile::Close() {
    if (handle_ < 0) return true;
    return ::close(Release()) == 0;
}

bool TPlatformFile::GetInfo(TOpenFileInfo& info) const {
    info = TOpenFileInfo{};
    struct stat st {};
    if (::fstat(handle_, &st) != 0) return false;
    info.IsFolder = S_ISDIR(st.st_mode);
    info.IsRegular = S_ISREG(st.st_mode);
    info.Size = static_cast<std::int64_t>(st.st_size);
    info.Permissions = static_cast<unsigned>(st.st_mode & 07777);
    return true;
}

namespace {

// Calls io with the bytes moved so far until Count have moved, going on after an
// interruption; a call that moves nothing ends it (the end of the file). False, with
// errno, on a failure.
template <class TIo>
bool MoveAll(std::size_t count, std::size_t& done, TIo io) {
    done = 0;
    while (done < count) {
        const ssize_t n = io(done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A write that moved fewer bytes than asked fails.
bool WrittenWhole(bool ok, std::size_t done, std::size_t count) {
    if (ok && done < count) errno = EIO;
    return ok && done == count;
}

}  // namespace

bool TPlatformFile::Read(void* buffer, std::size_t count, std::size_t& done) {
    char* out = static_cast<char*>(buffer);
    return MoveAll(count, done, [&](std::size_t at) { return ::read(handle_, out + at, count - at); });
}

bool TPlatformFile::ReadAt(void* buffer, std::size_t count, std::int64_t offset, std::size_t& done) const {
    char* out = static_cast<char*>(buffer);
    return MoveAll(count, done, [&](std::size_t at) {
        return ::pread(handle_, out + at, count - at, static_cast<off_t>(offset + static_cast<std::int64_t>(at)));
    });
}

bool TPlatformFile::ReadToEnd(std::string& data) {
    char buf[65536];
    for (;;) {
        std::size_t done = 0;
        if (!Read(buf, sizeof buf, done)) return false;
        data.append(buf, done);
        if (done < sizeof buf) return true;
    }
}

bool TPlatformFile::Seek(std::int64_t offset) {
    return ::lseek(handle_, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

bool TPlatformFile::Write(std::string_view data) {
    std::size_t done = 0;
    const bool ok = MoveAll(data.size(), done, [&](std::size_t at) {
        return ::write(handle_, data.data() + at, data.size() - at);
    });
    return WrittenWhole(ok, done, data.size());
}

bool TPlatformFile::WriteAt(std::string_view data, std::int64_t offset) {
    std::size_t done = 0;
    const bool ok = MoveAll(data.size(), done, [&](std::size_t at) {
        return ::pwrite(handle_, data.data() + at, data.size() - at,
                        static_cast<off_t>(offset + static_cast<std::int64_t>(at)));
    });
    return WrittenWhole(ok, done, data.size());
}

bool TPlatformFile::Sync() { return ::fsync(handle_) == 0; }

bool TPlatformFile::SetPermissions(unsigned permissions) {
    return ::fchmod(handle_, static_cast<mode_t>(permissions)) == 0;
}

// ---- TPlatformUtils ----

void TPlatformUtils::InstallStopSignals() {
    std::signal(SIGPIPE, SIG_IGN);
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(sig, &sa, nullptr);
}

int TPlatformUtils::StopSignal() { return gStopSignal; }

TPlatformUtils::TStopDeferral::TStopDeferral() { gStopDeferred = 1; }

TPlatformUtils::TStopDeferral::~TStopDeferral() { gStopDeferred = 0; }

const std::string& TPlatformUtils::LastFailureDetail() { return tFailureDetail; }

const std::vector<std::string>& TPlatformUtils::MoveLeftBehind() { return tLeftBehind; }

std::uint64_t TPlatformUtils::GetTickCount() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec / 1000000);
}

std::uint64_t TPlatformUtils::GetTickCountUs() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000000u + static_cast<std::uint64_t>(ts.tv_nsec / 1000);
}

int TPlatformUtils::ProcessId() { return static_cast<int>(::getpid()); }

std::string TPlatformUtils::ProgramFilePath() {
    std::vector<char> buf(PATH_MAX + 1);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n <= 0) return std::string();
        if (static_cast<std::size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<std::size_t>(n));
        buf.resize(buf.size() * 2);
    }
}

std::string TPlatformUtils::EnvironmentVariable(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return value ? std::string(value) : std::string();
}

std::string TPlatformUtils::AccountHomeFolder() {
    struct passwd pw {};
    struct passwd* res = nullptr;
    std::vector<char> buf(16384);
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &res) == 0 && res && res->pw_dir) return res->pw_dir;
    return std::string();
}

std::string TPlatformUtils::TemporaryFolder() {
    const std::string tmp = EnvironmentVariable("TMPDIR");
    return !tmp.empty() && tmp[0] == '/' ? tmp : std::string("/tmp");
}

std::string TPlatformUtils::CurrentFolder() {
    std::vector<char> buf(4096);
    while (::getcwd(buf.data(), buf.size()) == nullptr) {
        if (errno != ERANGE) return std::string();
        buf.resize(buf.size() * 2);
    }
    return std::string(buf.data());
}

std::string TPlatformUtils::AbsolutePath(const std::string& path) {
    std::filesystem::path p(path);
    if (!p.is_absolute()) {
        std::error_code ec;
        p = std::filesystem::current_path(ec) / p;
    }
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

bool TPlatformUtils::CopyFile(const std::string& source, const std::string& target) {
    tLeftBehind.clear();
    return CopyRegularFile(source, target, false);
}

TFileTime TPlatformUtils::DateTimeToFileTime(TDateTime value, bool isLocal) {
    std::int64_t ms = 0;
    const std::int64_t secs = DateTimeToUnixSeconds(value, isLocal, ms);
    std::int64_t ft = (secs + kFileTimeUnixSeconds) * 10000000 + ms * 10000;
    return ft < 0 ? 0 : static_cast<TFileTime>(ft);
}

TDateTime TPlatformUtils::FileTimeToDateTime(TFileTime value, bool toLocal) {
    std::int64_t secs = static_cast<std::int64_t>(value / 10000000) - kFileTimeUnixSeconds;
    std::int64_t nsec = static_cast<std::int64_t>(value % 10000000) * 100;
    if (toLocal) return UnixToLocalDateTime(secs, static_cast<std::int32_t>(nsec));
    return UnixUtcToDateTime(static_cast<double>(secs) + static_cast<double>(nsec) / 1e9);
}

namespace {

// Sets the times (UTIME_OMIT leaves one) and reads them back: a file system that stored
// another time than asked (one before or after the range it keeps) fails with the time it
// stored. The modified time may differ by the 2 seconds of the coarsest file systems, the
// accessed time by a day (some keep only its date).
void SetTimesChecked(const std::string& path, const timespec times[2]) {
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
        throw Exception(std::string("Could not change timestamp: ") + std::strerror(errno));
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return;
    const timespec stored[2] = {st.st_atim, st.st_mtim};
    const std::int64_t slack[2] = {86400, 2};
    for (int i = 1; i >= 0; --i) {
        if (times[i].tv_nsec == UTIME_OMIT) continue;
        const std::int64_t wanted = times[i].tv_sec, got = stored[i].tv_sec;
        if (got - wanted <= slack[i] && wanted - got <= slack[i]) continue;
        throw Exception(std::string("Could not change timestamp: the file system stored ") +
                        FormatLogDateTime(UnixToLocalDateTime(got, static_cast<std::int32_t>(stored[i].tv_nsec))) + " as the " +
                        (i == 1 ? "modified" : "accessed") + " time in place of " +
                        FormatLogDateTime(UnixToLocalDateTime(wanted, static_cast<std::int32_t>(times[i].tv_nsec))));
    }
}

}  // namespace

void TPlatformUtils::SetFileTimes(const std::string& path, TDateTime created, TDateTime accessed,
                                  TDateTime modified) {
    (void)created;  // Linux keeps no settable creation time
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) throw Exception("Could not open file");
    // Dates before 1899-12-30 are negative values and are set like any other; 0 leaves a
    // time as it is.
    timespec times[2];
    times[0] = accessed != 0 ? LocalDateTimeToTimespec(accessed) : timespec{0, UTIME_OMIT};
    times[1] = modified != 0 ? LocalDateTimeToTimespec(modified) : timespec{0, UTIME_OMIT};
    SetTimesChecked(path, times);
}

void TPlatformUtils::SetPathTimes(const std::string& path, TDateTime created, TDateTime modified) {
    (void)created;  // Linux keeps no settable creation time
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) throw Exception("Could not open path");
    if (modified == 0) return;  // dates before 1899-12-30 are negative and are set
    const timespec times[2] = {timespec{0, UTIME_OMIT}, LocalDateTimeToTimespec(modified)};
    SetTimesChecked(path, times);
}

void TPlatformUtils::MoveToRecycleBin(const std::string& path) {
    struct stat st;
    if (path.empty() || !LstatOk(path, st)) throw Exception("File or directory does not exist: " + path);
    const std::string abs = AbsolutePath(path);
    const std::string name = NameOf(abs);
    if (abs == "/" || name.empty()) ThrowRecycleError(EINVAL);

    const std::string trash = DataHome() + "/Trash";
    const std::string filesDir = trash + "/files", infoDir = trash + "/info";
    if (!ForceDirectories(DataHome()) || !MakeFolder(trash, 0700) || !MakeFolder(filesDir, 0700) ||
        !MakeFolder(infoDir, 0700))
        ThrowRecycleError(errno);

    // Name and extension for unique names: photo.jpg, photo.2.jpg, photo.3.jpg ...
    std::string stem = name, ext;
    const auto dot = NameExtensionDot(name);
    if (dot != std::string::npos && !S_ISDIR(st.st_mode)) {
        stem = name.substr(0, dot);
        ext = name.substr(dot);
    }

    char date[32];
    time_t now = ::time(nullptr);
    struct tm tmv {};
    localtime_r(&now, &tmv);
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &tmv);
    const std::string info = "[Trash Info]\nPath=" + TrashUrlEncode(abs) + "\nDeletionDate=" + date + "\n";

    for (int n = 1; n < 100000; ++n) {
        const std::string entry = n == 1 ? name : stem + "." + std::to_string(n) + ext;
        const std::string infoPath = infoDir + "/" + entry + ".trashinfo";
        // The info file is made first and exclusively: it reserves the name.
        TPlatformFile file(::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!file.IsOpen()) {
            if (errno == EEXIST) continue;
            ThrowRecycleError(errno);
        }
        bool written = file.Write(info);
        if (!file.Close()) written = false;
        if (!written) {
            int err = errno;
            ::unlink(infoPath.c_str());
            ThrowRecycleError(err);
        }
        const std::string target = filesDir + "/" + entry;
        if (MoveFile(abs, target)) return;
        int err = errno;
        struct stat landed;
        if (err != EEXIST && LstatOk(target, landed)) {
            // The copy is in the trash but the original could not go completely: the info
            // file stays, so that the copy can be found and restored.
            ThrowRecycleError(err);
        }
        ::unlink(infoPath.c_str());
        if (err == EEXIST) continue;
        ThrowRecycleError(err);
    }
    ThrowRecycleError(EEXIST);
}

bool TPlatformUtils::IsInPathList(const std::string& path) {
    return PathList().count(path) != 0;
}

bool TPlatformUtils::RenameFile(const std::string& oldPath, const std::string& newPath) {
    if (oldPath == newPath) {
        struct stat st;
        return LstatOk(oldPath, st);
    }
    if (RawRenameNoReplace(oldPath, newPath) == 0) return true;
    if (errno != EEXIST) return false;
    // The new name is taken. When it is the old path spelled another way, the entry is
    // already there. Another spelling of its name (a change of letter case on a file system
    // that ignores case) goes through a temporary name. Anything else, a second link to the
    // same file included, stays and the rename fails.
    if (SameDirectoryEntry(oldPath, newPath)) return true;
    if (!OwnEntry(oldPath, newPath)) {
        errno = EEXIST;
        return false;
    }
    return RenameThroughTemp(oldPath, newPath);
}

bool TPlatformUtils::MoveFile(const std::string& oldPath, const std::string& newPath) {
    tFailureDetail.clear();
    tLeftBehind.clear();
    if (RenameFile(oldPath, newPath)) return true;
    // The system's rename refuses to move a folder into itself; a copy would not (it would
    // copy the copy without end), so that is asked before a move across file systems.
    const int err = errno;
    if (IntoItself(oldPath, newPath)) {
        errno = EINVAL;
        return false;
    }
    errno = err;
    if (errno != EXDEV) return false;
    return MoveAcrossFileSystems(oldPath, newPath);
}

bool TPlatformUtils::ForceDirectories(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    if (p.empty()) {
        errno = ENOENT;
        return false;
    }
    struct stat st;
    if (::stat(p.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        errno = ENOTDIR;
        return false;
    }
    const std::string parent = ParentOf(p);
    if (parent != p && parent != "." && !ForceDirectories(parent)) return false;
    return MakeFolder(p, 0777);
}

bool TPlatformUtils::DeleteFile(const std::string& path) {
    struct stat st;
    if (!LstatOk(path, st)) return false;
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return false;
    }
    return ::unlink(path.c_str()) == 0;
}

bool TPlatformUtils::CreateTemporaryFolder(std::string& path) {
    return ::mkdtemp(path.data()) != nullptr;
}

bool TPlatformUtils::RemoveFolder(const std::string& path) { return ::rmdir(path.c_str()) == 0; }

bool TPlatformUtils::ReplaceFile(const std::string& source, const std::string& target) {
    return ::rename(source.c_str(), target.c_str()) == 0;
}

bool TPlatformUtils::EntryExists(const std::string& path) {
    struct stat st;
    return LstatOk(path, st);
}

bool TPlatformUtils::EntryExists(const std::string& path, bool& isFolder) {
    struct stat st;
    if (!LstatOk(path, st)) return false;
    isFolder = S_ISDIR(st.st_mode);
    return true;
}

bool TPlatformUtils::FileExists(const std::string& path) {
    struct stat st;
    return LstatOk(path, st) && !S_ISDIR(st.st_mode);
}

bool TPlatformUtils::DirectoryExists(const std::string& path) {
    struct stat st;
    return LstatOk(path, st) && S_ISDIR(st.st_mode);
}

bool TPlatformUtils::RegularFileExists(const std::string& path) {
    struct stat st;
    return LstatOk(path, st) && S_ISREG(st.st_mode);
}

bool TPlatformUtils::IsExecutableFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool TPlatformUtils::CanWriteFolder(const std::string& path) {
    return DirectoryExists(path) && ::access(path.c_str(), W_OK | X_OK) == 0;
}

bool TPlatformUtils::SameFile(const std::string& path1, const std::string& path2, bool followLinks) {
    if (!followLinks) return SameEntry(path1, path2);
    struct stat s1, s2;
    if (::stat(path1.c_str(), &s1) != 0 || ::stat(path2.c_str(), &s2) != 0) return false;
    return s1.st_dev == s2.st_dev && s1.st_ino == s2.st_ino;
}

bool TPlatformUtils::IsOwnEntry(const std::string& path, const std::string& other) {
    return OwnEntry(path, other);
}

bool TPlatformUtils::MovesIntoItself(const std::string& oldPath, const std::string& newPath) {
    return IntoItself(oldPath, newPath);
}

bool TPlatformUtils::OnOtherFileSystem(const std::string& path, const std::string& target) {
    struct stat own, there;
    if (!LstatOk(path, own)) return false;
    // The nearest part of the target that exists.
    std::string nearest = target;
    while (!nearest.empty()) {
        if (::stat(nearest.c_str(), &there) == 0) return own.st_dev != there.st_dev;
        if (nearest == "/") break;
        const auto slash = nearest.rfind('/');
        if (slash == std::string::npos) break;
        nearest = slash == 0 ? std::string("/") : nearest.substr(0, slash);
    }
    return false;
}

bool TPlatformUtils::SameContents(const std::string& path1, const std::string& path2) {
    return morv::SameContents(path1, path2);
}

std::vector<std::string> TPlatformUtils::RemoveStaleCopies(const std::string& folder) {
    constexpr std::string_view prefix = ".morv-copy-";
    std::vector<std::string> removed;
    std::vector<std::string> names;
    {
        const DirPtr dir(::opendir(folder.c_str()));
        if (!dir) return removed;
        while (dirent* e = ::readdir(dir.get())) {
            const std::string_view name = e->d_name;
            if (name.compare(0, prefix.size(), prefix) != 0) continue;
            // <pid>-<n>, digits only.
            const std::string_view rest = name.substr(prefix.size());
            const size_t dash = rest.find('-');
            if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size() || dash > 9) continue;
            if (rest.find_first_not_of("0123456789-") != std::string_view::npos ||
                rest.find('-', dash + 1) != std::string_view::npos)
                continue;
            names.emplace_back(name);
        }
    }
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    for (const std::string& name : names) {
        const pid_t pid = static_cast<pid_t>(std::strtol(name.c_str() + prefix.size(), nullptr, 10));
        if (pid <= 0 || pid == ::getpid()) continue;
        // Still running (or not ours to ask about): kept.
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
        const std::string path = base + name;
        struct stat st;
        if (!LstatOk(path, st) || st.st_uid != ::geteuid()) continue;
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) continue;
        if (RemoveTree(path)) removed.push_back(path);
    }
    return removed;
}

bool TPlatformUtils::CreatedAfter(const std::string& path, const std::string& reference) {
    return TCreatedAfterTest(reference)(path);
}

TPlatformUtils::TCreatedAfterTest::TCreatedAfterTest(const std::string& reference) {
    struct statx ref {};
    if (::statx(AT_FDCWD, reference.c_str(), 0, STATX_MTIME, &ref) != 0 || !(ref.stx_mask & STATX_MTIME)) return;
    if (!LocalClock(reference)) return;
    usable_ = true;
    sec_ = ref.stx_mtime.tv_sec;
    nsec_ = ref.stx_mtime.tv_nsec;
}

bool TPlatformUtils::TCreatedAfterTest::operator()(const std::string& path) {
    if (!usable_) return false;
    struct statx sx {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &sx) != 0 ||
        !(sx.stx_mask & STATX_BTIME))
        return false;
    // The entry itself (a link not followed) lives in its folder's file system.
    const std::string folder = ParentOf(path);
    if (folder != folder_ || folder_.empty()) {
        folder_ = folder;
        folderLocal_ = LocalClock(folder);
    }
    if (!folderLocal_) return false;
    const auto& b = sx.stx_btime;
    return b.tv_sec > sec_ || (b.tv_sec == sec_ && b.tv_nsec > nsec_);
}

bool TPlatformUtils::ReadWholeFile(const std::string& path, std::string& data) {
    data.clear();
    TPlatformFile file;
    return file.OpenRead(path) && file.ReadToEnd(data);
}

bool TPlatformUtils::GetFileInfo(const std::string& path, TPlatformFileInfo& info) {
    return GetFileInfoAt(AT_FDCWD, path.c_str(), info);
}

bool TPlatformUtils::GetFileInfoAt(int folderFd, const char* name, TPlatformFileInfo& info, TLocalTimeCache* times) {
    info = TPlatformFileInfo{};
    struct statx sx {};
    if (::statx(folderFd, name, AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return false;
    info.Exists = true;
    info.IsFolder = S_ISDIR(sx.stx_mode);
    info.IsRegular = S_ISREG(sx.stx_mode);
    info.Size = info.IsFolder ? 0 : static_cast<std::int64_t>(sx.stx_size);
    // The three times are often one instant: converted once then.
    auto local = [&](const struct statx_timestamp& t) {
        if (t.tv_sec == sx.stx_mtime.tv_sec && t.tv_nsec == sx.stx_mtime.tv_nsec && &t != &sx.stx_mtime)
            return info.Modified;
        const auto nsec = static_cast<std::int32_t>(t.tv_nsec);
        return times ? times->Convert(t.tv_sec, nsec) : UnixToLocalDateTime(t.tv_sec, nsec);
    };
    info.Modified = local(sx.stx_mtime);
    info.Accessed = local(sx.stx_atime);
    info.Created = (sx.stx_mask & STATX_BTIME) ? local(sx.stx_btime) : info.Modified;
    return true;
}

TPlatformUtils::TModifiedStamp TPlatformUtils::GetModifiedStamp(const std::string& path) {
    TModifiedStamp stamp;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return stamp;
    stamp.Known = true;
    stamp.Seconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
    stamp.Nanoseconds = static_cast<std::int64_t>(st.st_mtim.tv_nsec);
    return stamp;
}

bool TPlatformUtils::SetModifiedStamp(const std::string& path, const TModifiedStamp& stamp) {
    if (!stamp.Known) return true;
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(stamp.Seconds), static_cast<long>(stamp.Nanoseconds)}};
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

bool TPlatformUtils::IsLink(const std::string& path) {
    struct stat st;
    return LstatOk(path, st) && S_ISLNK(st.st_mode);
}

bool TPlatformUtils::RegularFilePermissions(const std::string& path, unsigned& permissions) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    permissions = static_cast<unsigned>(st.st_mode & 07777);
    return true;
}

unsigned TPlatformUtils::NewFilePermissions() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<unsigned>(0666 & ~mask);
}

std::string TPlatformUtils::RealPath(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return std::string();
    std::string out(real);
    std::free(real);
    return out;
}

bool TPlatformUtils::ListFolder(const std::string& folder, const std::function<bool(std::string_view)>& onName) {
    const DirPtr dir(::opendir(folder.c_str()));
    if (!dir) return false;
    while (const dirent* e = ::readdir(dir.get())) {
        const std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        if (!onName(name)) break;
    }
    return true;
}

std::string TPlatformUtils::ShortPathName(const std::string& path) {
    return path;
}

bool SameFileName(std::string_view name1, std::string_view name2) {
    return name1 == name2;
}

bool PathIsValidUtf8(std::string_view s) { return IsValidUtf8(s); }

bool PathHasControlChar(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) < 32 || c == 127) return true;
    return false;
}

std::string PathForDisplay(std::string_view s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        // Take the longest valid sequence at i (1 to 4 bytes), else escape one byte.
        size_t len = 0;
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t want = c < 0x80 ? 1 : (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3
                                  : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
        if (want && i + want <= s.size() && PathIsValidUtf8(s.substr(i, want)) && !PathHasControlChar(s.substr(i, 1)))
            len = want;
        if (len) {
            out.append(s.substr(i, len));
            i += len;
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
            ++i;
        }
    }
    return out;
}

}  // namespace morv
