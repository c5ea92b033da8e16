// Office Open XML and OpenDocument readers.
#include <gtest/gtest.h>

#include "MetaTestUtil.h"
#include "MetaXml.h"
#include "TestUtil.h"
#include "ZipBuilder.h"
#include "ZipReader.h"
#include "metafilefactory.h"
#include "odfmeta.h"
#include "ooxmlmeta.h"

using namespace morv;
using morvtest::BuildZip;
using morvtest::Own;
using morvtest::TempDir;
using morvtest::WriteFile;
using morvtest::ZipEntry;

namespace {

// Packs hand-written property parts into ZIP archives in a temporary directory, loads each archive
// into its reader and compares the stored values with the expected text. Docx() joins the
// constants and Core() into a full Word package, while the other tests pick the parts they need.
// Reads that should succeed go through Load(), and reads that should raise use a reader declared
// in the test, so that it can still be inspected afterwards. Where exiftool is installed, the same
// archive is also checked against its output.
const char kContentTypes[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "<Override PartName=\"/docProps/core.xml\" "
    "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
    "<Override PartName=\"/docProps/app.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
    "<Override PartName=\"/docProps/custom.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.custom-properties+xml\"/></Types>";

// The title is pasted in without escaping, so a caller must pass text that is already valid XML.
// Nine of the ten elements carry text; dc:subject is empty and must give no value.
std::string Core(const std::string& title = "Report") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
           "<dc:title>" + title + "</dc:title><dc:subject></dc:subject><dc:creator>Jane Doe</dc:creator>"
           "<cp:keywords>a, b</cp:keywords><dc:description>Notes here</dc:description>"
           "<cp:lastModifiedBy>Bob</cp:lastModifiedBy><cp:revision>3</cp:revision>"
           "<dcterms:created xsi:type=\"dcterms:W3CDTF\">2024-01-15T10:30:00Z</dcterms:created>"
           "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">2024-02-01T08:00:00Z</dcterms:modified>"
           "<cp:category>Docs</cp:category></cp:coreProperties>";
}

// HeadingPairs is the one nested element here. The texts of its descendants are joined without a
// separator, so "Title" and "1" are expected as the single value "Title1".
const char kApp[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
    "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
    "<Template>Normal.dotm</Template><TotalTime>12</TotalTime><Pages>4</Pages><Words>1200</Words>"
    "<Characters>6000</Characters><Application>Microsoft Office Word</Application>"
    "<HeadingPairs><vt:vector size=\"2\" baseType=\"variant\"><vt:variant><vt:lpstr>Title</vt:lpstr></vt:variant>"
    "<vt:variant><vt:i4>1</vt:i4></vt:variant></vt:vector></HeadingPairs>"
    "<Company>ACME Corp</Company><AppVersion>16.0000</AppVersion></Properties>";

// The first two properties take their key from the name attribute and their value from the typed
// child, whatever its type: lpwstr gives "ACME", i4 gives "42". The third has no name, hence no
// key, and must be dropped without ending the read.
const char kCustom[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\" "
    "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
    "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"2\" name=\"Client\"><vt:lpwstr>ACME</vt:lpwstr></property>"
    "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"3\" name=\"project code\"><vt:i4>42</vt:i4></property>"
    "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"4\"><vt:lpwstr>no name</vt:lpwstr></property>"
    "</Properties>";

// If this text ever reached the values, the exact count in the first test would fail.
const char kDocument[] =
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:p><w:r>"
    "<w:t>Body text is never read</w:t></w:r></w:p></w:body></w:document>";

// Core properties stand before the app and custom parts. Keys do not overlap between the three, so
// the result does not depend on which part is read first.
std::vector<ZipEntry> Docx() {
    return {{"[Content_Types].xml", kContentTypes},
            {"docProps/core.xml", Core()},
            {"docProps/app.xml", kApp},
            {"docProps/custom.xml", kCustom},
            {"word/document.xml", kDocument}};
}

// Reader occurs only in the return path, so it cannot be deduced and each call has to name it. The
// result is held as the base class, which is enough to reach Values and GetValue.
template <class Reader>
std::unique_ptr<TMetaData> Load(const std::string& file) {
    return morvtest::LoadByExtension<Reader>(file);
}

TEST(OOXmlMetaTest, CoreAppAndCustomPropertiesBecomeValues) {
    TempDir dir;
    const std::string f = dir / "report.docx";
    WriteFile(f, BuildZip(Docx()));
    auto r = Load<TOOXmlMeta>(f);
    const std::vector<std::pair<const char*, const char*>> expected = {
        {"Title", "Report"}, {"Creator", "Jane Doe"}, {"Keywords", "a, b"}, {"Description", "Notes here"},
        {"LastModifiedBy", "Bob"}, {"Revision", "3"}, {"Created", "2024-01-15T10:30:00Z"},
        {"Modified", "2024-02-01T08:00:00Z"}, {"Category", "Docs"}, {"Template", "Normal.dotm"},
        {"TotalTime", "12"}, {"Pages", "4"}, {"Words", "1200"}, {"Characters", "6000"},
        {"Application", "Microsoft Office Word"}, {"Company", "ACME Corp"}, {"AppVersion", "16.0000"},
        {"HeadingPairs", "Title1"}, {"Client", "ACME"}, {"project code", "42"}};
    // The key is streamed into the failure message, because the line number is the same for all
    // twenty pairs.
    for (const auto& [key, value] : expected) EXPECT_EQ(Own(*r, key), value) << key;
    EXPECT_EQ(Own(*r, "Subject"), "<none>");  // empty element
    // Nine core values, nine app values and two named custom ones make 20. The exact count also
    // catches extra keys, such as one from the nameless property or from the document body.
    EXPECT_EQ(r->Values.Count(), expected.size());
    EXPECT_EQ(MetaKeyRegistry().at("project code").Name, "project code");  // custom names kept as written
    // The property is called "Client" in the file; the lower-case lookup has to find the same
    // entry, so registry lookups ignore case while the stored name keeps its spelling.
    EXPECT_TRUE(MetaKeyRegistry().at("client").MediaTypes.Contains(mftDocument));
}

// Each pair gives the reader's key and then ExifTool's. Two differ: Revision is RevisionNumber
// there, and TotalTime is TotalEditTime. A key missing from the list, such as Created or
// HeadingPairs, is covered by the literal comparison in the previous test only.
TEST(OOXmlMetaTest, ValuesAgreeWithExifTool) {
    if (!morvtest::HaveTool("exiftool")) GTEST_SKIP() << "exiftool not installed";
    TempDir dir;
    const std::string f = dir / "report.docx";
    WriteFile(f, BuildZip(Docx()));
    auto r = Load<TOOXmlMeta>(f);
    auto j = morvtest::ExifToolJson(f);
    // Title serves as the probe. The archive certainly holds one, so its absence means the tool
    // did not get into the parts, and comparing would blame the reader for it.
    if (!j.contains("Title")) GTEST_SKIP() << "exiftool cannot decode compressed ZIP entries here";
    morvtest::ExpectAgreesWithExifTool(
        *r, j,
        {{"Title", "Title"}, {"Creator", "Creator"}, {"Keywords", "Keywords"}, {"Description", "Description"},
         {"LastModifiedBy", "LastModifiedBy"}, {"Category", "Category"}, {"Template", "Template"},
         {"Pages", "Pages"}, {"Words", "Words"}, {"Characters", "Characters"}, {"Application", "Application"},
         {"Company", "Company"}, {"Revision", "RevisionNumber"}, {"TotalTime", "TotalEditTime"},
         {"Client", "Client"}});
}

// Covers three outcomes that must stay apart: an absent part is no error, a file that is no
// archive raises EZipError, and a malformed part raises EXmlError.
TEST(OOXmlMetaTest, MissingPartsAndDamagedFiles) {
    TempDir dir;
    // A workbook without custom properties still gives its core and app values.
    WriteFile(dir / "book.xlsx", BuildZip({{"docProps/app.xml", kApp}, {"docProps/core.xml", Core("Sheet")}}));
    // This archive has no [Content_Types].xml and lists app.xml before core.xml, so the reader may
    // depend neither on the content types nor on the order of the parts.
    auto book = Load<TOOXmlMeta>(dir / "book.xlsx");
    EXPECT_EQ(Own(*book, "Title"), "Sheet");
    EXPECT_EQ(Own(*book, "Company"), "ACME Corp");
    // An archive without any property part gives nothing.
    WriteFile(dir / "bare.pptx", BuildZip({{"ppt/presentation.xml", "<p/>"}}));
    EXPECT_EQ(Load<TOOXmlMeta>(dir / "bare.pptx")->Values.Count(), 0u);

    // Not an archive: the ZIP reader's error ends the read.
    WriteFile(dir / "text.docx", "plain text, renamed");
    TOOXmlMeta notZip;
    // The 19 bytes of text are fewer than the 22 that a ZIP end record takes at least, so this
    // also covers a file too short to be any archive.
    EXPECT_THROW(notZip.LoadFromFile(dir / "text.docx"), EZipError);
    // A part that is no XML ends the read; what came before it in the archive stays.
    WriteFile(dir / "broken.docx",
              BuildZip({{"docProps/core.xml", Core()}, {"docProps/app.xml", "<Properties><Pages>4</Pages>"}}));
    // Declared here instead of calling Load, because the exception would leave Load without
    // returning the reader and the values kept so far could not be checked.
    TOOXmlMeta broken;
    EXPECT_THROW(broken.LoadFromFile(dir / "broken.docx"), EXmlError);
    EXPECT_EQ(Own(broken, "Title"), "Report");
    // The Pages element is complete and only the root is left open. Its value must still be
    // absent, so a part has to parse to its end before anything from it is stored.
    EXPECT_EQ(Own(broken, "Pages"), "<none>");
}

// References to entities declared in the document must come out as the text that was written,
// while the rest of the part is read normally.
TEST(OOXmlMetaTest, EntitiesAreNeitherExpandedNorFetched) {
    TempDir dir;
    // The file really exists, so a reader that resolved the reference would not fail quietly: the
    // title would become "ATOP SECRETB".
    WriteFile(dir / "secret.txt", "TOP SECRET");
    // The slash binds tighter than the plus, so the path is a std::string before the literals
    // around it are joined. The namespace addresses are just "c" and "d", and the values are still
    // expected, so keys must not depend on the real namespace addresses.
    const std::string xxe = "<?xml version=\"1.0\"?>\n<!DOCTYPE cp:coreProperties [\n"
                            "  <!ENTITY xxe SYSTEM \"file://" + dir / "secret.txt" + "\">\n"
                            "  <!ENTITY remote SYSTEM \"http://127.0.0.1:9/x\">\n]>\n"
                            "<cp:coreProperties xmlns:cp=\"c\" xmlns:dc=\"d\"><dc:title>A&xxe;B</dc:title>"
                            "<dc:creator>&remote;</dc:creator><dc:subject>&amp;&#65;</dc:subject></cp:coreProperties>";
    std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE Properties [\n <!ENTITY lol0 \"lol\">\n";
    // Every level refers ten times to the level below. Fully expanded, lol9 would be 10^9 copies
    // of "lol", about three billion characters, from a part of a few kilobytes.
    for (int i = 1; i <= 9; ++i)
        laughs += " <!ENTITY lol" + std::to_string(i) + " \"" + [&] {
            // For i = 1 this gives "&lol0;" ten times over.
            std::string s;
            for (int k = 0; k < 10; ++k) s += "&lol" + std::to_string(i - 1) + ";";
            return s;
        }() + "\">\n";
    laughs += "]>\n<Properties><Company>&lol9;</Company><Pages>2</Pages></Properties>";
    WriteFile(dir / "evil.docx", BuildZip({{"docProps/core.xml", xxe}, {"docProps/app.xml", laughs}}));
    auto r = Load<TOOXmlMeta>(dir / "evil.docx");
    EXPECT_EQ(Own(*r, "Title"), "A&xxe;B");
    EXPECT_EQ(Own(*r, "Creator"), "&remote;");
    // &amp; gives the ampersand and &#65; the letter with code 65, so "&A" needs no declaration
    // from the document.
    EXPECT_EQ(Own(*r, "Subject"), "&A");  // predefined and numeric references still work
    EXPECT_EQ(Own(*r, "Company"), "&lol9;");
    // Pages follows the unexpanded reference, so its value shows that parsing went on after it.
    EXPECT_EQ(Own(*r, "Pages"), "2");
}

// ---- OpenDocument ----

const char kMetaXml[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<office:document-meta xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
    "office:version=\"1.3\"><office:meta>"
    "<meta:generator>LibreOffice/7.4</meta:generator><dc:title>Minutes</dc:title>"
    "<dc:description>Weekly</dc:description><dc:subject>Team</dc:subject>"
    "<meta:keyword>first</meta:keyword><meta:keyword>second</meta:keyword>"
    "<meta:initial-creator>Ann</meta:initial-creator><dc:creator>Ben</dc:creator>"
    "<meta:creation-date>2024-03-01T09:00:00</meta:creation-date><dc:date>2024-03-02T10:00:00</dc:date>"
    "<meta:editing-cycles>5</meta:editing-cycles><meta:editing-duration>PT1H2M</meta:editing-duration>"
    "<meta:document-statistic meta:page-count=\"3\" meta:word-count=\"1200\" meta:character-count=\"7000\" "
    "meta:table-count=\"\">ignored</meta:document-statistic>"
    "<meta:user-defined meta:name=\"Client\">ACME</meta:user-defined>"
    "<meta:user-defined meta:name=\"Other\">more</meta:user-defined>"
    "<dc:language></dc:language></office:meta></office:document-meta>";

// Keys are the local names with dashes removed and each word capitalised, so meta:initial-creator
// becomes InitialCreator. The statistics element gives its attributes instead of its text, and its
// empty table-count gives nothing. Repeated elements keep the first value: Keyword is "first" and
// UserDefined is "ACME", with the meta:name attribute playing no part in the key.
TEST(OdfMetaTest, MetaElementsAndStatisticsBecomeValues) {
    TempDir dir;
    const std::string f = dir / "minutes.odt";
    // OpenDocument packages put the mimetype entry first. The reader has to pass over it and
    // content.xml to get to meta.xml.
    WriteFile(f, BuildZip({{"mimetype", "application/vnd.oasis.opendocument.text", false},
                           {"content.xml", "<office:document-content/>"},
                           {"meta.xml", kMetaXml}}));
    auto r = Load<TOdfMeta>(f);
    const std::vector<std::pair<const char*, const char*>> expected = {
        {"Generator", "LibreOffice/7.4"}, {"Title", "Minutes"}, {"Description", "Weekly"}, {"Subject", "Team"},
        {"Keyword", "first"}, {"InitialCreator", "Ann"}, {"Creator", "Ben"},
        {"CreationDate", "2024-03-01T09:00:00"}, {"Date", "2024-03-02T10:00:00"}, {"EditingCycles", "5"},
        {"EditingDuration", "PT1H2M"}, {"PageCount", "3"}, {"WordCount", "1200"}, {"CharacterCount", "7000"},
        {"UserDefined", "ACME"}};
    for (const auto& [key, value] : expected) EXPECT_EQ(Own(*r, key), value) << key;
    // Fifteen values: a second Keyword or UserDefined, the text "ignored", or the empty language
    // would each raise the count.
    EXPECT_EQ(r->Values.Count(), expected.size());

    // A plain return leaves the test passed, since the checks above have run by now. GTEST_SKIP
    // would report the whole test as skipped.
    if (!morvtest::HaveTool("exiftool")) return;
    auto j = morvtest::ExifToolJson(f);
    if (!j.contains("Title")) return;
    // ExifTool keeps the element names' dashes and prefixes the statistics.
    morvtest::ExpectAgreesWithExifTool(
        *r, j,
        {{"Title", "Title"}, {"Description", "Description"}, {"Subject", "Subject"}, {"Creator", "Creator"},
         {"Generator", "Generator"}, {"InitialCreator", "Initial-creator"}, {"EditingCycles", "Editing-cycles"},
         {"PageCount", "Document-statisticPage-count"}, {"WordCount", "Document-statisticWord-count"},
         {"CharacterCount", "Document-statisticCharacter-count"}});
}

// Mirrors the Office cases: no meta.xml gives no values and no error, an unclosed one raises
// EXmlError, and a file that is no archive raises EZipError.
TEST(OdfMetaTest, DamagedAndEmptyDocuments) {
    TempDir dir;
    WriteFile(dir / "nometa.ods", BuildZip({{"content.xml", "<x/>"}}));
    EXPECT_EQ(Load<TOdfMeta>(dir / "nometa.ods")->Values.Count(), 0u);
    WriteFile(dir / "bad.odp", BuildZip({{"meta.xml", "<office:document-meta><office:meta>"}}));
    TOdfMeta bad;
    EXPECT_THROW(bad.LoadFromFile(dir / "bad.odp"), EXmlError);
    // At 300 bytes the file is long enough to hold a ZIP end record, so the error has to come from
    // not finding one, not from the size.
    WriteFile(dir / "junk.odt", std::string(300, 'x'));
    TOdfMeta junk;
    EXPECT_THROW(junk.LoadFromFile(dir / "junk.odt"), EZipError);
}

}  // namespace
