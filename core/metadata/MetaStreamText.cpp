#include "MetaStreamText.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

#include "Utf8.h"

namespace morv {

namespace {

const char* const kReplacement = "\xEF\xBF\xBD";  // U+FFFD

std::string Latin1ToUtf8(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char c : bytes) Utf8Append(out, c);
    return out;
}

// n bytes with one plain read; the bytes delivered, never more than exist.
std::string ReadCounted(TStream& stream, uint32_t n) {
    int64_t want = std::min<int64_t>(n, stream.Remaining());
    std::string s;
    if (want <= 0) return s;
    s.resize(static_cast<std::size_t>(want));
    int64_t got = stream.Read(s.data(), want);
    s.resize(static_cast<std::size_t>(std::max<int64_t>(got, 0)));
    return s;
}

std::string Utf16ToUtf8(const std::string& bytes, bool bigEndian) {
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
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
            uint32_t v = unit(i + 1);
            if (v >= 0xDC00 && v <= 0xDFFF) {
                Utf8Append(out, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
                ++i;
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

std::string CodePageToUtf8(const std::string& bytes, const std::string& codePage) {
    if (bytes.empty()) return std::string();
    iconv_t cd = iconv_open("UTF-8", codePage.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return Latin1ToUtf8(bytes);
    std::string out;
    out.reserve(bytes.size() * 2);
    std::string in = bytes;
    char* inp = in.data();
    std::size_t inleft = in.size();
    char buf[4096];
    while (inleft > 0) {
        char* outp = buf;
        std::size_t outleft = sizeof buf;
        std::size_t r = iconv(cd, &inp, &inleft, &outp, &outleft);
        out.append(buf, static_cast<std::size_t>(outp - buf));
        if (r == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG) continue;
            // An unmapped or incomplete sequence: replace one byte and go on.
            out += kReplacement;
            ++inp;
            --inleft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    char* outp = buf;
    std::size_t outleft = sizeof buf;
    iconv(cd, nullptr, nullptr, &outp, &outleft);
    out.append(buf, static_cast<std::size_t>(outp - buf));
    iconv_close(cd);
    return out;
}

std::string AnsiCodePageForName(const std::string& name) {
    std::string key;
    for (char c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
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
    if (ascii) return bytes;
    return CodePageToUtf8(bytes, SystemAnsiCodePage());
}

std::string MacRomanToUtf8(const std::string& bytes) { return CodePageToUtf8(bytes, "MACINTOSH"); }

// ---- stream routines ----

void SkipBytes(TStream& stream, int64_t n) {
    if (n != 0) stream.Seek(n, TSeekOrigin::soCurrent);
}

bool StreamAtEnd(TStream& stream) { return stream.GetPosition() >= stream.GetSize(); }

std::string TrimBlanks(const std::string& text) {
    std::size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32) --e;
    return text.substr(b, e - b);
}

void ReadAnsiText(TStream& stream, std::string& text, uint32_t n) {
    text = SystemAnsiToUtf8(ReadCounted(stream, n));
}

void ReadRawText(TStream& stream, std::string& text, uint32_t n) { text = ReadCounted(stream, n); }

void ReadUtf8Text(TStream& stream, std::string& text, uint32_t n) { text = ReadCounted(stream, n); }

void ReadUtf16LEText(TStream& stream, std::string& text, uint32_t n) {
    text = Utf16LEToUtf8(ReadCounted(stream, n));
}

void ReadUtf16BEText(TStream& stream, std::string& text, uint32_t n) {
    text = Utf16BEToUtf8(ReadCounted(stream, n));
}

void ReadUtf16Text(TStream& stream, std::string& text, uint32_t n) {
    if (n < 2) {
        // No room for a mark: the count is read as little-endian.
        ReadUtf16LEText(stream, text, n);
        return;
    }
    std::string mark = ReadCounted(stream, 2);
    if (mark == "\xFE\xFF") {
        ReadUtf16BEText(stream, text, n - 2);
    } else if (mark == "\xFF\xFE") {
        ReadUtf16LEText(stream, text, n - 2);
    } else {
        SkipBytes(stream, -static_cast<int64_t>(mark.size()));
        ReadUtf16LEText(stream, text, n);
    }
}

void ReadMacRomanText(TStream& stream, std::string& text, uint32_t n) {
    text = MacRomanToUtf8(ReadCounted(stream, n));
}

void ReadZeroTerminatedText(TStream& stream, std::string& text, TTextEncoding encoding) {
    // The first byte must exist.
    uint8_t b = stream.ReadByte();
    std::string bytes;
    while (b != 0) {
        bytes += static_cast<char>(b);
        if (stream.Read(&b, 1) != 1) break;
    }
    text = encoding == TTextEncoding::teAscii ? AsciiToUtf8(bytes) : SanitizeUtf8(bytes);
}

void ReadZeroTerminatedUtf8(TStream& stream, std::string& text) {
    ReadZeroTerminatedText(stream, text, TTextEncoding::teUtf8);
}

void ReadZeroTerminatedAscii(TStream& stream, std::string& text) {
    ReadZeroTerminatedText(stream, text, TTextEncoding::teAscii);
}

}  // namespace morv
