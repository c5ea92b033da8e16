#pragma once
// Text encodings: code pages, UTF-16 and byte-order marks, all converted to UTF-8.
// Invalid byte sequences become U+FFFD.
#include <cstddef>
#include <string>
#include <string_view>

namespace morv {

// Conversions of byte texts to UTF-8.
std::string SystemAnsiToUtf8(const std::string& bytes);
std::string MacRomanToUtf8(const std::string& bytes);
// US-ASCII: bytes above 127 become U+FFFD.
std::string AsciiToUtf8(const std::string& bytes);
// Valid UTF-8 kept, each invalid byte replaced by U+FFFD.
std::string SanitizeUtf8(const std::string& bytes);
// UTF-16 in the given byte order; an odd last byte is dropped, a lone surrogate becomes
// U+FFFD.
std::string Utf16LEToUtf8(const std::string& bytes);
std::string Utf16BEToUtf8(const std::string& bytes);
// UTF-16 big-endian with `unpaired` for a high surrogate that is followed by anything
// but a low one (the unit after it is read on its own).
std::string Utf16BEToUtf8(std::string_view bytes, std::string_view unpaired);
// Name of the code page that SystemAnsiToUtf8 converts from (iconv spelling),
// chosen once from the system's code-page name ("cp1252" here).
const std::string& SystemAnsiCodePage();
// The converter chosen for a code-page name: the name is lower-cased and its
// separators dropped, then matched against the known list; ISO-8859-1 otherwise.
std::string AnsiCodePageForName(const std::string& name);
// Bytes converted from a named code page (iconv spelling) to UTF-8; ISO-8859-1 when
// the platform has no converter of that name.
std::string CodePageToUtf8(const std::string& bytes, const std::string& codePage);
// As CodePageToUtf8, but false (result untouched) when there is no converter of that name.
bool TryCodePageToUtf8(const std::string& bytes, const std::string& codePage, std::string& result);

// The text encodings the dialogs offer for files they read and write (no byte-order mark
// is written): UTF-8, UTF-16 little-endian, the system's ANSI code page, US-ASCII.
enum class TFileEncoding { feUtf8 = 0, feUtf16LE = 1, feAnsi = 2, feAscii = 3 };
// A dialog's encoding index (0-3); any other index is UTF-8.
TFileEncoding FileEncodingFromIndex(int index);
// UTF-8 text in the encoding. A character the encoding cannot hold becomes '?' (an invalid
// UTF-8 byte too; in UTF-8 it becomes U+FFFD).
std::string EncodeUtf8Text(std::string_view text, TFileEncoding encoding);

// The byte-order mark a text starts with.
enum class TByteOrderMark { none, utf8, utf16le, utf16be };
TByteOrderMark SniffByteOrderMark(std::string_view bytes);
// Its length in bytes (0 for none).
std::size_t ByteOrderMarkLength(TByteOrderMark mark);
// The text without a leading UTF-8 byte-order mark.
std::string_view SkipUtf8ByteOrderMark(std::string_view text);
// A file's bytes by their byte-order mark: a UTF-8 mark dropped, UTF-16 decoded; bytes
// without a mark are returned unchanged.
std::string DecodeByByteOrderMark(const std::string& bytes, bool& hadMark);
std::string DecodeByByteOrderMark(const std::string& bytes);

}  // namespace morv
