/*
 * Turns the checked items of a list into the text of a TXT, CSV, JSON or HTML file and saves it.
 * Each Export method first builds the complete text with its matching Text method and then hands
 * it to WriteFile, so a failure while building leaves the target file untouched. CSV and HTML
 * share one path: the metadata names are fetched, headers and rows are expanded in the same column
 * order, and columns without any value are removed before formatting. TXT and JSON walk the items
 * directly and keep empty values.
 */
#include "ExportList.h"

#include "BatchList.h"
#include "CsvText.h"
#include "JsonUtil.h"
#include "RenInfo.h"
#include "Utf8.h"
#include "column.h"
#include "metadata.h"

namespace morv {

namespace {

// Used by all four formats, on every platform; the readable JSON layout breaks its lines with it
// too.
constexpr const char* kLineEnd = "\r\n";

// The list ends inside the open body element; HtmlText writes the tables after it and closes body
// and html itself. The charset line has to agree with the encoding ExportHtml passes to WriteFile.
const char* const kHtmlHead[] = {
    "<!DOCTYPE html>",
    "<html>",
    "<head>",
    "<meta charset=\"UTF-8\">",
    "<title>Morvane Export</title>",
    "<style>",
    "body{font-family:sans-serif;margin:1em;background:#fff;color:#000;}",
    "h2{font-size:1.1em;margin-bottom:0.2em;}",
    "table{border-collapse:collapse;width:100%;font-size:.95em;box-shadow:0 2px 8px rgba(0,0,0,.05);}",
    "th,td{border:1px solid #646464;padding:.2em .3em;text-align:left;}",
    "th{font-weight:bold;background-color:#f0f0f0;}",
    ".detail{margin-bottom:20pt;}",
    ".detail th{width:20%}",
    "@media screen{tr:nth-child(even){background-color:#f5f5f5;}}",
    "@media print{",
    "body{margin:5mm;font-size:10pt;}",
    "table,th,td{border:1pt solid #646464;}",
    "th,td{padding:.1em .2em;}",
    "th{background:none!important;font-weight:bold;}",
    "tr,td,th{page-break-inside:avoid;}",
    "tr:nth-child(even){background:none!important;}",
    "table{page-break-inside:auto;page-break-after:auto;}",
    "thead{display:table-header-group;}",
    "tfoot{display:table-footer-group;}",
    ".detail{page-break-after:always;break-after:always;}.detail:last-of-type{page-break-after:auto;break-after:auto;}",
    ".detail th{width:30%}",
    "}",
    "</style>",
    "</head>",
    "<body>",
};

// A single column of this kind is enough to make the caller fetch the registered names.
bool HasAllMetaDataColumn(const TExportColumns& columns) {
    for (const TColumn* c : columns)
        if (IsAllMetaDataColumn(*c)) return true;
    return false;
}

// The registered metadata names, asked for only when a column needs them.
std::vector<std::string> AllMetaNamesFor(const TExportColumns& columns) {
    // CSV and HTML pass one result of this to both GetHeaderNames and BuildRows. Two separate
    // calls could differ if a name were registered in between, and the cells would then stand
    // under the wrong captions.
    return HasAllMetaDataColumn(columns) ? TMetaDataDictionary::GetAllKeyNames() : std::vector<std::string>{};
}

// Only valid UTF-8 that is wanted as UTF-8 is saved as it stands. Text with broken bytes takes the
// encoding step even for feUtf8, as file names and metadata can put such bytes into a value.
void WriteFile(const std::string& fileName, const std::string& utf8, TFileEncoding encoding) {
    if (encoding == TFileEncoding::feUtf8 && IsValidUtf8(utf8))
        SaveTextFile(fileName, utf8);
    else
        SaveTextFile(fileName, EncodeUtf8Text(utf8, encoding));
}

// ---- JSON, written by hand so members read `"name" : value` and no name is doubled ----

class TJsonWriter {
public:
    // A negative indentation counts as 0, since NewLine converts it to an unsigned size and would
    // otherwise ask for a huge run of blanks. With 0 the line breaks stay; only compact drops
    // them.
    TJsonWriter(std::string& out, bool compact, int indentation)
        : out_(out), compact_(compact), indentation_(indentation < 0 ? 0 : indentation) {}

    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }
    void BeginObject() {
        // Open places the brace as an element of the enclosing level; the list of names pushed
        // afterwards belongs to the new object, so an inner object may repeat a name of the outer
        // one.
        Open('{');
        names_.emplace_back();
    }
    void EndObject() {
        names_.pop_back();
        Close('}');
    }
    // A member name; the value follows. A name twice in one object raises.
    void Name(const std::string& name) {
        // Needs an open object, as back() on an empty list is undefined. The check comes before
        // any output for this member.
        auto& seen = names_.back();
        for (const std::string& n : seen)
            if (n == name) throw EDuplicateJSONMember("Duplicate object member: \"" + name + "\"");
        seen.push_back(name);
        // Writes the comma and line for the whole member. The flag set below then makes the
        // value's own Element call do nothing, so the value stays behind the colon.
        Element();
        AppendJSONString(out_, name);
        out_ += compact_ ? ":" : " : ";
        afterName_ = true;
    }
    void String(std::string_view value) {
        Element();
        AppendJSONString(out_, std::string(value));
    }

private:
    // Before an element: the comma after its predecessor and, readable, its own line.
    void Element() {
        // The value after a name needs neither comma nor new line; the flag is used up here so
        // that the next member gets both again.
        if (afterName_) {
            afterName_ = false;
            return;
        }
        // At the top level no level is open, so the outermost bracket gets no separator.
        if (!first_.empty()) {
            if (!first_.back()) out_ += ',';
            first_.back() = false;
            NewLine();
        }
    }
    void Open(char c) {
        // The separator belongs to the enclosing level and has to be written before the new level
        // is pushed.
        Element();
        out_ += c;
        first_.push_back(true);
    }
    void Close(char c) {
        // The level is popped before the line break, so the closing bracket lines up with the line
        // that opened it. A level without elements closes on the same line, as in [].
        const bool empty = first_.back();
        first_.pop_back();
        if (!empty) NewLine();
        out_ += c;
    }
    void NewLine() {
        if (compact_) return;
        out_ += kLineEnd;
        // The number of open levels sets the depth: a member of an object inside the array has two
        // levels open, so an indentation of 2 gives 4 blanks.
        out_.append(first_.size() * static_cast<std::size_t>(indentation_), ' ');
    }

    std::string& out_;
    bool compact_;
    int indentation_;
    bool afterName_ = false;
    std::vector<bool> first_;  // per open level: no element written yet
    std::vector<std::vector<std::string>> names_;
};

// The reader's values, then its blocks depth first; a name keeps its first non-empty value.
void MergeMetaValues(const TMetaData& reader, TMetaDataDictionary& merged) {
    // An empty entry only holds the place until a later block has text. With an empty value in the
    // reader, "A" in the first child and "B" in the second, the result is "A".
    for (const auto& [key, value] : reader.Values) {
        const std::string* have = merged.FindLower(key);
        if (!have || (have->empty() && !value.empty())) merged.SetValue(key, value);
    }
    for (const auto& child : reader.Children) MergeMetaValues(*child, merged);
}

}  // namespace

bool IsAllMetaDataColumn(const TColumn& column) { return column.ColumnType == ctMetaData && column.Field.empty(); }

std::string HtmlEscape(std::string_view text) {
    // Working byte by byte does not harm UTF-8, because the bytes of a multi-byte character are
    // all above the ASCII range. The single quote is left alone, so attributes filled with this
    // text have to be enclosed in double quotes.
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string FileUrlPath(std::string_view path) {
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    for (char ch : path) {
        // The unsigned value is needed for the table lookups below: a negative char would give a
        // negative index. A two-byte letter such as C3 A9 becomes %C3%A9, and a blank becomes %20.
        const unsigned char c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~' || c == '/') {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool IsHtmlImageExtension(const std::string& ext) {
    static const char* const kImages[] = {".jpg",  ".jpeg", ".png", ".gif",  ".bmp",  ".ico",
                                          ".webp", ".avif", ".svg", ".heic", ".heif", ".tiff"};
    for (const char* e : kImages)
        if (ext == e) return true;
    return false;
}

// ---- shared steps ----

std::vector<std::string> TExportList::GetHeaderNames(const TExportColumns& columns,
                                                     const std::vector<std::string>& allMetaNames) {
    // An all-metadata column spreads into one header per name. MakeRow spreads it the same way, so
    // header k always describes value k.
    std::vector<std::string> names;
    for (const TColumn* c : columns) {
        if (IsAllMetaDataColumn(*c))
            names.insert(names.end(), allMetaNames.begin(), allMetaNames.end());
        else
            names.push_back(c->Caption);
    }
    return names;
}

TExportRow TExportList::MakeRow(TRenInfo& item, const TExportColumns& columns,
                                const std::vector<std::string>& allMetaNames) {
    TExportRow row;
    // The row only points at the item, which has to outlive it; HtmlText reads the path and
    // extension through this pointer.
    row.RI = &item;
    row.Values.reserve(columns.size());
    for (const TColumn* c : columns) {
        if (IsAllMetaDataColumn(*c)) {
            // A name the item has no value for still adds an empty cell, which keeps the later
            // cells in their columns.
            for (const std::string& name : allMetaNames) row.Values.push_back(item.MetaDataValue(name));
        } else {
            row.Values.push_back(c->GetValue(item));
        }
    }
    return row;
}

std::vector<TExportRow> TExportList::BuildRows(const TExportColumns& columns,
                                               const std::vector<std::string>& allMetaNames) {
    std::vector<TExportRow> rows;
    rows.reserve(static_cast<std::size_t>(items_.CheckedCount()));
    for (TRenInfo* item : items_.Items())
        if (item->Checked) rows.push_back(MakeRow(*item, columns, allMetaNames));
    return rows;
}

void TExportList::RemoveEmptyColumns(std::vector<std::string>& header, std::vector<TExportRow>& rows) {
    // Without rows every column would count as empty, so the header is kept and a CSV file of no
    // items still has its header line.
    if (header.empty() || rows.empty()) return;
    // Rows may be wider than the header; the flags have to cover the longest of them.
    std::size_t width = header.size();
    for (const TExportRow& r : rows) width = std::max(width, r.Values.size());
    std::vector<bool> used(width, false);
    for (const TExportRow& r : rows)
        for (std::size_t k = 0; k < r.Values.size(); ++k)
            if (!r.Values[k].empty()) used[k] = true;
    // Goes from right to left so that an erased column does not shift those still to be visited.
    // With values only in columns 0 and 2 of four, column 3 is erased first and then column 1, and
    // both indexes are still right.
    for (std::size_t k = width; k-- > 0;) {
        if (used[k]) continue;
        if (k < header.size()) header.erase(header.begin() + static_cast<std::ptrdiff_t>(k));
        for (TExportRow& r : rows)
            if (k < r.Values.size()) r.Values.erase(r.Values.begin() + static_cast<std::ptrdiff_t>(k));
    }
}

// ---- text ----

std::string TExportList::TxtText(const TExportListTxtOptions& options) {
    std::string text;
    for (TRenInfo* item : items_.Items()) {
        if (!item->Checked) continue;
        // An empty value still gets its line break, so the item keeps its place among the lines.
        text += options.Column ? options.Column->GetValue(*item) : item->Filename;
        text += kLineEnd;
    }
    return text;
}

void TExportList::ExportTxt(const std::string& fileName, const TExportListTxtOptions& options) {
    WriteFile(fileName, TxtText(options), options.Encoding);
}

// ---- CSV ----

std::string TExportList::CsvText(const TExportListCsvOptions& options) {
    const std::vector<std::string> allMeta = AllMetaNamesFor(options.Columns);
    std::vector<std::string> header = GetHeaderNames(options.Columns, allMeta);
    std::vector<TExportRow> rows = BuildRows(options.Columns, allMeta);
    // Captions do not count as content here: a column whose cells are all empty loses its caption
    // too, before the header line is written.
    RemoveEmptyColumns(header, rows);
    const TCsvFormat format{options.Delimiter, options.QuoteChar, options.QuoteAll};
    std::string text;
    if (options.Header) {
        CsvAppendLine(text, header, format);
        text += kLineEnd;
    }
    for (const TExportRow& r : rows) {
        CsvAppendLine(text, r.Values, format);
        text += kLineEnd;
    }
    return text;
}

void TExportList::ExportCsv(const std::string& fileName, const TExportListCsvOptions& options) {
    WriteFile(fileName, CsvText(options), options.Encoding);
}

// ---- JSON ----

std::string TExportList::JsonText(const TExportListJsonOptions& options) {
    std::string text;
    // The writer appends to text through a reference, so text has to outlive it.
    TJsonWriter w(text, options.Compact, options.Indentation);
    w.BeginArray();
    for (TRenInfo* item : items_.Items()) {
        if (!item->Checked) continue;
        w.BeginObject();
        for (const TColumn* c : options.Columns) {
            if (!IsAllMetaDataColumn(*c)) {
                // Two columns with the same caption make this raise EDuplicateJSONMember, which
                // ends the export before ExportJson has opened the file.
                w.Name(c->Caption);
                w.String(c->GetValue(*item));
                continue;
            }
            // An item without a reader gets no "MetaData" member at all, not an empty object.
            if (!item->MetaReader) continue;
            TMetaDataDictionary merged;
            // Takes only the item's own reader and its blocks, whereas the CSV and HTML cells use
            // MetaDataValue, which also asks the item's pair group.
            MergeMetaValues(*item->MetaReader, merged);
            w.Name("MetaData");
            w.BeginObject();
            for (const std::string& line : merged.GetNameValueList()) {
                // Only the first equals sign separates: "Comment=a=b" gives the name "Comment" and
                // the value "a=b". A line without one becomes a name with an empty value.
                const std::size_t eq = line.find('=');
                w.Name(line.substr(0, eq));
                w.String(eq == std::string::npos ? std::string_view() : std::string_view(line).substr(eq + 1));
            }
            w.EndObject();
        }
        w.EndObject();
    }
    w.EndArray();
    return text;
}

void TExportList::ExportJson(const std::string& fileName, const TExportListJsonOptions& options) {
    WriteFile(fileName, JsonText(options), TFileEncoding::feUtf8);
}

// ---- HTML ----

std::string TExportList::HtmlText(const TExportListHtmlOptions& options) {
    const std::vector<std::string> allMeta = AllMetaNamesFor(options.Columns);
    std::vector<std::string> header = GetHeaderNames(options.Columns, allMeta);
    std::vector<TExportRow> rows = BuildRows(options.Columns, allMeta);
    RemoveEmptyColumns(header, rows);
    // Escaped once up front, because the details layout repeats the captions for each item.
    std::vector<std::string> escapedHeader;
    escapedHeader.reserve(header.size());
    for (const std::string& h : header) escapedHeader.push_back(HtmlEscape(h));

    std::string text;
    for (const char* line : kHtmlHead) {
        text += line;
        text += kLineEnd;
    }
    auto imageLink = [&](const TRenInfo& item, const char* style) {
        // The path is percent-encoded first and then escaped for the attribute. The other way
        // round, the ampersands of the character references would be encoded as part of the path.
        const std::string url = HtmlEscape(FileUrlPath(item.Filename));
        text += "<a href=\"file://" + url + "\"><img src=\"file://" + url + "\" style=\"" + style + "\"></a>";
    };
    // Any layout number other than 0 gives the details page.
    if (options.DataLayout == 0) {
        text += "<table><thead><tr>";
        // The blank heading stands over the picture cells; each row writes its picture cell even
        // when there is no picture, so the columns stay aligned.
        if (options.IncludeImages) text += "<th></th>";
        for (const std::string& h : escapedHeader) text += "<th>" + h + "</th>";
        text += "</tr></thead><tbody>";
        for (const TExportRow& r : rows) {
            text += "<tr>";
            if (options.IncludeImages) {
                text += "<td>";
                if (IsHtmlImageExtension(r.RI->LowerCaseExt())) imageLink(*r.RI, "max-width:150px;max-height:150px");
                text += "</td>";
            }
            for (const std::string& v : r.Values) text += "<td>" + HtmlEscape(v) + "</td>";
            text += "</tr>";
            text += kLineEnd;
        }
        text += "</tbody></table>";
    } else {
        for (const TExportRow& r : rows) {
            const std::string& full = r.RI->Filename;
            const std::size_t slash = full.rfind('/');
            text += "<div class=\"detail\"><h2>" +
                    HtmlEscape(slash == std::string::npos ? full : full.substr(slash + 1)) + "</h2><table>";
            if (options.IncludeImages && IsHtmlImageExtension(r.RI->LowerCaseExt())) {
                text += "<div>";
                imageLink(*r.RI, "max-width:100%;max-height:350px");
                text += "</div>";
            }
            for (std::size_t k = 0; k < r.Values.size(); ++k) {
                // RemoveEmptyColumns dropped only what is empty for all items; here the fields
                // this one item lacks are left out as well.
                if (r.Values[k].empty()) continue;
                // A value beyond the last caption gets an empty heading instead of reading past
                // the header list.
                text += "<tr><th>" + (k < escapedHeader.size() ? escapedHeader[k] : std::string()) + "</th><td>" +
                        HtmlEscape(r.Values[k]) + "</td></tr>";
                text += kLineEnd;
            }
            text += "</table></div>";
            text += kLineEnd;
        }
    }
    text += "</body>";
    text += kLineEnd;
    text += "</html>";
    text += kLineEnd;
    return text;
}

// There is no encoding option, because the page's head declares UTF-8.
void TExportList::ExportHtml(const std::string& fileName, const TExportListHtmlOptions& options) {
    WriteFile(fileName, HtmlText(options), TFileEncoding::feUtf8);
}

}  // namespace morv
