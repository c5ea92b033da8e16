// JPEG 2000 and JPEG XL reader: box files from the byte generator of
// MetaBlockBuilders.h, and JPEG 2000 files written by ImageMagick compared with
// what ExifTool reads from them.
#include "jpeg2000meta.h"

#include <gtest/gtest.h>

#include <memory>

#include "MetaBlockBuilders.h"
#include "MetaTestUtil.h"
#include "TestUtil.h"
#include "metafilefactory.h"
#include "qtffmeta.h"
#include "xmp.h"

using namespace morv;
using morvtest::FtypBox;
using morvtest::HaveTool;
using morvtest::IhdrBox;
using morvtest::J2kBox;
using morvtest::J2kSignature;
using morvtest::Own;
using morvtest::ReadBytesAs;
using morvtest::RunTool;
using morvtest::Str;

namespace {

// Holds a plain title, a list of two subjects and a date. The same packet is read below by the
// reader alone and in comparison with ExifTool.
const char kXmp[] =
    "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>"
    "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
    "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/' "
    "xmlns:exif='http://ns.adobe.com/exif/1.0/'>"
    "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>Harbour</rdf:li></rdf:Alt></dc:title>\n"
    "<dc:subject><rdf:Bag><rdf:li>sea</rdf:li><rdf:li>boats</rdf:li></rdf:Bag></dc:subject>"
    "<exif:DateTimeOriginal>2020-05-06T07:08:09</exif:DateTimeOriginal>"
    "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";

// The height comes before the width, the order in which the ihdr box stores them. The code stream
// is a four-byte stub, so the dimensions can come from the box alone.
std::string Jp2File(uint32_t height, uint32_t width, const std::string& more = "") {
    return J2kSignature() + FtypBox("jp2 ") + J2kBox("jp2h", IhdrBox(height, width)) + more +
           J2kBox("jp2c", "\xFF\x4F\xFF\x51");
}


}  // namespace

// A key loses its namespace prefix and its hyphens: "meta:initial-creator" becomes
// "Initialcreator". Names starting with #, such as those of comment nodes, give an empty key.
TEST(Jpeg2000Meta, NormalizeKeyLowerCasesAllButTheFirstLetter) {
    TJpeg2000Meta r;
    const std::pair<const char*, const char*> cases[] = {
        {"dc:title", "Title"},       {"exif:DateTimeOriginal", "Datetimeoriginal"},
        {"rdf:RDF", "Rdf"},          {"meta:initial-creator", "Initialcreator"},
        {"#comment", ""},            {"x", "X"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(r.NormalizeKey(in), out) << in;
}

TEST(Jpeg2000Meta, BrandAndImageHeader) {
    auto r = ReadBytesAs(".jp2", Jp2File(480, 640));
    // The brand is stored as its description, not as the four characters in the file.
    EXPECT_EQ(Own(*r, "MajorBrand"), "JPEG 2000 Image");
    EXPECT_EQ(Own(*r, "ImageWidth"), "640");
    EXPECT_EQ(Own(*r, "ImageHeight"), "480");
    // Children are meant for embedded blocks such as a movie box, and this file has none.
    EXPECT_TRUE(r->Children.Empty());

    // The last two entries cover brands without a description: they are kept as written, except
    // that blanks at both ends are removed.
    const std::pair<const char*, const char*> brands[] = {
        {"jpm ", "JPEG 2000 Compound Image"}, {"jpx ", "JPEG 2000 with extensions"},
        {"jxl ", "JPEG XL Image"},            {"jph ", "High-throughput JPEG 2000"},
        {"mjp2", "Motion JPEG 2000"},         {"abcd", "abcd"},
        {" x  ", "x"},
    };
    for (const auto& [brand, name] : brands)
        EXPECT_EQ(Own(*ReadBytesAs(".jp2", J2kSignature() + FtypBox(brand)), "MajorBrand"), name) << brand;
}

TEST(Jpeg2000Meta, JpegXlContainerWithXmlBox) {
    // The JPEG XL container shares the box layout and differs in the type named in its signature
    // box. The XML box stands before the code stream.
    const std::string file = J2kSignature("JXL ") + FtypBox("jxl ") + J2kBox("jxll", "\x05") +
                             J2kBox("xml ", kXmp) + J2kBox("jxlc", "\xFF\x0A\x00\x01");
    auto r = ReadBytesAs(".jxl", file);
    EXPECT_EQ(Own(*r, "MajorBrand"), "JPEG XL Image");
    // This container has no ihdr box, and the reader doesn't take the dimensions from the code
    // stream.
    EXPECT_EQ(Own(*r, "ImageWidth"), "<none>");
    // A key is the chain of element names below the root, each one normalized and separated by a
    // blank. Repeated elements, such as the two li of the subject, share one key and are joined.
    EXPECT_EQ(r->GetValue("Rdf Description Title Alt Li"), "Harbour");
    EXPECT_EQ(r->GetValue("Rdf Description Subject Bag Li"), "sea, boats");
    EXPECT_EQ(r->GetValue("Rdf Description Datetimeoriginal"), "2020-05-06T07:08:09");
    // The registry is searched by the lower-case key and keeps the spelling for display in Name.
    // Loading the file must have entered this one.
    EXPECT_EQ(MetaKeyRegistry().at("rdf description title alt li").Name, "Rdf Description Title Alt Li");
    // The root element's own name is never part of a key.
    for (const auto& [key, value] : r->Values) EXPECT_EQ(key.find("xmpmeta"), std::string::npos) << key;

    // A bare code stream has no boxes.
    EXPECT_EQ(ReadBytesAs(".jxl", std::string("\xFF\x0A\xFA\x10\x00\x00\x00\x00\x00\x00\x00\x00\x00", 13))
                  ->Values.Count(),
              0u);
}

TEST(Jpeg2000Meta, XmlPathsJoinSiblingsAndSkipEmptyElements) {
    const std::string xml =
        "<?xml version='1.0'?><!-- top --><root><a><b>a</b><b>b</b><empty/><c x='1'/></a>"
        "<d>text<!-- note --><?pi data?>more</d></root>";
    // There is no ftyp box here, so the count below covers XML values alone.
    auto r = ReadBytesAs(".jp2", J2kSignature() + J2kBox("xml ", xml));
    EXPECT_EQ(Own(*r, "A B"), "a, b");
    // The comment and the processing instruction split the text of d into two nodes, which are
    // joined like the values of repeated elements.
    EXPECT_EQ(Own(*r, "D"), "text, more");
    // Neither the empty element nor c, which has just an attribute, adds an entry.
    EXPECT_EQ(r->Values.Count(), 2u);
}

// The movie box is passed to a TQtffMeta child instead of being turned into values of this reader.
// The child must also be marked as video and have priority 4.
TEST(Jpeg2000Meta, MovieBoxGoesToTheQuickTimeChild) {
    const std::string moov = J2kBox("moov", J2kBox("mvhd", std::string(100, '\0')));
    auto r = ReadBytesAs(".mj2", J2kSignature() + FtypBox("mjp2") + moov);
    EXPECT_EQ(Own(*r, "MajorBrand"), "Motion JPEG 2000");
    TMetaData* qt = r->Children.FindChild(MetaClassOf<TQtffMeta>());
    // Fatal, because the lines after it use the pointer.
    ASSERT_NE(qt, nullptr);
    EXPECT_EQ(qt->Priority, 4);
    EXPECT_TRUE(qt->MediaTypes.Contains(mftVideo));
}

TEST(Jpeg2000Meta, BoxSizesZeroOneAndPastTheEnd) {
    // Size 0 counts as a bare header: the boxes after it are read.
    std::string file = J2kSignature() + std::string("\0\0\0\0free", 8) + FtypBox("jpx ") +
                       J2kBox("jp2h", IhdrBox(2, 3));
    // Both values lie behind the box of size 0, so they are found only if the walk moves on by its
    // 8 header bytes. Stopping there, or staying in place, would lose them.
    auto r = ReadBytesAs(".jp2", file);
    EXPECT_EQ(Own(*r, "MajorBrand"), "JPEG 2000 with extensions");
    EXPECT_EQ(Own(*r, "ImageWidth"), "3");

    // A code stream of size 0 runs to the end: its bytes are not read as boxes.
    const std::string ihdrInStream = J2kBox("jp2h", IhdrBox(9, 9));
    for (const char* type : {"jp2c", "jxlc"}) {
        // The bytes behind the code stream's header form a valid jp2h box with a width of 9. It
        // must stay unread, because size 0 gives the rest of the file to the code stream.
        r = ReadBytesAs(".jp2", J2kSignature() + FtypBox("jp2 ") + std::string("\0\0\0\0", 4) + type + ihdrInStream);
        EXPECT_EQ(Own(*r, "ImageWidth"), "<none>") << type;
    }

    // Size 1: the 64-bit length after the type.
    const std::string big = std::string("\0\0\0\1", 4) + "jp2h" + std::string("\0\0\0\0\0\0\0", 7) +
                            static_cast<char>(16 + 22) + IhdrBox(5, 7);
    // The length 38 is made of 16 header bytes, counting the 64-bit field, and the 22 bytes of the
    // ihdr box. The ftyp box behind it proves that the walk continued at the right place.
    r = ReadBytesAs(".jp2", J2kSignature() + big + FtypBox("jp2 "));
    EXPECT_EQ(Own(*r, "ImageWidth"), "7");
    EXPECT_EQ(Own(*r, "MajorBrand"), "JPEG 2000 Image");

    // A box claiming more than is left ends the walk; its content is not read.
    std::string error;
    // An unknown box doesn't need its content, so the oversized length is no error: the walk just
    // ends and the brand read before it stays.
    r = ReadBytesAs(".jp2", J2kSignature() + FtypBox("jp2 ") + morvtest::U32BE(0xFFFFFFF0u) + "uuid" + "abc", &error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(Own(*r, "MajorBrand"), "JPEG 2000 Image");
    // ... and the boxes that would copy it raise without allocating it.
    for (const char* type : {"xml ", "jp2h", "moov"}) {
        SCOPED_TRACE(type);
        error.clear();
        // The content of these three types is needed in memory, so the same length of nearly 4 GB
        // must be compared with the three bytes left before a buffer is made for it.
        r = ReadBytesAs(".jp2", J2kSignature() + FtypBox("jp2 ") + morvtest::U32BE(0xFFFFFFF0u) + type + "abc", &error);
        EXPECT_EQ(error, "Stream read error");
        EXPECT_EQ(Own(*r, "MajorBrand"), "JPEG 2000 Image");
    }
}

// A file without the right signature is ignored without an error, whereas damage behind a good
// signature may raise one. In both cases values come from intact data.
TEST(Jpeg2000Meta, BadSignaturesAndDamagedFiles) {
    const std::string good = Jp2File(480, 640);
    // The 12-byte signature box is varied in one part at a time: its length, its size field, its
    // type and its closing magic.
    struct Case {
        const char* name;
        std::string bytes;
    } notOurs[] = {
        {"empty", ""},
        {"short", good.substr(0, 11)},
        {"wrong size", morvtest::U32BE(13) + good.substr(4)},
        {"wrong type", std::string("\0\0\0\x0CjQ  ", 8) + good.substr(8)},
        {"wrong magic", good.substr(0, 11) + "\x0B" + good.substr(12)},
        {"png", std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16)},
    };
    for (const Case& c : notOurs) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto r = ReadBytesAs(".jp2", c.bytes, &error);
        EXPECT_EQ(error, "");
        EXPECT_EQ(r->Values.Count(), 0u);
    }
    // Every cut of a good file: no crash, values only from complete boxes.
    for (std::size_t n = 12; n < good.size(); ++n) {
        SCOPED_TRACE(n);
        // The cuts start at 12, where the signature is complete. Until the ihdr box is whole there
        // must be no width; from then on it is 640, even with the code stream missing.
        auto r = ReadBytesAs(".jp2", good.substr(0, n));
        const std::string w = Own(*r, "ImageWidth");
        EXPECT_TRUE(w == "<none>" || w == "640") << w;
    }
    // A damaged XML box raises the XML error; the boxes before it stay.
    std::string error;
    // The b element is still open when a is closed, so the XML is not well-formed. Boxes are
    // handled in file order, which is why the brand is already stored.
    auto r = ReadBytesAs(".jp2", J2kSignature() + FtypBox("jp2 ") + J2kBox("xml ", "<a><b>x</a>"), &error);
    EXPECT_NE(error.find("XML parse error"), std::string::npos) << error;
    EXPECT_EQ(Own(*r, "MajorBrand"), "JPEG 2000 Image");
}

TEST(Jpeg2000Meta, NestingAndEntitiesAreBounded) {
    // Superboxes nested a thousand deep.
    std::string inner = IhdrBox(1, 2);
    // Wraps the box from the inside out, adding 8 bytes for each level, so the file stays at about
    // 8 KB while its depth reaches 1001 boxes.
    for (int i = 0; i < 1000; ++i) inner = J2kBox("jp2h", inner);
    std::string error;
    auto r = ReadBytesAs(".jp2", J2kSignature() + inner, &error);
    EXPECT_EQ(error, "");
    // Past its depth limit the reader gives up the content without an error. The next check, with
    // two levels, shows that moderate nesting still works.
    EXPECT_EQ(Own(*r, "ImageWidth"), "<none>");
    r = ReadBytesAs(".jp2", J2kSignature() + J2kBox("jp2h", J2kBox("jp2h", IhdrBox(1, 2))));
    EXPECT_EQ(Own(*r, "ImageWidth"), "2");

    // Elements nested ten thousand deep.
    std::string deep;
    // Opens and closes 10000 elements around a single letter. Walking or freeing such a tree by
    // plain recursion could exhaust the stack; the test asks that the load ends without an error.
    for (int i = 0; i < 10000; ++i) deep += "<e>";
    deep += "x";
    for (int i = 0; i < 10000; ++i) deep += "</e>";
    error.clear();
    r = ReadBytesAs(".jp2", J2kSignature() + J2kBox("xml ", deep), &error);
    EXPECT_EQ(error, "");

    // A billion-laughs DTD and an external entity are neither expanded nor fetched.
    const std::string laughs =
        "<?xml version='1.0'?><!DOCTYPE r [<!ENTITY a 'aaaaaaaaaa'><!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;'>"
        "<!ENTITY c '&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;'><!ENTITY d '&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;'>"
        "<!ENTITY e SYSTEM 'file:///etc/passwd'>]><r><v>&d;</v><w>&e;</w><x>plain</x></r>";
    error.clear();
    r = ReadBytesAs(".jp2", J2kSignature() + J2kBox("xml ", laughs), &error);
    EXPECT_EQ(error, "");
    // Fully expanded, d would be 10 times 10 times 10 times 10 characters, 10000 in all, far over
    // the limit of 100. The text "root:" would show that the external file had been read.
    for (const auto& [key, value] : r->Values) {
        EXPECT_LT(value.size(), 100u) << key;
        EXPECT_EQ(value.find("root:"), std::string::npos) << key;
    }
    // The entities don't spoil the document: an ordinary element behind them is still read.
    EXPECT_EQ(Own(*r, "X"), "plain");
}

// ---- against ExifTool ----

TEST(Jpeg2000MetaDifferential, AgreesWithExifToolOnImageMagickFiles) {
    if (!HaveTool("convert") || !HaveTool("exiftool")) GTEST_SKIP() << "ImageMagick or ExifTool missing";
    morvtest::TempDir dir;
    // The sizes are lopsided, such as 17x123 and 300x2, to expose swapped dimensions. The .jpx
    // file needs the prefix so that ImageMagick writes it in the JP2 format.
    const struct {
        const char* name;
        std::vector<std::string> convert;
        const char* format;  // ImageMagick's format prefix of the output
    } fixtures[] = {
        {"red.jp2", {"-size", "40x30", "xc:red"}, ""},
        {"gray.jp2", {"-size", "17x123", "gradient:", "-colorspace", "Gray"}, ""},
        {"wide.jpx", {"-size", "300x2", "xc:blue"}, "jp2:"},
    };
    for (const auto& f : fixtures) {
        SCOPED_TRACE(f.name);
        const std::string path = dir / f.name;
        morvtest::MakeImage(path, f.convert, {}, f.format);
        const nlohmann::json j = nlohmann::json::parse(RunTool({"exiftool", "-j", "-n", path}))[0];
        auto r = TMetaFileFactory::CreateForFile(path);
        // Confirms that the factory maps these extensions to this reader before anything is
        // compared.
        ASSERT_NE(dynamic_cast<TJpeg2000Meta*>(r.get()), nullptr);
        ASSERT_NO_THROW(r->LoadFromFile(path));
        EXPECT_EQ(r->GetValue("ImageWidth"), Str(j["ImageWidth"]));
        EXPECT_EQ(r->GetValue("ImageHeight"), Str(j["ImageHeight"]));
        std::string brand = Str(j["MajorBrand"]);
        while (!brand.empty() && brand.back() == ' ') brand.pop_back();
        // The tool reports the raw brand, padded to four characters, and the reader its
        // description. They can't be compared directly, so each is checked against its own
        // literal.
        EXPECT_EQ(brand, "jp2");
        EXPECT_EQ(r->GetValue("MajorBrand"), "JPEG 2000 Image");
    }
}

TEST(Jpeg2000MetaDifferential, AgreesWithExifToolOnGeneratedJpegXl) {
    if (!HaveTool("exiftool")) GTEST_SKIP() << "ExifTool missing";
    morvtest::TempDir dir;
    const std::string path = dir / "harbour.jxl";
    // Signature, file type, level, XMP, and a one-pixel code stream.
    morvtest::WriteFile(path, J2kSignature("JXL ") + FtypBox("jxl ") + J2kBox("jxll", "\x05") +
                                  J2kBox("xml ", kXmp) + J2kBox("jxlc", std::string("\xFF\x0A\x00\x00\x00", 5)));
    // The option -G puts the group in front of each name, so the keys here are "XMP:Title" and
    // "XMP:Subject" and can't be confused with a title from elsewhere.
    const nlohmann::json j = nlohmann::json::parse(RunTool({"exiftool", "-j", "-n", "-G", path}))[0];
    auto r = TMetaFileFactory::CreateForFile(path);
    ASSERT_NO_THROW(r->LoadFromFile(path));
    // Fatal, because the lookup below requires the key to exist. The message prints what the tool
    // returned instead.
    ASSERT_TRUE(j.contains("XMP:Title")) << j.dump();
    EXPECT_EQ(r->GetValue("Rdf Description Title Alt Li"), Str(j["XMP:Title"]));
    // The subject is a list on the tool's side; Str must render it as "sea, boats", the way the
    // reader joins repeated elements, for the two to agree.
    EXPECT_EQ(r->GetValue("Rdf Description Subject Bag Li"), Str(j["XMP:Subject"]));
    EXPECT_EQ(r->GetValue("MajorBrand"), "JPEG XL Image");
}
