/*
 * Finds the objects of a PDF by searching its bytes for " obj" and "endobj", not through the
 * cross-reference table, and takes document values, XMP and page texts from them. LoadFromStream
 * and GetPageTexts both start with ParsePdf, which refills the object model that the lookups by
 * name and reference then work on. Objects hold views into FileText or streamData_, so neither
 * buffer may change while the model is in use. Page text runs from the page tree through fonts and
 * content streams to InterpretPdfContent. The budget workLeft_ is shared by inflating and
 * interpreting.
 */
#include "pdfmeta.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "MetaStreamText.h"
#include "Utf8.h"
#include "ZlibInflate.h"
#include "xmp.h"

namespace morv {

namespace {

constexpr std::size_t npos = std::string_view::npos;

bool IsWhite(char c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }

bool IsDelimiter(char c) {
    switch (c) {
        case '(': case ')': case '<': case '>': case '[': case ']': case '{': case '}': case '/': case '%':
            return true;
        default:
            return false;
    }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool EndsToken(char c) { return IsWhite(c) || IsDelimiter(c); }

// Gives s.size() when nothing but white space is left, so a caller has to check the result before
// it indexes with it.
std::size_t SkipWhite(std::string_view s, std::size_t i) {
    while (i < s.size() && IsWhite(s[i])) ++i;
    return i;
}

// End of a token that runs up to white space or a delimiter.
std::size_t TokenEnd(std::string_view s, std::size_t i) {
    while (i < s.size() && !EndsToken(s[i])) ++i;
    return i;
}

// A run of digits as a 32-bit number; -1 when it is too long.
int32_t DigitsValue(std::string_view digits) {
    // The sum is 64 bits wide and tested after each digit, so it is cut off long before it could
    // overflow. An empty run gives 0.
    int64_t v = 0;
    for (char c : digits) {
        v = v * 10 + (c - '0');
        if (v > std::numeric_limits<int32_t>::max()) return -1;
    }
    return static_cast<int32_t>(v);
}

// A whole token as a 32-bit integer (optional sign, digits only).
bool ParseInt(std::string_view t, int32_t& value) {
    // On failure value keeps what it held. "12.5" fails at the dot and a lone sign fails for want
    // of digits.
    std::size_t i = 0;
    bool neg = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) neg = t[i++] == '-';
    if (i >= t.size()) return false;
    int64_t v = 0;
    for (; i < t.size(); ++i) {
        if (!IsDigit(t[i])) return false;
        v = v * 10 + (t[i] - '0');
        // One more than the 32-bit maximum may pass here because the sign is applied later:
        // -2147483648 is valid, while 2147483648 without a minus is turned down after the loop.
        if (v > int64_t(std::numeric_limits<int32_t>::max()) + 1) return false;
    }
    v = neg ? -v : v;
    if (v > std::numeric_limits<int32_t>::max()) return false;
    value = static_cast<int32_t>(v);
    return true;
}

// An unsigned integer at i (white space skipped first); i moves behind it.
bool ReadUnsigned(std::string_view s, std::size_t& i, int32_t& value) {
    // On failure i stays where it was. A run too long for 32 bits still counts as read and gives
    // -1, so callers that need a real number test for negative values.
    std::size_t j = SkipWhite(s, i);
    std::size_t k = j;
    while (k < s.size() && IsDigit(s[k])) ++k;
    if (k == j) return false;
    value = DigitsValue(s.substr(j, k - j));
    i = k;
    return true;
}

// A reference "num gen R" at i (white space skipped before each part); on success
// i moves behind the R.
bool ReadRefAt(std::string_view s, std::size_t& i, int32_t& num, int32_t& gen) {
    // The work is done on the copy j, so a failed attempt leaves i alone and the caller can try
    // another reading from the same place; num and gen may have been written by then. What follows
    // the R is not looked at, so "5 0 R/Next" reads as a reference.
    std::size_t j = i;
    if (!ReadUnsigned(s, j, num) || !ReadUnsigned(s, j, gen)) return false;
    j = SkipWhite(s, j);
    if (j >= s.size() || s[j] != 'R') return false;
    i = j + 1;
    return true;
}

// End (behind the ')') of a literal string that starts at i, nesting counted.
std::size_t LiteralEnd(std::string_view s, std::size_t i) {
    // For "(a(b)c)" the depth goes 1, 2, 1, 0 and the result is 7. A string that never closes runs
    // to the end of the data.
    int depth = 0;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\\') {
            // The character behind a backslash is skipped, so "\)" and "\(" do not change the
            // depth.
            ++i;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth == 0) return i + 1;
        }
    }
    return s.size();
}

// End (behind the '>') of a hex string that starts at i.
std::size_t HexEnd(std::string_view s, std::size_t i) {
    std::size_t e = s.find('>', i + 1);
    return e == npos ? s.size() : e + 1;
}

// End (behind the ']') of an array that starts at i; strings and hex strings
// inside are passed over whole.
std::size_t ArrayEnd(std::string_view s, std::size_t i) {
    int depth = 0;
    while (i < s.size()) {
        char c = s[i];
        if (c == '(') {
            i = LiteralEnd(s, i);
            continue;
        }
        if (c == '<') {
            // A dictionary inside the array gets through here too: HexEnd stops behind the first
            // '>' and any second one is stepped over as a plain character.
            i = HexEnd(s, i);
            continue;
        }
        if (c == '[') ++depth;
        if (c == ']' && --depth == 0) return i + 1;
        ++i;
    }
    return s.size();
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The bytes of a hex string; non-hex characters are passed over, a last single
// digit is the high half of a byte.
std::string HexBytes(std::string_view body) {
    std::string out;
    out.reserve(body.size() / 2 + 1);
    // -1 means that no half byte is waiting. The body "41 4" gives the bytes 0x41 and 0x40: the
    // space is skipped and the last 4 becomes a high half.
    int high = -1;
    for (char c : body) {
        int v = HexValue(c);
        if (v < 0) continue;
        if (high < 0) {
            high = v;
        } else {
            out += static_cast<char>(high << 4 | v);
            high = -1;
        }
    }
    if (high >= 0) out += static_cast<char>(high << 4);
    return out;
}

// The bytes of a literal string body (without its outer brackets), escapes undone.
std::string UnescapeLiteral(std::string_view body) {
    std::string out;
    out.reserve(body.size());
    for (std::size_t i = 0; i < body.size(); ++i) {
        char c = body[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash that ends the body has nothing to escape and is dropped.
        if (++i >= body.size()) break;
        c = body[i];
        switch (c) {
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case '\r':
                // A backslash before a line end joins the two lines, so nothing is added; CR LF is
                // one line end and both bytes are consumed.
                if (i + 1 < body.size() && body[i + 1] == '\n') ++i;
                break;
            case '\n': break;
            default:
                if (c >= '0' && c <= '7') {
                    // Octal escapes take one to three digits: "\101" is 1*64 + 0*8 + 1 = 65, an
                    // "A". Three digits can go above a byte ("\777" is 511), hence the mask below.
                    int v = c - '0';
                    for (int k = 0; k < 2 && i + 1 < body.size() && body[i + 1] >= '0' && body[i + 1] <= '7'; ++k)
                        v = v * 8 + (body[++i] - '0');
                    out += static_cast<char>(v & 0xFF);
                } else {
                    // For the remaining characters, the brackets and the backslash itself among
                    // them, the escape stands for the character alone.
                    out += c;
                }
        }
    }
    return out;
}

// Code points of Windows-1252 bytes 0x80-0x9F; 0 marks the undefined ones.
const char16_t kWinAnsiHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// One byte of WinAnsiEncoding; the undefined bytes and 0 become '?'.
void AppendWinAnsi(std::string& out, unsigned char b) {
    if (b == 0) {
        out += '?';
    } else if (b < 0x80) {
        out += static_cast<char>(b);
    } else if (b < 0xA0) {
        // Byte 0x80 takes entry 0, the euro sign; byte 0x81 takes entry 1, which is 0 and so
        // becomes '?'.
        char16_t cp = kWinAnsiHigh[b - 0x80];
        if (cp == 0)
            out += '?';
        else
            Utf8Append(out, cp);
    } else {
        // From 0xA0 up Windows-1252 agrees with Latin-1, so the byte value is already the code
        // point.
        Utf8Append(out, b);
    }
}

// UTF-16 big-endian: a high surrogate not followed by a low one gives '?'.
std::string PdfUtf16BEToUtf8(std::string_view bytes) { return Utf16BEToUtf8(bytes, "?"); }

std::string WinAnsiToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) AppendWinAnsi(out, static_cast<unsigned char>(c));
    return out;
}

// A CMap destination: an odd number of bytes is Windows-1252, an even one UTF-16.
std::string CMapText(std::string_view bytes) {
    // So <41> and <0041> both come out as "A", the first as a single byte, the second as one
    // UTF-16 unit.
    return bytes.size() % 2 ? WinAnsiToUtf8(bytes) : PdfUtf16BEToUtf8(bytes);
}

// ---- content-stream tokens ----

class TPdfTokenizer {
public:
    // Neither the tokenizer nor its tokens own text: both are views into data, which has to
    // outlive them.
    explicit TPdfTokenizer(std::string_view data) : s_(data) {}

    // The next token with its brackets; false at the end of the data.
    bool Next(std::string_view& token) {
        // Loops because a comment may be followed by more white space and further comments before
        // the next token starts.
        for (;;) {
            i_ = SkipWhite(s_, i_);
            if (i_ >= s_.size()) return false;
            if (s_[i_] != '%') break;
            while (i_ < s_.size() && s_[i_] != '\r' && s_[i_] != '\n') ++i_;
        }
        const std::size_t start = i_;
        const char c = s_[i_];
        if (c == '(') {
            // Each branch moves i_ by at least one character. A token is therefore never empty,
            // and callers may read t[0] without a test; a loop over Next also comes to an end on
            // damaged data.
            i_ = LiteralEnd(s_, i_);
        } else if (c == '<' && i_ + 1 < s_.size() && s_[i_ + 1] == '<') {
            std::size_t e = s_.find(">>", i_ + 2);
            i_ = e == npos ? s_.size() : e + 2;
        } else if (c == '<') {
            i_ = HexEnd(s_, i_);
        } else if (c == '[') {
            i_ = ArrayEnd(s_, i_);
        } else if (c == '/') {
            i_ = TokenEnd(s_, i_ + 1);
        } else if (IsDelimiter(c)) {
            // A closing bracket without an opening one, or a brace, becomes a token of one
            // character.
            ++i_;
        } else {
            i_ = TokenEnd(s_, i_);
        }
        token = s_.substr(start, i_ - start);
        return true;
    }

    // Position and SetPosition let a caller read ahead in the same text with another function and
    // then carry on behind what it read, as PageText does with font references.
    std::size_t Position() const { return i_; }
    void SetPosition(std::size_t i) { i_ = i; }

private:
    std::string_view s_;
    std::size_t i_ = 0;
};

bool IsStringToken(std::string_view t) {
    // "<<" opens a dictionary and is no string; a lone "<" at the end of the data still counts as
    // a hex string.
    return !t.empty() && (t[0] == '(' || (t[0] == '<' && (t.size() < 2 || t[1] != '<')));
}

// The inside of an array token.
std::string_view ArrayBody(std::string_view t) {
    // The token must not be empty; callers have checked for the '[' first. The closing bracket can
    // be absent, since ArrayEnd lets an unclosed array run to the end of the data.
    t.remove_prefix(1);
    if (!t.empty() && t.back() == ']') t.remove_suffix(1);
    return t;
}

void AppendLineBreak(std::string& text) {
    // Empty text gets no leading break, and a break is not doubled, so several moves in a row,
    // such as Td and then T*, make one new line.
    if (!text.empty() && !(text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)) text += "\r\n";
}

void AddMapping(TPdfFontInfo& font, std::string_view source, std::string text) {
    if (font.UnicodeMap.size() >= TPdfMeta::kMaxFontMappings) return;
    const std::size_t len = source.size();
    // An empty text is not stored, so that DecodeShownString finds no mapping and falls back to
    // the encoding for that code.
    if (len < 1 || len > 4 || text.empty()) return;
    uint32_t code = 0;
    for (char c : source) code = code << 8 | static_cast<unsigned char>(c);
    // The length is part of the key because codes of different length are different codes: <41>
    // gives 1 << 32 | 0x41 and <0041> gives 2 << 32 | 0x41.
    uint64_t key = static_cast<uint64_t>(len) << 32 | code;
    // The first mapping of a code wins. The index stored is the size before the push_back below,
    // so the two steps belong together in this order.
    if (!font.Lookup.emplace(key, font.UnicodeMap.size()).second) return;
    font.UnicodeMap.push_back({code, static_cast<int32_t>(len), std::move(text)});
    // Bit len is set for a length in use, bits 1 to 4, which spares DecodeShownString lookups for
    // lengths that the font never maps.
    font.CodeLengths |= 1u << len;
}

// Decodes the bytes of a shown string with a font (nullptr: the default font).
std::string DecodeShownString(std::string_view bytes, const TPdfFontInfo* font) {
    std::string out;
    const bool identity = font && SameTextAscii(font->Encoding, "Identity-H");
    const unsigned lengths = font ? font->CodeLengths : 0;
    for (std::size_t i = 0; i < bytes.size();) {
        bool mapped = false;
        if (lengths) {
            // The longest code is tried first, so a two-byte code is not broken up by a mapping of
            // its first byte. With mappings of length 2 alone CodeLengths is 4, and lengths 4, 3
            // and 1 are passed over without a lookup.
            for (std::size_t len = 4; len >= 1; --len) {
                if (!(lengths & (1u << len)) || bytes.size() - i < len) continue;
                uint32_t code = 0;
                for (std::size_t k = 0; k < len; ++k) code = code << 8 | static_cast<unsigned char>(bytes[i + k]);
                auto it = font->Lookup.find(static_cast<uint64_t>(len) << 32 | code);
                if (it == font->Lookup.end()) continue;
                out += font->UnicodeMap[it->second].Text;
                i += len;
                mapped = true;
                break;
            }
        }
        if (mapped) continue;
        // Without a mapping, Identity-H codes are read as code points: 00 41 gives U+0041. A
        // single byte left at the end cannot form a pair and goes through WinAnsi instead.
        if (identity && bytes.size() - i >= 2) {
            Utf8Append(out, static_cast<unsigned char>(bytes[i]) << 8 | static_cast<unsigned char>(bytes[i + 1]));
            i += 2;
        } else {
            AppendWinAnsi(out, static_cast<unsigned char>(bytes[i]));
            ++i;
        }
    }
    return out;
}

// Takes the operand of Tj (a string) or TJ (an array of strings and gaps); other operands add
// nothing. [(Hel) -20 (lo) -250 (World)] gives "Hello World": -20 is kerning within a word, -250
// is below -100 and becomes a space.
void ShowText(std::string& text, std::string_view operand, const TPdfFontInfo* font) {
    if (IsStringToken(operand)) {
        text += DecodeShownString(TPdfMeta::StringBytes(operand), font);
        return;
    }
    if (operand.empty() || operand[0] != '[') return;
    std::string shown;
    TPdfTokenizer elements(ArrayBody(operand));
    std::string_view e;
    while (elements.Next(e)) {
        if (IsStringToken(e)) {
            shown += DecodeShownString(TPdfMeta::StringBytes(e), font);
        } else if (e[0] == '-' || IsDigit(e[0])) {
            // A wide gap (a number below -100) stands for a word space.
            int32_t v = 0;
            // The look at the last character keeps a gap from adding a second space when the
            // string before it already ends in one.
            if (ParseInt(e, v) && v < -100 && (shown.empty() || shown.back() != ' ')) shown += ' ';
        }
    }
    text += shown;
}

}  // namespace

// ---- text helpers ----

std::string TPdfMeta::StringBytes(std::string_view token) {
    // Gives the bare bytes and picks no encoding: DecodeTextBytes reads them as document text,
    // DecodeShownString as font codes. A token that is no string gives an empty result. The
    // closing bracket is taken off only if present, since an unclosed string runs to the end of
    // the data.
    if (token.empty()) return std::string();
    if (token[0] == '(') {
        std::string_view body = token.substr(1);
        if (!body.empty() && body.back() == ')') body.remove_suffix(1);
        return UnescapeLiteral(body);
    }
    if (token[0] == '<') {
        std::string_view body = token.substr(1);
        if (!body.empty() && body.back() == '>') body.remove_suffix(1);
        return HexBytes(body);
    }
    return std::string();
}

std::string TPdfMeta::DecodeTextBytes(std::string_view b) {
    // The byte order marks go first because they settle the encoding; the count of zero bytes
    // below is a guess for text without a mark.
    if (b.size() >= 2 && b[0] == '\xFE' && b[1] == '\xFF') return PdfUtf16BEToUtf8(b.substr(2));
    if (b.size() >= 2 && b[0] == '\xFF' && b[1] == '\xFE') return Utf16LEToUtf8(std::string(b.substr(2)));
    if (b.size() >= 2 && b.size() % 2 == 0) {
        std::size_t zeros = 0;
        // Looks at the even positions, which hold the high bytes of big-endian UTF-16 and are 0
        // for Latin text. Half of the units must have one: 8 bytes are 4 units and need 8 / 4 = 2
        // zeros.
        for (std::size_t i = 0; i < b.size(); i += 2)
            if (b[i] == 0) ++zeros;
        // At least one zero byte: a two-letter text such as "CV" stays what it is.
        if (zeros >= std::max<std::size_t>(b.size() / 4, 1)) return PdfUtf16BEToUtf8(b);
    }
    return WinAnsiToUtf8(b);
}

// Turns a value token into UTF-8 by its first character: strings are decoded from their bytes,
// names lose the slash and their # escapes, and the rest, such as numbers, is kept as written.
std::string TPdfMeta::DecodeTextValue(std::string_view token) {
    if (token.empty()) return std::string();
    if (token[0] == '(' || (token[0] == '<' && (token.size() < 2 || token[1] != '<')))
        return DecodeTextBytes(StringBytes(token));
    if (token[0] == '/') {
        std::string out;
        for (std::size_t i = 1; i < token.size(); ++i) {
            if (token[i] == '#' && i + 2 < token.size() && HexValue(token[i + 1]) >= 0 &&
                HexValue(token[i + 2]) >= 0) {
                // "/A#20B" becomes "A B". A '#' without two hex digits behind it stays an ordinary
                // character.
                out += static_cast<char>(HexValue(token[i + 1]) << 4 | HexValue(token[i + 2]));
                i += 2;
            } else {
                out += token[i];
            }
        }
        return SanitizeUtf8(out);
    }
    return SanitizeUtf8(std::string(token));
}

std::string TPdfMeta::ConvertDate(const std::string& text) {
    // Rebuilds "D:YYYYMMDDhhmmss" as an ISO 8601 date. Text with fewer than four characters behind
    // the optional prefix comes back unchanged, prefix included.
    std::string rest = text.compare(0, 2, "D:") == 0 ? text.substr(2) : text;
    if (rest.size() < 4) return text;
    while (rest.size() < 14) rest += (rest.size() == 4 || rest.size() == 6) ? "01" : "00";
    // The padding has to come first, because substr throws when it starts behind the end. Month
    // and day are filled with "01" and the time with "00", so "D:2023" becomes
    // "2023-01-01T00:00:00".
    std::string out = rest.substr(0, 4) + "-" + rest.substr(4, 2) + "-" + rest.substr(6, 2) + "T" +
                      rest.substr(8, 2) + ":" + rest.substr(10, 2) + ":" + rest.substr(12, 2);
    std::size_t z = rest.find('+');
    if (z == std::string::npos) z = rest.find('-');
    if (z != std::string::npos) {
        // In "+02'00'" the first three characters are sign and hours, z + 3 is the apostrophe and
        // the minutes start at z + 4, which gives "+02:00".
        out += rest.substr(z, 3) + ":";
        if (z + 4 < rest.size()) out += rest.substr(z + 4, 2);
    } else if (rest.find('Z') != std::string::npos) {
        out += 'Z';
    }
    return out;
}

// ---- dictionaries and values ----

std::string_view TPdfMeta::ExtractDict(std::string_view text) {
    // Gives the first dictionary in text with its brackets, as a view, or an empty view when it
    // never closes. Comments and strings are stepped over so that a ">>" inside them does not end
    // it.
    const std::size_t start = text.find("<<");
    if (start == npos) return std::string_view();
    int depth = 0;
    std::size_t i = start;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '%') {
            while (i < text.size() && text[i] != '\r' && text[i] != '\n') ++i;
            continue;
        }
        if (c == '(') {
            // Up to the next unescaped ')', without nesting.
            for (++i; i < text.size() && text[i] != ')'; ++i)
                if (text[i] == '\\') ++i;
            ++i;
            continue;
        }
        if (c == '<' && i + 1 < text.size() && text[i + 1] == '<') {
            ++depth;
            i += 2;
            continue;
        }
        if (c == '>' && i + 1 < text.size() && text[i + 1] == '>') {
            // Depth 1 means that these are the brackets of the outermost dictionary; deeper ones
            // just go up a level.
            if (depth == 1) return text.substr(start, i + 2 - start);
            --depth;
            i += 2;
            continue;
        }
        if (c == '<') {
            // Hex strings have to be passed over whole: in "<41>>>" the first '>' closes the
            // string, and the next two close the dictionary.
            std::size_t e = text.find('>', i + 1);
            i = e == npos ? text.size() : e + 1;
            continue;
        }
        ++i;
    }
    return std::string_view();
}

std::string_view TPdfMeta::StripDictBrackets(std::string_view text) {
    // Lets a tokenizer see the entries of a dictionary, which it would otherwise return as one
    // single token. Text without the brackets is handed back as it came.
    const std::string_view t = TrimControls(text);
    // The size test keeps the two pairs from sharing characters; the empty dictionary "<<>>" with
    // its 4 characters gives an empty view.
    if (t.size() > 3 && t.substr(0, 2) == "<<" && t.substr(t.size() - 2) == ">>") return t.substr(2, t.size() - 4);
    return text;
}

std::size_t TPdfMeta::FindKey(std::string_view dict, std::string_view name) {
    // Matches whole names: "/Page" is not found in "/Pages", because a delimiter, white space or
    // the end has to follow. The first match counts, whether it is a key or a name used as a
    // value, and at whatever nesting level it lies.
    std::size_t from = 0;
    for (;;) {
        std::size_t h = dict.find('/', from);
        if (h == npos) return npos;
        std::size_t after = h + 1 + name.size();
        if (dict.compare(h + 1, name.size(), name) == 0 && (after >= dict.size() || EndsToken(dict[after])))
            return h;
        from = h + 1;
    }
}

// Gives the value behind a key as a view with its brackets, its form decided by the first
// character. A missing key and a key without a value both give an empty view.
std::string_view TPdfMeta::GetValueText(std::string_view dict, std::string_view name) {
    std::size_t h = FindKey(dict, name);
    if (h == npos) return std::string_view();
    std::size_t i = SkipWhite(dict, h + 1 + name.size());
    if (i >= dict.size()) return std::string_view();
    const char c = dict[i];
    std::size_t end;
    if (c == '(') {
        end = LiteralEnd(dict, i);
    } else if (c == '<' && i + 1 < dict.size() && dict[i + 1] == '<') {
        return ExtractDict(dict.substr(i));
    } else if (c == '<') {
        end = HexEnd(dict, i);
    } else if (c == '[') {
        end = ArrayEnd(dict, i);
    } else if (c == '/') {
        end = TokenEnd(dict, i + 1);
    } else {
        // A reference is tried before a plain token, since "12 0 R" would otherwise be cut to
        // "12". A failed try leaves j unused and the number alone is taken.
        std::size_t j = i;
        int32_t num, gen;
        if (IsDigit(c) && ReadRefAt(dict, j, num, gen))
            end = j;
        else
            end = TokenEnd(dict, i);
    }
    return dict.substr(i, end - i);
}

int32_t TPdfMeta::GetInt(std::string_view dict, std::string_view name) {
    // A missing key, a value that is no integer and a reference such as "12 0 R" all give 0, so
    // callers treat 0 as "not known".
    int32_t v = 0;
    return ParseInt(GetValueText(dict, name), v) ? v : 0;
}

bool TPdfMeta::GetRef(std::string_view dict, std::string_view name, int32_t& num, int32_t& gen) {
    std::size_t h = FindKey(dict, name);
    if (h == npos) return false;
    std::size_t i = h + 1 + name.size();
    // Numbers too long for 32 bits arrive as -1 and are refused here. The out parameters are to be
    // used only after a true result.
    return ReadRefAt(dict, i, num, gen) && num >= 0 && gen >= 0;
}

// ---- the object model ----

void TPdfMeta::ClearModel() {
    // These go together: index_ holds positions in Objects, and the views in Objects point into
    // FileText or streamData_. Dropping one and keeping the others would leave stale positions or
    // dangling views.
    Objects.clear();
    Objects.shrink_to_fit();
    index_.clear();
    streamData_.clear();
    FileText.clear();
    FileText.shrink_to_fit();
}

const TPdfIndirectObject* TPdfMeta::FindObject(int32_t num, int32_t gen) const {
    // The object number fills the upper 32 bits and the generation the lower. The casts through
    // uint32_t stop a negative value from spreading its sign over the other half. The pointer
    // returned goes into Objects and holds until that vector grows or is cleared.
    auto it = index_.find(static_cast<uint64_t>(static_cast<uint32_t>(num)) << 32 | static_cast<uint32_t>(gen));
    return it == index_.end() ? nullptr : &Objects[it->second];
}

const TPdfIndirectObject* TPdfMeta::FindRef(std::string_view dict, std::string_view name) const {
    int32_t num, gen;
    // A null result has two causes that callers cannot tell apart: the key holds no reference, or
    // the object it names was not found.
    return GetRef(dict, name, num, gen) ? FindObject(num, gen) : nullptr;
}

std::vector<const TPdfIndirectObject*> TPdfMeta::ReferencedObjects(std::string_view text) const {
    std::vector<const TPdfIndirectObject*> found;
    for (std::size_t i = 0; i < text.size();) {
        int32_t num, gen;
        // Where no reference starts the scan moves on by one character; where one does, ReadRefAt
        // has moved i behind its R. The result keeps the order of the text and any repeats, and
        // omits references to unknown objects.
        if (!ReadRefAt(text, i, num, gen)) {
            ++i;
            continue;
        }
        if (const TPdfIndirectObject* obj = FindObject(num, gen)) found.push_back(obj);
    }
    return found;
}

std::string_view TPdfMeta::ObjectDict(const TPdfIndirectObject& obj) const {
    // The flag is kept apart from the view so that an object without a dictionary is remembered as
    // well and not searched again.
    if (!obj.DictFound) {
        obj.Dict = ExtractDict(obj.Content);
        obj.DictFound = true;
    }
    return obj.Dict;
}

std::string_view TPdfMeta::ResolveValue(std::string_view dict, std::string_view name) const {
    // Gives a direct value as written, or the dictionary of the object that a reference leads to.
    // A reference to an unknown object comes back as its own text, "5 0 R", and is not empty.
    std::string_view v = GetValueText(dict, name);
    if (const TPdfIndirectObject* obj = FindRef(dict, name)) return ObjectDict(*obj);
    return v;
}

bool TPdfMeta::IsEncrypted() const {
    // The trailer's /Encrypt refers to or holds the encryption dictionary.
    std::string_view v = GetValueText(FileText, "Encrypt");
    // The value counts when it is a reference such as "8 0 R", which ends in R, or a dictionary
    // written in place.
    return !v.empty() && (v.back() == 'R' || v[0] == '<');
}

std::string TPdfMeta::GetStreamData(const TPdfIndirectObject& obj) {
    // Gives the bytes between "stream" and the first "endstream"; the /Length entry is not
    // consulted. Empty means no stream, a spent budget or failed inflating, and callers treat
    // these alike.
    std::string_view c = obj.Content;
    std::size_t s = c.find("stream");
    if (s == npos) return std::string();
    s += 6;
    // The line end after the keyword, LF or CR LF, is not part of the data.
    if (s < c.size() && c[s] == '\r') ++s;
    if (s < c.size() && c[s] == '\n') ++s;
    std::size_t e = c.find("endstream", s);
    if (e == npos) return std::string();
    std::string_view raw = c.substr(s, e - s);
    // Without the name FlateDecode in the dictionary the bytes are handed out as they stand, and
    // workLeft_ is not charged.
    if (!HasKey(ObjectDict(obj), "FlateDecode")) return std::string(raw);
    std::string out;
    if (workLeft_ <= 0) return out;
    const bool ok = InflateZlib(raw, out, std::min(kMaxStreamBytes, workLeft_));
    // Charged before ok is looked at, so output from a stream that fails halfway also uses up the
    // budget.
    workLeft_ -= static_cast<int64_t>(out.size());
    if (!ok) return std::string();
    return out;
}

bool TPdfMeta::ParsePdf(TStream& stream, std::size_t& versionStart, std::size_t& versionEnd) {
    // Rebuilds the model and gives the place of the version number in FileText. False means an
    // empty stream or no "%PDF-" within the first 1024 bytes; the model is then empty.
    ClearModel();
    workLeft_ = kMaxWorkBytes;
    const int64_t n = stream.GetSize() - stream.GetPosition();
    if (n <= 0) return false;
    // The signature first, so that a large file that is no PDF is not read whole.
    std::string head(static_cast<std::size_t>(std::min<int64_t>(n, 1024)), '\0');
    head.resize(static_cast<std::size_t>(std::max<int64_t>(stream.Read(head.data(), head.size()), 0)));
    std::size_t sig = head.find("%PDF-");
    if (sig == std::string::npos) return false;

    auto readMore = [&](std::string& into, int64_t count) {
        std::size_t at = into.size();
        into.resize(at + static_cast<std::size_t>(count));
        int64_t got = stream.Read(into.data() + at, count);
        // Cuts the text back to what was really read, so that a short read leaves no run of zero
        // bytes behind; a negative result counts as nothing read.
        into.resize(at + static_cast<std::size_t>(std::max<int64_t>(got, 0)));
    };
    // The head becomes the start of FileText, so sig, found in the head, is also valid as a
    // position there.
    FileText = std::move(head);
    if (n <= kMaxFileBytes) {
        readMore(FileText, n - static_cast<int64_t>(FileText.size()));
    } else {
        // The start and the end of the file, where the objects that matter lie.
        const int64_t half = kMaxFileBytes / 2;
        readMore(FileText, half - static_cast<int64_t>(FileText.size()));
        // n is above kMaxFileBytes here, so the last half starts no earlier than the first half
        // ended, and no bytes are read twice.
        stream.Seek(-half, TSeekOrigin::soEnd);
        // The line break keeps the last token of the first half from growing together with the
        // first bytes of the second.
        FileText += "\n";
        readMore(FileText, half);
    }

    // 5 is the length of "%PDF-"; in "%PDF-1.7" followed by a line end the range covers "1.7".
    versionStart = sig + 5;
    versionEnd = versionStart;
    while (versionEnd < FileText.size() && !IsWhite(FileText[versionEnd])) ++versionEnd;
    // FileText must have its final content before this, as the objects found are views into it.
    // The second call looks for object streams among the objects found by the first.
    ScanObjects();
    ExpandObjectStreams();
    return true;
}

void TPdfMeta::AddObject(int32_t num, int32_t gen, std::string_view content, bool inObjectStream) {
    const uint64_t key = static_cast<uint64_t>(static_cast<uint32_t>(num)) << 32 | static_cast<uint32_t>(gen);
    auto it = index_.find(key);
    // index_ keeps the first object with a key, so that is the one FindObject returns. A later one
    // is dropped when the first lies in the file itself; when the first came from an object
    // stream, the later one is added to Objects but index_ still points to the first.
    if (it != index_.end() && !Objects[it->second].InObjectStream) return;
    if (it == index_.end()) index_.emplace(key, Objects.size());
    TPdfIndirectObject obj;
    obj.ObjNum = num;
    obj.GenNum = gen;
    obj.Content = content;
    obj.InObjectStream = inObjectStream;
    Objects.push_back(obj);
}

void TPdfMeta::ScanObjects() {
    std::string_view t = FileText;
    // The last "endobj" search: from where, and what it found. A later search from
    // a position up to that hit finds the same one (or, when there was none, none).
    std::size_t searchedFrom = npos, endobjHit = npos;
    auto findEndobj = [&](std::size_t from) {
        // Saves searching the same stretch again. If a search from 100 found no "endobj", one from
        // 500 cannot either; without this a file with many " obj" and no "endobj" would be read to
        // its end for each of them.
        if (searchedFrom != npos && searchedFrom <= from && (endobjHit == npos || from <= endobjHit))
            return endobjHit;
        searchedFrom = from;
        endobjHit = t.find("endobj", from);
        return endobjHit;
    };
    std::size_t pos = 0;
    for (;;) {
        const std::size_t e = t.find(" obj", pos);
        if (e == npos) break;
        pos = e + 4;
        // From the blank before "obj" the numbers are read backwards. In "12 0 obj" the hit is at
        // 4, the generation covers 3 to 4 and the object number 0 to 2. A hit without both numbers
        // is passed over.
        std::size_t j = e;
        while (j > 0 && IsWhite(t[j - 1])) --j;
        const std::size_t genEnd = j;
        while (j > 0 && IsDigit(t[j - 1])) --j;
        if (j == genEnd) continue;
        const std::size_t genStart = j;
        while (j > 0 && IsWhite(t[j - 1])) --j;
        const std::size_t numEnd = j;
        while (j > 0 && IsDigit(t[j - 1])) --j;
        if (j == numEnd) continue;
        const int32_t num = DigitsValue(t.substr(j, numEnd - j));
        const int32_t gen = DigitsValue(t.substr(genStart, genEnd - genStart));
        const std::size_t end = findEndobj(e + 4);
        // Refuses numbers that are too long (-1), an object without an end and one with nothing at
        // all between "obj" and "endobj".
        if (num < 0 || gen < 0 || end == npos || end == e + 4) continue;
        AddObject(num, gen, t.substr(e + 4, end - (e + 4)), false);
        // Goes on behind "endobj", so an " obj" inside the content just taken is not read as an
        // object of its own.
        pos = end + 6;
    }
}

void TPdfMeta::ExpandObjectStreams() {
    // The count is fixed first because AddObject appends to Objects; objects that come out of a
    // stream are not expanded in turn. The loop uses an index since the vector may move as it
    // grows, while d stays valid as a view into the text.
    const std::size_t count = Objects.size();
    for (std::size_t k = 0; k < count; ++k) {
        std::string_view d = ObjectDict(Objects[k]);
        if (!HasKey(d, "ObjStm") || !HasKey(d, "FlateDecode")) continue;
        std::string data = GetStreamData(Objects[k]);
        if (data.empty()) continue;
        const int32_t n = GetInt(d, "N");
        const int32_t first = GetInt(d, "First");
        // N is the number of entries and First the position where their bodies start, behind the
        // header; without usable values for both the stream is left out.
        if (n < 1 || first < 1 || static_cast<std::size_t>(first) >= data.size()) continue;

        // The header: pairs of object number and offset.
        std::vector<std::pair<int32_t, int64_t>> pairs;
        std::string_view header = data;
        std::size_t i = 0;
        while (pairs.size() < static_cast<std::size_t>(n)) {
            std::size_t a = SkipWhite(header, i);
            std::size_t b = TokenEnd(header, a);
            int32_t num, off;
            // The first token that is no integer ends the header, so there may be fewer pairs than
            // N says.
            if (!ParseInt(header.substr(a, b - a), num)) break;
            std::size_t c = SkipWhite(header, b);
            std::size_t e = TokenEnd(header, c);
            if (!ParseInt(header.substr(c, e - c), off)) break;
            pairs.emplace_back(num, off);
            i = e;
        }
        // The text moves to streamData_ before views of it are made. Those views live in Objects
        // from here on, so streamData_ must keep its strings in place while it grows.
        streamData_.push_back(std::move(data));
        std::string_view stored = streamData_.back();
        // With the header "11 0 12 25 ", N 2, First 11 and 100 bytes in total the body has 89.
        // Object 11 then starts at 11 + 0 and has 25 bytes; object 12 starts at 11 + 25 = 36 and
        // has 89 - 25 = 64.
        const int64_t bodyLength = static_cast<int64_t>(stored.size()) - first;
        for (std::size_t p = 0; p < pairs.size(); ++p) {
            const auto [num, off] = pairs[p];
            if (num == 0) continue;
            // Entries that the header promised but did not hold count as offset 0.
            const int64_t end = p + 1 < pairs.size()                     ? pairs[p + 1].second
                                : p + 1 == static_cast<std::size_t>(n) ? bodyLength
                                                                        : 0;
            // An entry ends where the next one starts, so an offset that is not below the
            // following one leaves no content and the entry is skipped.
            if (off < 0 || off >= end) continue;
            std::size_t from = static_cast<std::size_t>(first + off);
            // Needed because substr throws when it starts behind the end; a length that reaches
            // too far is simply cut.
            if (from >= stored.size()) continue;
            // Objects in an object stream have no generation of their own and count as generation
            // 0.
            AddObject(num, 0, stored.substr(from, static_cast<std::size_t>(end - off)), true);
        }
    }
}

// ---- metadata values ----

void TPdfMeta::LoadFromStream(TStream& stream) {
    const TModelScope scope{this};

    std::size_t vs = 0, ve = 0;
    if (!ParsePdf(stream, vs, ve)) return;
    AddValue("PDFVersion", SanitizeUtf8(FileText.substr(vs, ve - vs)));
    if (FileText.find("/Encrypt") != std::string::npos) AddValue("Encrypted", "Yes");
    // Strings of an encrypted file are cipher text: they are not taken as values.
    const bool encrypted = IsEncrypted();

    // The search runs over the whole file text, so the trailer needs no parsing of its own; the
    // first /Info decides.
    if (const TPdfIndirectObject* info = FindRef(FileText, "Info")) {
        std::string_view d = ObjectDict(*info);
        for (const char* key :
             {"Title", "Author", "Subject", "Keywords", "Creator", "Producer", "CreationDate", "ModDate", "Trapped"}) {
            std::string_view raw = GetValueText(d, key);
            // Names stay readable in an encrypted file, so a value such as /True for Trapped is
            // still taken.
            if (encrypted && IsStringToken(raw)) continue;
            std::string value = DecodeTextValue(raw);
            if (std::strcmp(key, "CreationDate") == 0 || std::strcmp(key, "ModDate") == 0)
                value = ConvertDate(value);
            AddValue(key, value);
        }
    }

    int32_t pageCount = 0;
    if (const TPdfIndirectObject* root = FindRef(FileText, "Root")) {
        std::string_view catalog = ObjectDict(*root);
        if (const TPdfIndirectObject* pages = FindRef(catalog, "Pages")) pageCount = GetInt(ObjectDict(*pages), "Count");
        if (const TPdfIndirectObject* meta = FindRef(catalog, "Metadata")) {
            std::string packet = GetStreamData(*meta);
            if (!packet.empty()) {
                TMemoryStream s(std::move(packet));
                GetOrAddChild<TXmp>(cpXmp)->LoadFromStream(s);
            }
        }
    }
    // No usable /Count was found, through a missing tree or a value that is no direct integer, so
    // the page dictionaries themselves are counted.
    if (pageCount <= 0) {
        pageCount = 0;
        for (const TPdfIndirectObject& obj : Objects) {
            std::string_view d = ObjectDict(obj);
            if (IsPageDict(d)) ++pageCount;
        }
    }
    AddInteger("PageCount", pageCount);
}

// ---- page texts ----

struct TPdfMeta::TPageWalk {
    std::vector<std::string>* Pages = nullptr;
    bool Encrypted = false;
    // One allowance for the texts of all pages together; once it is 0 the pages that follow stay
    // empty.
    int64_t TextLeft = kMaxTextBytes;
    std::vector<bool> NodeSeen;  // page-tree nodes already walked, by object index
    // Keyed by the address of the font object, so a font used on many pages is read once. The map
    // owns the fonts, and the pointers that ReadFont hands out hold until the walk ends.
    std::unordered_map<const TPdfIndirectObject*, std::unique_ptr<TPdfFontInfo>> Fonts;
};

void TPdfMeta::GetPageTexts(std::vector<std::string>& pages, TStream& stream) {
    const TModelScope scope{this};
    pages.clear();
    std::size_t vs = 0, ve = 0;
    if (!ParsePdf(stream, vs, ve)) return;

    TPageWalk walk;
    walk.Pages = &pages;
    walk.Encrypted = IsEncrypted();
    // Sized after ParsePdf, when Objects no longer grows, because WalkPageNode uses the position
    // of a node in Objects as index.
    walk.NodeSeen.assign(Objects.size(), false);
    if (const TPdfIndirectObject* root = FindRef(FileText, "Root")) {
        if (const TPdfIndirectObject* tree = FindRef(ObjectDict(*root), "Pages")) {
            // The tree gives the pages in reading order. Without one the pages are taken below in
            // the order in which their objects were found.
            WalkPageNode(*tree, 0, walk);
            return;
        }
    }
    for (const TPdfIndirectObject& obj : Objects) {
        std::string_view d = ObjectDict(obj);
        if (IsPageDict(d)) AddPage(obj, walk);
    }
}

void TPdfMeta::WalkPageNode(const TPdfIndirectObject& node, int depth, TPageWalk& walk) {
    // Each node is walked once, and only so deep: reference cycles end here.
    const std::size_t self = static_cast<std::size_t>(&node - Objects.data());
    if (depth > kMaxDepth || walk.NodeSeen[self]) return;
    walk.NodeSeen[self] = true;
    std::string_view kids = GetValueText(ObjectDict(node), "Kids");
    for (const TPdfIndirectObject* kid : ReferencedObjects(kids)) {
        std::string_view d = ObjectDict(*kid);
        // Pages are not marked as seen, so a page listed twice is added twice. A kid that is
        // neither a page nor a tree node is passed over.
        if (IsPageDict(d))
            AddPage(*kid, walk);
        else if (HasKey(d, "Pages"))
            WalkPageNode(*kid, depth + 1, walk);
    }
}

void TPdfMeta::AddPage(const TPdfIndirectObject& page, TPageWalk& walk) {
    // The entry comes first, so that a page without text still holds its place and the index in
    // the list matches the page order.
    walk.Pages->emplace_back();
    if (walk.Encrypted || walk.TextLeft <= 0 || workLeft_ <= 0) return;
    std::string text = PageText(page, walk);
    if (static_cast<int64_t>(text.size()) > walk.TextLeft) {
        // A text that is too long is dropped whole, not cut, and with the allowance at 0 no later
        // page is read.
        walk.TextLeft = 0;
        return;
    }
    walk.TextLeft -= static_cast<int64_t>(text.size());
    walk.Pages->back() = std::move(text);
}

std::string TPdfMeta::PageText(const TPdfIndirectObject& page, TPageWalk& walk) {
    std::string_view p = ObjectDict(page);

    // Resources, inherited from the parent nodes when the page has none.
    std::string_view resources = ResolveValue(p, "Resources");
    std::string_view node = p;
    // The bound on depth ends the climb when parent references form a circle.
    for (int depth = 0; resources.empty() && depth < kMaxDepth; ++depth) {
        const TPdfIndirectObject* parent = FindRef(node, "Parent");
        if (!parent) break;
        node = ObjectDict(*parent);
        resources = ResolveValue(node, "Resources");
    }

    // Fonts referred to by name.
    std::vector<TPdfPageFont> fonts;
    std::string_view fontDict = StripDictBrackets(ResolveValue(resources, "Font"));
    TPdfTokenizer tokens(fontDict);
    std::string_view t;
    while (tokens.Next(t)) {
        if (t[0] != '/') continue;
        // In "/F1 5 0 R" the token is "/F1"; the reference is then read from behind it and the
        // tokenizer set behind the R. If no reference follows, the tokenizer goes on from where it
        // was.
        std::size_t after = tokens.Position();
        int32_t num, gen;
        if (!ReadRefAt(fontDict, after, num, gen)) continue;
        const TPdfIndirectObject* fontObj = FindObject(num, gen);
        if (!fontObj) continue;
        tokens.SetPosition(after);
        fonts.push_back({std::string(t.substr(1)), ReadFont(*fontObj, walk)});
    }

    std::string text;
    std::string_view contents = GetValueText(p, "Contents");
    // A reference may name an array object that lists the content streams.
    if (!contents.empty() && contents[0] != '[') {
        if (const TPdfIndirectObject* obj = FindRef(p, "Contents")) {
            const std::string_view c = obj->Content;
            const std::size_t a = SkipWhite(c, 0);
            // Only an object whose content starts with '[' replaces the value. Otherwise the
            // reference itself stays in contents and names the single content stream.
            if (a < c.size() && c[a] == '[') contents = c.substr(a, ArrayEnd(c, a) - a);
        }
    }
    for (const TPdfIndirectObject* obj : ReferencedObjects(contents)) {
        std::string part = ContentText(*obj, fonts);
        if (part.empty()) continue;
        // Separates the streams of a page, so that the last word of one does not run into the
        // first of the next.
        AppendLineBreak(text);
        text += part;
        // Going on would be wasted work: the budget is spent, or the text is already longer than
        // AddPage will accept.
        if (workLeft_ <= 0 || static_cast<int64_t>(text.size()) > walk.TextLeft) break;
    }
    return text;
}

const TPdfFontInfo* TPdfMeta::ReadFont(const TPdfIndirectObject& fontObj, TPageWalk& walk) {
    auto& slot = walk.Fonts[&fontObj];
    if (slot) return slot.get();
    // The entry is filled before the font is read, so a font without an encoding or a usable map
    // is remembered as well.
    slot = std::make_unique<TPdfFontInfo>();
    TPdfFontInfo& font = *slot;
    std::string_view f = ObjectDict(fontObj);
    std::string_view enc = GetValueText(f, "Encoding");
    if (!enc.empty() && enc[0] == '/')
        font.Encoding = DecodeTextValue(enc);
    else if (enc.size() >= 2 && enc.substr(0, 2) == "<<") {
        // Here /Encoding is a dictionary written in place, and its /BaseEncoding name serves as
        // the encoding.
        std::string_view base = GetValueText(enc, "BaseEncoding");
        if (!base.empty() && base[0] == '/') font.Encoding = DecodeTextValue(base);
    }
    if (const TPdfIndirectObject* map = FindRef(f, "ToUnicode")) {
        std::string data = GetStreamData(*map);
        // data may go away afterwards: AddMapping stores numbers and strings of its own and no
        // views into it.
        if (!data.empty()) ReadPdfCMap(data, font);
    }
    return slot.get();
}

std::string TPdfMeta::ContentText(const TPdfIndirectObject& obj, const std::vector<TPdfPageFont>& fonts) {
    std::string data = GetStreamData(obj);
    if (data.empty() || workLeft_ <= 0) return std::string();
    // GetStreamData has charged the inflating; this charges the interpreting, for streams that
    // were stored plain as well. A stream shared by many pages thus costs its size again on each
    // of them.
    workLeft_ -= static_cast<int64_t>(data.size());
    return InterpretPdfContent(data, fonts);
}

void ReadPdfCMap(std::string_view data, TPdfFontInfo& font) {
    TPdfTokenizer tokens(data);
    std::string_view t;
    while (tokens.Next(t)) {
        if (t == "beginbfchar") {
            std::string_view src, dst;
            // Reads pairs of code and text. The end marker is tested after each token, so an
            // incomplete pair ends the section instead of swallowing what follows it.
            while (tokens.Next(src) && src != "endbfchar" && tokens.Next(dst) && dst != "endbfchar") {
                if (!IsStringToken(src) || !IsStringToken(dst)) continue;
                AddMapping(font, TPdfMeta::StringBytes(src), CMapText(TPdfMeta::StringBytes(dst)));
            }
        } else if (t == "beginbfrange") {
            std::string_view lo, hi, dst;
            while (tokens.Next(lo) && lo != "endbfrange" && tokens.Next(hi) && hi != "endbfrange" &&
                   tokens.Next(dst) && dst != "endbfrange") {
                if (!IsStringToken(lo) || !IsStringToken(hi)) continue;
                const std::string low = TPdfMeta::StringBytes(lo);
                const std::string high = TPdfMeta::StringBytes(hi);
                // The lower bound sets the length of the codes in the range, and AddMapping takes
                // lengths from 1 to 4 only.
                if (low.empty() || low.size() > 4) continue;
                uint32_t first = 0, last = 0;
                for (char c : low) first = first << 8 | static_cast<unsigned char>(c);
                for (char c : high) last = last << 8 | static_cast<unsigned char>(c);
                if (last < first) continue;
                // Counted in 64 bits, because the range 0 to 0xFFFFFFFF has 2^32 codes, which
                // would become 0 in 32 bits. The limit then bounds the loops below.
                const uint32_t count = std::min<uint64_t>(uint64_t(last) - first + 1, TPdfMeta::kMaxRangeCodes);
                auto source = [&](uint32_t code) {
                    std::string s(low.size(), '\0');
                    // Writes the code back as bytes, highest first, in the length of the lower
                    // bound: with <0041> as the bound, code 0x43 gives 00 43.
                    for (std::size_t k = low.size(); k-- > 0; code >>= 8) s[k] = static_cast<char>(code & 0xFF);
                    return s;
                };
                if (!dst.empty() && dst[0] == '[') {
                    TPdfTokenizer items(ArrayBody(dst));
                    std::string_view item;
                    uint32_t k = 0;
                    while (k < count && items.Next(item)) {
                        // k moves on for string items only, so another token in the array does not
                        // use up a code.
                        if (!IsStringToken(item)) continue;
                        AddMapping(font, source(first + k), CMapText(TPdfMeta::StringBytes(item)));
                        ++k;
                    }
                } else if (IsStringToken(dst)) {
                    std::string base = TPdfMeta::StringBytes(dst);
                    if (base.size() < 2 || base.size() % 2) continue;
                    uint16_t v = static_cast<uint16_t>(static_cast<unsigned char>(base[base.size() - 2]) << 8 |
                                                       static_cast<unsigned char>(base[base.size() - 1]));
                    // The last UTF-16 unit of the text counts up with the code and any units
                    // before it stay the same: <10> <12> <0041> maps 0x10 to "A", 0x11 to "B" and
                    // 0x12 to "C".
                    for (uint32_t k = 0; k < count; ++k, ++v) {
                        base[base.size() - 2] = static_cast<char>(v >> 8);
                        base[base.size() - 1] = static_cast<char>(v & 0xFF);
                        AddMapping(font, source(first + k), PdfUtf16BEToUtf8(base));
                    }
                }
            }
        }
    }
}

std::string InterpretPdfContent(std::string_view data, const std::vector<TPdfPageFont>& fonts) {
    std::string text;
    std::vector<std::string_view> operands;
    // -1 means that no known font is chosen; font() then gives nullptr and strings are decoded as
    // WinAnsi.
    int current = -1;
    auto font = [&]() -> const TPdfFontInfo* {
        return current >= 0 && current < static_cast<int>(fonts.size()) ? fonts[current].Font : nullptr;
    };
    TPdfTokenizer tokens(data);
    std::string_view t;
    while (tokens.Next(t)) {
        if (t == "Tj" || t == "TJ") {
            // Operands come before their operator, so they are collected until one is met; the
            // string or array to show is the last of them.
            if (!operands.empty()) ShowText(text, operands.back(), font());
            operands.clear();
        } else if (t == "'" || t == "\"") {
            // These two operators move to the next line before they show their string, so the
            // break has to come first.
            AppendLineBreak(text);
            if (!operands.empty()) ShowText(text, operands.back(), font());
            operands.clear();
        } else if (t == "T*" || t == "Td" || t == "TD") {
            AppendLineBreak(text);
            operands.clear();
        } else if (t == "Tf") {
            if (operands.size() >= 2 && !operands[operands.size() - 2].empty() &&
                operands[operands.size() - 2][0] == '/') {
                // In "/F1 12 Tf" the size is the last operand and the name the one before it.
                std::string_view name = operands[operands.size() - 2].substr(1);
                // Reset before the search, so that an unknown name does not leave the previous
                // font in force.
                current = -1;
                for (std::size_t k = 0; k < fonts.size(); ++k)
                    if (SameTextAscii(fonts[k].Name, name)) {
                        current = static_cast<int>(k);
                        break;
                    }
            }
            operands.clear();
        } else if (t == "BT" || t == "ET" || t == "Tm" || t == "Tc" || t == "Tw" || t == "Tz" || t == "TL" ||
                   t == "Tr" || t == "Ts") {
            // These operators add nothing to the text, but their operands must go, or they would
            // still be in the list when the next operator is met.
            operands.clear();
        } else {
            // Operators that are not handled above land here as operands too, so the list is held
            // at 16 by dropping the oldest. No operator here looks further back than the last two.
            if (operands.size() == 16) operands.erase(operands.begin());
            operands.push_back(t);
        }
    }
    return text;
}

}  // namespace morv
