#pragma once
// The checked items of a list as a file: plain text (one value per line), CSV, JSON or an
// HTML page. Every byte of the file is decided here; the export dialog only picks.
#include <cstdint>
#include <string>
#include <vector>

#include "Exception.h"
#include "TextEncoding.h"

namespace morv {

class TBatchList;
class TColumn;
class TRenInfo;

// Two JSON members of one object with the same name ("Duplicate object member: \"%s\"").
MORV_DECLARE_EXCEPTION(EDuplicateJSONMember)

// The columns of one export, in order; not owned.
using TExportColumns = std::vector<const TColumn*>;

// A metadata column without a field name: every metadata field at once.
bool IsAllMetaDataColumn(const TColumn& column);

struct TExportListTxtOptions {
    const TColumn* Column = nullptr;  // null: the item's full path
    TFileEncoding Encoding = TFileEncoding::feUtf8;
};

struct TExportListCsvOptions {
    TExportColumns Columns;
    char Delimiter = ';';
    char QuoteChar = '"';  // 0: no field is enclosed
    bool QuoteAll = false;
    bool Header = true;
    TFileEncoding Encoding = TFileEncoding::feUtf8;
};

struct TExportListJsonOptions {
    TExportColumns Columns;
    bool Compact = false;
    int32_t Indentation = 2;  // blanks per level
};

struct TExportListHtmlOptions {
    TExportColumns Columns;
    uint8_t DataLayout = 0;  // 0 table, 1 details
    bool IncludeImages = false;
};

// One exported item: its values in column order.
struct TExportRow {
    TRenInfo* RI = nullptr;
    std::vector<std::string> Values;
};

class TExportList {
public:
    explicit TExportList(TBatchList& items) : items_(items) {}

    // Each writer creates the file or replaces its whole content; a file that cannot be
    // written raises EFileCreateError naming it.
    void ExportTxt(const std::string& fileName, const TExportListTxtOptions& options);
    void ExportCsv(const std::string& fileName, const TExportListCsvOptions& options);
    void ExportJson(const std::string& fileName, const TExportListJsonOptions& options);
    void ExportHtml(const std::string& fileName, const TExportListHtmlOptions& options);

    // The file contents as UTF-8 text (text and CSV before their encoding).
    std::string TxtText(const TExportListTxtOptions& options);
    std::string CsvText(const TExportListCsvOptions& options);
    std::string JsonText(const TExportListJsonOptions& options);
    std::string HtmlText(const TExportListHtmlOptions& options);

    // The shared steps of CSV and HTML.
    static std::vector<std::string> GetHeaderNames(const TExportColumns& columns,
                                                   const std::vector<std::string>& allMetaNames);
    static TExportRow MakeRow(TRenInfo& item, const TExportColumns& columns,
                              const std::vector<std::string>& allMetaNames);
    std::vector<TExportRow> BuildRows(const TExportColumns& columns, const std::vector<std::string>& allMetaNames);
    static void RemoveEmptyColumns(std::vector<std::string>& header, std::vector<TExportRow>& rows);

private:
    TBatchList& items_;
};

// "&", "<", ">" and the double quote as character references.
std::string HtmlEscape(std::string_view text);
// A path for a file:// address: every byte but A-Z a-z 0-9 - . _ ~ / as %XX.
std::string FileUrlPath(std::string_view path);
// One of the twelve extensions the HTML page shows a picture of (lower case, with dot).
bool IsHtmlImageExtension(const std::string& lowerCaseExt);

}  // namespace morv
