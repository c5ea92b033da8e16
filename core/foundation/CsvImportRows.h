#pragma once
// The rows of a CSV file of new names: which column names an existing file or folder,
// which one its new name, and whether the original is there.
#include <cstdint>
#include <string>
#include <vector>

#include "CsvText.h"

namespace morv {

struct TCsvImportOptions {
    std::string Separator = ";";
    int32_t OriginalColumn = 1;  // counted from 1
    int32_t NewColumn = 2;       // counted from 1; 0: no new-name column
    bool Header = false;         // the first line is no row
    std::string BaseFolder;      // put in front of every original name that is not absolute
    bool IsFolders = false;      // the originals are folders
};

enum class TCsvImportStatus : uint8_t {
    None,      // no original name
    Found,     // the original exists
    NotFound,  // it does not
    Invalid,   // the line is not valid in the file's encoding
};

struct TCsvImportRow {
    std::string OriginalName;  // the field as it stands
    std::string NewName;       // the last part of the new-name field
    std::string FullPath;      // the original with the base folder in front
    int32_t Line = 0;          // line number in the file, from 1
    bool Checked = false;
    TCsvImportStatus Status = TCsvImportStatus::None;
};

// The original's full path: a non-empty base folder (with a trailing '/') in front of a
// name that does not start with '/'.
std::string CsvImportFullPath(const std::string& originalName, const std::string& baseFolder);

// One row per line (the first skipped with Header). A row with an original name is checked
// and looked up; a line that is not valid in its encoding stays unchecked, Invalid.
std::vector<TCsvImportRow> ParseCsvImportRows(const std::vector<TCsvLine>& lines, const TCsvImportOptions& options);

}  // namespace morv
