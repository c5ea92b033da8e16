/*
 * Turns the bytes of delimited text into UTF-8 lines and fields, and joins fields back into lines.
 * A data file is decoded as a whole by LoadCsvLines, then split line by line in ParseCsvData.
 * DecodeCsvLines works the other way round: it breaks the raw bytes first and decodes the pieces
 * one at a time, so it can tell which line was bad. The functions share no state and work on their
 * arguments alone.
 */
#include "CsvText.h"

#include "JsonUtil.h"
#include "TextEncoding.h"
#include "Utf8.h"
#include "lang.h"

namespace morv {

namespace {

constexpr std::string_view kReplacementChar = "\xEF\xBF\xBD";

// The search resumes behind the whole three-byte match, so the count is of characters, not bytes.
std::size_t CountReplacements(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t at = text.find(kReplacementChar); at != std::string_view::npos;
         at = text.find(kReplacementChar, at + kReplacementChar.size()))
        ++n;
    return n;
}

// The cast matters: where char is signed, bytes from 128 up are negative and would pass the test
// for 32 and below.
bool NeedsQuotes(std::string_view field, const TCsvFormat& f) {
    for (char ch : field) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c <= 32 || ch == f.Quote || ch == f.Delimiter) return true;
    }
    return false;
}

// Every code unit pairs up: no lone surrogate, no odd byte at the end.
bool IsValidUtf16LE(std::string_view bytes) {
    // An odd length cannot be whole code units; an empty text passes as valid.
    if (bytes.size() % 2) return false;
    const std::size_t units = bytes.size() / 2;
    auto unit = [&](std::size_t i) {
        return static_cast<uint32_t>(static_cast<unsigned char>(bytes[2 * i])) |
               static_cast<uint32_t>(static_cast<unsigned char>(bytes[2 * i + 1])) << 8;
    };
    for (std::size_t i = 0; i < units; ++i) {
        const uint32_t u = unit(i);
        // A low surrogate met here has no high one before it, since the pair branch below steps
        // over the second half. The bytes 3D D8 00 DE give 0xD83D and 0xDE00, which pass as one
        // pair; 00 DE alone fails here.
        if (u >= 0xDC00 && u <= 0xDFFF) return false;
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 >= units) return false;
            const uint32_t v = unit(i + 1);
            if (v < 0xDC00 || v > 0xDFFF) return false;
            ++i;
        }
    }
    return true;
}

TCsvLine DecodeLine(std::string_view raw, TFileEncoding encoding) {
    const std::string bytes(raw);
    TCsvLine line;
    switch (encoding) {
        case TFileEncoding::feUtf16LE:
            line.Valid = IsValidUtf16LE(raw);
            line.Text = Utf16LEToUtf8(bytes);
            break;
        case TFileEncoding::feAnsi:
            line.Text = SystemAnsiToUtf8(bytes);
            // Windows-1252 has no U+FFFD of its own: one in the text is an unmapped byte.
            line.Valid = line.Text.find("\xEF\xBF\xBD") == std::string::npos;
            break;
        case TFileEncoding::feAscii:
            line.Text = AsciiToUtf8(bytes);
            // A byte outside ASCII becomes the three bytes of U+FFFD, so equal sizes mean that
            // nothing was replaced: 41 80 is two bytes but gives four.
            line.Valid = line.Text.size() == bytes.size();
            break;
        case TFileEncoding::feUtf8:
            line.Valid = IsValidUtf8(raw);
            // Valid text is passed on unchanged; only a bad line pays for the repair.
            line.Text = line.Valid ? bytes : SanitizeUtf8(bytes);
            break;
    }
    return line;
}

}  // namespace

std::string DecodeCsvBytes(const std::string& bytes, TFileEncoding encoding, bool* replaced) {
    const TByteOrderMark mark = SniffByteOrderMark(bytes);
    // Only the mark of the chosen encoding is cut off; the mark of another encoding stays in the
    // bytes and is decoded as data.
    auto body = [&](TByteOrderMark own) {
        return mark == own ? bytes.substr(ByteOrderMarkLength(own)) : bytes;
    };
    std::string text;
    std::string raw;
    switch (encoding) {
        case TFileEncoding::feUtf16LE:
            raw = body(TByteOrderMark::utf16le);
            text = Utf16LEToUtf8(raw);
            break;
        case TFileEncoding::feAnsi:
            raw = bytes;
            text = SystemAnsiToUtf8(raw);
            break;
        case TFileEncoding::feAscii:
            raw = bytes;
            text = AsciiToUtf8(raw);
            break;
        case TFileEncoding::feUtf8:
            raw = body(TByteOrderMark::utf8);
            text = SanitizeUtf8(raw);
            break;
    }
    if (replaced) {
        // UTF-16 text holds no UTF-8 replacement bytes of its own.
        const std::size_t before = encoding == TFileEncoding::feUtf16LE ? 0 : CountReplacements(raw);
        *replaced = CountReplacements(text) > before;
    }
    return text;
}

std::vector<std::string> LoadCsvLines(const std::string& path, TFileEncoding encoding, bool* replaced) {
    return SplitTextLines(DecodeCsvBytes(LoadTextFile(path), encoding, replaced));
}

std::string CsvSeparator(std::string_view fieldText) {
    if (fieldText.empty()) return ";";
    // The whole UTF-8 character is taken, not its first byte, so a separator can be several bytes
    // long; SplitDelimitedLine therefore compares strings rather than single chars.
    return std::string(fieldText.substr(0, static_cast<std::size_t>(Utf8CharLen(fieldText, 0))));
}

// Walks the line with i at the start of the next field. The line a;"b""c"d; gives four fields: a,
// then b"c, then d because text follows the closing quote, and an empty one for the separator at
// the end.
std::vector<std::string> SplitDelimitedLine(std::string_view line, std::string_view separator, char quote) {
    std::vector<std::string> fields;
    const std::size_t n = line.size();
    if (n == 0) return fields;
    if (separator.empty()) separator = ";";
    const std::size_t sepLen = separator.size();
    std::size_t i = 0;
    while (true) {
        bool closedQuote = false;
        // Reading line[i] needs i < n: the empty line has returned above, and the paths that come
        // round again have checked that bytes are left.
        if (line[i] == quote) {
            std::string field;
            ++i;
            while (i < n) {
                if (line[i] == quote) {
                    // The doubled quote must be tested before the quote is taken as the closing
                    // one, or "b""c" would end after b.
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
            // A quoted field that ends the line stops here, so no empty field is added behind it.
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
            // A separator was the last thing on the line, so the field after it exists but is
            // empty.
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
        // The limit is tested before the fields are used, so it holds for the header line too, and
        // `data` receives nothing from the line that fails.
        if (fields.size() > static_cast<std::size_t>(kMaxCsvColumns)) {
            const int count = static_cast<int>(fields.size());
            throw ECsvTooManyColumns(FormatCounts(lang::msg_error_toomanycolumns(), {count, kMaxCsvColumns}), count);
        }
        if (i == 0) {
            // The captions must be made before the fields are moved into Rows below. The line
            // Name;Size gives "1: Name" and "2: Size" with `header`, "1" and "2" without. An empty
            // first line gives no columns.
            data.Columns.reserve(fields.size());
            for (std::size_t c = 0; c < fields.size(); ++c)
                data.Columns.push_back(std::to_string(c + 1) + (header ? ": " + fields[c] : std::string()));
            if (header) continue;
        }
        data.Rows.push_back(std::move(fields));
    }
}

std::vector<TCsvLine> DecodeCsvLines(std::string_view bytes, TFileEncoding encoding) {
    std::vector<TCsvLine> lines;
    const TByteOrderMark mark = SniffByteOrderMark(bytes);
    if ((encoding == TFileEncoding::feUtf8 && mark == TByteOrderMark::utf8) ||
        (encoding == TFileEncoding::feUtf16LE && mark == TByteOrderMark::utf16le))
        bytes.remove_prefix(ByteOrderMarkLength(mark));
    // A line break is the byte CR or LF, or in UTF-16 the code unit 13 or 10.
    const std::size_t step = encoding == TFileEncoding::feUtf16LE ? 2 : 1;
    const std::size_t n = bytes.size();
    // Answers the break character, or 0 for none and for a position too near the end, so callers
    // may ask about the place after the last unit. In UTF-16 the high byte must be 0 as well: the
    // bytes 0A 01 are U+010A, not a line feed.
    auto breakAt = [&](std::size_t i) -> char {
        if (i + step > n) return 0;
        const char c = bytes[i];
        if ((c != '\r' && c != '\n') || (step == 2 && bytes[i + 1] != 0)) return 0;
        return c;
    };
    std::size_t start = 0;
    while (start < n) {
        std::size_t end = start;
        while (end < n && !breakAt(end)) end += step;
        // With steps of two, an odd byte at the end carries `end` past n. Pulled back, the line
        // keeps that byte and DecodeLine marks it invalid.
        if (end > n) end = n;
        lines.push_back(DecodeLine(bytes.substr(start, end - start), encoding));
        // CR LF is skipped as one break. The text a CR LF LF b gives the lines a, an empty one,
        // and b; a break at the very end adds no empty line, because the loop stops at n.
        if (end < n) end += (breakAt(end) == '\r' && breakAt(end + step) == '\n') ? 2 * step : step;
        start = end;
    }
    return lines;
}

// Appends to what `out` already holds and adds no line break, so a caller writing several lines
// puts the breaks in itself.
void CsvAppendLine(std::string& out, const std::vector<std::string>& fields, const TCsvFormat& f) {
    if (fields.size() == 1 && fields[0].empty() && f.Quote != 0) {
        out.append(2, f.Quote);
        return;
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out += f.Delimiter;
        const std::string& field = fields[i];
        if (f.Quote == 0 || !(f.QuoteAll || NeedsQuotes(field, f))) {
            out += field;
            continue;
        }
        // With the default format the field a"b;c is written as "a""b;c", which SplitDelimitedLine
        // reads back as the same field.
        out += f.Quote;
        for (char ch : field) {
            if (ch == f.Quote) out += f.Quote;
            out += ch;
        }
        out += f.Quote;
    }
}

std::string CsvJoinLine(const std::vector<std::string>& fields, const TCsvFormat& format) {
    std::string line;
    CsvAppendLine(line, fields, format);
    return line;
}

}  // namespace morv
