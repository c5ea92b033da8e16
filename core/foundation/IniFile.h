#pragma once
// INI files held in memory. Sections and keys are matched without regard to ASCII case;
// lines that are neither a section, a key=value pair nor a comment are kept as they are and
// otherwise ignored, so odd files load what they can and are written back without loss.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Exception.h"

namespace morv {

class TMemIniFile {
public:
    // Reads the file; a missing file reads as empty. A file that exists but cannot be read
    // raises EFileOpenError (JsonUtil.h).
    explicit TMemIniFile(std::string path);
    // An empty INI not bound to a file until SetFileName.
    TMemIniFile();

    const std::string& FileName() const { return path_; }
    void SetFileName(std::string path) { path_ = std::move(path); }
    // Replaces the contents with the text of an INI file.
    void SetText(std::string_view text);
    std::string GetText() const;

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key, const std::string& def) const;
    // A value that is no decimal integer gives the default.
    int32_t ReadInteger(std::string_view section, std::string_view key, int32_t def) const;
    int64_t ReadInt64(std::string_view section, std::string_view key, int64_t def) const;
    // "1"/"true"/"yes"/"on" and other non-zero integers are true, "0"/"false"/"no"/"off"
    // false; anything else gives the default.
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;
    std::vector<std::string> ReadSections() const;
    // Key names of a section in file order.
    std::vector<std::string> ReadSection(std::string_view section) const;

    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int64_t value);
    void WriteBool(std::string_view section, std::string_view key, bool value);
    void DeleteKey(std::string_view section, std::string_view key);
    void EraseSection(std::string_view section);

    // Writes the whole file anew (creating it) through a temporary file renamed into
    // place; raises EFileCreateError (JsonUtil.h).
    void UpdateFile() const;

private:
    struct Line {
        std::string raw;    // the line as read (for other lines and comments)
        std::string key;    // key of a pair, empty otherwise
        std::string value;  // value of a pair
        bool isPair = false;
    };
    struct Section {
        std::string name;  // empty for lines before the first section
        bool hasHeader = false;
        std::vector<Line> lines;
    };
    const Line* FindPair(std::string_view section, std::string_view key) const;
    Section* FindSection(std::string_view section);

    std::string path_;
    std::vector<Section> sections_;
    std::string eol_ = "\n";
};

}  // namespace morv
