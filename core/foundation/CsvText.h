#pragma once
// Delimited (CSV) lines as the system writes them: one rule for every file it exports.
#include <string>
#include <string_view>
#include <vector>

#include "TextEncoding.h"

namespace morv {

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
// The lines, each ended by CR LF, in the encoding.
std::string CsvJoinLines(const std::vector<std::vector<std::string>>& rows, const TCsvFormat& format,
                         TFileEncoding encoding);

}  // namespace morv
