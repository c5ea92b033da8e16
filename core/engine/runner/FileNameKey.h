#pragma once
// Keys of file names for hash maps, and target comparisons of items, both derived from
// the platform's one file-name comparison (SameFileName): two names get the same key
// exactly when SameFileName counts them equal. On this platform names compare
// case-sensitively, so the key is the name itself.
#include <string>
#include <string_view>

#include "PlatformUtils.h"
#include "RenInfo.h"

namespace morv {

// The key of a name or path. A build whose file names compare without regard to case
// lower-cases here, in step with SameFileName.
inline std::string FileNameKey(std::string_view name) {
    return std::string(name);
}

// The key of a name without copying it where keys are the names themselves; a build with
// keys of their own builds the key in `buffer` and returns that.
inline const std::string& FileNameKeyOf(const std::string& name, std::string& /*buffer*/) {
    return name;
}

// The item's new full path (NewPath with a trailing separator, then NewName) into a
// buffer, without allocating once the buffer has grown.
inline void BuildNewFullPath(const TRenInfo& item, std::string& out) {
    out.assign(item.NewPath());
    if (!out.empty() && out.back() != '/') out.push_back('/');
    out.append(item.NewName);
}

// The item's new full path names the same entry as Target.
inline bool HasSameTarget(const TRenInfo& item, std::string_view target) {
    thread_local std::string buffer;
    BuildNewFullPath(item, buffer);
    return SameFileName(buffer, target);
}

}  // namespace morv
