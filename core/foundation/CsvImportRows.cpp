/*
 * Turns delimited text lines into import rows with an original name, a new name and a status. Rows
 * with an original name are resolved against the base folder and looked up on disk as files or
 * folders. Lines that cannot be used still yield a row, so the caller can show them.
 */
#include "CsvImportRows.h"

#include "PlatformUtils.h"
#include "StuffPaths.h"

namespace morv {

std::string CsvImportFullPath(const std::string& originalName, const std::string& baseFolder) {
    if (baseFolder.empty() || (!originalName.empty() && originalName[0] == '/')) return originalName;
    return IncludeTrailingPathDelimiter(baseFolder) + originalName;
}

std::vector<TCsvImportRow> ParseCsvImportRows(const std::vector<TCsvLine>& lines, const TCsvImportOptions& o) {
    std::vector<TCsvImportRow> rows;
    rows.reserve(lines.size());
    // The options count columns from 1; a column of 0 gives -1 here and leaves its field empty.
    const int origIndex = o.OriginalColumn - 1;
    const int newIndex = o.NewColumn - 1;
    const std::string separator = o.Separator.empty() ? std::string(";") : o.Separator;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i == 0 && o.Header) continue;
        const std::vector<std::string> fields = SplitDelimitedLine(lines[i].Text, separator);
        const int count = static_cast<int>(fields.size());
        TCsvImportRow row;
        row.Line = static_cast<int32_t>(i + 1);
        if (origIndex >= 0 && origIndex < count) row.OriginalName = fields[static_cast<std::size_t>(origIndex)];
        if (newIndex >= 0 && newIndex < count) {
            const std::string& field = fields[static_cast<std::size_t>(newIndex)];
            const std::size_t slash = field.rfind('/');
            // Keeps only the last path part: "x/y.txt" gives "y.txt".
            row.NewName = slash == std::string::npos ? field : field.substr(slash + 1);
        }
        // Invalid lines keep the fields found but are not looked up on disk.
        if (!lines[i].Valid) {
            row.Status = TCsvImportStatus::Invalid;
        } else if (!row.OriginalName.empty()) {
            row.Checked = true;
            row.FullPath = CsvImportFullPath(row.OriginalName, o.BaseFolder);
            const bool there = o.IsFolders ? TPlatformUtils::DirectoryExists(row.FullPath)
                                           : TPlatformUtils::FileExists(row.FullPath);
            row.Status = there ? TCsvImportStatus::Found : TCsvImportStatus::NotFound;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace morv
