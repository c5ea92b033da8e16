#pragma once
// Helpers shared by the metadata tests: a reader's own values and runs of the
// outside writers (ExifTool, ImageMagick) that the comparison tests use.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/wait.h>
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

// A reader of class T loaded from the bytes.
template <class T>
std::unique_ptr<T> LoadAs(const std::string& bytes) {
    auto r = std::make_unique<T>();
    morv::TMemoryStream s(bytes);
    r->LoadFromStream(s);
    return r;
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

inline bool HaveTool(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

inline std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs a program with arguments (no shell interpretation of them); returns its
// standard output and fails the test on a non-zero exit.
inline std::string RunTool(const std::vector<std::string>& args) {
    std::string cmd;
    for (const auto& a : args) cmd += Quote(a) + " ";
    cmd += "2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) {
        ADD_FAILURE() << "cannot run " << cmd;
        return "";
    }
    std::string out;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int rc = pclose(p);
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << cmd;
    return out;
}

// Writes an image with ImageMagick (its arguments, then the output, which may
// carry a format prefix such as "BMP2:"), then lets ExifTool write tags into it.
inline void MakeImage(const std::string& output, const std::vector<std::string>& convertArgs,
                      const std::vector<std::string>& exiftoolArgs, const std::string& prefix = "") {
    std::vector<std::string> conv = {"convert"};
    conv.insert(conv.end(), convertArgs.begin(), convertArgs.end());
    conv.push_back(prefix + output);
    RunTool(conv);
    if (exiftoolArgs.empty()) return;
    std::vector<std::string> et = {"exiftool", "-q", "-overwrite_original"};
    et.insert(et.end(), exiftoolArgs.begin(), exiftoolArgs.end());
    et.push_back(output);
    RunTool(et);
}

// A value of `exiftool -j` as text (arrays joined by ", ").
inline std::string Str(const nlohmann::json& j) {
    if (j.is_string()) return j.get<std::string>();
    if (j.is_array()) {
        std::string out;
        for (const auto& e : j) out += (out.empty() ? "" : ", ") + Str(e);
        return out;
    }
    if (j.is_number_integer()) return std::to_string(j.get<long long>());
    return j.dump();
}

// EXIF orientation text -> its number (0 when unknown).
inline int OrientationNumber(const std::string& text) {
    const char* names[] = {"Horizontal (normal)", "Mirror horizontal", "Rotate 180", "Mirror vertical",
                           "Mirror horizontal and rotate 270 CW", "Rotate 90 CW",
                           "Mirror horizontal and rotate 90 CW", "Rotate 270 CW"};
    for (int i = 0; i < 8; ++i)
        if (text == names[i]) return i + 1;
    return 0;
}

// Reads bytes with the reader registered for an extension, as an item does: an
// error ends the read and its message lands in *error; what was read stays.
inline std::unique_ptr<morv::TMetaData> ReadBytesAs(const std::string& ext, const std::string& bytes,
                                                    std::string* error = nullptr) {
    auto reader = morv::TMetaFileFactory::CreateForExtension(ext);
    morv::TMemoryStream s(bytes);
    try {
        reader->LoadFromStream(s);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
    }
    return reader;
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
