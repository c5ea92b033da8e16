#pragma once
// CSV text: decoding in the encodings the dialogs offer (TFileEncoding), lines, the strict
// delimited-text rule that splits one line into fields, a whole file parsed into a table of
// rows, the lines of a file each decoded on its own, and the one rule that joins fields when
// the system writes CSV.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "Exception.h"
#include "TextEncoding.h"
#include "Utf8.h"

namespace morv {

// Bytes of a file in the chosen encoding as UTF-8: a byte-order mark of that encoding is
// skipped, bytes that are not valid in it become U+FFFD. `replaced` tells whether any did.
std::string DecodeCsvBytes(const std::string& bytes, TFileEncoding encoding, bool* replaced = nullptr);

// The file's lines in the chosen encoding, broken at CR LF, CR or LF (`SplitTextLines`).
// Raises EFileOpenError.
std::vector<std::string> LoadCsvLines(const std::string& path, TFileEncoding encoding, bool* replaced = nullptr);

// The separator a field of the dialogs gives: its first character, ";" when it is empty.
std::string CsvSeparator(std::string_view fieldText);

// One line into fields. An empty line gives none. A field that starts with the quote runs
// to the next quote not followed by another one (a doubled quote stands for one; without a
// closing quote it runs to the end); any other field runs to the next separator, blanks
// kept. After a field one separator is skipped; text right after a closing quote starts a
// new field; a separator at the end gives one more, empty field.
std::vector<std::string> SplitDelimitedLine(std::string_view line, std::string_view separator,
                                            char quote = '"');

// The most fields a line of a CSV data file may have.
inline constexpr int kMaxCsvColumns = 2048;

// "Too many columns: %d. Maximum is %d"
class ECsvTooManyColumns : public Exception {
public:
    ECsvTooManyColumns(const std::string& message, int count) : Exception(message), Count(count) {}
    const char* ClassName() const override { return "ECsvTooManyColumns"; }
    int Count;
};

// A CSV data file as a table: column captions made from the first line, one row per line
// (all its fields, also those beyond the first line's count).
struct TCsvData {
    std::vector<std::string> Columns;
    std::vector<std::vector<std::string>> Rows;
    void Clear() {
        Columns.clear();
        Rows.clear();
    }
};

// Fills `data` from the lines: line 0 names the columns (the field number from 1, or with
// `header` the number, ": " and the field), and becomes a row unless `header`. A line with
// more than kMaxCsvColumns fields raises ECsvTooManyColumns; `data` keeps the rows before it.
void ParseCsvData(const std::vector<std::string>& lines, std::string_view separator, bool header, TCsvData& data);

// One line of a file read in an encoding: its UTF-8 text (bytes not valid in the encoding
// as U+FFFD) and whether every byte of it was valid.
struct TCsvLine {
    std::string Text;
    bool Valid = true;
};
// A file's bytes as lines: a byte-order mark of the chosen encoding is skipped, the bytes
// are broken into lines at CR LF, CR or LF (UTF-16 code units for UTF-16) and each line is
// decoded on its own, so one bad line does not spoil the others.
std::vector<TCsvLine> DecodeCsvLines(std::string_view bytes, TFileEncoding encoding);

// How fields are joined. Quote 0: no field is ever enclosed.
struct TCsvFormat {
    char Delimiter = ';';
    char Quote = '"';
    bool QuoteAll = false;
};

// A field is enclosed in the quote character when QuoteAll is set, or when it holds a byte
// from 0 to 32, the quote character or the delimiter; inside, each quote is doubled. Bytes
// from 128 up never cause quoting. A line of exactly one empty field is two quote
// characters (so it is not read as no line at all).
std::string CsvJoinLine(const std::vector<std::string>& fields, const TCsvFormat& format);
// Appends the joined line to `out` (the fast form of CsvJoinLine).
void CsvAppendLine(std::string& out, const std::vector<std::string>& fields, const TCsvFormat& format);

}  // namespace morv
