// GIMP XCF reader on files made by the byte writer below.
#include <gtest/gtest.h>

#include <cctype>

#include "MetaBlockBuilders.h"
#include "MetaTestUtil.h"
#include "StuffDates.h"
#include "exif.h"
#include "iptc.h"
#include "xcfmeta.h"
#include "xmp.h"

using namespace morv;
using morvtest::Own;
using morvtest::U32BE;

namespace {

// An XCF file: header, properties (precision first from version 4 on), end.
std::string Xcf(const std::string& tag, uint32_t w, uint32_t h, uint32_t baseType,
                const std::vector<std::string>& props = {}) {
    // The fixed part takes 26 bytes: 9 of signature text, 4 of tag, a zero byte at offset 13, then
    // width, height and base type. Tests below cut and patch at these offsets, so a change here
    // has to be carried over to them.
    std::string s = "gimp xcf " + tag + std::string(1, '\0') + U32BE(w) + U32BE(h) + U32BE(baseType);
    // The digit checks keep std::stoi away from tags such as "v0ab", which a test passes on
    // purpose. "v011" gives 11 and gets the precision word; "v003" gives 3 and goes straight on to
    // the properties.
    if (tag.size() == 4 && tag[0] == 'v' && std::isdigit(static_cast<unsigned char>(tag[2])) &&
        std::isdigit(static_cast<unsigned char>(tag[3])) && std::stoi(tag.substr(2)) >= 4)
        s += U32BE(150);
    for (const auto& p : props) s += p;
    return s + U32BE(0) + U32BE(0) + std::string(8, '\0');  // end of properties, a layer offset
}

std::string Prop(uint32_t type, const std::string& payload) {
    return U32BE(type) + U32BE(static_cast<uint32_t>(payload.size())) + payload;
}

// The stored length counts the closing zero byte: "empty" is written with length 6.
std::string XcfString(const std::string& s) { return U32BE(static_cast<uint32_t>(s.size() + 1)) + s + '\0'; }

std::string Parasite(const std::string& name, const std::string& data) {
    return XcfString(name) + U32BE(1) + U32BE(static_cast<uint32_t>(data.size())) + data;
}

const char kPacket[] =
    "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
    "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
    "xmlns:dc='http://purl.org/dc/elements/1.1/' dc:title='XcfTitle'/></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";

// An exception from the reader passes through, so a test can still look at what r had stored
// before the failure.
void Load(TXcfMeta& r, const std::string& bytes) {
    TMemoryStream s(bytes);
    r.LoadFromStream(s);
}

}  // namespace

TEST(XcfMeta, HeaderAndCompression) {
    // The tags cover both layouts. A reader that missed the precision word of "v011" would take
    // 150 as a property type and the following 17 as its length, and so lose the compression. Base
    // type 7 has no name and must leave ColorMode unset.
    const struct { const char* tag; uint32_t base; const char* version; const char* mode; } cases[] = {
        {"file", 0, "0", "RGB"}, {"v011", 1, "11", "Grayscale"}, {"v003", 2, "3", "Indexed"}, {"v014", 7, "14", "<none>"}};
    for (const auto& c : cases) {
        TXcfMeta r;
        Load(r, Xcf(c.tag, 640, 480, c.base, {Prop(17, "\x02"), Prop(99, "skipped")}));
        EXPECT_EQ(Own(r, "XCFVersion"), c.version) << c.tag;
        EXPECT_EQ(Own(r, "ImageWidth"), "640") << c.tag;
        EXPECT_EQ(Own(r, "ImageHeight"), "480") << c.tag;
        EXPECT_EQ(Own(r, "ColorMode"), c.mode) << c.tag;
        EXPECT_EQ(Own(r, "Compression"), "Zlib") << c.tag;
        EXPECT_TRUE(r.FrameSizeStored);
    }
    const char* names[] = {"None", "RLE", "Zlib", "Fractal", "<none>"};
    for (int c = 0; c < 5; ++c) {
        TXcfMeta r;
        // The payload is built by count because a literal "\0" would convert to an empty string.
        // Value 4 is one past the last named method.
        Load(r, Xcf("file", 1, 1, 0, {Prop(17, std::string(1, static_cast<char>(c)))}));
        EXPECT_EQ(Own(r, "Compression"), names[c]);
    }
}

TEST(XcfMeta, WrongSignatureOrVersionTag) {
    // These break, in turn, the case of the signature, the "v0" start of the tag, the zero byte at
    // offset 13 and the length: the last input stops after 11 bytes, inside the tag. The reader
    // must turn each down without an exception.
    for (const std::string bad : {Xcf("file", 1, 1, 0).replace(0, 4, "GIMP"), Xcf("v1xx", 1, 1, 0),
                                  Xcf("file", 1, 1, 0).replace(13, 1, "\x01"), std::string("gimp xcf v0")}) {
        TXcfMeta r;
        EXPECT_NO_THROW(Load(r, bad));
        EXPECT_EQ(r.Values.Count(), 0u);
    }
    TXcfMeta r;  // non-digits after "v0": a conversion error ends the read
    EXPECT_THROW(Load(r, Xcf("v0ab", 1, 1, 0)), EConvertError);
    EXPECT_EQ(r.Values.Count(), 0u);
}

TEST(XcfMeta, Parasites) {
    morvtest::TiffBuilder t(false);
    t.AddIfd();
    // 0x010F is the TIFF tag Make, so this value competes with Exif.Image.Make in the XML below.
    t.Ascii(0, 0x010F, "GimpCam");
    // The group in front of the name decides where a value goes: Exif, Xmp and Iptc entries belong
    // to child blocks, while "MyTool.rating" and "plain" end up in the file's own values. The rest
    // must leave nothing behind: a slash in the key, an empty key, no name attribute, an empty
    // text, an element other than tag.
    const std::string imageMetadata =
        "<?xml version='1.0' encoding='UTF-8'?>\n<metadata>\n"
        "  <tag name=\"Exif.Image.Make\">Canon</tag>\n"
        "  <tag name=\"Exif.Image.Model\">EOS</tag>\n"
        "  <tag name=\"Xmp.dc.title\">Sunset</tag>\n"
        "  <tag name=\"Iptc.Application2.City\">Paris</tag>\n"
        "  <tag name=\"Exif.Photo.Flash/Mode\">1</tag>\n"
        "  <tag name=\"Exif.Image.\">empty</tag>\n"
        "  <tag name=\"MyTool.rating\">5</tag>\n"
        "  <tag name=\"plain\">kept</tag>\n"
        "  <tag>no name</tag>\n"
        "  <tag name=\"Xmp.dc.creator\"></tag>\n"
        "  <other name=\"Xmp.dc.rights\">x</other>\n"
        "</metadata>\n";
    // The order matters, since the EXIF block has to be read before the XML for its Make to stay.
    // The explicit length 6 keeps the two zero bytes after "Exif".
    const std::string parasites = Parasite("gimp-comment", "hello") + Parasite("empty", "") +
                                  Parasite("exif-data", std::string("Exif\0\0", 6) + t.Build()) +
                                  Parasite("gimp-metadata", kPacket) +
                                  Parasite("gimp-image-metadata", imageMetadata + '\0');
    TXcfMeta r;
    Load(r, Xcf("v011", 8, 8, 0, {Prop(21, parasites), Prop(17, "\x01")}));
    EXPECT_EQ(Own(r, "Compression"), "RLE");  // the walk goes on after the parasites
    TExif* exif = r.FindChild<TExif>();
    TXmp* xmp = r.FindChild<TXmp>();
    TIptc* iptc = r.FindChild<TIptc>();
    ASSERT_TRUE(exif && xmp && iptc);
    EXPECT_EQ(Own(*exif, "Make"), "GimpCam");  // the EXIF block came first
    // Only the XML has a Model, and it must join the same EXIF child that the binary block filled.
    EXPECT_EQ(Own(*exif, "Model"), "EOS");
    EXPECT_EQ(Own(*xmp, "Title"), "XcfTitle");
    EXPECT_EQ(Own(*xmp, "Creator"), "<none>");
    EXPECT_EQ(Own(*iptc, "City"), "Paris");
    EXPECT_EQ(Own(r, "Rating"), "5");
    EXPECT_EQ(Own(r, "Plain"), "kept");
    EXPECT_EQ(Own(*exif, "Flash/Mode"), "<none>");
    EXPECT_EQ(Own(*exif, "Mode"), "<none>");
    EXPECT_EQ(Own(*xmp, "Rights"), "<none>");

    // GIMP's own XMP form, and a damaged EXIF parasite that is passed over.
    TXcfMeta g;
    // The sixth byte of the EXIF marker is 1 instead of 0. Were the block read all the same, Make
    // would be "GimpCam"; "Nikon" shows that it was passed over and that the later parasites were
    // still reached.
    Load(g, Xcf("file", 8, 8, 0,
                {Prop(21, Parasite("exif-data", std::string("Exif\0\1", 6) + t.Build()) +
                              Parasite("gimp-metadata", std::string("GIMP_XMP_1") + kPacket) +
                              Parasite("gimp-image-metadata", "<metadata><tag name='Exif.Image.Make'>Nikon</tag></metadata>" +
                                                                  std::string(1, '\0')))}));
    EXPECT_EQ(g.GetValue("Title"), "XcfTitle");
    EXPECT_EQ(g.GetValue("Make"), "Nikon");

    // Broken XML in GIMP's metadata parasite ends the read.
    TXcfMeta x;
    EXPECT_THROW(Load(x, Xcf("file", 8, 8, 0, {Prop(21, Parasite("gimp-image-metadata", "<metadata><tag>\0"))})),
                 EXmlError);
    // The header values are stored before the property walk, so they outlast the exception.
    EXPECT_EQ(Own(x, "ImageWidth"), "8");
}

TEST(XcfMeta, LengthsPastTheEnd) {
    // A parasite or property size beyond the file: header values stay, nothing
    // is allocated for the block.
    const std::string head = Xcf("file", 3, 4, 0).substr(0, 26);
    // The head ends right before the properties, and substr(0, 4) keeps only a property's type so
    // that a false length can follow. The sizes also probe signed arithmetic: as 32-bit signed
    // numbers 0xFFFFFFF0 is -16 and 0xFFFFFFFF is -1, while 0x7FFFFFFF is the largest positive
    // one.
    for (const std::string& tail :
         {Prop(21, "").substr(0, 4) + U32BE(100) + XcfString("gimp-image-metadata") + U32BE(0) + U32BE(0xFFFFFFF0u),
          Prop(21, "").substr(0, 4) + U32BE(100) + XcfString("exif-data") + U32BE(0) + U32BE(0x7FFFFFFF) + "Exif" +
              std::string(2, '\0'),
          U32BE(5) + U32BE(0xFFFFFFFFu) + "abc"}) {
        TXcfMeta r;
        EXPECT_THROW(Load(r, head + tail), EReadError);
        EXPECT_EQ(Own(r, "ImageHeight"), "4");
        // A child may have been created before its data failed to load; either way it must hold no
        // values.
        EXPECT_TRUE(r.Children.Empty() || r.Children[0]->Values.Count() == 0);
    }
}
