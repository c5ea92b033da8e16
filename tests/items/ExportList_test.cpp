/*
 * Checks the exports of an item list to CSV, plain text, JSON and HTML against exact expected
 * text, since line ends, quoting and escapes are part of the result. A test builds items from
 * paths that need not exist, sets status codes or metadata by hand, and passes the chosen columns
 * in the options to a temporary exporter over the list. The text functions return the result
 * directly, while ExportCsv writes a file that is read back as bytes. Options hold plain pointers
 * to columns, so the helper that owns the columns must outlive them.
 */
#include "ExportList.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "BatchList.h"
#include "JsonUtil.h"
#include "RenInfo.h"
#include "TestUtil.h"
#include "column.h"
#include "metadata.h"

using namespace morv;
using namespace morvtest;

namespace {

// Ties Clear to the end of the scope, so a test that leaves early on a fatal assertion or an
// exception still empties its list.
struct OwnedList {
    TBatchList list;
    ~OwnedList() { list.Clear(); }
    TRenInfo* Add(const std::string& path, bool checked = true) {
        auto* item = new TRenInfo(path, true);
        list.Add(item);
        item->Checked = checked;
        return item;
    }
};

// Of returns addresses of columns kept in owned, so this object must outlive the options. A
// further call adds columns and leaves the earlier ones in place.
struct Columns {
    TColumnList owned;
    TExportColumns Of(std::initializer_list<std::pair<TColumnType, const char*>> list) {
        TExportColumns out;
        for (const auto& [type, field] : list) out.push_back(&owned.Add(TColumn::CreateWithType(type, field)));
        return out;
    }
};

// Replaces the reader the item may have from its extension with an empty one. The item owns it;
// the returned pointer ends with the next change of MetaReader.
TMetaData* GiveReader(TRenInfo& item) {
    item.MetaReader = std::make_unique<TMetaData>();
    return item.MetaReader.get();
}

}  // namespace

// The case the dialog's users see most: names with blanks and the delimiter, an
// unchecked item, and a column that is empty everywhere (no status before any run).
TEST(ExportCsv, QuotesBlanksAndDelimitersSkipsUncheckedAndDropsEmptyColumns) {
    TempDir t;
    const std::string e = t.path() + "/e/";
    OwnedList items;
    // Code 0 has no status text, so the error column stays empty for the whole list and must
    // vanish from the header as well.
    for (const char* n : {"a b.txt", "c.txt", "x;y.txt"}) items.Add(e + n)->SetErrorCode(0);
    items.Add(e + "z.txt", false)->SetErrorCode(0);
    Columns c;
    TExportListCsvOptions o;
    o.Columns = c.Of({{ctFilename, ""}, {ctPath, ""}, {ctError, ""}});
    TExportList(items.list).ExportCsv(t.path() + "/out.csv", o);
    // The path is expected without quotes, so the temp folder's own path must hold no blank or
    // delimiter.
    EXPECT_EQ(ReadFile(t.path() + "/out.csv"), "Filename;Path\r\n\"a b.txt\";" + e + "\r\nc.txt;" + e +
                                                   "\r\n\"x;y.txt\";" + e + "\r\n");
}

TEST(ExportCsv, QuotingRules) {
    OwnedList items;
    TRenInfo* a = items.Add("/t/a.txt");
    Columns c;
    // The metadata column of field "Note" carries the value under test.
    TMetaData* m = GiveReader(*a);
    // A blank, tab, line break or quote sign in the value calls for quotes, and a quote sign
    // inside is doubled: say "hi" has both a blank and quotes. Letters beyond ASCII do not call
    // for them. Quote character 0 turns quoting off, even for a value with the delimiter.
    struct Case {
        const char* value;
        char quote;
        bool all;
        const char* line;
    } cases[] = {
        {"tab\there", '"', false, "\"tab\there\""},
        {"line\nbreak", '"', false, "\"line\nbreak\""},
        {"say \"hi\"", '"', false, "\"say \"\"hi\"\"\""},
        {"plain", '"', true, "\"plain\""},
        {"a b;c", 0, false, "a b;c"},
        {"caf\xC3\xA9", '"', false, "caf\xC3\xA9"},
        {"it's", '\'', false, "'it''s'"},
    };
    for (const Case& k : cases) {
        m->Values.Clear();
        m->Values.SetValue("Note", k.value);
        TExportListCsvOptions o;
        o.Columns = c.Of({{ctMetaData, "Note"}});
        o.Header = false;
        o.QuoteChar = k.quote;
        o.QuoteAll = k.all;
        EXPECT_EQ(TExportList(items.list).CsvText(o), std::string(k.line) + "\r\n") << k.value;
    }
}

TEST(ExportCsv, EncodingsHaveNoMarkAndAsciiGetsOneQuestionMarkPerCharacter) {
    TempDir t;
    OwnedList items;
    // The accented letters take two bytes each and the emoji four, yet each must become a single
    // question mark in ASCII.
    items.Add("/t/\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80.txt");
    Columns c;
    TExportListCsvOptions o;
    o.Columns = c.Of({{ctFilename, ""}});
    o.Header = false;
    o.Encoding = TFileEncoding::feAscii;
    TExportList(items.list).ExportCsv(t.path() + "/a.csv", o);
    EXPECT_EQ(ReadFile(t.path() + "/a.csv"), "\"?t? ?.txt\"\r\n");
    o.Encoding = TFileEncoding::feUtf16LE;
    // Without quotes the file starts with the name itself, so its first bytes show that no byte
    // order mark precedes it.
    o.QuoteChar = 0;
    TExportList(items.list).ExportCsv(t.path() + "/w.csv", o);
    const std::string w = ReadFile(t.path() + "/w.csv");
    EXPECT_EQ(w.substr(0, 4), std::string("\xE9\0t\0", 4));
    EXPECT_EQ(w.substr(w.size() - 4), std::string("\r\0\n\0", 4));
    // 1F600 less 10000 is F600 in hex; its upper ten bits give D83D, its lower ten DE00, each
    // stored low byte first.
    EXPECT_NE(w.find(std::string("\x3D\xD8\x00\xDE", 4)), std::string::npos);  // U+1F600 as a pair
}

TEST(ExportCsv, NoCheckedItemsGiveTheHeaderOrNothing) {
    OwnedList items;
    items.Add("/t/a.txt", false);
    Columns c;
    TExportListCsvOptions o;
    o.Columns = c.Of({{ctFilename, ""}, {ctPath, ""}});
    // With no row to judge by, columns are not dropped as empty: the header still names both.
    EXPECT_EQ(TExportList(items.list).CsvText(o), "Filename;Path\r\n");
    o.Header = false;
    EXPECT_EQ(TExportList(items.list).CsvText(o), "");
}

TEST(ExportCsv, AllMetadataColumnShowsOnlyNamesSomeItemHas) {
    OwnedList items;
    GiveReader(*items.Add("/t/a.jpg"))->AddValue("ExportTestArtist", "Bob");
    GiveReader(*items.Add("/t/b.jpg"))->AddValue("ExportTestAlbum", "Blue");
    items.Add("/t/c.txt");
    Columns c;
    TExportListCsvOptions o;
    o.Columns = c.Of({{ctFilename, ""}, {ctMetaData, ""}});
    // The single metadata column turns into two, sorted by name although the artist was added
    // first. An item lacking a name keeps an empty cell, so all rows have three fields.
    EXPECT_EQ(TExportList(items.list).CsvText(o),
              "Filename;ExportTestAlbum;ExportTestArtist\r\na.jpg;;Bob\r\nb.jpg;Blue;\r\nc.txt;;\r\n");
}

TEST(ExportTxt, OneValuePerLineFullPathWithoutColumn) {
    OwnedList items;
    items.Add("/t/a.txt");
    items.Add("/t/b.txt", false);
    items.Add("/t/c d.txt");
    EXPECT_EQ(TExportList(items.list).TxtText({}), "/t/a.txt\r\n/t/c d.txt\r\n");
    Columns c;
    TExportListTxtOptions o;
    // The vector returned by Of is a temporary, but the pointer copied out of it refers to a
    // column that c keeps.
    o.Column = c.Of({{ctFilename, ""}})[0];
    EXPECT_EQ(TExportList(items.list).TxtText(o), "a.txt\r\nc d.txt\r\n");
}

TEST(ExportJson, ReadableAndCompactFormsWithMetadataObject) {
    OwnedList items;
    TRenInfo* a = items.Add("/t/a \"q\".jpg");
    TMetaData* r = GiveReader(*a);
    r->AddValue("ExportTestTitle", "Own");
    auto child = std::make_unique<TMetaData>();
    child->AddValue("ExportTestTitle", "Block");
    child->AddValue("ExportTestAlbum", "Blue");
    // The child block repeats the title and adds an album. The item's own title must win, while
    // the album is still picked up from the child.
    r->Children.Append(std::move(child));
    items.Add("/t/b.txt");
    items.Add("/t/c.txt", false);
    Columns c;
    TExportListJsonOptions o;
    o.Columns = c.Of({{ctFilename, ""}, {ctExtension, ""}, {ctMetaData, ""}});
    o.Indentation = 3;
    EXPECT_EQ(TExportList(items.list).JsonText(o),
              "[\r\n"
              "   {\r\n"
              "      \"Filename\" : \"a \\\"q\\\".jpg\",\r\n"
              "      \"Extension\" : \".jpg\",\r\n"
              "      \"MetaData\" : {\r\n"
              "         \"ExportTestAlbum\" : \"Blue\",\r\n"
              "         \"ExportTestTitle\" : \"Own\"\r\n"
              "      }\r\n"
              "   },\r\n"
              "   {\r\n"
              "      \"Filename\" : \"b.txt\",\r\n"
              "      \"Extension\" : \".txt\"\r\n"
              "   }\r\n"
              "]");
    o.Compact = true;
    const std::string compact = TExportList(items.list).JsonText(o);
    EXPECT_EQ(compact.substr(0, 40), "[{\"Filename\":\"a \\\"q\\\".jpg\",\"Extension\":\"");
    EXPECT_EQ(compact.find(' ', compact.find(' ') + 1), std::string::npos);  // the only blank is in the name
    EXPECT_NO_THROW((void)TJSON::parse(compact));
}

TEST(ExportJson, EmptyListAndDuplicateCaptions) {
    OwnedList items;
    Columns c;
    TExportListJsonOptions o;
    o.Columns = c.Of({{ctFilename, ""}});
    EXPECT_EQ(TExportList(items.list).JsonText(o), "[]");
    items.Add("/t/a.txt");
    // JSON objects need distinct names here, so a repeated caption raises an error instead of
    // writing the member twice.
    o.Columns = c.Of({{ctFilename, ""}, {ctFilename, ""}});
    try {
        (void)TExportList(items.list).JsonText(o);
        FAIL() << "no error";
    } catch (const EDuplicateJSONMember& e) {
        EXPECT_STREQ(e.what(), "Duplicate object member: \"Filename\"");
    }
}

TEST(ExportHtml, TableWithImagesEscapesAndPercentEncodesLinks) {
    OwnedList items;
    items.Add("/t/R&D #1 100%?.JPG");
    items.Add("/t/b.tif");
    Columns c;
    TExportListHtmlOptions o;
    o.Columns = c.Of({{ctFilename, ""}, {ctError, ""}});
    o.IncludeImages = true;
    items.list[0]->SetErrorCode(0);
    items.list[1]->SetErrorCode(0);
    const std::string html = TExportList(items.list).HtmlText(o);
    EXPECT_EQ(html.substr(0, 17), "<!DOCTYPE html>\r\n");
    // In links the ampersand, blank, hash, percent and question mark are percent-encoded; in the
    // visible cell just the ampersand is escaped. The TIFF gets an empty image cell, and the error
    // column is gone because both codes are 0.
    EXPECT_NE(html.find("<body>\r\n<table><thead><tr><th></th><th>Filename</th></tr></thead><tbody><tr><td>"
                        "<a href=\"file:///t/R%26D%20%231%20100%25%3F.JPG\"><img src=\"file:///t/R%26D%20%231%20"
                        "100%25%3F.JPG\" style=\"max-width:150px;max-height:150px\"></a></td><td>R&amp;D #1 "
                        "100%?.JPG</td></tr>\r\n<tr><td></td><td>b.tif</td></tr>\r\n</tbody></table></body>\r\n"
                        "</html>\r\n"),
              std::string::npos)
        << html;
    // Counting line ends also covers the part before the body, which the search above does not
    // look at.
    std::size_t lines = 0;
    for (std::size_t at = html.find("\r\n"); at != std::string::npos; at = html.find("\r\n", at + 2)) ++lines;
    EXPECT_EQ(lines, 30u + 2u + 2u);
}

TEST(ExportHtml, DetailsSkipEmptyValues) {
    OwnedList items;
    TRenInfo* a = items.Add("/t/a<b>.png");
    a->SetErrorCode(0);
    TRenInfo* b = items.Add("/t/c.txt");
    // This code has a text, so the error column stays for the list; the first item, with code 0,
    // must still show no error row.
    b->SetErrorCode(101);
    Columns c;
    TExportListHtmlOptions o;
    o.Columns = c.Of({{ctFilename, ""}, {ctError, ""}});
    o.DataLayout = 1;
    o.IncludeImages = true;
    const std::string html = TExportList(items.list).HtmlText(o);
    EXPECT_NE(html.find("<body>\r\n<div class=\"detail\"><h2>a&lt;b&gt;.png</h2><table><div><a href=\"file:///t/"
                        "a%3Cb%3E.png\"><img src=\"file:///t/a%3Cb%3E.png\" style=\"max-width:100%;max-height:"
                        "350px\"></a></div><tr><th>Filename</th><td>a&lt;b&gt;.png</td></tr>\r\n</table></div>\r\n"
                        "<div class=\"detail\"><h2>c.txt</h2><table><tr><th>Filename</th><td>c.txt</td></tr>\r\n"
                        "<tr><th>Error</th><td>"),
              std::string::npos)
        << html;
}

TEST(ExportList, UnwritablePathIsNamed) {
    TempDir t;
    OwnedList items;
    items.Add("/t/a.txt");
    // The parent folders do not exist and the export must not create them, so opening the file
    // fails.
    const std::string target = t.path() + "/no/such/folder/out.csv";
    Columns c;
    TExportListCsvOptions o;
    o.Columns = c.Of({{ctFilename, ""}});
    try {
        TExportList(items.list).ExportCsv(target, o);
        FAIL() << "written";
    } catch (const EFileCreateError& e) {
        EXPECT_NE(std::string(e.what()).find(target), std::string::npos);
    }
}
