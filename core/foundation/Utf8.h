#pragma once
// UTF-8 text helpers. Positions are 1-based code points unless a name says bytes.
// A byte that does not start a valid UTF-8 sequence counts as one character of its own.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morv {

// Decodes the code point starting at byte offset `bytePos` (0-based). `byteLen` gets the
// number of bytes it takes (1 for an invalid byte, 0 at or past the end). An invalid byte
// gives U+FFFD; the end gives 0.
char32_t Utf8Decode(std::string_view s, size_t bytePos, int& byteLen);
// Byte length of the sequence at `bytePos` (1 for an invalid byte, 0 at or past the end).
int Utf8CharLen(std::string_view s, size_t bytePos);
// Appends the UTF-8 form of a code point (U+FFFD for a value that is no scalar value).
void Utf8Append(std::string& out, char32_t cp);
std::string Utf8Encode(char32_t cp);

bool IsValidUtf8(std::string_view s);
bool IsAscii(std::string_view s);

// Number of characters.
size_t Utf8Length(std::string_view s);
// 0-based byte offset where character `charPos` (1-based) starts; s.size() for
// charPos = length + 1 and beyond, 0 for charPos < 1.
size_t Utf8CharToByte(std::string_view s, ptrdiff_t charPos);
// 1-based character number of the character that holds byte offset `byteOffset` (0-based);
// length + 1 for an offset at or past the end.
size_t Utf8ByteToChar(std::string_view s, size_t byteOffset);

// `count` characters from character `start`. A start below 1 counts as 1; a count of 0 or
// less gives an empty text; a range past the end stops at the end.
std::string Utf8Copy(std::string_view s, ptrdiff_t start, ptrdiff_t count);
// The text without `count` characters from `start`. A start below 1 or past the end, or a
// count of 0 or less, leaves the text as it is; a range past the end stops at the end.
std::string Utf8Delete(std::string_view s, ptrdiff_t start, ptrdiff_t count);
// The text with `ins` put before character `start`. A start below 1 inserts at the start,
// one past the end or more appends.
std::string Utf8Insert(std::string_view ins, std::string_view s, ptrdiff_t start);

// Whole-text case mapping by the Unicode rules, without language rules (so 'ß' upper-cases
// to "SS", 'İ' lower-cases to "i" plus a combining dot). Invalid bytes stay as they are.
std::string Utf8LowerCase(std::string_view s);
std::string Utf8UpperCase(std::string_view s);
// Every letter takes its other case: the text is upper- and lower-cased as a whole; when
// either form differs in byte length from the text, the text comes back unchanged; else
// each byte is the upper-case form's byte where that differs from the text, else the
// lower-case form's byte.
std::string Utf8SwapCase(std::string_view s);

// Case changes of the ASCII letters only; all other bytes stay.
// One ASCII letter's case; every other byte unchanged.
constexpr char AsciiLowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
constexpr char AsciiUpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
std::string AsciiLowerCase(std::string_view s);
std::string AsciiUpperCase(std::string_view s);
// Each ASCII letter takes its other case.
std::string AsciiSwapCase(std::string_view s);
// The text holds an ASCII letter (one that AsciiSwapCase changes).
bool HasAsciiLetter(std::string_view s);

// Equal when equal after ASCII lower-casing.
bool SameTextAscii(std::string_view a, std::string_view b);
bool StartsTextAscii(std::string_view prefix, std::string_view s);
bool EndsTextAscii(std::string_view suffix, std::string_view s);
// Below, at or above 0 as a sorts before, with or after b once ASCII letters are upper-cased
// (so '_' sorts after the letters); a text sorts before the longer texts it starts.
int CompareTextAscii(std::string_view a, std::string_view b);

// 1-based character position of the first occurrence of `find` in `s` that starts at or
// after character `start` (below 1 counts as 1), comparing bytes; 0 when absent or when
// `find` is empty.
size_t Utf8Pos(std::string_view find, std::string_view s, ptrdiff_t start = 1);
// As Utf8Pos, with both texts lower-cased by the Unicode rules first; the position is
// counted in the lower-cased text.
size_t Utf8PosNoCase(std::string_view find, std::string_view s, ptrdiff_t start = 1);

// ---- Trimming and lines: the one home of both rules, bytes compared. Each caller names
// the bytes it cuts; lines break at CR LF, LF or a lone CR unless the caller names another
// kind of break.

// The text without the blanks and control characters (bytes up to 32) at both ends, or at
// its end only.
std::string_view TrimControls(std::string_view s);
std::string_view TrimRightControls(std::string_view s);
// The text without the bytes of `chars` at both ends, at its start only or at its end only.
std::string_view TrimChars(std::string_view s, std::string_view chars);
std::string_view TrimLeftChars(std::string_view s, std::string_view chars);
std::string_view TrimRightChars(std::string_view s, std::string_view chars);

// What ends a line.
enum class TLineBreaks {
    lbAny,       // CR LF, LF or a lone CR
    lbLf,        // LF only; a CR stays in the line
    lbLfDropCr,  // LF only; one CR at the end of a line (also the last) is dropped
};
// The lines of a text, the breaks left out. A break at the very end starts no further line,
// so "" gives none and "a\n" one; an empty line between two breaks is kept.
std::vector<std::string> SplitTextLines(std::string_view text, TLineBreaks breaks = TLineBreaks::lbAny);

}  // namespace morv
