#pragma once
// Named entries of a ZIP archive extracted into memory, for the readers of
// ZIP-based documents. Nothing is ever written to disk, so entry names (such as
// "../x") never reach the file system.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Stream.h"

namespace morv {

MORV_DECLARE_EXCEPTION(EZipError)  // a file that is no ZIP archive, a damaged entry

class TZipReader {
public:
    // An entry that inflates to more than this is not delivered.
    static constexpr int64_t kMaxEntryBytes = 16LL * 1024 * 1024;

    // Called once per extracted entry with a stream at position 0 over its bytes.
    using TEntryHandler = std::function<void(TMemoryStream& stream, const std::string& name)>;

    // Opens the archive and extracts those of the named entries it holds, in the
    // archive's own order, each into a memory stream handed to onEntry. Raises
    // EZipError when the file is no ZIP archive or an entry cannot be read.
    static void ExtractEntries(const std::string& fileName, const std::vector<std::string>& names,
                               const TEntryHandler& onEntry);
};

}  // namespace morv
