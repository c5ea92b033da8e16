#pragma once
// The version resource of a Windows program file: the strings of its first
// translation. On Linux the PE file's resource directory is read directly.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Exception.h"

namespace morv {

// A file without a readable version resource, or without strings for its translation.
MORV_DECLARE_EXCEPTION(EVersionInfoError)

class TFileVersionInfo {
public:
    std::string FileName;

    // Reads the version resource of FileName; raises EVersionInfoError when the
    // file has none or its string table for the first translation is missing.
    void ReadFileInfo();

    // A string of the version strings (name compared without regard to case);
    // empty when absent.
    std::string GetVersionString(const std::string& name) const;

    // The translations the resource names: language in the high 16 bits, code page
    // in the low 16 bits.
    const std::vector<uint32_t>& Translations() const { return translations_; }
    // Name and value of each string of the translation that was read, in file order.
    const std::vector<std::pair<std::string, std::string>>& VersionStrings() const { return strings_; }

private:
    std::vector<uint32_t> translations_;
    std::vector<std::pair<std::string, std::string>> strings_;
};

}  // namespace morv
