/*
 * Holds a flock on a file named by the caller, in a folder private to the user. Acquire drops any
 * earlier lock, gets the folder from RuntimeFolder, then opens and locks the file without waiting.
 * fd_ stays open while the lock is held, and error_ explains a false result.
 */
#include "InstanceLock.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morv {

namespace {

// A real folder (no link) owned by this user, closed to group and others.
bool IsPrivateFolder(const std::string& path, std::string& error) {
    // lstat does not follow a link, so a link to a folder fails the next test.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        error = "Cannot use the folder \"" + path + "\": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = "\"" + path + "\" is not a folder";
        return false;
    }
    if (st.st_uid != ::getuid()) {
        error = "The folder \"" + path + "\" belongs to another user";
        return false;
    }
    if (st.st_mode & (S_IRWXG | S_IRWXO)) {
        error = "The folder \"" + path + "\" is open to other users";
        return false;
    }
    return true;
}

}  // namespace

// Test the returned path, not error: the first folder's reason can remain there when the fallback
// is returned.
std::string TInstanceLock::RuntimeFolder(std::string& error) {
    error.clear();
    if (const char* env = std::getenv("XDG_RUNTIME_DIR"); env && env[0] == '/') {
        std::string folder = env;
        if (IsPrivateFolder(folder, error)) return folder;
    }
    const std::string fallback = "/tmp/morvane-" + std::to_string(::getuid());
    // A folder left from an earlier run is accepted here and checked below.
    if (::mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "Cannot create the folder \"" + fallback + "\": " + std::strerror(errno);
        return {};
    }
    std::string why;
    if (IsPrivateFolder(fallback, why)) return fallback;
    error = error.empty() ? why : error + "; " + why;
    return {};
}

bool TInstanceLock::Acquire(const std::string& name) {
    Release();
    error_.clear();
    const std::string folder = RuntimeFolder(error_);
    if (folder.empty()) return false;
    path_ = folder + "/" + name + ".lock";
    // O_CLOEXEC keeps programs started from this one from inheriting the descriptor and with it
    // the lock.
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
        error_ = "Cannot open \"" + path_ + "\": " + std::strerror(errno);
        return false;
    }
    if (::flock(fd_, LOCK_SH | LOCK_NB) != 0) {
        error_ = "Cannot lock \"" + path_ + "\": " + std::strerror(errno);
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    return true;
}

// The file stays on disk, and a repeated call does nothing.
void TInstanceLock::Release() {
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace morv
