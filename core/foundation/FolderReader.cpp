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

TFolderReader::TFolderReader(const std::string& Folder) {
    dir_ = ::opendir(Folder.c_str());
    if (!dir_) error_ = errno;
}

TFolderReader::~TFolderReader() {
    if (dir_) ::closedir(AsDir(dir_));
}

bool TFolderReader::Identity(std::uint64_t& Device, std::uint64_t& Inode) const {
    struct stat st;
    if (!dir_ || ::fstat(::dirfd(AsDir(dir_)), &st) != 0) return false;
    Device = static_cast<std::uint64_t>(st.st_dev);
    Inode = static_cast<std::uint64_t>(st.st_ino);
    return true;
}

bool TFolderReader::Next(const char*& Name, TFolderEntryKind& Kind) {
    if (!dir_) return false;
    while (dirent* e = ::readdir(AsDir(dir_))) {
        const char* n = e->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
        Name = n;
        switch (e->d_type) {
            case DT_DIR: Kind = TFolderEntryKind::Folder; break;
            case DT_REG: Kind = TFolderEntryKind::File; break;
            case DT_LNK: Kind = TFolderEntryKind::Link; break;
            case DT_UNKNOWN: Kind = TFolderEntryKind::Unknown; break;
            default: Kind = TFolderEntryKind::Other; break;
        }
        return true;
    }
    return false;
}

bool TFolderReader::EntryInfo(const char* Name, TPlatformFileInfo& Info, TLocalTimeCache* Times) const {
    if (!dir_) {
        Info = TPlatformFileInfo{};
        return false;
    }
    return TPlatformUtils::GetFileInfoAt(::dirfd(AsDir(dir_)), Name, Info, Times);
}

TFolderEntryKind TFolderReader::EntryKind(const char* Name, bool Follow) const {
    struct stat st;
    if (!dir_ || ::fstatat(::dirfd(AsDir(dir_)), Name, &st, Follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        return TFolderEntryKind::Unknown;
    return KindOfMode(st.st_mode);
}

}  // namespace morv
