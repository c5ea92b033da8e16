// EPUB reader.
#include <gtest/gtest.h>

#include "MetaTestUtil.h"
#include "MetaXml.h"
#include "TestUtil.h"
#include "ZipBuilder.h"
#include "ZipReader.h"
#include "epubmeta.h"
#include "metafilefactory.h"

using namespace morv;
using morvtest::BuildZip;
using morvtest::Own;
using morvtest::TempDir;
using morvtest::WriteFile;

namespace {

const char kContainer[] =
    "<?xml version=\"1.0\"?>\n<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">"
    "<rootfiles><rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/>"
    "</rootfiles></container>";

std::string Package(const std::string& metadata, const std::string& prolog = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + prolog +
           "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" unique-identifier=\"id\">"
           "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">" + metadata +
           "</metadata><manifest/><spine/></package>";
}

const char kMetadata[] =
    "<dc:identifier id=\"id\">urn:isbn:9780000000001</dc:identifier><dc:title>The Book</dc:title>"
    "<!-- a comment -->"
    "<dc:creator id=\"c1\">First Author</dc:creator><dc:creator>Second Author</dc:creator>"
    "<dc:language>en</dc:language><dc:publisher>Pub House</dc:publisher><dc:date>2020-05-01</dc:date>"
    "<dc:description></dc:description>"
    "<meta property=\"dcterms:modified\">2021-01-01T00:00:00Z</meta><meta name=\"cover\" content=\"img\"/>";

std::string Book(const std::string& opf, const char* path = "OEBPS/content.opf") {
    return BuildZip({{"mimetype", "application/epub+zip", false},
                     {"META-INF/container.xml", kContainer},
                     {path, opf}});
}

std::unique_ptr<TMetaData> Load(const std::string& file) { return morvtest::LoadByExtension<TEPubMeta>(file); }

TEST(EPubMetaTest, MetadataElementsBecomeValues) {
    TempDir dir;
    const std::string f = dir / "book.epub";
    WriteFile(f, Book(Package(kMetadata)));
    auto r = Load(f);
    const std::vector<std::pair<const char*, const char*>> expected = {
        {"Identifier", "urn:isbn:9780000000001"}, {"Title", "The Book"}, {"Creator", "First Author"},
        {"Language", "en"}, {"Publisher", "Pub House"}, {"Date", "2020-05-01"}};
    for (const auto& [key, value] : expected) EXPECT_EQ(Own(*r, key), value) << key;
    EXPECT_EQ(r->Values.Count(), expected.size());  // no Meta, no comment, no empty description

    if (!morvtest::HaveTool("exiftool")) return;
    auto j = morvtest::ExifToolJson(f);
    if (!j.contains("Title")) return;
    morvtest::ExpectAgreesWithExifTool(
        *r, j, {{"Title", "Title"}, {"Language", "Language"}, {"Publisher", "Publisher"}, {"Identifier", "Identifier"}});
}

TEST(EPubMetaTest, OnlyTheTwoFixedPlacesAreRead) {
    TempDir dir;
    WriteFile(dir / "ops.epub", Book(Package(kMetadata), "OPS/package.opf"));
    EXPECT_EQ(Load(dir / "ops.epub")->Values.Count(), 0u);
    WriteFile(dir / "lower.epub", Book(Package("<dc:title>Lower</dc:title>"), "epub/content.opf"));
    EXPECT_EQ(Own(*Load(dir / "lower.epub"), "Title"), "Lower");
    // Both places, in archive order: the first value of a key wins.
    WriteFile(dir / "both.epub", BuildZip({{"epub/content.opf", Package("<dc:title>One</dc:title>")},
                                           {"OEBPS/content.opf", Package("<dc:title>Two</dc:title><dc:language>de</dc:language>")}}));
    auto both = Load(dir / "both.epub");
    EXPECT_EQ(Own(*both, "Title"), "One");
    EXPECT_EQ(Own(*both, "Language"), "de");
}

TEST(EPubMetaTest, PackageShapesThatGiveNothing) {
    TempDir dir;
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"comment first", Package("<dc:title>T</dc:title>", "<!-- generated -->\n")},
        {"doctype first", Package("<dc:title>T</dc:title>", "<!DOCTYPE package>\n")},
        {"prefixed metadata",
         "<package xmlns:opf=\"o\"><opf:metadata><dc:title xmlns:dc=\"d\">T</dc:title></opf:metadata></package>"},
    };
    for (const auto& [what, opf] : cases) {
        WriteFile(dir / "x.epub", Book(opf));
        EXPECT_EQ(Load(dir / "x.epub")->Values.Count(), 0u) << what;
    }
    WriteFile(dir / "bad.epub", Book("<package><metadata><dc:title>T</metadata>"));
    TEPubMeta bad;
    EXPECT_THROW(bad.LoadFromFile(dir / "bad.epub"), EXmlError);
    WriteFile(dir / "text.epub", "not a zip");
    TEPubMeta text;
    EXPECT_THROW(text.LoadFromFile(dir / "text.epub"), EZipError);
}

}  // namespace
