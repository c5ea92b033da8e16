/*
 * Checks UTF-8 decoding, editing and searching by character, case mapping, ASCII comparison,
 * trimming and line splitting. The text kMixed has characters of one to four bytes and runs
 * through the tests of length, copying and indexes, so a mix-up of bytes and characters shows in
 * the numbers. Character positions count from 1 and byte offsets from 0. An invalid byte counts as
 * one character, a rule that decoding and length share.
 */
#include "Utf8.h"

#include <gtest/gtest.h>

using namespace morv;

namespace {

// "aé€😀" : 1 + 2 + 3 + 4 bytes.
const std::string kMixed = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";

// An invalid sequence gives U+FFFD with length 1, whatever length its first byte announces, so a
// loop moves on by one byte and can pick up the next good character. Empty text gives length 0,
// where a loop has to stop or it would not advance.
TEST(Utf8, DecodeGivesCodePointAndLength) {
    struct Case {
        std::string text;
        char32_t cp;
        int len;
    } cases[] = {
        {"A", U'A', 1},
        {"\xC3\xA9", 0xE9, 2},
        {"\xE2\x82\xAC", 0x20AC, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\xC0\xAF", 0xFFFD, 1},          // overlong '/'
        {"\xE0\x80\xAF", 0xFFFD, 1},      // overlong
        {"\xED\xA0\x80", 0xFFFD, 1},      // surrogate
        {"\xF4\x90\x80\x80", 0xFFFD, 1},  // above U+10FFFF
        {"\xE2\x82", 0xFFFD, 1},          // cut short
        {"\x80", 0xFFFD, 1},              // lone continuation byte
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        // Starts at -1 so that the 0 expected for empty text has to be written by the call.
        int len = -1;
        EXPECT_EQ(Utf8Decode(c.text, 0, len), c.cp) << c.text;
        EXPECT_EQ(len, c.len) << c.text;
    }
    int len = 0;
    // The offset counts bytes from 0: a takes one and é two, so € starts at 3.
    EXPECT_EQ(Utf8Decode(kMixed, 3, len), 0x20AC);
    EXPECT_EQ(len, 3);
}

TEST(Utf8, ValidityCheck) {
    EXPECT_TRUE(IsValidUtf8(""));
    EXPECT_TRUE(IsValidUtf8(kMixed));
    EXPECT_FALSE(IsValidUtf8("abc\xFF"));
    EXPECT_FALSE(IsValidUtf8("\xC3"));
    // These bytes would encode U+DFFF, a surrogate, and the ones in the next check an overlong
    // zero. Both have the right shape, so looking at lead and continuation bits is not enough.
    EXPECT_FALSE(IsValidUtf8("\xED\xBF\xBF"));
    EXPECT_FALSE(IsValidUtf8("a\xC0\x80"));
}

TEST(Utf8, LengthCountsCodePointsAndInvalidBytesSingly) {
    EXPECT_EQ(Utf8Length(""), 0u);
    EXPECT_EQ(Utf8Length(kMixed), 4u);
    // The literal is split because b is a hex digit and would be read as part of the escape before
    // it.
    EXPECT_EQ(Utf8Length("a\xFF\xFE" "b"), 4u);
    EXPECT_EQ(Utf8Length("\xE2\x82"), 2u);  // a cut sequence is two invalid bytes
}

TEST(Utf8, CopyDeleteInsertByCharacterPosition) {
    // A start below 1 counts as 1 and does not shorten the count: from 0 with count 2 gives two
    // characters, not one.
    struct CopyCase {
        ptrdiff_t start, count;
        std::string want;
    } copies[] = {
        {1, 1, "a"},
        {2, 2, "\xC3\xA9\xE2\x82\xAC"},
        {4, 1, "\xF0\x9F\x98\x80"},
        {3, 100, "\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {0, 2, "a\xC3\xA9"},
        {-5, 1, "a"},
        {5, 1, ""},
        {2, 0, ""},
        {2, -1, ""},
    };
    for (const auto& c : copies) EXPECT_EQ(Utf8Copy(kMixed, c.start, c.count), c.want) << c.start << "," << c.count;

    // Deleting is stricter than copying: a start of 0 changes nothing. A count that reaches past
    // the end removes the rest.
    struct DelCase {
        ptrdiff_t start, count;
        std::string want;
    } deletes[] = {
        {2, 1, "a\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {2, 100, "a"},
        {1, 4, ""},
        {0, 2, kMixed},
        {5, 1, kMixed},
        {3, 0, kMixed},
    };
    for (const auto& c : deletes) EXPECT_EQ(Utf8Delete(kMixed, c.start, c.count), c.want) << c.start << "," << c.count;

    EXPECT_EQ(Utf8Insert("X", kMixed, 3), "a\xC3\xA9X\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf8Insert("X", kMixed, 1), "X" + kMixed);
    // Positions outside the text are moved to the nearest end, so the new text is not lost: 0 puts
    // it in front and 99 at the back.
    EXPECT_EQ(Utf8Insert("X", kMixed, 0), "X" + kMixed);
    EXPECT_EQ(Utf8Insert("X", kMixed, 5), kMixed + "X");
    EXPECT_EQ(Utf8Insert("X", kMixed, 99), kMixed + "X");
}

TEST(Utf8, CharacterAndByteIndexes) {
    EXPECT_EQ(Utf8CharToByte(kMixed, 1), 0u);
    EXPECT_EQ(Utf8CharToByte(kMixed, 3), 3u);
    // Position 5 is one past the last character and gives the size of 10 bytes; larger positions
    // stop there too.
    EXPECT_EQ(Utf8CharToByte(kMixed, 5), kMixed.size());
    EXPECT_EQ(Utf8CharToByte(kMixed, 50), kMixed.size());
    // A byte inside a character gives the position of that character.
    EXPECT_EQ(Utf8ByteToChar(kMixed, 2), 2u);  // second byte of é
    EXPECT_EQ(Utf8ByteToChar(kMixed, 6), 4u);
    EXPECT_EQ(Utf8ByteToChar(kMixed, kMixed.size()), 5u);
}

TEST(Utf8, CaseMappingFollowsUnicodeWithoutLanguageRules) {
    // Case mapping can change the length: ß becomes SS, so positions found in the input need not
    // hold in the result.
    struct Case {
        std::string in, lower, upper;
    } cases[] = {
        {"Hello World 42", "hello world 42", "HELLO WORLD 42"},
        {"\xC3\x89L\xC3\xA8ve", "\xC3\xA9l\xC3\xA8ve", "\xC3\x89L\xC3\x88VE"},  // ÉLève
        {"stra\xC3\x9F" "e", "stra\xC3\x9F" "e", "STRASSE"},                     // straße
        {"I", "i", "I"},                                                          // no Turkish dotless i
        {"\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0", "\xD1\x91\xD0\xBB\xD0\xBA\xD0\xB0",
         "\xD0\x81\xD0\x9B\xD0\x9A\xD0\x90"},                                     // Ёлка
        {"A\xFF" "b\xC3\xA9", "a\xFF" "b\xC3\xA9", "A\xFF" "B\xC3\x89"},          // invalid byte kept
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8LowerCase(c.in), c.lower) << c.in;
        EXPECT_EQ(Utf8UpperCase(c.in), c.upper) << c.in;
    }
    // Final sigma is seen in its word context.
    EXPECT_EQ(Utf8LowerCase("\xCE\x9F\xCE\xA3 \xCE\xA3\xCE\x91"), "\xCE\xBF\xCF\x82 \xCF\x83\xCE\xB1");  // ΟΣ ΣΑ
}

// A length change by upper-casing leaves the whole text as it was. In the ligature row even o and
// X keep their case, because ﬀ would become the two letters FF.
TEST(Utf8, SwapCase) {
    struct Case {
        std::string in, want;
    } cases[] = {
        {"Hello", "hELLO"},
        {"abc-XYZ_1", "ABC-xyz_1"},
        {"\xC3\xA9L\xC3\x89l", "\xC3\x89l\xC3\xA9L"},  // éLÉl -> ÉlélL
        {"o\xEF\xAC\x80 X", "o\xEF\xAC\x80 X"},          // upper-casing the ligature ﬀ changes the length
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8SwapCase(c.in), c.want) << c.in;
}

TEST(Utf8, AsciiHelpers) {
    EXPECT_EQ(AsciiLowerCase("AbC\xC3\x89"), "abc\xC3\x89");
    EXPECT_EQ(AsciiUpperCase("aBc\xC3\xA9"), "ABC\xC3\xA9");
    EXPECT_TRUE(SameTextAscii("UTC", "utc"));
    EXPECT_FALSE(SameTextAscii("utc", "utc "));
    EXPECT_TRUE(StartsTextAscii("utc", "UTC2023"));
    EXPECT_TRUE(EndsTextAscii(".LNK", "a.lnk"));
    EXPECT_FALSE(EndsTextAscii(".lnk", "lnk"));
    EXPECT_EQ(CompareTextAscii("Readme", "README"), 0);
    // Upper-cased, z is Z (90) and lies below '_' (95); in lower case, z (122) would lie above it.
    EXPECT_GT(CompareTextAscii("a_", "az"), 0);  // '_' after the letters, which compare upper-cased
    EXPECT_LT(CompareTextAscii("ab", "ABc"), 0);  // a prefix first
    // The first byte of é has to be compared as unsigned: 0xC3 is 195 and above Z, but as a signed
    // char it would be negative and sort first.
    EXPECT_LT(CompareTextAscii("z", "\xC3\xA9"), 0);
}

TEST(Utf8, PosCountsCharacters) {
    const std::string text = "\xC3\xA9t\xC3\xA9 \xC3\x89T\xC3\x89";  // été ÉTÉ
    EXPECT_EQ(Utf8Pos("t", text), 2u);
    EXPECT_EQ(Utf8Pos("t", text, 3), 0u);
    EXPECT_EQ(Utf8Pos("T", text, 3), 6u);
    EXPECT_EQ(Utf8Pos("", text), 0u);
    EXPECT_EQ(Utf8Pos("t", text, 99), 0u);
    // The é at 3 is followed by a blank, so the first match from 2 on is at 5.
    EXPECT_EQ(Utf8PosNoCase("\xC3\xA9t", text, 2), 5u);  // "ét" finds "ÉT"
    EXPECT_EQ(Utf8PosNoCase("X", text), 0u);
}

TEST(TextRules, TrimVariantsCutOnlyTheirBytes) {
    // The length is given because the text begins with a zero byte, where a plain literal would
    // end.
    const std::string ctl = std::string("\0\x01 \t\r\n", 6);
    struct TCase {
        std::string Text;
        // The first two columns strip blanks and the control bytes below them, the others just the
        // characters passed in the call. Trimming stops at the first byte outside the set: "
        // \t\r\n" loses two bytes from the left, but none from the right, since '\n' is not in "
        // \t\r".
        std::string Controls, RightControls, Blanks, LeftBlanks, RightBlanksCr;
    } cases[] = {
        {"", "", "", "", "", ""},
        {" \t\r\n", "", "", "\r\n", "\r\n", " \t\r\n"},
        {ctl + "a b" + ctl, "a b", ctl + "a b", ctl + "a b" + ctl, ctl + "a b" + ctl, ctl + "a b" + ctl},
        {"  a b\t ", "a b", "  a b", "a b", "a b\t ", "  a b"},
        {"\t a \r", "a", "\t a", "a \r", "a \r", "\t a"},
        {"x\xC2\xA0", "x\xC2\xA0", "x\xC2\xA0", "x\xC2\xA0", "x\xC2\xA0", "x\xC2\xA0"},  // no-break space stays
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrimControls(c.Text), c.Controls) << c.Text;
        EXPECT_EQ(TrimRightControls(c.Text), c.RightControls) << c.Text;
        EXPECT_EQ(TrimChars(c.Text, " \t"), c.Blanks) << c.Text;
        EXPECT_EQ(TrimLeftChars(c.Text, " \t"), c.LeftBlanks) << c.Text;
        EXPECT_EQ(TrimRightChars(c.Text, " \t\r"), c.RightBlanksCr) << c.Text;
    }
}

TEST(TextRules, LineBreakVariants) {
    using V = std::vector<std::string>;
    struct TCase {
        std::string Text;
        // Any ends a line at CR, LF or CR LF, so "\n\r" makes two breaks. Lf keeps a CR as text.
        // LfDropCr splits at LF too, but takes one CR off the end of a line: "a\r\r\n" gives
        // "a\r". A break at the end of the text opens no further line, so "a\n" is one line, while
        // "\n\n" is two empty ones.
        V Any, Lf, LfDropCr;
    } cases[] = {
        {"", {}, {}, {}},
        {"\n", {""}, {""}, {""}},
        {"\n\n", {"", ""}, {"", ""}, {"", ""}},
        {"\r", {""}, {"\r"}, {""}},
        {"a\n", {"a"}, {"a"}, {"a"}},
        {"a\r\n", {"a"}, {"a\r"}, {"a"}},
        {"a\r\nb", {"a", "b"}, {"a\r", "b"}, {"a", "b"}},
        {"a\rb", {"a", "b"}, {"a\rb"}, {"a\rb"}},
        {"a\rb\r", {"a", "b"}, {"a\rb\r"}, {"a\rb"}},
        {"a\r\r\nb\n\rc", {"a", "", "b", "", "c"}, {"a\r\r", "b", "\rc"}, {"a\r", "b", "\rc"}},
        {std::string("x\0y\nz", 5), {std::string("x\0y", 3), "z"}, {std::string("x\0y", 3), "z"},
         {std::string("x\0y", 3), "z"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitTextLines(c.Text), c.Any) << c.Text;
        EXPECT_EQ(SplitTextLines(c.Text, TLineBreaks::lbLf), c.Lf) << c.Text;
        EXPECT_EQ(SplitTextLines(c.Text, TLineBreaks::lbLfDropCr), c.LfDropCr) << c.Text;
    }
}

}  // namespace
