#pragma once
// Helpers shared by the metadata tests: a reader's own values and runs of the
// outside writers (ExifTool, ImageMagick) that the comparison tests use.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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

}  // namespace morvtest
