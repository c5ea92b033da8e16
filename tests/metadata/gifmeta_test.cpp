// GIF reader on byte-level files.
#include <gtest/gtest.h>

#include "MetaTestUtil.h"
#include "gifmeta.h"
#include "xmp.h"

using namespace morv;
using morvtest::Own;

namespace {

std::string Le16(uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }

// Header and logical screen; a global colour table of 2^(n+1) entries when n >= 0.
std::string GifHead(const std::string& version, uint16_t w, uint16_t h, int tableBits = -1) {
    std::string s = "GIF" + version + Le16(w) + Le16(h);
    s += static_cast<char>(tableBits >= 0 ? 0x80 | tableBits : 0);
    s += std::string(2, '\0');
    if (tableBits >= 0) s += std::string(3u << (tableBits + 1), '\x11');
    return s;
}

std::string Gce(uint16_t delay) { return std::string("\x21\xF9\x04\x00", 4) + Le16(delay) + std::string(2, '\0'); }

// An image with an optional local colour table and one data sub-block.
std::string Image(int tableBits = -1) {
    std::string s = "\x2C" + std::string(8, '\0');
    s += static_cast<char>(tableBits >= 0 ? 0x80 | tableBits : 0);
    if (tableBits >= 0) s += std::string(3u << (tableBits + 1), '\x2C');  // bytes that look like blocks
    s += "\x02\x03\x2A\x3B\x21";                                          // code size, sub-block of 3
    s += '\0';
    return s;
}

void Load(TGifMeta& r, const std::string& bytes) {
    TMemoryStream s(bytes);
    r.LoadFromStream(s);
}

}  // namespace

TEST(GifMeta, Version87aStoresTheScreenOnly) {
    TGifMeta r;
    Load(r, GifHead("87a", 300, 200, 1) + Gce(10) + Image() + ";");
    EXPECT_EQ(r.Values.Count(), 4u);
    EXPECT_EQ(Own(r, "GIFVersion"), "87a");
    EXPECT_EQ(Own(r, "ImageWidth"), "300");
    EXPECT_EQ(Own(r, "ImageHeight"), "200");
    EXPECT_EQ(Own(r, "HasColorMap"), "1");
    EXPECT_TRUE(r.FrameSizeStored);
}

TEST(GifMeta, FramesAndDelaysOf89a) {
    TGifMeta none;
    Load(none, GifHead("89a", 1, 1) + Image() + ";");
    EXPECT_EQ(Own(none, "HasColorMap"), "0");
    EXPECT_EQ(Own(none, "FrameCount"), "0");
    EXPECT_EQ(Own(none, "Duration"), "0");

    TGifMeta anim;
    std::string body = GifHead("89a", 4, 4, 2);
    for (int i = 0; i < 4; ++i) body += Gce(10) + Image(i == 1 ? 7 : -1);
    // An unknown extension with sub-blocks and a zero delay frame.
    body += "\x21\x01\x03" "abc" + std::string(1, '\0') + Gce(0) + Image() + ";";
    Load(anim, body);
    EXPECT_EQ(Own(anim, "FrameCount"), "5");
    EXPECT_EQ(Own(anim, "Duration"), "0.4");
}

TEST(GifMeta, XmpApplicationExtension) {
    const std::string packet =
        "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
        "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
        "xmlns:dc='http://purl.org/dc/elements/1.1/' dc:title='GifTitle'/></rdf:RDF></x:xmpmeta>"
        "<?xpacket end='w'?>";
    // The format's "magic trailer": 0x01, 0xFF down to 0x00, then the chain's end.
    std::string trailer = "\x01";
    for (int b = 0xFF; b >= 0; --b) trailer += static_cast<char>(b);
    TGifMeta r;
    Load(r, GifHead("89a", 2, 2) + "\x21\xFF\x0B" "XMP DataXMP" + packet + trailer + std::string(1, '\0') + Gce(7) +
                Image() + ";");
    ASSERT_NE(r.FindChild<TXmp>(), nullptr);
    EXPECT_EQ(r.FindChild<TXmp>()->Priority, 2);
    EXPECT_EQ(r.GetValue("Title"), "GifTitle");
    EXPECT_EQ(Own(r, "FrameCount"), "1");
    EXPECT_EQ(Own(r, "Duration"), "0.07");
}

TEST(GifMeta, BadInput) {
    for (const std::string bad : {std::string("GIF88a"), std::string("GIF8"), std::string("JIF89a\1\0\1\0\0\0\0", 13)}) {
        TGifMeta r;
        EXPECT_NO_THROW(Load(r, bad));
        EXPECT_EQ(r.Values.Count(), 0u);
    }
    const struct { std::string body; const char* message; } cases[] = {
        {"\x2A", "Unknown BlockIdentifier: 0x2A"},
        {"\x21\xF9\x05", "Error reading extension size. Expected 4 but got 5"},
        {"\x21\xFF\x0A", "Error reading extension size. Expected 11 but got 10"},
    };
    for (const auto& c : cases) {
        TGifMeta r;
        try {
            Load(r, GifHead("89a", 6, 5) + c.body);
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const EGifError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(Own(r, "ImageWidth"), "6");  // values before the failure stay
        EXPECT_EQ(Own(r, "FrameCount"), "<none>");
    }
    // Cut inside the screen descriptor, inside a frame and in a sub-block.
    TGifMeta screen;
    EXPECT_THROW(Load(screen, GifHead("89a", 6, 5).substr(0, 9)), EReadError);
    EXPECT_EQ(Own(screen, "GIFVersion"), "89a");
    TGifMeta frame;
    EXPECT_THROW(Load(frame, GifHead("89a", 6, 5) + Gce(5).substr(0, 5)), EReadError);
    TGifMeta sub;  // a sub-block longer than the file just ends the walk
    EXPECT_NO_THROW(Load(sub, GifHead("89a", 6, 5) + Gce(5) + "\x2C" + std::string(9, '\0') + "\x02\xFF"));
    EXPECT_EQ(Own(sub, "FrameCount"), "1");
    TGifMeta xmp;  // XMP runs past the end
    EXPECT_THROW(Load(xmp, GifHead("89a", 6, 5) + "\x21\xFF\x0B" "XMP DataXMP" "\x7F" "abc"), EReadError);
}
