// PNG and APNG reader on byte-level files.
#include <gtest/gtest.h>

#include "MetaBlockBuilders.h"
#include "MetaTestUtil.h"
#include "exif.h"
#include "pngmeta.h"
#include "xmp.h"

using namespace morv;
using morvtest::Own;
using morvtest::PngChunk;
using morvtest::PngHead;
using morvtest::U16BE;
using morvtest::U32BE;

namespace {

const std::string kEnd = PngChunk("IEND", "");

std::string Actl(uint32_t frames, uint32_t plays) { return PngChunk("acTL", U32BE(frames) + U32BE(plays)); }

std::string Fctl(uint16_t num, uint16_t den) {
    return PngChunk("fcTL", std::string(20, '\0') + U16BE(num) + U16BE(den) + std::string(2, '\0'));
}

std::string XmpPacket(const std::string& title) {
    return "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
           "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
           "<rdf:Description xmlns:dc='http://purl.org/dc/elements/1.1/' dc:title='" +
           title + "'/></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
}

std::string ITxt(const std::string& keyword, const std::string& text) {
    return PngChunk("iTXt", keyword + std::string(5, '\0') + text);
}

void Load(TPngMeta& r, const std::string& bytes) {
    TMemoryStream s(bytes);
    r.LoadFromStream(s);
}

}  // namespace

TEST(PngMeta, HeaderValuesByName) {
    TPngMeta r;
    Load(r, PngHead(1, 1, 0) + kEnd);
    EXPECT_EQ(Own(r, "ImageWidth"), "1");
    EXPECT_EQ(Own(r, "BitDepth"), "8");
    EXPECT_EQ(Own(r, "ColorType"), "Grayscale");
    EXPECT_EQ(Own(r, "Compression"), "Deflate/Inflate");
    EXPECT_EQ(Own(r, "Filter"), "Adaptive");
    EXPECT_EQ(Own(r, "Interlace"), "Noninterlaced");
    EXPECT_EQ(Own(r, "Duration"), "<none>");
    EXPECT_TRUE(r.FrameSizeStored);

    const struct { uint8_t type; const char* name; } types[] = {
        {2, "RGB"}, {3, "Palette"}, {4, "Grayscale with Alpha"}, {6, "RGB with Alpha"}, {5, "5"}};
    for (const auto& t : types) {
        TPngMeta p;
        Load(p, PngHead(4000000000u, 7, t.type) + kEnd);
        EXPECT_EQ(Own(p, "ColorType"), t.name);
        EXPECT_EQ(Own(p, "ImageWidth"), "4000000000");  // unsigned
    }
    std::string odd = PngHead(2, 2);
    odd[8 + 8 + 10] = 1;  // compression
    odd[8 + 8 + 11] = 2;  // filter
    odd[8 + 8 + 12] = 1;  // interlace
    TPngMeta o;
    Load(o, odd + kEnd);
    EXPECT_EQ(Own(o, "Compression"), "1");
    EXPECT_EQ(Own(o, "Filter"), "2");
    EXPECT_EQ(Own(o, "Interlace"), "Adam7 Interlace");
}

TEST(PngMeta, AnimationFramesPlaysAndDuration) {
    TPngMeta r;
    Load(r, PngHead(8, 8) + Actl(3, 0) + Fctl(1, 10) + Fctl(0, 0) + Fctl(1, 1000) + kEnd);
    EXPECT_EQ(Own(r, "FrameCount"), "3");
    EXPECT_EQ(Own(r, "Plays"), "infinite");
    EXPECT_EQ(Own(r, "Duration"), "0.1");

    TPngMeta z;  // a zero denominator counts as 100
    Load(z, PngHead(8, 8) + Actl(1, 2) + Fctl(1, 0) + kEnd);
    EXPECT_EQ(Own(z, "Plays"), "2");
    EXPECT_EQ(Own(z, "Duration"), "0.01");

    TPngMeta h;  // 1/3 s = 333.33 ms; 2.5 ms rounds to the even 2, twice
    Load(h, PngHead(8, 8) + Fctl(1, 3) + Fctl(1, 400) + Fctl(5, 2000) + kEnd);
    EXPECT_EQ(Own(h, "Duration"), "0.337");

    // The total is reset by every read.
    Load(z, PngHead(8, 8) + Fctl(1, 0) + kEnd);
    EXPECT_EQ(Own(z, "Duration"), "0.01");
}

TEST(PngMeta, XmpAndExifChunksBecomeChildren) {
    morvtest::TiffBuilder t(false);
    t.AddIfd();
    t.Ascii(0, 0x010F, "PngCam");
    TPngMeta r;
    Load(r, PngHead(8, 8) + ITxt("Comment\0\0\0\0\0\0\0\0\0\0", XmpPacket("Skipped")) +
                ITxt("XML:com.adobe.xmp", XmpPacket("Hello")) + PngChunk("eXIf", t.Build()) + kEnd);
    ASSERT_NE(r.FindChild<TXmp>(), nullptr);
    EXPECT_EQ(r.FindChild<TXmp>()->Priority, 2);
    EXPECT_EQ(r.GetValue("Title"), "Hello");
    ASSERT_NE(r.FindChild<TExif>(), nullptr);
    EXPECT_EQ(r.FindChild<TExif>()->Priority, 4);
    EXPECT_EQ(r.GetValue("Make"), "PngCam");

    // A short iTXt is passed over whole.
    TPngMeta s;
    Load(s, PngHead(8, 8) + ITxt("XML:com.adobe.xmp", "<x/>") + Actl(2, 1) + kEnd);
    EXPECT_EQ(s.FindChild<TXmp>(), nullptr);
    EXPECT_EQ(Own(s, "FrameCount"), "2");
}

TEST(PngMeta, DamagedFiles) {
    // Wrong CRCs are not checked: the values are read.
    TPngMeta crc;
    Load(crc, PngHead(5, 6, 2, false) + PngChunk("acTL", U32BE(4) + U32BE(0), false) + kEnd);
    EXPECT_EQ(Own(crc, "ImageWidth"), "5");
    EXPECT_EQ(Own(crc, "FrameCount"), "4");

    // Not a PNG, or too short for the signature: nothing, no error.
    for (const std::string bad : {std::string("\x89PNX\r\n\x1A\n", 8) + kEnd, std::string("\x89PNG", 4)}) {
        TPngMeta r;
        EXPECT_NO_THROW(Load(r, bad));
        EXPECT_EQ(r.Values.Count(), 0u);
    }

    // A chunk length past the end: the values read before it stay, nothing is
    // allocated for it and the read ends with a stream error.
    const std::string head = PngHead(9, 3);
    for (const std::string type : {"eXIf", "iTXt"}) {
        TPngMeta r;
        const std::string bytes = head + U32BE(0xFFFFFFF0u) + type + "XML:com.adobe.xmp" + std::string(40, 'x');
        EXPECT_THROW(Load(r, bytes), EReadError) << type;
        EXPECT_EQ(Own(r, "ImageWidth"), "9");
        EXPECT_TRUE(r.Children.Empty() || r.Children[0]->Values.Count() == 0);
    }
    // An unknown chunk past the end, and a file cut inside a chunk, just end the walk.
    TPngMeta skip;
    EXPECT_NO_THROW(Load(skip, head + U32BE(0x7FFFFFFF) + "abCD" + std::string(20, 'x')));
    EXPECT_EQ(Own(skip, "ImageHeight"), "3");
    TPngMeta cut;
    EXPECT_THROW(Load(cut, head.substr(0, 20)), EReadError);
    EXPECT_EQ(cut.Values.Count(), 0u);
}
