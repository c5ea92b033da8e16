/*
 * Decodes, validates, edits, searches and case-maps UTF-8 text held in byte strings. SeqLen
 * decides what a valid sequence is, and decoding, validation and counting all rest on it, so they
 * agree that an invalid byte is one character of one byte. Character positions start at 1 and byte
 * offsets at 0; Utf8CharToByte and Utf8ByteToChar translate between them for the copy, delete,
 * insert and search functions. Case mapping beyond ASCII goes to ICU through one shared case map,
 * opened on first use. The trim functions return views into the caller's text, which must outlive
 * them.
 */
#include "Utf8.h"

#include <cstdint>

#include <cstring>

#include <unicode/ucasemap.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace morv {

namespace {

// Continuation bytes have the form 10xxxxxx, that is 0x80 to 0xBF.
inline bool IsCont(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the valid sequence at p (p < end), or 0 when the byte there is invalid.
inline int SeqLen(const unsigned char* p, const unsigned char* end) {
    unsigned char c = p[0];
    if (c < 0x80) return 1;
    ptrdiff_t avail = end - p;
    // C0 and C1 are left out because they could only encode values below 0x80, which need one
    // byte.
    if (c >= 0xC2 && c <= 0xDF) {
        return (avail >= 2 && IsCont(p[1])) ? 2 : 0;
    }
    if (c >= 0xE0 && c <= 0xEF) {
        // The length is tested before p[1] and p[2] are read, so a sequence cut off at the end
        // counts as invalid and nothing past the end is touched.
        if (avail < 3 || !IsCont(p[1]) || !IsCont(p[2])) return 0;
        if (c == 0xE0 && p[1] < 0xA0) return 0;   // overlong
        if (c == 0xED && p[1] >= 0xA0) return 0;  // surrogates
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (avail < 4 || !IsCont(p[1]) || !IsCont(p[2]) || !IsCont(p[3])) return 0;
        if (c == 0xF0 && p[1] < 0x90) return 0;   // overlong
        if (c == 0xF4 && p[1] >= 0x90) return 0;  // above U+10FFFF
        return 4;
    }
    // Reached by stray continuation bytes, C0, C1 and F5 to FF.
    return 0;
}

// Length of the character at p for counting: invalid bytes count as one.
inline int CharLenAt(const unsigned char* p, const unsigned char* end) {
    int n = SeqLen(p, end);
    // Never 0, so the loops that step by this length always move on.
    return n ? n : 1;
}

const UCaseMap* RootCaseMap() {
    struct Holder {
        UCaseMap* map = nullptr;
        Holder() {
            UErrorCode err = U_ZERO_ERROR;
            map = ucasemap_open("", 0, &err);
            if (U_FAILURE(err)) map = nullptr;
        }
        ~Holder() {
            if (map) ucasemap_close(map);
        }
    };
    static Holder h;
    // The static holder is built once and ICU is not asked again, so after a failed start every
    // later call raises too.
    if (!h.map) throw std::runtime_error("Unicode case mapping is not available");
    return h.map;
}

using CaseFn = int32_t (*)(const UCaseMap*, char*, int32_t, const char*, int32_t, UErrorCode*);

// Maps one run of valid UTF-8 through ICU and appends the result.
void MapRun(CaseFn fn, std::string_view run, std::string& out) {
    if (run.empty()) return;
    const UCaseMap* cm = RootCaseMap();
    size_t base = out.size();
    // A first guess with room for growth: a 10-byte run gets 10 + 5 + 8 = 23 bytes.
    int32_t cap = static_cast<int32_t>(run.size() + run.size() / 2 + 8);
    for (int attempt = 0; attempt < 2; ++attempt) {
        out.resize(base + static_cast<size_t>(cap));
        UErrorCode err = U_ZERO_ERROR;
        int32_t n = fn(cm, out.data() + base, cap, run.data(), static_cast<int32_t>(run.size()), &err);
        if (err == U_BUFFER_OVERFLOW_ERROR) {
            // On overflow ICU returns the full length it needs, so the second attempt has exactly
            // enough room.
            cap = n;
            continue;
        }
        // An exact fit only sets a warning about the missing terminator, which U_FAILURE does not
        // count. On a real error the run is appended unmapped, so no text is lost.
        if (U_FAILURE(err)) {
            out.resize(base);
            out.append(run);
            return;
        }
        // Cuts off the unused part of the guessed room, so the next append follows the mapped text
        // directly.
        out.resize(base + static_cast<size_t>(n));
        return;
    }
    out.resize(base);
    out.append(run);
}

// Case mapping of a whole text: ASCII fast path, ICU for valid runs, invalid bytes kept.
std::string MapCase(std::string_view s, CaseFn fn, bool upper) {
    std::string out;
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    // Once set, the run grows over ASCII and valid sequences until an invalid byte or the end. In
    // "abcéd" the letters "abc" are mapped by hand and "éd" goes to ICU as one run.
    const unsigned char* runStart = nullptr;  // start of a pending non-ASCII valid run
    auto flush = [&](const unsigned char* upto) {
        if (runStart) {
            MapRun(fn, std::string_view(reinterpret_cast<const char*>(runStart), static_cast<size_t>(upto - runStart)), out);
            runStart = nullptr;
        }
    };
    while (p < end) {
        unsigned char c = *p;
        if (c < 0x80) {
            // ASCII stays in a pending run so that context (final sigma) is seen whole.
            if (runStart) {
                ++p;
                continue;
            }
            if (upper)
                out.push_back((c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : static_cast<char>(c));
            else
                out.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : static_cast<char>(c));
            ++p;
            continue;
        }
        int n = SeqLen(p, end);
        if (n == 0) {
            // The pending run must be written before the invalid byte, or the output would change
            // order. ICU gets valid UTF-8 only.
            flush(p);
            out.push_back(static_cast<char>(c));
            ++p;
            continue;
        }
        if (!runStart) runStart = p;
        p += n;
    }
    // Writes a run that reaches the end of the text.
    flush(end);
    return out;
}

}  // namespace

char32_t Utf8Decode(std::string_view s, size_t bytePos, int& byteLen) {
    if (bytePos >= s.size()) {
        // Length 0 marks the end of the text; a NUL character also returns 0 but has length 1.
        byteLen = 0;
        return 0;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + bytePos;
    const auto* end = reinterpret_cast<const unsigned char*>(s.data()) + s.size();
    int n = SeqLen(p, end);
    switch (n) {
        case 1:
            byteLen = 1;
            return p[0];
        case 2:
            byteLen = 2;
            // Five bits of the first byte and six of the second: C3 A9 gives (3 << 6) | 0x29 =
            // 0xE9.
            return (char32_t(p[0] & 0x1F) << 6) | (p[1] & 0x3F);
        case 3:
            byteLen = 3;
            return (char32_t(p[0] & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
        case 4:
            byteLen = 4;
            return (char32_t(p[0] & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) | (char32_t(p[2] & 0x3F) << 6) |
                   (p[3] & 0x3F);
        default:
            // Length 1 tells an invalid byte from a real U+FFFD in the text, which has length 3.
            byteLen = 1;
            return 0xFFFD;
    }
}

int Utf8CharLen(std::string_view s, size_t bytePos) {
    if (bytePos >= s.size()) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    return CharLenAt(p + bytePos, p + s.size());
}

void Utf8Append(std::string& out, char32_t cp) {
    // Surrogates and values above U+10FFFF have no UTF-8 form; replacing them keeps what is
    // appended valid.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        // U+1F600 becomes F0 9F 98 80: the top three bits are 0, followed by three groups of six
        // bits, 0x1F, 0x18 and 0.
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string Utf8Encode(char32_t cp) {
    std::string s;
    Utf8Append(s, cp);
    return s;
}

bool IsValidUtf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        // Runs of ASCII, eight bytes at a time.
        while (end - p >= 8) {
            std::uint64_t word;
            // Copied because p need not be aligned for a 64-bit read.
            std::memcpy(&word, p, 8);
            // The mask holds the top bit of each byte, so a nonzero result means a non-ASCII byte
            // among the eight, whatever the byte order. The byte-wise code below then takes over.
            if (word & 0x8080808080808080ULL) break;
            p += 8;
        }
        // The inner loop can stop exactly at the end, where *p must not be read.
        if (p >= end) break;
        if (*p < 0x80) {
            ++p;
            continue;
        }
        int n = SeqLen(p, end);
        if (n == 0) return false;
        p += n;
    }
    return true;
}

bool IsAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

size_t Utf8Length(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    size_t count = 0;
    while (p < end) {
        if (*p < 0x80)
            ++p;
        else
            p += CharLenAt(p, end);
        ++count;
    }
    return count;
}

size_t Utf8CharToByte(std::string_view s, ptrdiff_t charPos) {
    // Positions below 1 give offset 0, and positions past the last character give the text's size.
    // In "aéb" position 3 is offset 3, since "é" takes two bytes.
    if (charPos < 1) return 0;
    const auto* b = reinterpret_cast<const unsigned char*>(s.data());
    const auto* p = b;
    const auto* end = b + s.size();
    ptrdiff_t left = charPos - 1;
    while (left > 0 && p < end) {
        p += (*p < 0x80) ? 1 : CharLenAt(p, end);
        --left;
    }
    return static_cast<size_t>(p - b);
}

size_t Utf8ByteToChar(std::string_view s, size_t byteOffset) {
    const auto* b = reinterpret_cast<const unsigned char*>(s.data());
    const auto* p = b;
    const auto* end = b + s.size();
    size_t ch = 1;
    while (p < end) {
        int n = (*p < 0x80) ? 1 : CharLenAt(p, end);
        // True for the character that covers byteOffset, so in "aéb" offsets 1 and 2 both give 2.
        // An offset at or past the end gives the character count plus one.
        if (static_cast<size_t>(p - b) + static_cast<size_t>(n) > byteOffset) return ch;
        p += n;
        ++ch;
    }
    return ch;
}

std::string Utf8Copy(std::string_view s, ptrdiff_t start, ptrdiff_t count) {
    if (count <= 0) return {};
    // The count is not shortened when start is raised, so start -1 with count 2 copies the first
    // two characters.
    if (start < 1) start = 1;
    size_t from = Utf8CharToByte(s, start);
    if (from >= s.size()) return {};
    std::string_view rest = s.substr(from);
    // The position after the last wanted character is where the copy ends. For "aéb", start 2,
    // count 1, the rest is "éb" and position 2 in it is byte 2, which gives "é". A count past the
    // end copies all the rest.
    size_t to = Utf8CharToByte(rest, count + 1);
    return std::string(rest.substr(0, to));
}

std::string Utf8Delete(std::string_view s, ptrdiff_t start, ptrdiff_t count) {
    // Unlike Utf8Copy, a start below 1 is not raised to 1: the text comes back whole.
    if (start < 1 || count <= 0) return std::string(s);
    size_t from = Utf8CharToByte(s, start);
    if (from >= s.size()) return std::string(s);
    size_t len = Utf8CharToByte(s.substr(from), count + 1);
    std::string out;
    out.reserve(s.size() - len);
    out.append(s.substr(0, from));
    out.append(s.substr(from + len));
    return out;
}

std::string Utf8Insert(std::string_view ins, std::string_view s, ptrdiff_t start) {
    // A start below 1 inserts in front and one past the end appends, because Utf8CharToByte stops
    // at the text's size.
    size_t at = start < 1 ? 0 : Utf8CharToByte(s, start);
    std::string out;
    out.reserve(s.size() + ins.size());
    out.append(s.substr(0, at));
    out.append(ins);
    out.append(s.substr(at));
    return out;
}

// The flag has to agree with the ICU function, since MapCase uses it for the ASCII letters it maps
// itself.
std::string Utf8LowerCase(std::string_view s) { return MapCase(s, ucasemap_utf8ToLower, false); }

std::string Utf8UpperCase(std::string_view s) { return MapCase(s, ucasemap_utf8ToUpper, true); }

bool HasAsciiLetter(std::string_view s) {
    for (char c : s)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
    return false;
}

std::string AsciiSwapCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    }
    return out;
}

std::string Utf8SwapCase(std::string_view s) {
    if (IsAscii(s)) return AsciiSwapCase(s);
    std::string up = Utf8UpperCase(s);
    std::string low = Utf8LowerCase(s);
    // The bytes are mixed by index below, which needs equal sizes. The dotless "ı" has two bytes
    // but its upper case "I" has one, so a text with it comes back unchanged.
    if (up.size() != s.size() || low.size() != s.size()) return std::string(s);
    std::string out(s.size(), '\0');
    // A byte that upper-casing changes belongs to a lower-case letter and takes the upper form;
    // any other byte takes the lower form. "aÉ" has the forms "AÉ" and "aé" and becomes "Aé".
    for (size_t i = 0; i < s.size(); ++i) out[i] = up[i] != s[i] ? up[i] : low[i];
    return out;
}

std::string AsciiLowerCase(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = AsciiLowerChar(c);
    return out;
}

std::string AsciiUpperCase(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

namespace {
inline char LowerAscii(char c) { return AsciiLowerChar(c); }
}  // namespace

bool SameTextAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

bool StartsTextAscii(std::string_view prefix, std::string_view s) {
    // The size is tested first, so substr never starts past the end in EndsTextAscii and a short
    // text fails at once. An empty prefix matches any text.
    return s.size() >= prefix.size() && SameTextAscii(prefix, s.substr(0, prefix.size()));
}

bool EndsTextAscii(std::string_view suffix, std::string_view s) {
    return s.size() >= suffix.size() && SameTextAscii(suffix, s.substr(s.size() - suffix.size()));
}

int CompareTextAscii(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Comparing in upper case puts '_' (0x5F) after the letters; in lower case it would come
        // before them. The unsigned cast sorts bytes above 127 after ASCII.
        const int ca = static_cast<unsigned char>(AsciiUpperChar(a[i]));
        const int cb = static_cast<unsigned char>(AsciiUpperChar(b[i]));
        if (ca != cb) return ca - cb;
    }
    if (a.size() == b.size()) return 0;
    // With equal beginnings the shorter text comes first. Callers can rely only on the sign of the
    // result.
    return a.size() < b.size() ? -1 : 1;
}

size_t Utf8Pos(std::string_view find, std::string_view s, ptrdiff_t start) {
    if (find.empty()) return 0;
    if (start < 1) start = 1;
    size_t from = Utf8CharToByte(s, start);
    if (from >= s.size()) return 0;
    size_t at = s.find(find, from);
    if (at == std::string_view::npos) return 0;
    // Characters are counted from start, not from the beginning of the text. Finding "b" in "aéb"
    // from position 2 gives byte 2 of "éb", its character 2, so the result is 2 + 2 - 1 = 3.
    return static_cast<size_t>(start) + (Utf8ByteToChar(s.substr(from), at - from) - 1);
}

size_t Utf8PosNoCase(std::string_view find, std::string_view s, ptrdiff_t start) {
    if (find.empty()) return 0;
    // The lower-cased temporaries live until Utf8Pos returns, and the result is a number, so no
    // view outlives them.
    return Utf8Pos(Utf8LowerCase(find), Utf8LowerCase(s), start);
}

namespace {

// Without the unsigned cast, bytes above 127 would be negative where char is signed and be trimmed
// as controls, cutting into UTF-8 sequences.
inline bool IsControlOrBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

std::string_view TrimRightControls(std::string_view s) {
    while (!s.empty() && IsControlOrBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::string_view TrimControls(std::string_view s) {
    while (!s.empty() && IsControlOrBlank(s.front())) s.remove_prefix(1);
    return TrimRightControls(s);
}

std::string_view TrimLeftChars(std::string_view s, std::string_view chars) {
    const size_t b = s.find_first_not_of(chars);
    // When the text holds nothing but the given characters, an empty view is returned. The
    // characters are matched as single bytes.
    return b == std::string_view::npos ? std::string_view() : s.substr(b);
}

std::string_view TrimRightChars(std::string_view s, std::string_view chars) {
    const size_t e = s.find_last_not_of(chars);
    return e == std::string_view::npos ? std::string_view() : s.substr(0, e + 1);
}

std::string_view TrimChars(std::string_view s, std::string_view chars) {
    return TrimRightChars(TrimLeftChars(s, chars), chars);
}

std::vector<std::string> SplitTextLines(std::string_view text, TLineBreaks breaks) {
    std::vector<std::string> lines;
    const size_t n = text.size();
    const std::string_view stops = breaks == TLineBreaks::lbAny ? "\r\n" : "\n";
    size_t start = 0;
    // A break at the very end adds no empty line: "a\nb\n" gives two lines and an empty text gives
    // none, while "\n\n" gives two empty lines.
    while (start < n) {
        size_t end = text.find_first_of(stops, start);
        if (end == std::string_view::npos) end = n;
        size_t stop = end;
        // The test against start keeps the look back inside this line. Only one '\r' is dropped,
        // so "a\r\r\n" gives "a\r".
        if (breaks == TLineBreaks::lbLfDropCr && stop > start && text[stop - 1] == '\r') --stop;
        lines.emplace_back(text.substr(start, stop - start));
        // "\r\n" is skipped as one break; stepping by 1 would add an empty line under lbAny. In
        // the other modes text[end] is '\n', so the step is 1.
        if (end < n) end += (text[end] == '\r' && end + 1 < n && text[end + 1] == '\n') ? 2 : 1;
        start = end;
    }
    return lines;
}

}  // namespace morv
