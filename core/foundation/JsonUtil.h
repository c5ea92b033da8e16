#pragma once
// JSON files, whole text files, byte ranges and lines of files, typed JSON getters, and
// the form post and download of the web requests.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "Exception.h"

namespace morv {

// The most bytes the engine reads from one file for a tag or a script, and from a file of
// its own (settings, method lists, journals, caches): 100 MB.
constexpr int64_t kMaxReadFileBytes = 100LL * 1024 * 1024;

// Every JSON value of the system keeps its keys in the order they were added or read.
using TJSON = nlohmann::ordered_json;

MORV_DECLARE_EXCEPTION(EFileCreateError)  // "Unable to create file \"<path>\"" (also failed writes)
MORV_DECLARE_EXCEPTION(EJSONParser)       // text that is no JSON (the parser's message)
MORV_DECLARE_EXCEPTION(EJSONInvalidCast)  // "Invalid type cast": JSON whose top value is no object

// Layout of written JSON. jfoNone is the library's layout with the given indentation.
enum TJSONFormatOptions : unsigned {
    jfoNone = 0,
    jfoUseTabChar = 1,   // indent with tabs (one per level) instead of blanks
    jfoSingleLine = 2,   // everything on one line, indentation ignored
};

// The deepest nesting of arrays and objects the JSON reader takes: far beyond what any file
// or answer of the system holds, and short of what would cost the reader gigabytes.
constexpr int kMaxJSONDepth = 512;
// Parses JSON text; raises EJSONParser for text that is no JSON or that nests deeper than
// kMaxJSONDepth.
TJSON ParseJSONText(std::string_view text);

// Reads the whole file as UTF-8 JSON (a leading byte-order mark is skipped); the top value
// must be an object. Raises EFileOpenError (also for what is no regular file, and for a
// file over kMaxReadFileBytes), EJSONParser or EJSONInvalidCast.
TJSON LoadJSONFile(const std::string& path);
// The same for the text of a file read already; path only names it in the messages.
TJSON ParseJSONFileText(std::string_view text, const std::string& path);
// SaveJSONFileFormatted with jfoNone and an indentation of 2.
void SaveJSONFile(const std::string& path, const TJSON& value);
// Writes the formatted value (UTF-8, no byte-order mark) into the file, creating it or
// replacing its contents. Raises EFileCreateError.
void SaveJSONFileFormatted(const std::string& path, const TJSON& value, unsigned options, int indentation);
// The formatted text SaveJSONFileFormatted writes.
std::string FormatJSON(const TJSON& value, unsigned options = jfoNone, int indentation = 2);

// Creates the file or empties it, then writes the bytes of the text. Raises EFileCreateError.
void SaveTextFile(const std::string& path, std::string_view text);
// Writes the text into a temporary file beside the target and renames it into place, so a
// crash or a second writer never leaves half a file. Used for the files the programs keep
// for themselves (settings, the stored method list). Raises EFileCreateError.
void SaveTextFileAtomic(const std::string& path, std::string_view text);
// Whole file as bytes. Only a regular file is read (opened without waiting, so a named
// pipe or a device is refused at once), and only up to maxBytes (0: no limit). Raises
// EFileOpenError.
std::string LoadTextFile(const std::string& path, int64_t maxBytes = kMaxReadFileBytes);
// Exactly `count` bytes from byte `offset` (0 = first byte); empty when fewer can be read.
// Raises EFileOpenError.
std::string ReadFileTextRange(const std::string& path, int64_t offset, int64_t count);
// Line `lineNumber` (0-based; lines end at CR, LF or CR LF); empty at or beyond the number
// of lines. Raises EFileOpenError.
std::string ReadFileLine(const std::string& path, int64_t lineNumber);

// The body of a form post: the "name=value" entries in order, each as the name, "=" and the
// form-encoded value (UrlEncodeValue), joined by "&". The name is the text before the first
// '=' (the whole entry when there is none) and is not encoded.
std::string BuildFormBody(const std::vector<std::string>& pairs);

// Web requests (TWinDownloadFile): a form post of the encoded pairs (BuildFormBody), a
// post of a ready body, and the content of a URL as text. Network failures give an empty
// text (and why in error, when given); a URL that does not start with "https://" raises in
// the posts.
std::string PostForm(const std::string& url, const std::vector<std::string>& pairs, std::string* error = nullptr);
std::string PostRequest(const std::string& url, const std::string& body, std::string* error = nullptr);
std::string DownloadFile(const std::string& url, std::string* error = nullptr);

// Appends a JSON string literal as the JSON formatter writes it (UTF-8 kept, control
// characters, quote and backslash escaped); text that is not valid UTF-8 goes through the
// formatter, which replaces the bad bytes.
void AppendJSONString(std::string& out, const std::string& text);

// The texts of a list in order, as a JSON array.
TJSON StringsToArray(const std::vector<std::string>& list);

// Typed getters: the value of `key` in `obj` when `obj` is an object holding the key with
// the expected JSON type, else the default. Integer getters take integral numbers that fit
// (a number with a fraction or out of range counts as missing); the float getter takes
// every number.
std::string JSONGetStr(const TJSON& obj, std::string_view key, const std::string& def = "");
int32_t JSONGetInt(const TJSON& obj, std::string_view key, int32_t def = 0);
int64_t JSONGetInt64(const TJSON& obj, std::string_view key, int64_t def = 0);
double JSONGetFloat(const TJSON& obj, std::string_view key, double def = 0.0);
bool JSONGetBool(const TJSON& obj, std::string_view key, bool def = false);
// The object or array under `key`, or nullptr when missing or of another type.
const TJSON* JSONGetObject(const TJSON& obj, std::string_view key);
const TJSON* JSONGetArray(const TJSON& obj, std::string_view key);
TJSON* JSONGetObject(TJSON& obj, std::string_view key);
TJSON* JSONGetArray(TJSON& obj, std::string_view key);
// The value under `key` of any type, or nullptr.
const TJSON* JSONFind(const TJSON& obj, std::string_view key);

}  // namespace morv
