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
    explicit TFolderReader(const std::string& folder);
    ~TFolderReader();
    TFolderReader(const TFolderReader&) = delete;
    TFolderReader& operator=(const TFolderReader&) = delete;

    bool IsOpen() const { return dir_ != nullptr; }
    // The reason (errno) the folder could not be opened; 0 when it is open.
    int OpenError() const { return error_; }
    // device and inode of the open folder.
    bool Identity(std::uint64_t& device, std::uint64_t& inode) const;

    // The next entry, "." and ".." left out; false at the end. name stays valid until
    // the next call.
    bool Next(const char*& name, TFolderEntryKind& kind);

    // Size, times and kind of an entry of the folder, links followed (as GetFileInfo);
    // the times converted with the cache when one is given.
    bool EntryInfo(const char* name, TPlatformFileInfo& info, TLocalTimeCache* times = nullptr) const;
    // The kind of the entry itself (follow false) or of what a link leads to (follow true).
    TFolderEntryKind EntryKind(const char* name, bool follow) const;

private:
    void* dir_ = nullptr;  // DIR*
    int error_ = 0;
};

}  // namespace morv
