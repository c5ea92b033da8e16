/*
 * Converts byte texts to UTF-8 and UTF-8 back to other encodings. ISO-8859-1, US-ASCII and UTF-16
 * are decoded by hand here, while named code pages go through iconv and fall back to ISO-8859-1
 * when iconv cannot open the name. EncodeUtf8Text is the way out and replaces what the target
 * cannot hold instead of failing. DecodeByByteOrderMark finds the mark, cuts it off and passes the
 * remaining bytes to the matching UTF-16 decoder. An iconv descriptor is opened and closed within
 * one call, so no conversion state passes from one text to the next.
 */
#include "TextEncoding.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

#include "Utf8.h"

namespace morv {

namespace {

const char* const kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// In ISO-8859-1 the byte value is the code point, so 0xE9 becomes U+00E9, written as C3 A9. No
// input can fail, which makes this usable as the last resort of CodePageToUtf8.
std::string Latin1ToUtf8(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char c : bytes) Utf8Append(out, c);
    return out;
}

// unpaired: the text for a high surrogate followed by anything but a low one, or
// nullptr for U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian, const std::string_view* unpaired = nullptr) {
    std::string out;
    std::size_t units = bytes.size() / 2;
    out.reserve(units);
    auto unit = [&](std::size_t i) -> uint32_t {
        unsigned char a = static_cast<unsigned char>(bytes[2 * i]);
        unsigned char b = static_cast<unsigned char>(bytes[2 * i + 1]);
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    for (std::size_t i = 0; i < units; ++i) {
        uint32_t u = unit(i);
        // A high surrogate in the last unit has no unit after it, so it skips this block and
        // becomes U+FFFD even when unpaired is given.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
            uint32_t v = unit(i + 1);
            if (v >= 0xDC00 && v <= 0xDFFF) {
                // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600. The extra ++i consumes the low half, which would otherwise be read
                // again as a lone surrogate.
                Utf8Append(out, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
                ++i;
                continue;
            }
            if (unpaired) {
                // Only the high surrogate is consumed, so D800 0041 gives the unpaired text and
                // then "A".
                out += *unpaired;
                continue;
            }
        }
        Utf8Append(out, u);  // a lone surrogate becomes U+FFFD
    }
    return out;
}

}  // namespace

// ---- conversions ----

std::string SanitizeUtf8(const std::string& s) {
    if (IsValidUtf8(s)) return s;
    std::string out;
    out.reserve(s.size() + 8);
    // An invalid byte decodes as U+FFFD, one byte long.
    for (std::size_t i = 0; i < s.size();) {
        int len = 0;
        // The length is at least 1 while i is inside the text, so the loop ends. A U+FFFD already
        // in the text is three bytes long and is written back as it was.
        Utf8Append(out, Utf8Decode(s, i, len));
        i += static_cast<std::size_t>(len);
    }
    return out;
}

std::string AsciiToUtf8(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char c : bytes) {
        if (c < 0x80)
            out += static_cast<char>(c);
        else
            out += kReplacement;
    }
    return out;
}

std::string Utf16LEToUtf8(const std::string& bytes) { return Utf16ToUtf8(bytes, false); }
std::string Utf16BEToUtf8(const std::string& bytes) { return Utf16ToUtf8(bytes, true); }
std::string Utf16BEToUtf8(std::string_view bytes, std::string_view unpaired) {
    return Utf16ToUtf8(bytes, true, &unpaired);
}

bool TryCodePageToUtf8(const std::string& bytes, const std::string& codePage, std::string& result) {
    iconv_t cd = iconv_open("UTF-8", codePage.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string out;
    out.reserve(bytes.size() * 2);
    // iconv takes a pointer to non-const input, so it works on a copy.
    std::string in = bytes;
    char* inp = in.data();
    std::size_t inleft = in.size();
    char buf[4096];
    while (inleft > 0) {
        char* outp = buf;
        std::size_t outleft = sizeof buf;
        std::size_t r = iconv(cd, &inp, &inleft, &outp, &outleft);
        // Appended before the result is tested, because iconv has already written the characters
        // that came before a bad byte or a full buffer.
        out.append(buf, static_cast<std::size_t>(outp - buf));
        if (r == static_cast<std::size_t>(-1)) {
            // The buffer is full but the input pointer has moved on, so the next round continues
            // there with an empty buffer.
            if (errno == E2BIG) continue;
            // An unmapped or incomplete sequence: replace one byte and go on.
            out += kReplacement;
            ++inp;
            --inleft;
            // Puts the converter back in its initial state, so the bytes after the skipped one are
            // not read as a continuation of the bad sequence.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    char* outp = buf;
    std::size_t outleft = sizeof buf;
    // A call without input makes the converter write what it still holds back, such as a letter
    // waiting for a combining mark. Without it the end of the text could be lost.
    iconv(cd, nullptr, nullptr, &outp, &outleft);
    out.append(buf, static_cast<std::size_t>(outp - buf));
    iconv_close(cd);
    // The result is assigned only here, so the early return above leaves the caller's string
    // alone.
    result = std::move(out);
    return true;
}

std::string CodePageToUtf8(const std::string& bytes, const std::string& codePage) {
    std::string out;
    if (bytes.empty()) return out;
    if (!TryCodePageToUtf8(bytes, codePage, out)) return Latin1ToUtf8(bytes);
    return out;
}

TFileEncoding FileEncodingFromIndex(int index) {
    switch (index) {
        case 1: return TFileEncoding::feUtf16LE;
        case 2: return TFileEncoding::feAnsi;
        case 3: return TFileEncoding::feAscii;
        default: return TFileEncoding::feUtf8;
    }
}

namespace {

// One code point at a time, so an unmappable one becomes '?' alone. An empty code page
// keeps ASCII only.
std::string Utf8ToCodePage(std::string_view text, const std::string& codePage) {
    const iconv_t none = reinterpret_cast<iconv_t>(-1);
    // An empty name and a name iconv does not know both end up as none, and then every non-ASCII
    // character becomes '?'.
    iconv_t cd = codePage.empty() ? none : iconv_open(codePage.c_str(), "UTF-8");
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        int len = 0;
        const char32_t cp = Utf8Decode(text, i, len);
        std::string one(text.substr(i, static_cast<std::size_t>(len)));
        i += static_cast<std::size_t>(len);
        char buf[8];
        char* inp = one.data();
        std::size_t inleft = one.size();
        char* outp = buf;
        std::size_t outleft = sizeof buf;
        // The order matters: U+FFFD, which also stands for an invalid byte, is caught first, and
        // the test for none keeps iconv from being called without a converter.
        if (cp == 0xFFFD || cd == none || iconv(cd, &inp, &inleft, &outp, &outleft) == static_cast<std::size_t>(-1) ||
            inleft != 0) {
            out += '?';
            if (cd != none) iconv(cd, nullptr, nullptr, nullptr, nullptr);
        } else {
            out.append(buf, static_cast<std::size_t>(outp - buf));
        }
    }
    if (cd != none) iconv_close(cd);
    return out;
}

std::string Utf8ToUtf16LE(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    auto unit = [&out](uint32_t u) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    };
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            unit(c);
            ++i;
            continue;
        }
        int len = 0;
        uint32_t cp = Utf8Decode(text, i, len);
        i += static_cast<std::size_t>(len);
        if (cp >= 0x10000) {
            // The reverse of the decoder: U+1F600 less 0x10000 is 0xF600, whose upper ten bits
            // 0x3D give D83D and lower ten bits 0x200 give DE00. The bytes are 3D D8 00 DE.
            cp -= 0x10000;
            unit(0xD800 + (cp >> 10));
            unit(0xDC00 + (cp & 0x3FF));
        } else {
            unit(cp);
        }
    }
    return out;
}

}  // namespace

std::string EncodeUtf8Text(std::string_view text, TFileEncoding encoding) {
    switch (encoding) {
        case TFileEncoding::feUtf16LE: return Utf8ToUtf16LE(text);
        case TFileEncoding::feAnsi: return Utf8ToCodePage(text, SystemAnsiCodePage());
        case TFileEncoding::feAscii: return Utf8ToCodePage(text, "");
        case TFileEncoding::feUtf8: break;
    }
    return SanitizeUtf8(std::string(text));
}

std::string AnsiCodePageForName(const std::string& name) {
    std::string key;
    for (char c : name) {
        c = AsciiLowerChar(c);
        // Only letters and digits reach the key, so "ISO_8859-1" and "iso 8859 1" both become
        // "iso88591".
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) key += c;
    }
    static const std::pair<const char*, const char*> kTable[] = {
        {"iso88591", "ISO-8859-1"},   {"iso88592", "ISO-8859-2"},   {"iso88593", "ISO-8859-3"},
        {"iso88594", "ISO-8859-4"},   {"iso88595", "ISO-8859-5"},   {"iso88597", "ISO-8859-7"},
        {"iso88599", "ISO-8859-9"},   {"iso885910", "ISO-8859-10"}, {"iso885913", "ISO-8859-13"},
        {"iso885914", "ISO-8859-14"}, {"iso885915", "ISO-8859-15"}, {"iso885916", "ISO-8859-16"},
        {"cp1250", "CP1250"},         {"cp1251", "CP1251"},         {"cp1252", "CP1252"},
        {"cp1253", "CP1253"},         {"cp1254", "CP1254"},         {"cp1255", "CP1255"},
        {"cp1256", "CP1256"},         {"cp1257", "CP1257"},         {"cp1258", "CP1258"},
        {"cp437", "CP437"},           {"cp850", "CP850"},           {"cp852", "CP852"},
        {"cp865", "CP865"},           {"cp866", "CP866"},           {"cp874", "CP874"},
        {"cp936", "CP936"},           {"cp950", "CP950"},           {"cp949", "CP949"},
        {"cp932", "CP932"},           {"koi8r", "KOI8-R"},          {"macintosh", "MACINTOSH"},
    };
    // The whole key must match, so "iso88591" is not taken for "iso885910".
    for (const auto& [n, cp] : kTable)
        if (key == n) return cp;
    return "ISO-8859-1";
}

const std::string& SystemAnsiCodePage() {
    // The ANSI code page of metadata texts is Windows-1252 on this platform.
    static const std::string cp = AnsiCodePageForName("cp1252");
    return cp;
}

std::string SystemAnsiToUtf8(const std::string& bytes) {
    // Plain ASCII needs no converter.
    bool ascii = std::all_of(bytes.begin(), bytes.end(),
                             [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // ASCII bytes mean the same in the ANSI code page and in UTF-8.
    if (ascii) return bytes;
    return CodePageToUtf8(bytes, SystemAnsiCodePage());
}

std::string MacRomanToUtf8(const std::string& bytes) { return CodePageToUtf8(bytes, "MACINTOSH"); }

// ---- byte-order marks ----

TByteOrderMark SniffByteOrderMark(std::string_view bytes) {
    // The three marks start with different bytes (EF, FF, FE), so the order of the tests does not
    // matter.
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return TByteOrderMark::utf8;
    if (bytes.size() >= 2 && bytes.compare(0, 2, "\xFF\xFE") == 0) return TByteOrderMark::utf16le;
    if (bytes.size() >= 2 && bytes.compare(0, 2, "\xFE\xFF") == 0) return TByteOrderMark::utf16be;
    return TByteOrderMark::none;
}

std::size_t ByteOrderMarkLength(TByteOrderMark mark) {
    switch (mark) {
        case TByteOrderMark::utf8: return 3;
        case TByteOrderMark::utf16le:
        case TByteOrderMark::utf16be: return 2;
        case TByteOrderMark::none: break;
    }
    return 0;
}

std::string_view SkipUtf8ByteOrderMark(std::string_view text) {
    if (SniffByteOrderMark(text) == TByteOrderMark::utf8) text.remove_prefix(3);
    return text;
}

std::string DecodeByByteOrderMark(const std::string& bytes, bool& hadMark) {
    const TByteOrderMark mark = SniffByteOrderMark(bytes);
    hadMark = mark != TByteOrderMark::none;
    // A mark is reported only when its bytes are present, so the offset never exceeds the size;
    // without a mark it is 0 and the whole text is kept.
    const std::string body = bytes.substr(ByteOrderMarkLength(mark));
    switch (mark) {
        case TByteOrderMark::utf16le: return Utf16LEToUtf8(body);
        case TByteOrderMark::utf16be: return Utf16BEToUtf8(body);
        // Covers a UTF-8 mark and no mark. The body is not validated here, so invalid bytes stay
        // in it.
        default: return body;
    }
}

std::string DecodeByByteOrderMark(const std::string& bytes) {
    bool hadMark = false;
    return DecodeByByteOrderMark(bytes, hadMark);
}

}  // namespace morv
