#include "emlmeta.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <unordered_map>
#include <vector>

#include "TextEncoding.h"
#include "StuffDates.h"
#include "Utf8.h"

namespace morv {

namespace {

// A header line (or a header with its continuation lines) longer than this is
// cut: the rest of the line is skipped, not held.
constexpr std::size_t kMaxLineBytes = 1 << 20;

enum class THeaderKind { Plain, Email, DateTime };

const std::unordered_map<std::string, THeaderKind>& HeaderKinds() {
    static const std::unordered_map<std::string, THeaderKind> kinds = {
        {"from", THeaderKind::Email},     {"to", THeaderKind::Email},
        {"cc", THeaderKind::Email},       {"bcc", THeaderKind::Email},
        {"subject", THeaderKind::Plain},  {"thread-topic", THeaderKind::Plain},
        {"date", THeaderKind::DateTime},  {"x-mailer", THeaderKind::Plain},
    };
    return kinds;
}

// The message's lines, split at CR, LF or CR LF, read from the stream only as far
// as they are asked for (the body after the header section is never read). A
// final line without a break counts; a break at the very end adds no empty line.
class TLineSource {
public:
    explicit TLineSource(TStream& stream) : stream_(stream) {}

    // Line k after the current one (0 = the current one), or nullptr past the end.
    const std::string* Peek(std::size_t k) {
        while (lines_.size() <= k) {
            std::string line;
            if (!ReadLine(line)) return nullptr;
            lines_.push_back(std::move(line));
        }
        return &lines_[k];
    }
    void Drop() {
        if (!lines_.empty()) lines_.pop_front();
    }

private:
    int NextByte() {
        if (pos_ == len_) {
            len_ = static_cast<std::size_t>(std::max<int64_t>(stream_.Read(buf_.data(), static_cast<int64_t>(buf_.size())), 0));
            pos_ = 0;
            if (len_ == 0) return -1;
        }
        return static_cast<unsigned char>(buf_[pos_++]);
    }
    void Unread() { --pos_; }

    bool ReadLine(std::string& line) {
        int c = NextByte();
        if (c < 0) return false;
        std::string bytes;
        while (c >= 0 && c != '\r' && c != '\n') {
            if (bytes.size() < kMaxLineBytes) bytes += static_cast<char>(c);
            c = NextByte();
        }
        if (c == '\r') {
            int d = NextByte();
            if (d >= 0 && d != '\n') Unread();
        }
        // Header values are 7-bit; other bytes survive only inside encoded words.
        line = AsciiToUtf8(bytes);
        return true;
    }

    TStream& stream_;
    std::deque<std::string> lines_;
    std::vector<char> buf_ = std::vector<char>(65536);
    std::size_t pos_ = 0, len_ = 0;
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string DecodeQ(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '_') {
            out += ' ';
        } else if (c == '=' && i + 2 < text.size()) {
            int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
            out += (hi < 0 || lo < 0) ? '?' : static_cast<char>(hi << 4 | lo);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// Base64; characters outside the alphabet are skipped, '=' ends the data.
std::string DecodeBase64(const std::string& text) {
    std::string out;
    out.reserve(text.size() * 3 / 4);
    uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else if (c == '=')
            break;
        else
            continue;
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return out;
}

// A charset name as it may be handed to the converter: letters, digits and a
// few separators, nothing that the converter reads as options.
bool IsPlainCharsetName(const std::string& name) {
    if (name.empty() || name.size() > 40) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' ||
              c == ':'))
            return false;
    return true;
}

// One word '=?charset?X?text?=' decoded; the word itself when it is not one.
std::string DecodeWord(const std::string& word) {
    std::string inner = word.substr(2, word.size() - 4);
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t q = inner.find('?', start);
        parts.push_back(inner.substr(start, q == std::string::npos ? std::string::npos : q - start));
        if (q == std::string::npos) break;
        start = q + 1;
    }
    if (parts.size() != 3) return word;
    std::string charset = AsciiLowerCase(parts[0]);
    std::string letter = AsciiUpperCase(parts[1]);
    std::string bytes;
    if (letter == "Q")
        bytes = DecodeQ(parts[2]);
    else if (letter == "B")
        bytes = DecodeBase64(parts[2]);
    else
        return word;
    if (charset == "utf-8") return SanitizeUtf8(bytes);
    std::string text;
    if (IsPlainCharsetName(charset) && TryCodePageToUtf8(bytes, charset, text)) return text;
    // A character set the platform does not know: the bytes as they are.
    return SanitizeUtf8(bytes);
}

std::vector<std::string> SplitNonEmpty(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= s.size()) {
        std::size_t end = s.find(sep, start);
        if (end == std::string::npos) end = s.size();
        if (end > start) parts.push_back(s.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::vector<std::string> SplitAll(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = s.find(sep, start);
        if (end == std::string::npos) {
            parts.push_back(s.substr(start));
            return parts;
        }
        parts.push_back(s.substr(start, end - start));
        start = end + 1;
    }
}

int MonthNumber(const std::string& name) {
    static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                          "jul", "aug", "sep", "oct", "nov", "dec"};
    for (int i = 0; i < 12; ++i)
        if (name == kMonths[i]) return i + 1;
    return 0;
}

// Characters [from, from + count) of s as a decimal integer; 0 when they are none.
int IntAt(const std::string& s, std::size_t from, std::size_t count) {
    if (from >= s.size()) return 0;
    return StrToIntDef(s.substr(from, count), 0);
}

// The older form "addr (Full Name)": the comment is the display name and the rest
// the address. False when the item holds no closed comment.
bool CommentForm(const std::string& item, std::string& name, std::string& email) {
    const std::size_t open = item.find('(');
    if (open == std::string::npos) return false;
    int depth = 0;
    std::size_t close = std::string::npos;
    for (std::size_t i = open; i < item.size() && close == std::string::npos; ++i) {
        if (item[i] == '\\')
            ++i;
        else if (item[i] == '(')
            ++depth;
        else if (item[i] == ')' && --depth == 0)
            close = i;
    }
    if (close == std::string::npos) return false;
    email = std::string(TrimControls(item.substr(0, open) + " " + item.substr(close + 1)));
    name = std::string(TrimControls(std::string_view(item).substr(open + 1, close - open - 1)));
    if (name.empty()) name = email;
    return true;
}

void AddAddresses(TMetaData& reader, const std::string& header, const std::string& value) {
    // Commas inside double quotes are hidden from the split.
    const char kHidden = '\x01';
    std::string v = value;
    bool quoted = false;
    for (char& c : v) {
        if (c == '"')
            quoted = !quoted;
        else if (c == ',' && quoted)
            c = kHidden;
    }
    std::string names, emails;
    for (std::string item : SplitAll(v, ',')) {
        item = std::string(TrimControls(item));
        for (char& c : item)
            if (c == kHidden) c = ',';
        std::string name, email;
        std::size_t lt = item.find('<');
        std::size_t gt = lt == std::string::npos ? lt : item.find('>', lt + 1);
        if (gt != std::string::npos) {
            email = item.substr(lt + 1, gt - lt - 1);
            name = std::string(TrimControls(std::string_view(item).substr(0, lt)));
            if (name.empty()) name = email;
        } else if (!CommentForm(item, name, email)) {
            name = email = item;
        }
        if (email.empty()) continue;
        if (!emails.empty()) {
            names += ',';
            emails += ',';
        }
        names += name;
        emails += email;
    }
    reader.AddValue(header + "Name", names);
    reader.AddValue(header + "Email", emails);
}

}  // namespace

std::string TEmlMeta::DecodeEncodedWords(const std::string& value) {
    std::string out;
    std::size_t i = 0;
    while (i < value.size()) {
        std::size_t open = value.find("=?", i);
        if (open == std::string::npos) {
            out.append(value, i, std::string::npos);
            break;
        }
        out.append(value, i, open - i);
        std::size_t q1 = value.find('?', open + 2);
        std::size_t q2 = q1 == std::string::npos ? q1 : value.find('?', q1 + 1);
        std::size_t close = q2 == std::string::npos ? q2 : value.find("?=", q2 + 1);
        if (close == std::string::npos) {
            out.append(value, open, std::string::npos);
            break;
        }
        out += DecodeWord(value.substr(open, close + 2 - open));
        i = close + 2;
    }
    return out;
}

std::string TEmlMeta::RewriteDate(const std::string& value) {
    std::string v = value;
    std::size_t comma = v.find(',');
    if (comma != std::string::npos) v = std::string(TrimControls(std::string_view(v).substr(comma + 1)));
    std::vector<std::string> parts = SplitNonEmpty(v, ' ');
    if (parts.size() < 5) return value;
    int day = StrToIntDef(parts[0], 0);
    int month = MonthNumber(AsciiLowerCase(parts[1]));
    int year = StrToIntDef(parts[2], 0);
    std::vector<std::string> hms = SplitAll(parts[3], ':');
    if (hms.size() != 3) return value;
    int hour = StrToIntDef(hms[0], 0), minute = StrToIntDef(hms[1], 0), second = StrToIntDef(hms[2], 0);
    // Raises EConvertError for fields that make no date-time.
    EncodeDateTime(year, month, day, hour, minute, second, 0);
    const std::string& zone = parts[4];
    const char* sign = zone[0] == '-' ? "-" : "+";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4d-%.2d-%.2dT%.2d:%.2d:%.2d%s%.2d:%.2d", year, month, day, hour, minute,
                  second, sign, IntAt(zone, 1, 2), IntAt(zone, 3, 2));
    return buf;
}

void TEmlMeta::LoadFromStream(TStream& stream) {
    const auto& kinds = HeaderKinds();
    TLineSource lines(stream);
    for (;;) {
        // The last line of the message is never a header.
        if (!lines.Peek(0) || !lines.Peek(1)) break;
        std::string line = *lines.Peek(0);
        lines.Drop();
        if (line.empty()) break;
        std::size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0) break;
        std::string name = line.substr(0, colon);
        std::string value(TrimControls(std::string_view(line).substr(colon + 1)));
        // Continuation lines join the value without a separator.
        for (const std::string* next = lines.Peek(0); next && !next->empty() && ((*next)[0] == ' ' || (*next)[0] == '\t');
             next = lines.Peek(0)) {
            if (value.size() < kMaxLineBytes) {
                std::string_view part = TrimControls(*next);
                value.append(part.substr(0, kMaxLineBytes - value.size()));
            }
            lines.Drop();
        }
        auto kind = kinds.find(AsciiLowerCase(name));
        if (kind == kinds.end()) continue;
        value = DecodeEncodedWords(value);
        if (kind->second == THeaderKind::DateTime) {
            AddValue("DateTime", RewriteDate(value));
            continue;
        }
        AddValue(name, value);
        if (kind->second == THeaderKind::Email) AddAddresses(*this, name, value);
    }
}

}  // namespace morv
