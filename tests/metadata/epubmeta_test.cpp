// EPUB reader.
#include <gtest/gtest.h>
#include <sys/stat.h>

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

// The container description naming the package documents (the first one is read).
std::string Container(const std::vector<std::string>& paths) {
    // The order of the paths is kept, which matters because the first rootfile decides. An empty
    // list gives a well-formed container with no rootfile in it.
    std::string files;
    for (const std::string& p : paths)
        files += "<rootfile full-path=\"" + p + "\" media-type=\"application/oebps-package+xml\"/>";
    return "<?xml version=\"1.0\"?>\n<container version=\"1.0\" "
           "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>" + files + "</rootfiles></container>";
}

// The prolog goes between the XML declaration and the root element, the one place where a comment
// or doctype can precede the root while the declaration stays first.
std::string Package(const std::string& metadata, const std::string& prolog = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + prolog +
           "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" unique-identifier=\"id\">"
           "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">" + metadata +
           "</metadata><manifest/><spine/></package>";
}

// Holds more than the reader keeps: a second creator, a comment, an empty description and two meta
// elements stand beside the six elements that become values.
const char kMetadata[] =
    "<dc:identifier id=\"id\">urn:isbn:9780000000001</dc:identifier><dc:title>The Book</dc:title>"
    "<!-- a comment -->"
    "<dc:creator id=\"c1\">First Author</dc:creator><dc:creator>Second Author</dc:creator>"
    "<dc:language>en</dc:language><dc:publisher>Pub House</dc:publisher><dc:date>2020-05-01</dc:date>"
    "<dc:description></dc:description>"
    "<meta property=\"dcterms:modified\">2021-01-01T00:00:00Z</meta><meta name=\"cover\" content=\"img\"/>";

// The same path is used for the entry and in the container, so the package is found by following
// the container, wherever it lies. The mimetype entry comes first, as the EPUB format asks.
std::string Book(const std::string& opf, const char* path = "OEBPS/content.opf") {
    return BuildZip({{"mimetype", "application/epub+zip", false},
                     {"META-INF/container.xml", Container({path})},
                     {path, opf}});
}

std::unique_ptr<TMetaData> Load(const std::string& file) { return morvtest::LoadByExtension<TEPubMeta>(file); }

// Each element name becomes a key without its dc prefix and with a capital letter, so dc:title
// gives Title. Of the two creators the first is kept.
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

    // The reader's own values have been checked by now, so the test passes without the tool. The
    // comparison is an extra, also left out when the tool reports no title for this file.
    if (!morvtest::HaveTool("exiftool")) return;
    auto j = morvtest::ExifToolJson(f);
    if (!j.contains("Title")) return;
    morvtest::ExpectAgreesWithExifTool(
        *r, j, {{"Title", "Title"}, {"Language", "Language"}, {"Publisher", "Publisher"}, {"Identifier", "Identifier"}});
}

TEST(EPubMetaTest, TheContainerNamesThePackageDocumentElseTheFixedPlacesDo) {
    TempDir dir;
    // Anywhere in the archive, as many programs write it.
    const std::string ops = dir / "ops.epub";
    WriteFile(ops, Book(Package(kMetadata), "OPS/package.opf"));
    auto r = Load(ops);
    EXPECT_EQ(Own(*r, "Title"), "The Book");
    EXPECT_EQ(Own(*r, "Creator"), "First Author");
    if (morvtest::HaveTool("exiftool")) {
        auto j = morvtest::ExifToolJson(ops);
        morvtest::ExpectAgreesWithExifTool(*r, j, {{"Title", "Title"}, {"Language", "Language"}, {"Identifier", "Identifier"}});
    }
    // The same book packed by the zip program: the mimetype stored first, the rest deflated.
    if (morvtest::HaveTool("zip")) {
        const std::string src = dir / "src";
        // The empty name comes first because mkdir makes one level at a time, and src must exist
        // before its two folders.
        for (const char* d : {"", "/META-INF", "/OPS"}) ASSERT_EQ(mkdir((src + d).c_str(), 0700), 0);
        WriteFile(src + "/mimetype", "application/epub+zip");
        WriteFile(src + "/META-INF/container.xml", Container({"OPS/package.opf"}));
        WriteFile(src + "/OPS/package.opf", Package(kMetadata));
        const std::string zipped = dir / "zipped.epub";
        // The zip program runs inside src so that entry names start at the archive's root. The
        // first call stores mimetype without compression, and the second appends the folders,
        // which keeps mimetype in front. With -r the archive also gets entries for the folders
        // themselves.
        ASSERT_EQ(std::system(("cd " + morvtest::Quote(src) + " && zip -q -X0 " + morvtest::Quote(zipped) +
                               " mimetype && zip -q -X9r " + morvtest::Quote(zipped) + " META-INF OPS").c_str()),
                  0);
        auto z = Load(zipped);
        EXPECT_EQ(Own(*z, "Title"), "The Book");
        // Equal counts show that packing by another program neither adds values nor loses any.
        EXPECT_EQ(z->Values.Count(), r->Values.Count());
    }
    // Only the first rootfile counts, also when the fixed places hold another package.
    WriteFile(dir / "two.epub", BuildZip({{"META-INF/container.xml", Container({"a/first.opf", "b/second.opf"})},
                                          {"OEBPS/content.opf", Package("<dc:title>Fixed</dc:title>")},
                                          {"b/second.opf", Package("<dc:title>Second</dc:title>")},
                                          {"a/first.opf", Package("<dc:title>First</dc:title>")}}));
    auto two = Load(dir / "two.epub");
    // The wanted package is the last entry in the archive, behind one in a fixed place and one
    // named second. Taking the first package met would give "Fixed", so "First" can come only from
    // the container's order.
    EXPECT_EQ(Own(*two, "Title"), "First");
    EXPECT_EQ(two->Values.Count(), 1u);

    // A container that leads nowhere: the two fixed places.
    const std::vector<std::pair<const char*, std::string>> containers = {
        {"no container", ""},
        {"a missing entry", Container({"OPS/gone.opf"})},
        {"no rootfile", Container({})},
        {"a container that is no XML", "<container><rootfiles>"},
    };
    // None of the four raises an error, not even the broken XML: a useless container just sends
    // the reader to the fixed places. A broken package document is treated differently and raises
    // EXmlError in the next test.
    for (const auto& [what, container] : containers) {
        // The checks below carry no text of their own, so this names the case when one fails.
        SCOPED_TRACE(what);
        std::vector<morvtest::ZipEntry> entries = {
            {"epub/content.opf", Package("<dc:title>One</dc:title>")},
            {"OEBPS/content.opf", Package("<dc:title>Two</dc:title><dc:language>de</dc:language>")}};
        // Empty text means that the archive gets no container entry at all, not an entry of length
        // zero.
        if (!container.empty()) entries.push_back({"META-INF/container.xml", container});
        WriteFile(dir / "x.epub", BuildZip(entries));
        // Both places, in archive order: the first value of a key wins.
        auto r = Load(dir / "x.epub");
        EXPECT_EQ(Own(*r, "Title"), "One");
        // The first package has no language, so this value shows that the second one is read as
        // well and fills the gaps, while its title "Two" gives way to "One".
        EXPECT_EQ(Own(*r, "Language"), "de");
    }
    // Without a container, a package elsewhere is not found.
    WriteFile(dir / "bare.epub", BuildZip({{"OPS/package.opf", Package(kMetadata)}}));
    // A package under OPS is reached through a container only. Finding none is no error; the
    // reader just stays empty.
    EXPECT_EQ(Load(dir / "bare.epub")->Values.Count(), 0u);
}

// The first two packages differ from a readable one only by what stands before the root element,
// and that alone makes the reader give nothing. In the third, "opf:metadata" is not matched as
// "metadata", although its prefix is properly declared.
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
    // The title is left open, so this is no well-formed XML. That raises an error, unlike the
    // shapes above, which are well-formed and just give no values.
    WriteFile(dir / "bad.epub", Book("<package><metadata><dc:title>T</metadata>"));
    TEPubMeta bad;
    EXPECT_THROW(bad.LoadFromFile(dir / "bad.epub"), EXmlError);
    WriteFile(dir / "text.epub", "not a zip");
    TEPubMeta text;
    // Fails on opening the archive, so the error is the zip reader's and not the XML reader's.
    EXPECT_THROW(text.LoadFromFile(dir / "text.epub"), EZipError);
}

}  // namespace
