/*
 * Lists a folder through one open POSIX directory stream and asks about entries relative to its
 * descriptor. The constructor opens the stream or keeps errno, and the other methods test the
 * handle first, so a reader that failed to open lists nothing and answers false or Unknown. Next
 * passes on the kind stored in the directory entry; where that is Unknown, EntryKind can settle it
 * with a stat call.
 */
#include "FolderReader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace morv {

namespace {

DIR* AsDir(void* d) { return static_cast<DIR*>(d); }

TFolderEntryKind KindOfMode(mode_t mode) {
    if (S_ISDIR(mode)) return TFolderEntryKind::Folder;
    if (S_ISREG(mode)) return TFolderEntryKind::File;
    if (S_ISLNK(mode)) return TFolderEntryKind::Link;
    return TFolderEntryKind::Other;
}

}  // namespace

TFolderReader::TFolderReader(const std::string& folder) {
    dir_ = ::opendir(folder.c_str());
    if (!dir_) error_ = errno;
}

TFolderReader::~TFolderReader() {
    if (dir_) ::closedir(AsDir(dir_));
}

bool TFolderReader::Identity(std::uint64_t& device, std::uint64_t& inode) const {
    struct stat st;
    if (!dir_ || ::fstat(::dirfd(AsDir(dir_)), &st) != 0) return false;
    device = static_cast<std::uint64_t>(st.st_dev);
    inode = static_cast<std::uint64_t>(st.st_ino);
    return true;
}

bool TFolderReader::Next(const char*& name, TFolderEntryKind& kind) {
    if (!dir_) return false;
    while (dirent* e = ::readdir(AsDir(dir_))) {
        const char* n = e->d_name;
        // Tests the exact names, so hidden entries such as ".a" or "..a" are still listed.
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
        name = n;
        switch (e->d_type) {
            case DT_DIR: kind = TFolderEntryKind::Folder; break;
            case DT_REG: kind = TFolderEntryKind::File; break;
            case DT_LNK: kind = TFolderEntryKind::Link; break;
            case DT_UNKNOWN: kind = TFolderEntryKind::Unknown; break;
            default: kind = TFolderEntryKind::Other; break;
        }
        return true;
    }
    return false;
}

bool TFolderReader::EntryInfo(const char* name, TPlatformFileInfo& info, TLocalTimeCache* times) const {
    if (!dir_) {
        info = TPlatformFileInfo{};
        return false;
    }
    return TPlatformUtils::GetFileInfoAt(::dirfd(AsDir(dir_)), name, info, times);
}

TFolderEntryKind TFolderReader::EntryKind(const char* name, bool follow) const {
    struct stat st;
    // With follow set, a link whose target is gone fails here and gives Unknown; without it the
    // same link gives Link.
    if (!dir_ || ::fstatat(::dirfd(AsDir(dir_)), name, &st, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        return TFolderEntryKind::Unknown;
    return KindOfMode(st.st_mode);
}

}  // namespace morv
