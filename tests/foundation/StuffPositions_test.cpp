/*
 * Checks character-position search, occurrence replacement and small helpers for words, file names
 * and digits against tables of literal cases. Positions are counted in characters from 1, and a
 * search that finds nothing gives 0. The forward, backward and regular expression searches are
 * tested on their own first, then through ResolveTextPosition, which takes flags for the same
 * choices. Table rows go through a loop, with the inputs streamed into the message so that a
 * failing row can be told from its neighbours. The tests share no state and can run in any order.
 */
#include "StuffPositions.h"

#include <gtest/gtest.h>

#include <climits>

using namespace morv;

namespace {

// One search: pos is looked for in text from start, and want is the result. With count false that
// is a position, with count true a number of characters. For "photo" in "holiday photo" from 1,
// the match at 9 gives 9 + 5 = 14 as position and 9 - 1 = 8 as count.
struct PosCase {
    const char* text;
    const char* pos;
    int start;
    bool count;
    int want;
};

// A forward result lies just behind the match, while a plain number is taken as an offset from
// start and not searched for. In count mode 0 has two meanings: nothing was found, or the match
// begins right at start.
TEST(TextPositions, Forward) {
    const PosCase cases[] = {
        {"holiday photo", "photo", 1, false, 14},
        {"holiday photo", "photo", 1, true, 8},
        {"holiday photo", "\"photo\"", 1, false, 14},
        {"holiday photo", "'photo'", 1, true, 8},
        {"holiday photo", "PHOTO", 1, false, 14},    // without regard to case
        {"holiday photo", "5", 1, false, 5},
        {"holiday photo", "5", 3, false, 7},          // start + n - 1
        {"holiday photo", "5", 3, true, 5},
        {"holiday photo", "o", 3, false, 12},         // first o at or after character 3 is 11
        {"holiday photo", "o", 0, false, 3},          // start below 1 counts as 1
        {"holiday photo", "xyz", 1, false, 0},
        {"holiday photo", "xyz", 1, true, 0},
        {"holiday photo", "\"\"", 1, false, 0},
        {"holiday photo", "", 1, false, 0},
        {"\xC3\xA9t\xC3\xA9 photo", "PHOTO", 1, false, 10},  // characters, not bytes
        {"\xC3\x89T\xC3\x89 x", "\xC3\xA9t\xC3\xA9", 1, true, 0},
        {"a", "99999999999", 1, false, INT_MAX},      // too large for 32 bits: as far as possible
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindTextPositionForward(c.text, c.pos, c.start, c.count), c.want)
            << c.text << " / " << c.pos << " from " << c.start << (c.count ? " count" : "");
}

// A backward result is the first character of the match, without the length that a forward search
// adds. The whole match has to lie at or before start: "ph" covers characters 9 and 10, so start
// 10 finds it and start 9 gives 0. A start of 0 finds nothing, where the forward search raises it
// to 1.
TEST(TextPositions, Backward) {
    const PosCase cases[] = {
        {"holiday photo", "3", 13, false, 11},  // start - n + 1
        {"holiday photo", "3", 13, true, 3},
        {"holiday photo", "o", 13, false, 13},
        {"holiday photo", "o", 12, false, 11},  // must end at or before character start
        {"holiday photo", "ph", 10, false, 9},
        {"holiday photo", "ph", 9, false, 0},
        {"holiday photo", "o", 13, true, 0},
        {"holiday photo", "oli", 13, true, 11},  // start - f
        {"holiday photo", "PHOTO", 13, false, 0},  // with regard to case
        {"holiday photo", "xyz", 13, false, 0},
        {"holiday photo", "xyz", 13, true, 0},
        {"holiday photo", "'h'", 13, false, 10},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9", 3, false, 3},
        {"abc", "a", 0, false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindTextPositionBackward(c.text, c.pos, c.start, c.count), c.want)
            << c.text << " / " << c.pos << " from " << c.start << (c.count ? " count" : "");
}

// The result is the position behind the match, as in the forward search. The pattern sees just the
// part of the text from start on, yet the result counts from the beginning of the whole text.
TEST(TextPositions, Regex) {
    const PosCase cases[] = {
        {"IMG_2023_x", "\\d+", 1, false, 9},   // match at 5, length 4
        {"IMG_2023_x", "\\d+", 1, true, 4},
        {"IMG_2023_x", "\\d+", 6, false, 9},   // applied from character 6 on
        {"IMG_2023_x", "^\\d", 6, false, 7},   // '^' is the start of the searched part
        {"IMG_2023_x", "img", 1, false, 4},    // without regard to case
        {"IMG_2023_x", "'_x'", 1, false, 11},
        {"IMG_2023_x", "3", 2, false, 4},      // digits are a position, as forward
        {"IMG_2023_x", "zz", 1, false, 0},
        {"IMG_2023_x", "'", 1, false, 0},      // a lone quote dequotes to nothing
        {"IMG_2023_x", "", 1, false, 0},
        {"\xC3\xA9t\xC3\xA9-9", "\\d", 1, false, 6},
        {"\xC3\xA9T\xC3\xA9", "\xC3\x89t", 1, false, 3},  // caseless beyond ASCII
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindTextPositionRegex(c.text, c.pos, c.start, c.count), c.want)
            << c.text << " / " << c.pos << " from " << c.start << (c.count ? " count" : "");
    // A pattern that does not compile raises an exception, so it cannot be confused with the 0 of
    // a pattern that matches nothing.
    EXPECT_THROW(FindTextPositionRegex("abc", "(a", 1, false), ERegexCompileError);
}

TEST(TextPositions, ResolveQuotesTagValuesAndCountsFromEnd) {
    // A tag value of digits is looked for as text, not taken as a position.
    EXPECT_EQ(ResolveTextPosition("trip 2023 x", "2023", true, 1, false, false, false), 10);
    // The number comes back as it is, although the text has just 11 characters, so a result may
    // lie far beyond the end of the text.
    EXPECT_EQ(ResolveTextPosition("trip 2023 x", "2023", false, 1, false, false, false), 2023);
    // Quotes are removed from a tag value too: 2023 covers characters 6 to 9, so the result is 10
    // with or without them.
    EXPECT_EQ(ResolveTextPosition("trip 2023 x", "\"2023\"", true, 1, false, false, false), 10);
    // From the end: start 1 is the last character.
    EXPECT_EQ(ResolveTextPosition("holiday photo", "photo", false, 1, false, true, false), 9);
    // Start 1 from the end is character 13, and the backward rule gives 13 - 2 + 1 = 12.
    EXPECT_EQ(ResolveTextPosition("holiday photo", "2", false, 1, false, true, false), 12);
    // In count mode a number is its own answer, so the start of 3 makes no difference.
    EXPECT_EQ(ResolveTextPosition("holiday photo", "2", false, 3, true, true, false), 2);
    // With a regular expression from end has no effect.
    EXPECT_EQ(ResolveTextPosition("ab12", "\\d", false, 1, false, true, true), 4);
}

// One pair of equal quotes is taken off the ends. Quotes further inside stay, and a mixed pair is
// left alone.
TEST(TextPositions, Dequote) {
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"'x'", "x"}, {"\"x\"", "x"}, {"\"x'", "\"x'"}, {"''", ""},
        {"\"", ""}, {"'", ""},  // a lone quote starts and ends with it: nothing between
        {"x", "x"}, {"", ""}, {"'a'b'", "a'b"},
    };
    for (const auto& c : cases) EXPECT_EQ(Dequote(c.in), c.out) << c.in;
    // Forward and backward dequote only texts of two bytes or more: a lone quote is looked for.
    EXPECT_EQ(FindTextPositionForward("it's", "'", 1, false), 4);
    // The quote is character 3. Backward gives that position itself, while the forward call above
    // gives the one behind it.
    EXPECT_EQ(FindTextPositionBackward("it's", "'", 4, false), 3);
}

// An occ of 0 replaces every match, a positive occ just that match counted from 1, and a negative
// or too large one leaves the text as it is. Matches are counted from the left without overlap: in
// "aaaa" the second "aa" starts at character 3, which gives "aab".
TEST(Occurrences, ReplaceOccurrence) {
    struct Case {
        const char* text;
        const char* find;
        const char* repl;
        bool cs;
        int occ;
        const char* want;
    } cases[] = {
        {"a-b-c-d", "-", "+", true, 0, "a+b+c+d"},
        {"a-b-c-d", "-", "+", true, 2, "a-b+c-d"},
        {"a-b-c-d", "-", "+", true, 4, "a-b-c-d"},
        {"a-b-c-d", "-", "+", true, -1, "a-b-c-d"},
        {"aXa xa", "xa", "_", false, 0, "a_ _"},
        {"aXa xa", "xa", "_", true, 0, "aXa _"},
        {"aXa xa", "xa", "_", false, 2, "aXa _"},
        {"aaaa", "aa", "b", true, 2, "aab"},             // not overlapping
        {"\xC3\x89t\xC3\xA9", "\xC3\xA9", "e", false, 0, "ete"},  // ignoring case beyond ASCII
        {"\xC3\x89t\xC3\xA9", "\xC3\xA9", "e", false, 1, "\xC3\x89te"},  // n-th: ASCII letters only
        {"abc", "", "x", false, 0, "abc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceOccurrence(c.text, c.find, c.repl, c.cs, c.occ), c.want)
            << c.text << " " << c.find << " " << c.occ;
}

TEST(Occurrences, CountAndPos) {
    // Case is ignored on the side of the text alone, so callers have to pass the searched text in
    // lower case.
    EXPECT_EQ(CountOccurrences("Ab-aB-ab", "ab"), 3);
    // Counting goes on behind the whole match, so the overlapping "aa" in the middle is not
    // counted.
    EXPECT_EQ(CountOccurrences("aaaa", "aa"), 2);
    EXPECT_EQ(CountOccurrences("abc", "B"), 0);  // find is used as given
    EXPECT_EQ(CountOccurrences("abc", ""), 0);
    // The third argument asks for matching case, and the fourth is the character to start from.
    EXPECT_EQ(PosWithCase("B", "abcb", true, 1), 0u);
    EXPECT_EQ(PosWithCase("B", "abcb", false, 1), 2u);
    EXPECT_EQ(PosWithCase("b", "abcb", true, 3), 4u);
    // Start 5 is one past the last of four characters and gives "not found", not an error.
    EXPECT_EQ(PosWithCase("b", "abcb", true, 5), 0u);
}

// The part before the first '*' is found first, then the nearest right part behind it, and the
// range from one to the other is replaced. In "xxabMIDyzyz" the range ends at the first "yz", so
// one "yz" is left over. An empty left part begins at the start of the text, an empty right part
// reaches to its end, and a pattern without '*' changes nothing.
TEST(Occurrences, ReplaceWildcardRange) {
    struct Case {
        const char* text;
        const char* pattern;
        bool cs;
        const char* want;
    } cases[] = {
        {"xxabMIDyzyz", "ab*yz", true, "xx#yz"},
        {"xxabMIDyz", "ab*", true, "xx#"},
        {"xxabyzMIDyz", "*yz", true, "#MIDyz"},
        {"anything", "*", true, "#"},
        {"xxABmidYZ", "ab*yz", false, "xx#"},
        {"xxABmidYZ", "ab*yz", true, "xxABmidYZ"},
        {"yz ab", "ab*yz", true, "yz ab"},     // the right part must follow the left part
        {"abyz", "ab*y*", true, "abyz"},       // further '*' are literal
        {"ab y* z", "ab*y*", true, "# z"},
        {"no star", "no", true, "no star"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceWildcardRange(c.text, c.pattern, "#", c.cs), c.want) << c.text << " " << c.pattern;
}

TEST(WordsAndNames, ReadToWordSeparator) {
    const TCharSet seps = StrToCharSet(" .,_-()[]{}!");
    // Starts as true so that the first check proves the call has written false into it.
    bool atEnd = true;
    EXPECT_EQ(ReadToWordSeparator("ab cd", 4, seps, atEnd), "cd");
    EXPECT_FALSE(atEnd);
    // The flag tells that the separator which ended the word is the last character of the text. A
    // word that runs to the end without a separator, as above, gives false, and so does a
    // separator with more text behind it, as below.
    EXPECT_EQ(ReadToWordSeparator("ab cd ", 4, seps, atEnd), "cd");
    EXPECT_TRUE(atEnd);
    EXPECT_EQ(ReadToWordSeparator("ab cd.x", 1, seps, atEnd), "ab");
    EXPECT_FALSE(atEnd);
    EXPECT_EQ(ReadToWordSeparator("ab", 5, seps, atEnd), "");
    EXPECT_FALSE(atEnd);
}

// The last dot of the file name starts the extension, and dots in the folder part do not count. An
// empty ext still leaves the dot, as in "photo.", and a dot already present in ext is not doubled.
TEST(WordsAndNames, Extensions) {
    struct Case {
        const char* name;
        const char* ext;
        const char* withExt;
        const char* extNoDot;
    } cases[] = {
        {"photo.jpeg", "jpg", "photo.jpg", "jpeg"},
        {"photo.jpeg", "", "photo.", "jpeg"},
        {"photo.jpeg", ".png", "photo.png", "jpeg"},
        {"archive.tar.gz", "zip", "archive.tar.zip", "gz"},
        {"README", "md", "README.md", ""},
        {".bashrc", "txt", ".bashrc.txt", ""},  // a first and only dot starts no extension
        {"..x", "y", "..y", "x"},
        {"name.", "txt", "name.txt", ""},
        {"dir.d/file", "txt", "dir.d/file.txt", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SetFileExtension(c.name, c.ext), c.withExt) << c.name;
        EXPECT_EQ(ExtractFileExtNoDot(c.name), c.extNoDot) << c.name;
    }
    // This variant keeps the dot and the case of the letters.
    EXPECT_EQ(ExtractFileExt("a.JPG"), ".JPG");
}

TEST(WordsAndNames, SmallPredicates) {
    EXPECT_TRUE(IsAllDigits("0123"));
    EXPECT_FALSE(IsAllDigits(""));
    EXPECT_FALSE(IsAllDigits("12a"));
    EXPECT_FALSE(IsAllDigits("-1"));

    EXPECT_EQ(CountDigits(0, 10), 1);
    // 255 is FF in base 16 and 256 is 100, so the width grows between these two.
    EXPECT_EQ(CountDigits(255, 16), 2);
    EXPECT_EQ(CountDigits(256, 16), 3);
    EXPECT_EQ(CountDigits(999, 10), 3);
    EXPECT_EQ(CountDigits(-1, 10), 10);  // taken as unsigned 32-bit
    // Dividing by 1 never makes a number smaller, so base 1 cannot be handled by repeated division
    // and needs an answer of its own.
    EXPECT_EQ(CountDigits(5, 1), 1);
    // Counter widths: the digits of the absolute value, 64-bit.
    EXPECT_EQ(CountDigitsOfMagnitude(0), 1);
    EXPECT_EQ(CountDigitsOfMagnitude(-1), 1);
    EXPECT_EQ(CountDigitsOfMagnitude(-120), 3);
    EXPECT_EQ(CountDigitsOfMagnitude(4294967296LL), 10);
    // The magnitude 9223372036854775808 does not fit a signed 64-bit value, so negating the number
    // in its own type would overflow.
    EXPECT_EQ(CountDigitsOfMagnitude(INT64_MIN), 19);
    EXPECT_EQ(CountDigitsOfMagnitude(-255, 16), 2);

    // The letters have to occur in the same order, with gaps allowed: h at 1, d at 5, p at 9, t at
    // 12. For "tp" below, no p follows the t.
    EXPECT_TRUE(IsFuzzyMatch("holiday photo", "hdpt"));
    EXPECT_FALSE(IsFuzzyMatch("holiday photo", "tp"));
    EXPECT_TRUE(IsFuzzyMatch("abc", ""));
    EXPECT_TRUE(IsFuzzyMatch("", ""));
    EXPECT_FALSE(IsFuzzyMatch("", "a"));
    EXPECT_FALSE(IsFuzzyMatch("ABC", "a"));

    const std::vector<std::string> list = {"Alpha", "beta \xC3\xA9t\xC3\xA9", "Gamma"};
    // The index counts from 0, and -1 means that no item contains the text.
    EXPECT_EQ(IndexOfContaining(list, "ETA", false), 1);
    EXPECT_EQ(IndexOfContaining(list, "ETA", true), -1);
    EXPECT_EQ(IndexOfContaining(list, "\xC3\x89T\xC3\x89", false), 1);
    EXPECT_EQ(IndexOfContaining(list, "mm", true), 2);
    EXPECT_EQ(IndexOfContaining(list, "zeta", false), -1);

    TCharSet set = StrToCharSet("a\xFF");
    EXPECT_TRUE(set.test('a'));
    // Where char is signed this byte is negative, so the set has to be indexed by the unsigned
    // value 255.
    EXPECT_TRUE(set.test(0xFF));
    EXPECT_EQ(set.count(), 2u);
}

}  // namespace
