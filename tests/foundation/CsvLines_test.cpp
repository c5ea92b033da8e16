/*
 * Follows CSV text from bytes to import rows: fields joined into a line, lines split into fields,
 * bytes decoded into lines with a validity flag, and flagged lines turned into rows. The flag
 * links the last two steps, since a line marked bad by the decoder becomes an Invalid row. The row
 * test builds its lines by hand, so it does not lean on the decoder. It needs real files in a
 * temporary folder, because a row's status depends on what is on disk.
 */
#include <gtest/gtest.h>

#include "CsvImportRows.h"
#include "CsvText.h"
#include "TestUtil.h"

using namespace morv;
using namespace morvtest;

namespace {

// Puts "!" after the text of an invalid line, so one vector comparison checks both text and flag.
std::vector<std::string> Texts(const std::vector<TCsvLine>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(l.Text + (l.Valid ? "" : "!"));
    return out;
}

}  // namespace

TEST(CsvJoin, OneEmptyFieldIsTwoQuotesAndAnEmptyRowNothing) {
    // A lone empty field written bare would be an empty line, which reads back as no fields at
    // all. With two fields the separator already shows them, so no quotes are needed.
    EXPECT_EQ(CsvJoinLine({""}, {}), "\"\"");
    EXPECT_EQ(CsvJoinLine({"", ""}, {}), ";");
    EXPECT_EQ(CsvJoinLine({}, {}), "");
    EXPECT_EQ(CsvJoinLine({"a", "", "b"}, {',', '"', true}), "\"a\",\"\",\"b\"");
}

TEST(CsvSplit, StrictRule) {
    using V = std::vector<std::string>;
    EXPECT_EQ(SplitDelimitedLine("\"x;y\";z", ";"), (V{"x;y", "z"}));
    EXPECT_EQ(SplitDelimitedLine("a;;c", ";"), (V{"a", "", "c"}));
    EXPECT_EQ(SplitDelimitedLine("a;", ";"), (V{"a", ""}));
    EXPECT_EQ(SplitDelimitedLine(";a", ";"), (V{"", "a"}));
    // The closing quote ends its field even without a separator after it, so the x becomes a field
    // of its own: one separator, three fields.
    EXPECT_EQ(SplitDelimitedLine("\"say \"\"hi\"\"\"x;b", ";"), (V{"say \"hi\"", "x", "b"}));
    EXPECT_EQ(SplitDelimitedLine("\"open;end", ";"), (V{"open;end"}));
    EXPECT_EQ(SplitDelimitedLine("", ";"), V{});
    // What the writer joins, the reader splits back.
    const V fields{"a b", "x;y", "q\"q", ""};
    EXPECT_EQ(SplitDelimitedLine(CsvJoinLine(fields, {}), ";"), fields);
}

TEST(CsvLines, EachLineDecodedAloneBadOnesMarked) {
    using V = std::vector<std::string>;
    // CR LF counts as one break, and the break at the end adds no fourth line. The literal is cut
    // after the mark because the hex escape would otherwise swallow the "a".
    EXPECT_EQ(Texts(DecodeCsvLines("\xEF\xBB\xBF" "a;b\r\nbad\xFF;c\rok\n", TFileEncoding::feUtf8)),
              (V{"a;b", "bad\xEF\xBF\xBD;c!", "ok"}));
    EXPECT_EQ(Texts(DecodeCsvLines("caf\xE9\r\nx\x81y", TFileEncoding::feAnsi)),
              (V{"caf\xC3\xA9", "x\xEF\xBF\xBDy!"}));
    EXPECT_EQ(Texts(DecodeCsvLines("abc\nd\xE9", TFileEncoding::feAscii)), (V{"abc", "d\xEF\xBF\xBD!"}));
    // UTF-16: breaks are code units, a lone surrogate spoils only its line, CR in a unit's
    // high byte is no break.
    const std::string w("\xFF\xFE" "a\0;\0b\0\r\0\n\0\x00\xD8x\0\n\0\x0D\x01", 20);
    // The length of 20 is given because the text holds NUL bytes: a mark and nine units. The last
    // unit, bytes 0D 01, is U+010D and comes out as C4 8D; a search for CR byte by byte would cut
    // it in two.
    EXPECT_EQ(Texts(DecodeCsvLines(w, TFileEncoding::feUtf16LE)), (V{"a;b", "\xEF\xBF\xBDx!", "\xC4\x8D"}));
    EXPECT_TRUE(DecodeCsvLines("", TFileEncoding::feUtf8).empty());
}

TEST(CsvImportRows, ColumnsBaseFolderAndStatus) {
    TempDir t;
    const std::string base = t.path();
    WriteFile(base + "/a.jpg", "x");
    WriteFile(base + "/sub/s.jpg", "x");
    std::vector<TCsvLine> lines = {{"old;new", true},       {"a.jpg;b.jpg", true},        {"missing.jpg;/other/c.jpg", true},
                                   {"sub/s.jpg;t.jpg", true}, {base + "/a.jpg;abs.jpg", true}, {";only new", true},
                                   {"bad\xEF\xBF\xBD;x", false}};
    TCsvImportOptions o;
    o.Header = true;
    o.BaseFolder = base;
    const auto rows = ParseCsvImportRows(lines, o);
    // Seven lines less the header leave six rows, so rows[i] comes from lines[i + 1].
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0].FullPath, base + "/a.jpg");
    EXPECT_EQ(rows[0].NewName, "b.jpg");
    EXPECT_EQ(rows[0].Status, TCsvImportStatus::Found);
    // The folder part of the new name is dropped: "/other/c.jpg" leaves "c.jpg".
    EXPECT_EQ(rows[1].NewName, "c.jpg");
    EXPECT_EQ(rows[1].Status, TCsvImportStatus::NotFound);
    EXPECT_TRUE(rows[1].Checked);
    EXPECT_EQ(rows[2].FullPath, base + "/sub/s.jpg");
    EXPECT_EQ(rows[2].Status, TCsvImportStatus::Found);
    EXPECT_EQ(rows[3].FullPath, base + "/a.jpg");
    // A line without an old name still gives a row, but unchecked and with no lookup result.
    EXPECT_FALSE(rows[4].Checked);
    EXPECT_EQ(rows[4].Status, TCsvImportStatus::None);
    EXPECT_FALSE(rows[5].Checked);
    EXPECT_EQ(rows[5].Status, TCsvImportStatus::Invalid);
    EXPECT_EQ(rows[5].Line, 7);
    EXPECT_EQ(rows[5].OriginalName, "bad\xEF\xBF\xBD");

    // No new-name column, no base folder: names stay as they stand.
    o.NewColumn = 0;
    o.BaseFolder.clear();
    o.Header = false;
    const auto plain = ParseCsvImportRows({{"rel.jpg;x", true}}, o);
    EXPECT_EQ(plain[0].FullPath, "rel.jpg");
    EXPECT_EQ(plain[0].NewName, "");
    EXPECT_TRUE(plain[0].Checked);
    // Folders are looked up as folders.
    o.IsFolders = true;
    EXPECT_EQ(ParseCsvImportRows({{base + "/sub", true}}, o)[0].Status, TCsvImportStatus::Found);
}
