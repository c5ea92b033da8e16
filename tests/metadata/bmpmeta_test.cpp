// BMP and ICO readers on byte-level files.
#include <gtest/gtest.h>

#include "MetaBlockBuilders.h"
#include "MetaTestUtil.h"
#include "bmpmeta.h"
#include "icometa.h"

using namespace morv;
using morvtest::Own;
using morvtest::PutU16;
using morvtest::PutU32;

namespace {

// Lays down a 14-byte file header, the header size, then the dimensions: 16-bit fields for size
// 12, 32-bit for all others. The int32_t height keeps its sign through the cast, so -480 is stored
// as two's complement.
std::string Bmp(uint32_t headerSize, int32_t w, int32_t h) {
    std::string s = "BM" + std::string(12, '\0');
    PutU32(s, headerSize, false);
    if (headerSize == 12) {
        PutU16(s, static_cast<uint16_t>(w), false);
        PutU16(s, static_cast<uint16_t>(h), false);
    } else {
        PutU32(s, static_cast<uint32_t>(w), false);
        PutU32(s, static_cast<uint32_t>(h), false);
    }
    // Pads to the declared size: for 40, the 12 bytes already written plus 28 zeros.
    return s + std::string(headerSize > 12 ? headerSize - 12 : 0, '\0');
}

// Lets exceptions through, so callers can expect EReadError and still inspect the reader
// afterwards.
template <class T>
void Load(T& r, const std::string& bytes) {
    TMemoryStream s(bytes);
    r.LoadFromStream(s);
}

// A 6-byte header and one 16-byte entry per size; no image data follows, so the values can come
// only from the directory.
std::string Ico(uint16_t type, const std::vector<std::pair<uint8_t, uint8_t>>& sizes) {
    std::string s;
    PutU16(s, 0, false);
    PutU16(s, type, false);
    PutU16(s, static_cast<uint16_t>(sizes.size()), false);
    for (auto [w, h] : sizes) {
        s += static_cast<char>(w);
        s += static_cast<char>(h);
        s += std::string(14, '\0');
    }
    return s;
}

}  // namespace

TEST(BmpMeta, SizeByHeaderKind) {
    const struct { uint32_t header; int32_t w, h; const char* width; const char* height; } cases[] = {
        {40, 640, -480, "640", "-480"},    // top-down
        {12, 65535, 2, "65535", "2"},      // OS/2 core header: 16-bit sizes
        {64, 70000, 3, "70000", "3"},      // OS/2 2.x header: 32-bit sizes
        {16, 100000, 9, "100000", "9"},    // its short form
        {124, 0, 0, "0", "0"},             // 0 is stored too
    };
    for (const auto& c : cases) {
        TBmpMeta r;
        Load(r, Bmp(c.header, c.w, c.h));
        EXPECT_EQ(Own(r, "ImageWidth"), c.width) << c.header;
        EXPECT_EQ(Own(r, "ImageHeight"), c.height) << c.header;
        EXPECT_TRUE(r.FrameSizeStored);
    }
    TBmpMeta bad;
    Load(bad, "MB" + Bmp(40, 1, 1).substr(2));
    EXPECT_EQ(bad.Values.Count(), 0u);
    TBmpMeta cut;
    // 20 bytes end two bytes into the width field, and the failed read must leave no partial
    // values behind.
    EXPECT_THROW(Load(cut, Bmp(40, 1, 1).substr(0, 20)), EReadError);
    EXPECT_EQ(cut.Values.Count(), 0u);
}

TEST(IcoMeta, LargestAndSmallestEntries) {
    TIcoMeta r;
    // A stored 0 stands for 256, so {0, 0} is the largest entry, not the smallest.
    Load(r, Ico(1, {{16, 16}, {48, 48}, {0, 0}}));
    EXPECT_EQ(Own(r, "ImageCount"), "3");
    EXPECT_EQ(Own(r, "ImageWidth"), "256");
    EXPECT_EQ(Own(r, "ImageHeight"), "256");
    EXPECT_EQ(Own(r, "SmallestImageWidth"), "16");
    EXPECT_EQ(Own(r, "SmallestImageHeight"), "16");

    TIcoMeta cur;  // a cursor; the first entry is kept while no other beats it
    Load(cur, Ico(2, {{32, 16}, {24, 24}}));
    EXPECT_EQ(Own(cur, "ImageWidth"), "24");  // taller replaces
    EXPECT_EQ(Own(cur, "ImageHeight"), "24");
    EXPECT_EQ(Own(cur, "SmallestImageWidth"), "24");  // narrower replaces
    EXPECT_EQ(Own(cur, "SmallestImageHeight"), "24");

    // In turn: no entries, an unknown type 3, and a nonzero first byte. Each is ignored without an
    // exception.
    for (const std::string bad : {Ico(1, {}), Ico(3, {{16, 16}}), "\x01" + Ico(1, {{16, 16}}).substr(1)}) {
        TIcoMeta n;
        Load(n, bad);
        EXPECT_EQ(n.Values.Count(), 0u);
    }
    TIcoMeta cut;  // fewer entries than counted
    std::string bytes = Ico(1, {{16, 16}});
    // Byte 4 is the low byte of the count: nine entries announced, one present.
    bytes[4] = 9;
    EXPECT_THROW(Load(cut, bytes), EReadError);
    EXPECT_EQ(cut.Values.Count(), 0u);
}
