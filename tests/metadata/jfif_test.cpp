#include "jfif.h"

#include <gtest/gtest.h>

#include "MetaBlockBuilders.h"
#include "MetaTestUtil.h"
#include "TestUtil.h"

using namespace morv;
using morvtest::Own;

namespace {

// The JFIF header as it follows "JFIF" and its zero.
std::string Header(uint8_t major, uint8_t minor, uint8_t unit, uint16_t x, uint16_t y, uint8_t tw = 0,
                   uint8_t th = 0) {
    // Nine bytes in all: version, unit, two 16-bit densities with the high byte first, and the
    // thumbnail's width and height.
    std::string s;
    s += static_cast<char>(major);
    s += static_cast<char>(minor);
    s += static_cast<char>(unit);
    s += morvtest::U16BE(x) + morvtest::U16BE(y);
    s += static_cast<char>(tw);
    s += static_cast<char>(th);
    return s;
}

}  // namespace

// The minor version is written with two digits, so 1 and 2 become "1.02" while 2 and 10 become
// "2.10". Major version 0, unit 3, a density of 0 and a thumbnail width of 0 store no value.
TEST(Jfif, HeaderValues) {
    struct Case {
        std::string header;
        const char* version;
        const char* unit;
        const char* x;
        const char* y;
        const char* thumbWidth;
    } cases[] = {
        {Header(1, 1, 1, 72, 72), "1.01", "inches", "72", "72", "<none>"},
        {Header(1, 2, 0, 1, 1), "1.02", "None", "1", "1", "<none>"},
        {Header(2, 10, 2, 300, 0, 16, 9), "2.10", "cm", "300", "<none>", "16"},
        {Header(0, 5, 3, 65535, 96), "<none>", "<none>", "65535", "96", "<none>"},
    };
    for (const Case& c : cases) {
        TJFIF jfif;
        TMemoryStream s(c.header + std::string(48, '\x7F'));  // thumbnail pixels
        jfif.LoadFromStream(s);
        EXPECT_EQ(Own(jfif, "jfifversion"), c.version);
        EXPECT_EQ(Own(jfif, "resolutionunit"), c.unit);
        EXPECT_EQ(Own(jfif, "xresolution"), c.x);
        EXPECT_EQ(Own(jfif, "yresolution"), c.y);
        EXPECT_EQ(Own(jfif, "thumbnailwidth"), c.thumbWidth);
    }
}

TEST(Jfif, ShortBodyRaises) {
    TJFIF jfif;
    // Six of the nine bytes end in the middle of the vertical density. The count of 0 shows that
    // the version and unit, though complete, were not stored before the error.
    TMemoryStream s(Header(1, 1, 1, 72, 72).substr(0, 6));
    EXPECT_THROW(jfif.LoadFromStream(s), EReadError);
    EXPECT_EQ(jfif.Values.Count(), 0u);
}

TEST(Jfif, AgreesWithExifTool) {
    if (!morvtest::HaveTools()) GTEST_SKIP() << "exiftool or convert missing";
    morvtest::TempDir dir;
    const std::string file = dir / "photo.jpg";
    // Two different densities, so that exchanging the axes would be noticed.
    ASSERT_EQ(system(("convert -size 8x8 xc:red -units PixelsPerInch -density 150x75 '" + file + "'").c_str()), 0);
    const std::string body = morvtest::FindSegment(morvtest::ReadFile(file), std::string("JFIF\0", 5));
    ASSERT_FALSE(body.empty());
    TJFIF jfif;
    TMemoryStream s(body);
    s.SetPosition(5);
    jfif.LoadFromStream(s);
    EXPECT_EQ(jfif.GetValue("ResolutionUnit"), "inches");
    EXPECT_EQ(jfif.GetValue("XResolution"), "150");
    EXPECT_EQ(jfif.GetValue("YResolution"), "75");
    // The minor version is left open, as it depends on the program that wrote the file.
    EXPECT_EQ(jfif.GetValue("JFIFVersion").substr(0, 2), "1.");
}
