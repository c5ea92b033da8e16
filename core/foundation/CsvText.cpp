#include "CsvText.h"

#include "JsonUtil.h"
#include "TextEncoding.h"
#include "Utf8.h"
#include "lang.h"

namespace morv {

namespace {

constexpr std::string_view kReplacementChar = "\xEF\xBF\xBD";

std::size_t CountReplacements(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t at = text.find(kReplacementChar); at != std::string_view::npos;
         at = text.find(kReplacementChar, at + kReplacementChar.size()))
        ++n;
    return n;
}

}  // namespace

TCsvEncoding CsvEncodingFromIndex(int index) {
    switch (index) {
        case 1: return TCsvEncoding::utf16le;
        case 2: return TCsvEncoding::ansi;
        case 3: return TCsvEncoding::ascii;
        default: return TCsvEncoding::utf8;
    }
}

std::string DecodeCsvBytes(const std::string& bytes, TCsvEncoding encoding, bool* replaced) {
    const TByteOrderMark mark = SniffByteOrderMark(bytes);
    auto body = [&](TByteOrderMark own) {
        return mark == own ? bytes.substr(ByteOrderMarkLength(own)) : bytes;
    };
    std::string text;
    std::string raw;
    switch (encoding) {
        case TCsvEncoding::utf16le:
            raw = body(TByteOrderMark::utf16le);
            text = Utf16LEToUtf8(raw);
            break;
        case TCsvEncoding::ansi:
            raw = bytes;
            text = SystemAnsiToUtf8(raw);
            break;
        case TCsvEncoding::ascii:
            raw = bytes;
            text = AsciiToUtf8(raw);
            break;
        case TCsvEncoding::utf8:
            raw = body(TByteOrderMark::utf8);
            text = SanitizeUtf8(raw);
            break;
    }
    if (replaced) {
        // UTF-16 text holds no UTF-8 replacement bytes of its own.
        const std::size_t before = encoding == TCsvEncoding::utf16le ? 0 : CountReplacements(raw);
        *replaced = CountReplacements(text) > before;
    }
    return text;
}

std::vector<std::string> SplitTextLines(std::string_view text) {
    std::vector<std::string> lines;
    const std::size_t n = text.size();
    std::size_t start = 0;
    while (start < n) {
        std::size_t end = start;
        while (end < n && text[end] != '\r' && text[end] != '\n') ++end;
        lines.emplace_back(text.substr(start, end - start));
        if (end < n) end += (text[end] == '\r' && end + 1 < n && text[end + 1] == '\n') ? 2 : 1;
        start = end;
    }
    return lines;
}

std::vector<std::string> LoadCsvLines(const std::string& path, TCsvEncoding encoding, bool* replaced) {
    return SplitTextLines(DecodeCsvBytes(LoadTextFile(path), encoding, replaced));
}

std::string CsvSeparator(std::string_view fieldText) {
    if (fieldText.empty()) return ";";
    return std::string(fieldText.substr(0, static_cast<std::size_t>(Utf8CharLen(fieldText, 0))));
}

std::vector<std::string> SplitDelimitedLine(std::string_view line, std::string_view separator, char quote) {
    std::vector<std::string> fields;
    const std::size_t n = line.size();
    if (n == 0) return fields;
    if (separator.empty()) separator = ";";
    const std::size_t sepLen = separator.size();
    std::size_t i = 0;
    while (true) {
        bool closedQuote = false;
        if (line[i] == quote) {
            std::string field;
            ++i;
            while (i < n) {
                if (line[i] == quote) {
                    if (i + 1 < n && line[i + 1] == quote) {
                        field += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closedQuote = true;
                    break;
                }
                field += line[i++];
            }
            fields.push_back(std::move(field));
            if (i >= n) break;
        } else {
            const std::size_t at = line.find(separator, i);
            if (at == std::string_view::npos) {
                fields.emplace_back(line.substr(i));
                break;
            }
            fields.emplace_back(line.substr(i, at - i));
            i = at;
        }
        if (line.compare(i, sepLen, separator) == 0) {
            i += sepLen;
            if (i >= n) {
                fields.emplace_back();
                break;
            }
        } else if (!closedQuote) {
            break;
        }
        // Text right after a closing quote starts the next field.
    }
    return fields;
}

void ParseCsvData(const std::vector<std::string>& lines, std::string_view separator, bool header, TCsvData& data) {
    data.Clear();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::vector<std::string> fields = SplitDelimitedLine(lines[i], separator);
        if (fields.size() > static_cast<std::size_t>(kMaxCsvColumns)) {
            const int count = static_cast<int>(fields.size());
            throw ECsvTooManyColumns(FormatCounts(lang::msg_error_toomanycolumns(), {count, kMaxCsvColumns}), count);
        }
        if (i == 0) {
            data.Columns.reserve(fields.size());
            for (std::size_t c = 0; c < fields.size(); ++c)
                data.Columns.push_back(std::to_string(c + 1) + (header ? ": " + fields[c] : std::string()));
            if (header) continue;
        }
        data.Rows.push_back(std::move(fields));
    }
}

// ---- Writing ---------------------------------------------------------------------------

namespace {

bool NeedsQuotes(std::string_view field, const TCsvFormat& f) {
    for (char ch : field)
        if (static_cast<unsigned char>(ch) <= 32) return true;
    return field.find(f.Quote) != std::string_view::npos ||
           (!f.Delimiter.empty() && field.find(f.Delimiter) != std::string_view::npos);
}

}  // namespace

std::string CsvJoinLine(const std::vector<std::string>& fields, const TCsvFormat& f) {
    if (fields.size() == 1 && fields[0].empty() && !f.Quote.empty()) return f.Quote + f.Quote;
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line += f.Delimiter;
        const std::string& field = fields[i];
        if (f.Quote.empty() || !(f.QuoteAll || NeedsQuotes(field, f))) {
            line += field;
            continue;
        }
        line += f.Quote;
        for (size_t at = 0; at < field.size();) {
            if (field.compare(at, f.Quote.size(), f.Quote) == 0) {
                line += f.Quote + f.Quote;
                at += f.Quote.size();
            } else {
                line += field[at++];
            }
        }
        line += f.Quote;
    }
    return line;
}

std::string EncodeCsvText(std::string_view text, TCsvEncoding encoding) {
    switch (encoding) {
        case TCsvEncoding::utf16le: return Utf8ToUtf16LE(text);
        case TCsvEncoding::ansi: return Utf8ToSystemAnsi(text);
        case TCsvEncoding::ascii: return Utf8ToAscii(text);
        case TCsvEncoding::utf8: break;
    }
    return SanitizeUtf8(std::string(text));
}

std::string CsvJoinLines(const std::vector<std::vector<std::string>>& rows, const TCsvFormat& format,
                         TCsvEncoding encoding) {
    std::string text;
    for (const auto& row : rows) {
        text += CsvJoinLine(row, format);
        text += "\r\n";
    }
    return EncodeCsvText(text, encoding);
}

}  // namespace morv
