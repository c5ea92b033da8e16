// CSV files as text: the line rule, the strict field rule, decoding and the data table.
#include <gtest/gtest.h>

#include "CsvText.h"
#include "Exception.h"
#include "TestUtil.h"

using namespace morv;

// CR LF is one break, so the two pairs between c and d give a single empty line. A break ends a
// line and does not open one: "\n\n" is two empty lines, not three.
TEST(CsvText, LinesBreakAtCrLfCrAndLf) {
    struct TCase {
        // A std::string with an explicit length, so that a case can carry a NUL inside a line.
        std::string Text;
        std::vector<std::string> Lines;
    } cases[] = {
        {"", {}},
        {"a\r\n", {"a"}},
        {"a;b\r\nc;d\r\n", {"a;b", "c;d"}},
        {"a\rb\nc\r\n\r\nd", {"a", "b", "c", "", "d"}},
        {"\n\n", {"", ""}},
        {std::string("x\0y\nz", 5), {std::string("x\0y", 3), "z"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitTextLines(c.Text), c.Lines) << c.Text;
}

// A quote counts only at the start of a field; in mid"quote it is plain text. Blanks belong to the
// field. A separator at the end opens one more empty field, while an empty line has none.
TEST(CsvText, StrictFieldRule) {
    using V = std::vector<std::string>;
    struct TCase {
        std::string Line;
        // A string and not a char, because a separator outside ASCII takes several bytes, here C2
        // A7.
        std::string Sep;
        V Fields;
    } cases[] = {
        {"", ";", {}},
        {"a;b", ";", {"a", "b"}},
        {"a;;c", ";", {"a", "", "c"}},
        {";a", ";", {"", "a"}},
        {"a;", ";", {"a", ""}},
        {";", ";", {"", ""}},
        {"\"x;y\";z", ";", {"x;y", "z"}},
        {"\"say \"\"hi\"\"\";2", ";", {"say \"hi\"", "2"}},
        {"\"ab\"cd;e", ";", {"ab", "cd", "e"}},
        {"\"open;to end", ";", {"open;to end"}},
        {"\"q\";", ";", {"q", ""}},
        {" a ; b ", ";", {" a ", " b "}},
        {"mid\"quote;x", ";", {"mid\"quote", "x"}},
        {"a,b;c", ",", {"a", "b;c"}},
        {"1\xC2\xA7" "2\xC2\xA7", "\xC2\xA7", {"1", "2", ""}},
        {"\"\"", ";", {""}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitDelimitedLine(c.Line, c.Sep), c.Fields) << c.Line;
}

TEST(CsvText, SeparatorIsTheFirstCharacterOrSemicolon) {
    EXPECT_EQ(CsvSeparator(""), ";");
    EXPECT_EQ(CsvSeparator(",x"), ",");
    // The whole UTF-8 character is taken. Its first byte alone would cut the text in the middle of
    // characters.
    EXPECT_EQ(CsvSeparator("\xC2\xA7x"), "\xC2\xA7");
}

TEST(CsvText, DecodingByEncodingWithItsMarkSkipped) {
    struct TCase {
        int Index;
        std::string Bytes;
        std::string Text;
        // Tells a replacement made by the decoder from a U+FFFD already in the bytes, which the
        // text alone cannot show.
        bool Replaced;
    } cases[] = {
        {0, "\xEF\xBB\xBF" "a;\xC3\xA9", "a;\xC3\xA9", false},
        {0, "a\xFF" "b", "a\xEF\xBF\xBD" "b", true},
        {0, "\xEF\xBF\xBD", "\xEF\xBF\xBD", false},  // a real U+FFFD is no replacement
        {1, std::string("\xFF\xFE" "a\0;\0\xE9\0", 8), "a;\xC3\xA9", false},
        {1, std::string("a\0\x00\xD8", 4), "a\xEF\xBF\xBD", true},  // lone surrogate
        {2, "caf\xE9 \x80", "caf\xC3\xA9 \xE2\x82\xAC", false},
        {2, "\xEF\xBB\xBF" "a", "\xC3\xAF\xC2\xBB\xC2\xBF" "a", false},  // ANSI has no mark
        {3, "ab\xE9", "ab\xEF\xBF\xBD", true},
        {7, "\xEF\xBB\xBFplain", "plain", false},  // unknown index: UTF-8
    };
    for (const auto& c : cases) {
        // Starts at false for each case, so a true from the case before cannot pass for this one.
        bool replaced = false;
        EXPECT_EQ(DecodeCsvBytes(c.Bytes, FileEncodingFromIndex(c.Index), &replaced), c.Text) << c.Index;
        EXPECT_EQ(replaced, c.Replaced) << c.Index << " " << c.Text;
    }
}

TEST(CsvText, LoadLinesOfAFileAndAMissingOne) {
    morvtest::TempDir dir;
    const std::string path = dir / "a.csv";
    morvtest::WriteFile(path, "\xEF\xBB\xBFname;date\r\nx;1\r\n");
    // The mark must not stick to "name", or the first column would not be found by its name.
    EXPECT_EQ(LoadCsvLines(path, TFileEncoding::feUtf8), (std::vector<std::string>{"name;date", "x;1"}));
    EXPECT_THROW(LoadCsvLines(dir / "missing.csv", TFileEncoding::feUtf8), EFileOpenError);
}

TEST(CsvText, DataTableColumnsRowsAndHeader) {
    TCsvData d;
    ParseCsvData({"Name;Date", "a;1;extra", "", "b"}, ";", false, d);
    // Two columns come from the first line, although the second has three fields. Rows are neither
    // cut nor padded: "extra" stays, and the empty line is a row without fields.
    EXPECT_EQ(d.Columns, (std::vector<std::string>{"1", "2"}));
    ASSERT_EQ(d.Rows.size(), 4u);
    EXPECT_EQ(d.Rows[1], (std::vector<std::string>{"a", "1", "extra"}));
    EXPECT_TRUE(d.Rows[2].empty());
    // The same table is filled again, so the parse has to replace the old columns and rows. With a
    // header the first line names the columns and is no longer a row.
    ParseCsvData({"Name;Date", "a;1"}, ";", true, d);
    EXPECT_EQ(d.Columns, (std::vector<std::string>{"1: Name", "2: Date"}));
    ASSERT_EQ(d.Rows.size(), 1u);
    EXPECT_EQ(d.Rows[0][0], "a");
}

TEST(CsvText, TooManyColumnsStopsAndKeepsTheRowsBefore) {
    // Joins the given number of fields with one separator fewer: line(3) is "f;f;f".
    auto line = [](int fields) {
        std::string s = "f";
        for (int i = 1; i < fields; ++i) s += ";f";
        return s;
    };
    TCsvData d;
    // The limit is inclusive: 2048 fields still pass, and 2049 is the first count refused.
    EXPECT_NO_THROW(ParseCsvData({line(2048)}, ";", false, d));
    EXPECT_EQ(d.Columns.size(), 2048u);
    try {
        // The first line has only two fields, so the limit must be checked on each line as it is
        // read, not just on the one that sets the columns.
        ParseCsvData({"a;b", "c", line(2049), "d"}, ";", false, d);
        FAIL() << "no exception";
    } catch (const ECsvTooManyColumns& e) {
        EXPECT_STREQ(e.what(), "Too many columns: 2049. Maximum is 2048");
        EXPECT_EQ(e.Count, 2049);
    }
    // "a;b" and "c" were stored before the throw and stay in the caller's table; "d" is not
    // reached.
    EXPECT_EQ(d.Rows.size(), 2u);
}
