/*
 * Gathers the text file, JSON and form helpers. Loading runs from LoadTextFile through a depth
 * check and the parser to a value that must be an object; saving runs from FormatJSON into a plain
 * or an atomic write. File and parse failures are raised as exceptions, while the JSONGet
 * functions answer a missing key or a wrong type with the default or null. The file helpers build
 * their messages from errno, so the order of calls around a failure matters.
 */
#include "JsonUtil.h"

#include "Utf8.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <limits>

#include "PlatformUtils.h"
#include "StuffDates.h"
#include "TextEncoding.h"
#include "windownloadfile.h"

namespace morv {

namespace {

// Reads errno when called, so nothing that may change errno should run between the failure and
// this call.
std::string OpenMessage(const std::string& path) {
    return "Unable to open file \"" + path + "\": " + std::strerror(errno);
}

std::string CreateMessage(const std::string& path) {
    return "Unable to create file \"" + path + "\": " + std::strerror(errno);
}

// Opens a file for reading; a folder is refused (EISDIR).
TPlatformFile OpenForReading(const std::string& path) {
    TPlatformFile file;
    if (!file.OpenRead(path)) throw EFileOpenError(OpenMessage(path));
    TOpenFileInfo info;
    if (file.GetInfo(info) && info.IsFolder) {
        file.Close();
        // Set after Close, which may change errno itself, because OpenMessage reads it next.
        errno = EISDIR;
        throw EFileOpenError(OpenMessage(path));
    }
    return file;
}

// Reads up to count bytes at the current position; fewer only at the end of the file.
int64_t ReadFull(TPlatformFile& file, char* buf, int64_t count, const std::string& path) {
    size_t done = 0;
    if (!file.Read(buf, static_cast<size_t>(count), done))
        throw EFileOpenError("Unable to read file \"" + path + "\": " + std::strerror(errno));
    return static_cast<int64_t>(done);
}

// Writes in place: the old contents are gone once the file is opened, so a failed write can leave
// a part. Close is checked too, since some write errors only show up there.
void WriteWhole(const std::string& path, std::string_view data) {
    TPlatformFile file;
    if (!file.CreateOrTruncate(path)) throw EFileCreateError(CreateMessage(path));
    if (!file.Write(data) || !file.Close())
        throw EFileCreateError("Unable to write file \"" + path + "\": " + std::strerror(errno));
}

// Writes the bytes into a new file beside the target and renames it over the target, so the
// target holds either its old or its new contents, never a part. A link is followed, so
// the file it points to is replaced; the permission bits of an existing file are kept.
void WriteWholeAtomic(const std::string& path, std::string_view data) {
    std::string target = path;
    if (TPlatformUtils::IsLink(path)) {
        // When the link can't be resolved, target stays the link's own path, and the rename then
        // replaces the link itself.
        const std::string real = TPlatformUtils::RealPath(path);
        if (!real.empty()) target = real;
    }
    unsigned mode = 0;
    if (!TPlatformUtils::RegularFilePermissions(target, mode)) mode = TPlatformUtils::NewFilePermissions();
    // The temporary file lies in the target's folder because a rename can't cross file systems.
    std::string tmp = target + ".tmp-XXXXXX";
    TPlatformFile file;
    if (!file.CreateTemporary(tmp)) throw EFileCreateError(CreateMessage(path));
    // Takes the error number as an argument because Close and DeleteFile may overwrite errno
    // before the message is made.
    auto fail = [&](int err) {
        file.Close();
        TPlatformUtils::DeleteFile(tmp);
        throw EFileCreateError("Unable to write file \"" + path + "\": " + std::strerror(err));
    };
    file.SetPermissions(mode);
    // Sync comes before the rename, so that a crash does not leave the target's name on data that
    // never reached the disk.
    if (!file.Write(data) || !file.Sync()) fail(errno);
    if (!file.Close()) {
        const int err = errno;
        TPlatformUtils::DeleteFile(tmp);
        throw EFileCreateError("Unable to write file \"" + path + "\": " + std::strerror(err));
    }
    if (!TPlatformUtils::ReplaceFile(tmp, target)) fail(errno);
}

}  // namespace

std::string LoadTextFile(const std::string& path, int64_t maxBytes) {
    // Without waiting: a named pipe with no writer would hold the open for ever.
    TPlatformFile file;
    if (!file.OpenRead(path, true)) throw EFileOpenError(OpenMessage(path));
    TOpenFileInfo info;
    if (!file.GetInfo(info)) throw EFileOpenError(OpenMessage(path));
    if (!info.IsRegular) {
        file.Close();
        // The value is set after Close, which could otherwise change it before strerror reads it.
        errno = info.IsFolder ? EISDIR : EINVAL;
        throw EFileOpenError("Unable to open file \"" + path + "\": " +
                             (info.IsFolder ? std::string(std::strerror(errno)) : std::string("it is no regular file")));
    }
    const auto tooLarge = [&] {
        // Shifting by 20 turns bytes into whole megabytes: 67108864 gives 64.
        return EFileOpenError("Unable to read file \"" + path + "\": it is larger than " +
                              std::to_string(maxBytes >> 20) + " MB");
    };
    // A limit of zero or less turns off both this check and the one in the loop.
    if (maxBytes > 0 && info.Size > maxBytes) throw tooLarge();
    std::string out;
    // The size is only a hint that saves reallocations; the loop decides how much is read.
    out.reserve(static_cast<size_t>(std::max<int64_t>(info.Size, 0)));
    // In pieces, up to one byte past the limit: the file may grow while it is read.
    char buf[65536];
    for (;;) {
        size_t done = 0;
        if (!file.Read(buf, sizeof buf, done))
            throw EFileOpenError("Unable to read file \"" + path + "\": " + std::strerror(errno));
        out.append(buf, done);
        if (maxBytes > 0 && static_cast<int64_t>(out.size()) > maxBytes) throw tooLarge();
        // A piece that is not full marks the end of the file. A file of exactly 65536 bytes takes
        // a second read, which returns nothing.
        if (done < sizeof buf) return out;
    }
}

TJSON LoadJSONFile(const std::string& path) { return ParseJSONFileText(LoadTextFile(path), path); }

namespace {

// Raises EJSONParser when arrays and objects nest deeper than the limit, before the reader
// builds anything; brackets inside strings do not count.
void CheckJSONDepth(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the character after a backslash, so the quote in "a\"[" does not end the
            // string and the bracket is not counted.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With a limit of 2, "[[1]]" passes and the third bracket of "[[[" raises.
            if (++depth > maxDepth)
                throw EJSONParser("JSON nested deeper than " + std::to_string(maxDepth) + " levels");
        } else if (c == ']' || c == '}') {
            // The kind of bracket is not matched here. A stray closer may take depth below zero,
            // but the parser rejects the text at that point, before it reaches later nesting.
            --depth;
        }
    }
}

}  // namespace

TJSON ParseJSONText(std::string_view text) {
    CheckJSONDepth(text, kMaxJSONDepth);
    // Turns the library's exceptions into EJSONParser, so callers have one type to catch for bad
    // syntax and for too much depth.
    try {
        return TJSON::parse(text.begin(), text.end());
    } catch (const TJSON::exception& e) {
        throw EJSONParser(e.what());
    }
}

TJSON ParseJSONFileText(std::string_view text, const std::string& path) {
    const std::string_view body = SkipUtf8ByteOrderMark(text);
    TJSON value;
    try {
        value = ParseJSONText(body);
    } catch (const EJSONParser& e) {
        // Raised anew to add the path, which ParseJSONText does not know.
        throw EJSONParser(std::string(e.what()) + " in \"" + path + "\"");
    }
    // Valid JSON with another root, such as "[1]" or "null", is refused here with a different
    // exception type than a syntax error.
    if (!value.is_object()) throw EJSONInvalidCast(kInvalidTypeCastText);
    return value;
}

std::string FormatJSON(const TJSON& value, unsigned options, int indentation) {
    // Invalid UTF-8 in a text is written as U+FFFD rather than failing the whole file.
    const auto handler = TJSON::error_handler_t::replace;
    // Single line is tested first and wins when both options are set. An indent of -1 makes dump
    // write everything without line breaks.
    if (options & jfoSingleLine) return value.dump(-1, ' ', false, handler);
    if (options & jfoUseTabChar) return value.dump(1, '\t', false, handler);
    // A negative indentation becomes 0 because dump would take it as single line; 0 still puts
    // each element on its own line.
    return value.dump(indentation < 0 ? 0 : indentation, ' ', false, handler);
}

void SaveJSONFile(const std::string& path, const TJSON& value) { SaveJSONFileFormatted(path, value, jfoNone, 2); }

void SaveJSONFileFormatted(const std::string& path, const TJSON& value, unsigned options, int indentation) {
    WriteWhole(path, FormatJSON(value, options, indentation));
}

void SaveTextFile(const std::string& path, std::string_view text) { WriteWhole(path, text); }

void SaveTextFileAtomic(const std::string& path, std::string_view text) { WriteWholeAtomic(path, text); }

// Gives the whole range or an empty string, never a shorter piece. The file is opened before the
// arguments are checked, so a file that can't be opened raises even for a bad range.
std::string ReadFileTextRange(const std::string& path, int64_t offset, int64_t count) {
    TPlatformFile file = OpenForReading(path);
    if (offset < 0 || count <= 0) return {};
    TOpenFileInfo info;
    if (file.GetInfo(info) && info.IsRegular) {
        // Subtracting avoids the overflow that offset + count could have. In a file of 10 bytes,
        // offset 8 with count 2 passes and count 3 gives an empty string. The check also comes
        // before the buffer of count bytes is allocated.
        if (offset > info.Size || count > info.Size - offset) return {};
    }
    if (!file.Seek(offset)) return {};
    std::string out(static_cast<size_t>(count), '\0');
    int64_t n = ReadFull(file, out.data(), count, path);
    // The file may have shrunk since its size was taken.
    if (n < count) return {};
    return out;
}

std::string ReadFileLine(const std::string& path, int64_t lineNumber) {
    const std::string text = LoadTextFile(path);
    if (lineNumber < 0) return {};
    std::vector<std::string> lines = SplitTextLines(text, TLineBreaks::lbAny);
    return static_cast<uint64_t>(lineNumber) < lines.size() ? std::move(lines[static_cast<size_t>(lineNumber)])
                                                            : std::string();
}

std::string BuildFormBody(const std::vector<std::string>& pairs) {
    std::string body;
    for (const auto& pair : pairs) {
        if (!body.empty()) body += '&';
        const size_t eq = pair.find('=');
        // Without '=', eq is npos and the whole text is copied as the name, so "k" becomes "k=".
        // Names go in unencoded, so callers must pass them ready for the form; only the value is
        // encoded, including further '=' signs.
        body.append(pair, 0, eq);
        body += '=';
        if (eq != std::string::npos) body += UrlEncodeValue(std::string_view(pair).substr(eq + 1));
    }
    return body;
}

std::string PostForm(const std::string& url, const std::vector<std::string>& pairs, std::string* error) {
    return PostRequest(url, BuildFormBody(pairs), error);
}

std::string PostRequest(const std::string& url, const std::string& body, std::string* error) {
    return TWinDownloadFile::SendFormPost(url, body, error);
}

std::string DownloadFile(const std::string& url, std::string* error) { return TWinDownloadFile::DownloadText(url, error); }

TJSON StringsToArray(const std::vector<std::string>& list) {
    TJSON arr = TJSON::array();
    for (const auto& s : list) arr.push_back(s);
    return arr;
}

// The pointer refers into obj and holds only while obj lives and that member is not removed or
// moved.
const TJSON* JSONFind(const TJSON& obj, std::string_view key) {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(key);
    if (it == obj.end()) return nullptr;
    return &*it;
}

namespace {

TJSON* FindMutable(TJSON& obj, std::string_view key) {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(key);
    if (it == obj.end()) return nullptr;
    return &*it;
}

// An integral value of the number that fits [lo, hi], or false.
bool IntegralValue(const TJSON& v, int64_t lo, int64_t hi, int64_t& out) {
    // Must come before the is_number_integer test, which is also true for unsigned numbers.
    // Comparing as uint64_t keeps 2^63 from turning negative. The lower bound is not tested, so lo
    // must not be above zero, and hi must not be negative.
    if (v.is_number_unsigned()) {
        uint64_t u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(hi)) return false;
        out = static_cast<int64_t>(u);
        return true;
    }
    if (v.is_number_integer()) {
        int64_t i = v.get<int64_t>();
        if (i < lo || i > hi) return false;
        out = i;
        return true;
    }
    if (v.is_number_float()) {
        double d = v.get<double>();
        // A float counts only when it is whole: 3.0 is taken as 3, while 3.5 is refused rather
        // than rounded.
        if (!std::isfinite(d) || d != std::trunc(d)) return false;
        // Limits of int64 as doubles: hi + 1 is exact (2^63 or 2^31).
        if (d < static_cast<double>(lo) || d >= static_cast<double>(hi) + 1.0) return false;
        out = static_cast<int64_t>(d);
        return true;
    }
    return false;
}

}  // namespace

std::string JSONGetStr(const TJSON& obj, std::string_view key, const std::string& def) {
    const TJSON* v = JSONFind(obj, key);
    return (v && v->is_string()) ? v->get<std::string>() : def;
}

int32_t JSONGetInt(const TJSON& obj, std::string_view key, int32_t def) {
    const TJSON* v = JSONFind(obj, key);
    int64_t out = 0;
    // A number outside 32 bits, such as 2147483648, gives the default instead of being cut off.
    if (v && IntegralValue(*v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), out))
        return static_cast<int32_t>(out);
    return def;
}

int64_t JSONGetInt64(const TJSON& obj, std::string_view key, int64_t def) {
    const TJSON* v = JSONFind(obj, key);
    int64_t out = 0;
    if (v && IntegralValue(*v, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), out))
        return out;
    return def;
}

double JSONGetFloat(const TJSON& obj, std::string_view key, double def) {
    const TJSON* v = JSONFind(obj, key);
    // Integers are accepted as well and converted to double.
    return (v && v->is_number()) ? v->get<double>() : def;
}

bool JSONGetBool(const TJSON& obj, std::string_view key, bool def) {
    const TJSON* v = JSONFind(obj, key);
    // Only true and false count; the number 1 or the text "true" gives the default.
    return (v && v->is_boolean()) ? v->get<bool>() : def;
}

const TJSON* JSONGetObject(const TJSON& obj, std::string_view key) {
    const TJSON* v = JSONFind(obj, key);
    return (v && v->is_object()) ? v : nullptr;
}

const TJSON* JSONGetArray(const TJSON& obj, std::string_view key) {
    const TJSON* v = JSONFind(obj, key);
    return (v && v->is_array()) ? v : nullptr;
}

TJSON* JSONGetObject(TJSON& obj, std::string_view key) {
    TJSON* v = FindMutable(obj, key);
    return (v && v->is_object()) ? v : nullptr;
}

TJSON* JSONGetArray(TJSON& obj, std::string_view key) {
    TJSON* v = FindMutable(obj, key);
    return (v && v->is_array()) ? v : nullptr;
}

// Appends text as a quoted JSON string, copying runs of plain characters in one go. For a"b the
// quote at index 1 first flushes "a", then its escape is written, and the final append adds "b".
void AppendJSONString(std::string& out, const std::string& text) {
    // Invalid UTF-8 goes through the library, which puts U+FFFD in its place as FormatJSON does;
    // the loop below would copy the bad bytes unchanged.
    if (!IsValidUtf8(text)) {
        out += TJSON(text).dump(-1, ' ', false, TJSON::error_handler_t::replace);
        return;
    }
    static const char* const hex = "0123456789abcdef";
    out += '"';
    size_t plain = 0;  // start of the characters not written yet that need no escape
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Bytes from 0x80 up pass as they are, so multi-byte characters stay whole.
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text, plain, i - plain);
        plain = i + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
        }
    }
    // When the last character was escaped, plain equals the length and nothing is added.
    out.append(text, plain, std::string::npos);
    out += '"';
}

}  // namespace morv
