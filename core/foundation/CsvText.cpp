#include "CsvText.h"

namespace morv {

namespace {

bool NeedsQuotes(std::string_view field, const TCsvFormat& f) {
    for (char ch : field) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c <= 32 || ch == f.Quote || ch == f.Delimiter) return true;
    }
    return false;
}

}  // namespace

std::string CsvJoinLine(const std::vector<std::string>& fields, const TCsvFormat& f) {
    if (fields.size() == 1 && fields[0].empty() && f.Quote != 0) return std::string(2, f.Quote);
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line += f.Delimiter;
        const std::string& field = fields[i];
        if (f.Quote == 0 || !(f.QuoteAll || NeedsQuotes(field, f))) {
            line += field;
            continue;
        }
        line += f.Quote;
        for (char ch : field) {
            if (ch == f.Quote) line += f.Quote;
            line += ch;
        }
        line += f.Quote;
    }
    return line;
}

std::string CsvJoinLines(const std::vector<std::vector<std::string>>& rows, const TCsvFormat& format,
                         TFileEncoding encoding) {
    std::string text;
    for (const auto& row : rows) {
        text += CsvJoinLine(row, format);
        text += "\r\n";
    }
    return EncodeUtf8Text(text, encoding);
}

}  // namespace morv
