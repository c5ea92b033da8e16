// The one rule for writing delimited lines, and the encodings files are written in.
#include <gtest/gtest.h>

#include "CsvText.h"

using namespace morv;

TEST(CsvText, FieldsAreQuotedOnlyWhenTheyNeedIt) {
    const TCsvFormat f{';', '"', false};
    struct Case {
        std::vector<std::string> fields;
        std::string line;
    };
    const Case cases[] = {
        {{"Command", "Shortcut"}, "Command;Shortcut"},
        {{"Options > Toggle auto test", "F8"}, "\"Options > Toggle auto test\";F8"},
        {{"a;b", ""}, "\"a;b\";"},
        {{"say \"hi\"", "x"}, "\"say \"\"hi\"\"\";x"},
        {{"tab\there", "line\r\nend"}, "\"tab\there\";\"line\r\nend\""},
        {{"caf\xC3\xA9"}, "caf\xC3\xA9"},  // bytes from 128 up never cause quoting
        {{""}, "\"\""},                     // one empty field is not an empty line
        {{}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CsvJoinLine(c.fields, f), c.line) << c.line;
    EXPECT_EQ(CsvJoinLine({"a", ""}, {',', '\'', true}), "'a',''");
    // No quote character: nothing is ever enclosed.
    EXPECT_EQ(CsvJoinLine({"a b", "c;d"}, {';', 0, true}), "a b;c;d");
}

TEST(CsvText, LinesEndWithCrLfInTheChosenEncoding) {
    const TCsvFormat f{';', '"', false};
    const std::vector<std::vector<std::string>> rows = {{"K", "\xC3\xA9"}, {"\xE2\x82\xAC"}};
    EXPECT_EQ(CsvJoinLines(rows, f, TFileEncoding::feUtf8), "K;\xC3\xA9\r\n\xE2\x82\xAC\r\n");
    EXPECT_EQ(CsvJoinLines(rows, f, TFileEncoding::feAnsi), "K;\xE9\r\n\x80\r\n");  // Windows-1252
    EXPECT_EQ(CsvJoinLines(rows, f, TFileEncoding::feAscii), "K;?\r\n?\r\n");
    EXPECT_EQ(CsvJoinLines({{"\xC3\xA9", "\xF0\x9F\x98\x80"}}, f, TFileEncoding::feUtf16LE),
              std::string("\xE9\x00;\x00\x3D\xD8\x00\xDE\r\x00\n\x00", 12));
    // A character Windows-1252 does not have.
    EXPECT_EQ(EncodeUtf8Text("a\xE2\x86\x92" "b", TFileEncoding::feAnsi), "a?b");
    EXPECT_EQ(FileEncodingFromIndex(7), TFileEncoding::feUtf8);
}
