#pragma once
// Helpers shared by the metadata tests: a reader's own values and runs of the
// outside writers (ExifTool, ImageMagick) that the comparison tests use.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "metadata.h"

namespace morvtest {

// The reader's own value of a key (children not asked), or "<none>".
inline std::string Own(morv::TMetaData& reader, const std::string& key) {
    std::string v;
    return reader.Values.TryGetValue(key, v) ? v : "<none>";
}

// True when both exiftool and convert can be run.
inline bool HaveTools() {
    return std::system("exiftool -ver >/dev/null 2>&1") == 0 && std::system("convert -version >/dev/null 2>&1") == 0;
}

// Standard output of a shell command.
inline std::string RunCapture(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

}  // namespace morvtest
