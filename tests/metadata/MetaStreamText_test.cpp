// Streams and the reader text helpers.
#include <gtest/gtest.h>

#include "MetaStreamText.h"
#include "TestUtil.h"

using namespace morv;

namespace {
// Exercises memory and buffered file streams, then the readers that turn counted or
// zero-terminated bytes of several encodings into UTF-8. The text tests wrap literal bytes with
// Mem, call a reader and compare the text, often along with the position left behind. Reads
// continue where the last one stopped, so the order of calls inside a test matters and SetPosition
// serves to rewind. Literals with embedded zero bytes carry an explicit length, because conversion
// from a plain literal stops at the first zero.
TMemoryStream Mem(const std::string& bytes) { return TMemoryStream(bytes); }
}  // namespace

TEST(Stream, FixedWidthReadsAndByteOrder) {
    auto s = Mem(std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
    EXPECT_EQ(s.ReadUInt16BE(), 0x0102);
    // Continues at position 2, so it takes bytes 03 04 with the low byte first: 0x03 + 0x04 * 256
    // = 0x0403.
    EXPECT_EQ(s.ReadUInt16LE(), 0x0403);
    s.SetPosition(0);
    EXPECT_EQ(s.ReadUInt32BE(), 0x01020304u);
    EXPECT_EQ(s.ReadUInt32LE(), 0x08070605u);
    s.SetPosition(0);
    EXPECT_EQ(s.ReadUInt64BE(), 0x0102030405060708ull);
    s.SetPosition(0);
    EXPECT_EQ(s.ReadUInt64LE(), 0x0807060504030201ull);
    // The eight-byte read used up the data, so even a single byte more must raise.
    EXPECT_THROW(s.ReadByte(), EReadError);
    // One byte is left at position 7; a two-byte read must raise instead of returning half a
    // value.
    s.SetPosition(7);
    try {
        s.ReadUInt16BE();
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_STREQ(e.what(), "Stream read error");
    }
}

TEST(Stream, PositionsOutsideTheDataDeliverNothing) {
    auto s = Mem("abc");
    char b[4];
    // SetPosition accepts a negative position; the read after it delivers zero bytes and does not
    // raise.
    s.SetPosition(-5);
    EXPECT_EQ(s.Read(b, 4), 0);
    EXPECT_EQ(s.Remaining(), 0);
    s.SetPosition(10);
    EXPECT_EQ(s.Read(b, 4), 0);
    EXPECT_TRUE(StreamAtEnd(s));
}

TEST(Stream, CopyAndReadBytesCheckWhatIsLeftFirst) {
    auto src = Mem("abcdef");
    TMemoryStream dst;
    src.SetPosition(2);
    // Copying starts at the source's current position, 2, so the three bytes are "cde" and not
    // "abc".
    EXPECT_EQ(dst.CopyFrom(src, 3), 3);
    EXPECT_EQ(dst.Data(), "cde");
    // A count beyond the data raises without allocating it.
    EXPECT_THROW(dst.CopyFrom(src, int64_t(1) << 40), EReadError);
    src.SetPosition(0);
    EXPECT_THROW(src.ReadBytes(int64_t(1) << 40), EReadError);
    src.SetPosition(0);
    EXPECT_EQ(src.ReadBytes(6), "abcdef");
}

TEST(Stream, BufferedFileStreamReadsAcrossItsBuffer) {
    morvtest::TempDir dir;
    std::string data;
    // The cast keeps the low 8 bits of i * 7. As 7 is odd, the pattern repeats only after 256
    // bytes, so data taken from a slightly wrong offset fails the comparison.
    for (int i = 0; i < 200000; ++i) data += static_cast<char>(i * 7);
    morvtest::WriteFile(dir / "f", data);
    TBufferedFileStream f(dir / "f");
    EXPECT_EQ(f.GetSize(), 200000);
    // The 20 bytes from 65530 to 65549 cross offset 65536.
    f.SetPosition(65530);
    std::string got(20, '\0');
    EXPECT_EQ(f.Read(got.data(), 20), 20);
    EXPECT_EQ(got, data.substr(65530, 20));
    f.SetPosition(10);
    std::string big(150000, '\0');
    EXPECT_EQ(f.Read(big.data(), 150000), 150000);
    EXPECT_EQ(big, data.substr(10, 150000));
    // Only two of the 200000 bytes remain, so Read returns the short count 2, unlike the
    // fixed-width reads, which raise.
    f.SetPosition(199998);
    EXPECT_EQ(f.Read(got.data(), 20), 2);
    f.SetPosition(-4);
    EXPECT_EQ(f.Read(got.data(), 2), 0);
    EXPECT_THROW(TBufferedFileStream(dir / "nope"), EFileOpenError);
}

TEST(Stream, FileStreamsOneAfterAnotherSeeOnlyTheirOwnBytes) {
    // Each stream takes over the buffer of the one closed before it.
    morvtest::TempDir dir;
    // Long contents come before short and empty ones, so bytes left over from an earlier file
    // would show up in a later, shorter one.
    const std::string sizes[] = {std::string(100000, 'a'), "bcd", std::string(70000, 'e'), "", "f"};
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i < std::size(sizes); ++i) {
            SCOPED_TRACE(i);
            const std::string path = dir / std::to_string(i);
            morvtest::WriteFile(path, sizes[i]);
            TBufferedFileStream f(path);
            // Ten spare bytes are filled with 'x', a letter no file contains; they must still be
            // 'x' after the read, which shows that nothing was written past the real data.
            std::string got(sizes[i].size() + 10, 'x');
            EXPECT_EQ(f.Read(got.data(), static_cast<int64_t>(got.size())), static_cast<int64_t>(sizes[i].size()));
            EXPECT_EQ(got.substr(0, sizes[i].size()), sizes[i]);
            EXPECT_EQ(got.substr(sizes[i].size()), std::string(10, 'x'));
            // Position 1 holds a byte only in files of two bytes or more: "bcd" gives 1, while "f"
            // and the empty file give 0.
            f.SetPosition(1);
            char c = 0;
            EXPECT_EQ(f.Read(&c, 1), sizes[i].size() > 1 ? 1 : 0);
        }
    }
}

TEST(MetaStreamText, SkipBytes) {
    auto s = Mem("abcdef");
    SkipBytes(s, 0);
    EXPECT_EQ(s.GetPosition(), 0);
    SkipBytes(s, 4);
    // A negative count moves backwards: 4 - 2 = 2.
    SkipBytes(s, -2);
    EXPECT_EQ(s.GetPosition(), 2);
    SkipBytes(s, 100);  // no check against the end
    EXPECT_EQ(s.GetPosition(), 102);
    EXPECT_TRUE(StreamAtEnd(s));
}

TEST(MetaStreamText, CountedReadersTakeWhatExists) {
    auto s = Mem(std::string("ab\0 d", 5));
    std::string t;
    ReadRawText(s, t, 10);
    EXPECT_EQ(t, std::string("ab\0 d", 5));  // zero bytes and blanks stay
    EXPECT_EQ(s.GetPosition(), 5);
    // At the end of the data the reader must clear the string; the text of the previous call may
    // not survive in it.
    ReadRawText(s, t, 3);
    EXPECT_EQ(t, "");

    auto u = Mem("\xc3\xa9z");
    // The count is in bytes, not characters: the two bytes form one é and the z stays unread.
    ReadUtf8Text(u, t, 2);
    EXPECT_EQ(t, "\xc3\xa9");
}

TEST(MetaStreamText, AnsiIsWindows1252) {
    std::string t;
    auto s = Mem("\xE9\x80\x9F");
    ReadAnsiText(s, t, 3);
    EXPECT_EQ(t, "\xC3\xA9\xE2\x82\xAC\xC5\xB8");  // é € Ÿ
    // An unmapped byte of the code page becomes the replacement character.
    auto u = Mem("a\x81z");
    ReadAnsiText(u, t, 3);
    EXPECT_EQ(t, "a\xEF\xBF\xBDz");
}

TEST(MetaStreamText, CodePageNames) {
    EXPECT_EQ(AnsiCodePageForName("CP-1252"), "CP1252");
    EXPECT_EQ(AnsiCodePageForName("ISO_8859-15"), "ISO-8859-15");
    EXPECT_EQ(AnsiCodePageForName("KOI8-R"), "KOI8-R");
    // A name that is not taken as an ANSI code page falls back to ISO-8859-1, for "utf8" just as
    // for "something" below.
    EXPECT_EQ(AnsiCodePageForName("utf8"), "ISO-8859-1");
    EXPECT_EQ(CodePageToUtf8("\xE9", AnsiCodePageForName("something")), "\xC3\xA9");
    EXPECT_EQ(SystemAnsiCodePage(), "CP1252");
}

TEST(MetaStreamText, MacRoman) {
    std::string t;
    // The bytes tell the code pages apart: in Windows-1252, 8A and A5 would be Š and ¥.
    auto s = Mem("\x8A\xA5x");
    ReadMacRomanText(s, t, 3);
    EXPECT_EQ(t, "\xC3\xA4\xE2\x80\xA2x");  // ä • x
}

TEST(MetaStreamText, Utf16Readers) {
    struct Case {
        std::string bytes;
        uint32_t n;
        void (*fn)(TStream&, std::string&, uint32_t);
        std::string text;
        int64_t endPos;
    };
    // The count n is in bytes. A byte order mark selects the order and is dropped from the text;
    // without one, ReadUtf16Text takes little-endian. An odd last byte is consumed but adds no
    // text. The pair D83D DE00 joins into one four-byte UTF-8 character, while a lone D800 becomes
    // the replacement character. A count past the end, 8 for two bytes, stops at the data.
    const Case cases[] = {
        {std::string("\xFF\xFE\x41\x00\x42\x00", 6), 6, ReadUtf16Text, "AB", 6},
        {std::string("\xFE\xFF\x00\x41\x00\x42", 6), 6, ReadUtf16Text, "AB", 6},
        {std::string("\x41\x00\x42\x00\x43\x00", 6), 4, ReadUtf16Text, "AB", 4},
        {std::string("\x41\x00", 2), 1, ReadUtf16Text, "", 1},
        {std::string("\x00\x41\x00\x42", 4), 4, ReadUtf16BEText, "AB", 4},
        {std::string("\x41\x00\x42", 3), 3, ReadUtf16LEText, "A", 3},
        {std::string("\x3D\xD8\x00\xDE", 4), 4, ReadUtf16LEText, "\xF0\x9F\x98\x80", 4},
        {std::string("\x00\xD8\x41\x00", 4), 4, ReadUtf16LEText, "\xEF\xBF\xBD" "A", 4},
        {std::string("\x41\x00", 2), 8, ReadUtf16LEText, "A", 2},
    };
    for (const auto& c : cases) {
        auto s = Mem(c.bytes);
        std::string t;
        c.fn(s, t, c.n);
        EXPECT_EQ(t, c.text);
        EXPECT_EQ(s.GetPosition(), c.endPos);
    }
}

TEST(MetaStreamText, ZeroTerminated) {
    std::string t;
    auto s = Mem(std::string("ab\0c", 4));
    ReadZeroTerminatedUtf8(s, t);
    EXPECT_EQ(t, "ab");
    EXPECT_EQ(s.GetPosition(), 3);

    // The end of the data also ends a string, but only if a byte was there to read: a second call,
    // starting at the end, raises.
    auto e = Mem("ab");
    ReadZeroTerminatedUtf8(e, t);
    EXPECT_EQ(t, "ab");
    EXPECT_EQ(e.GetPosition(), 2);
    EXPECT_THROW(ReadZeroTerminatedUtf8(e, t), EReadError);

    auto z = Mem(std::string("\0x", 2));
    ReadZeroTerminatedAscii(z, t);
    EXPECT_EQ(t, "");
    EXPECT_EQ(z.GetPosition(), 1);

    auto a = Mem(std::string("a\xE9\0", 3));
    ReadZeroTerminatedAscii(a, t);
    EXPECT_EQ(t, "a\xEF\xBF\xBD");
    // The same bytes go through the UTF-8 reader: E9 opens a three-byte sequence that never
    // completes, so it is replaced as well.
    a.SetPosition(0);
    ReadZeroTerminatedUtf8(a, t);
    EXPECT_EQ(t, "a\xEF\xBF\xBD");
}
