#pragma once
// Stream moves and text readers shared by the binary metadata readers.
//
// Counted readers read n bytes with one plain read and decode what was
// delivered: a short stream gives the bytes that exist, nothing is trimmed,
// nothing is raised. Invalid byte sequences become U+FFFD.
#include <cstdint>
#include <string>

#include "Stream.h"
#include "TextEncoding.h"

namespace morv {

enum class TTextEncoding { teUtf8, teAscii };

// Moves the position n bytes from the current one (negative goes back); no check
// against the stream's ends.
void SkipBytes(TStream& stream, int64_t n);
// True when the position is at or beyond the size.
bool StreamAtEnd(TStream& stream);
// Copies count bytes from the source's position into block (emptied first) and
// puts the block at position 0; raises EReadError, allocating nothing, when
// fewer bytes are left. A count of 0 or less leaves the block empty.
void CopyBlock(TStream& source, TMemoryStream& block, int64_t count);

// n bytes converted from the system's ANSI code page (Windows-1252 here).
void ReadAnsiText(TStream& stream, std::string& text, uint32_t n);
// n bytes taken unchanged (zero bytes included).
void ReadRawText(TStream& stream, std::string& text, uint32_t n);
// n bytes taken unchanged as UTF-8 text.
void ReadUtf8Text(TStream& stream, std::string& text, uint32_t n);
// n bytes as UTF-16 little-endian; an odd last byte is dropped.
void ReadUtf16LEText(TStream& stream, std::string& text, uint32_t n);
// n bytes as UTF-16 big-endian; an odd last byte is dropped.
void ReadUtf16BEText(TStream& stream, std::string& text, uint32_t n);
// n bytes as UTF-16 with an optional byte-order mark (little-endian without one).
void ReadUtf16Text(TStream& stream, std::string& text, uint32_t n);
// n bytes converted from Mac OS Roman.
void ReadMacRomanText(TStream& stream, std::string& text, uint32_t n);
// Bytes up to the next zero byte or the end (the zero is consumed), decoded with
// the encoding. Raises EReadError when called at the very end of the stream.
void ReadZeroTerminatedText(TStream& stream, std::string& text, TTextEncoding encoding);
void ReadZeroTerminatedUtf8(TStream& stream, std::string& text);
void ReadZeroTerminatedAscii(TStream& stream, std::string& text);

}  // namespace morv
