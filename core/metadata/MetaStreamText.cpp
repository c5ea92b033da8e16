/*
 * Reads text of several encodings from binary streams and hands it on as strings, mostly converted
 * to UTF-8. The counted readers share one helper that takes the bytes from the stream, and differ
 * in the conversion they apply to the result. The zero-terminated readers go byte by byte instead,
 * as their length is not known beforehand. All of them start at the stream's current position and
 * leave it behind what they consumed.
 */
#include "MetaStreamText.h"

#include <algorithm>

#include "TextEncoding.h"
#include "Utf8.h"

namespace morv {

namespace {

// n bytes with one plain read; the bytes delivered, never more than exist.
std::string ReadCounted(TStream& stream, uint32_t n) {
    // Capping by what is left keeps a false length from allocating memory: n = 4000000000 with 8
    // bytes left asks for 8.
    int64_t want = std::min<int64_t>(n, stream.Remaining());
    std::string s;
    if (want <= 0) return s;
    s.resize(static_cast<std::size_t>(want));
    int64_t got = stream.Read(s.data(), want);
    // A read may deliver less than asked for, so the unused tail is cut off.
    s.resize(static_cast<std::size_t>(std::max<int64_t>(got, 0)));
    return s;
}

}  // namespace

// ---- stream routines ----

void SkipBytes(TStream& stream, int64_t n) {
    if (n != 0) stream.Seek(n, TSeekOrigin::soCurrent);
}

bool StreamAtEnd(TStream& stream) { return stream.GetPosition() >= stream.GetSize(); }

void CopyBlock(TStream& source, TMemoryStream& block, int64_t count) {
    block.Clear();
    block.CopyFrom(source, count);
    // Copying leaves the block's position at its end; without this the next read would deliver
    // nothing.
    block.SetPosition(0);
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
    // The mark counts towards n: with n = 10 and a mark, 8 bytes of text follow.
    std::string mark = ReadCounted(stream, 2);
    const TByteOrderMark bom = SniffByteOrderMark(mark);
    if (bom == TByteOrderMark::utf16be) {
        ReadUtf16BEText(stream, text, n - 2);
    } else if (bom == TByteOrderMark::utf16le) {
        ReadUtf16LEText(stream, text, n - 2);
    } else {
        // Goes back by the bytes really read, which may be fewer than 2 near the end, so they are
        // decoded as text.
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
        // The end of the stream closes the text as a zero would, and the bytes gathered so far are
        // kept.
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
