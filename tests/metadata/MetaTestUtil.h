#pragma once
// Helpers shared by the metadata tests: a reader's own values and runs of the
// outside writers (ExifTool, ImageMagick) that the comparison tests use.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "metadata.h"
#include "metafilefactory.h"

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

// True when the command is on the PATH.
inline bool HaveCommand(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// ExifTool's answer (-j -n) for one file.
inline nlohmann::json ExifToolJson(const std::string& file) {
    return nlohmann::json::parse(RunCapture("exiftool -j -n '" + file + "'"))[0];
}

// Pairs of our key and ExifTool's name for the same value.
using KeyPairs = std::vector<std::pair<const char*, const char*>>;

// Every pair's value as the reader answers it equals ExifTool's (numbers as JSON text).
inline void ExpectAgreesWithExifTool(morv::TMetaData& reader, const nlohmann::json& j, const KeyPairs& keys) {
    for (const auto& [ours, theirs] : keys) {
        ASSERT_TRUE(j.contains(theirs)) << theirs;
        const auto& v = j[theirs];
        EXPECT_EQ(reader.GetValue(ours), v.is_string() ? v.get<std::string>() : v.dump()) << ours;
    }
}

// The reader the registry picks for the file, checked to be of the class, loaded.
template <class Reader>
std::unique_ptr<morv::TMetaData> LoadByExtension(const std::string& file) {
    auto r = morv::TMetaFileFactory::CreateForFile(file);
    EXPECT_NE(dynamic_cast<Reader*>(r.get()), nullptr) << file;
    if (r) r->LoadFromFile(file);
    return r;
}

}  // namespace morvtest
