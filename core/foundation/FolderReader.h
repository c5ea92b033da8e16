#pragma once
// One folder opened for listing: its entries with their kinds as the folder gives them,
// and the file information of an entry asked relative to the open folder, so a scan of
// many files walks no full path per file.
#include <cstdint>
#include <string>

#include "PlatformUtils.h"

namespace morv {

// Kind of a listed entry, as the folder records it; Unknown when the file system does
// not say (the entry must be asked).
enum class TFolderEntryKind : std::uint8_t { File, Folder, Link, Other, Unknown };

class TFolderReader {
public:
    explicit TFolderReader(const std::string& Folder);
    ~TFolderReader();
    TFolderReader(const TFolderReader&) = delete;
    TFolderReader& operator=(const TFolderReader&) = delete;

    bool IsOpen() const { return dir_ != nullptr; }
    // The reason (errno) the folder could not be opened; 0 when it is open.
    int OpenError() const { return error_; }
    // Device and inode of the open folder.
    bool Identity(std::uint64_t& Device, std::uint64_t& Inode) const;

    // The next entry, "." and ".." left out; false at the end. Name stays valid until
    // the next call.
    bool Next(const char*& Name, TFolderEntryKind& Kind);

    // Size, times and kind of an entry of the folder, links followed (as GetFileInfo);
    // the times converted with the cache when one is given.
    bool EntryInfo(const char* Name, TPlatformFileInfo& Info, TLocalTimeCache* Times = nullptr) const;
    // The kind of the entry itself (Follow false) or of what a link leads to (Follow true).
    TFolderEntryKind EntryKind(const char* Name, bool Follow) const;

private:
    void* dir_ = nullptr;  // DIR*
    int error_ = 0;
};

}  // namespace morv
