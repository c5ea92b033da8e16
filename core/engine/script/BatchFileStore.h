#pragma once
// The process-wide cache of the files that scripts read: every requested path is
// checked (no UNC paths, no system folders, approved extensions, size limits), the
// file is read once and later requests for the same key are served from memory.
// Failed reads are kept too, so a broken file is not read again for every item.
//
// The batch runner calls MarkAllUnused at the start of every run, RemoveUnused at its
// end and Clear after a real batch (this unit plugs them into BatchRunnerServices).
#include <cstdint>
#include <string>
#include <vector>

#include "Exception.h"
#include "JsonUtil.h"

namespace morv {

// Every refusal and read failure of the store; the message says why.
MORV_DECLARE_EXCEPTION(EBatchFileStoreError)

// One cached read.
class TBatchStoreEntry {
public:
    virtual ~TBatchStoreEntry() = default;
    bool Used = false;      // used in the current batch
    std::string Text;       // the bytes read
    std::string ReadError;  // message of a failed read; empty when it succeeded
    int64_t CountedBytes = 0;  // what this entry added to the cached-bytes count
};

// One cached PDF: its page texts in page order.
class TBatchStoreEntryPages : public TBatchStoreEntry {
public:
    std::vector<std::string> Pages;
    // The pages joined with CR LF between them.
    std::string GetAllText() const;
    // 0 gives GetAllText, 1..page count that page, anything else the empty text.
    std::string GetPage(int32_t n) const;
};

class TBatchFileStore {
public:
    static constexpr int64_t kMaxFileBytes = kMaxReadFileBytes;
    static constexpr int64_t kMaxCachedBytes = 1024LL * 1024 * 1024;

    // With count > 0 the slice of at most count bytes from byte offset index (a slice
    // past the end is empty); with count <= 0 the whole file. Raises EBatchFileStoreError.
    static std::string ReadFileText(const std::string& fileName, int64_t index, int64_t count);
    // Page `page` of a PDF file (0 = all pages joined by CR LF). Raises EBatchFileStoreError.
    static std::string ReadFilePdf(const std::string& fileName, int32_t page);
    // Raises when the path lies in a system folder ("Root folder "/etc" is not allowed").
    static void CheckRootFolder(const std::string& path);

    // Start of a batch: every entry unused.
    static void MarkAllUnused();
    // End of a batch: frees the entries that stayed unused.
    static void RemoveUnused();
    // Frees every entry and sets the cached-bytes count to 0.
    static void Clear();

    // The folders no read may come from.
    static const std::vector<std::string>& ForbiddenRoots();
    // Bytes of text reads held by the cache.
    static int64_t CachedBytes();
    static std::size_t EntryCount();
};

}  // namespace morv
