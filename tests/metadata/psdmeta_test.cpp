// Photoshop reader on byte-level files.
#include <gtest/gtest.h>

#include "MetaBlockBuilders.h"
#include "MetaTestUtil.h"
#include "exif.h"
#include "iptc.h"
#include "psdmeta.h"
#include "xmp.h"

using namespace morv;
using morvtest::IptcDataset;
using morvtest::Own;
using morvtest::PhotoshopResource;
using morvtest::U16BE;
using morvtest::U32BE;

namespace {

// The file stores the height before the width, the reverse of the parameters. The fixed header is
// 26 bytes long (4 + 2 + 6 + 2 + 4 + 4 + 2 + 2), followed by the colour mode data with its length.
// DamagedResources cuts at byte 26 to put in another length.
std::string PsdHead(uint32_t width, uint32_t height, uint16_t mode) {
    return "8BPS" + U16BE(1) + std::string(6, '\0') + U16BE(3) + U32BE(height) + U32BE(width) + U16BE(8) +
           U16BE(mode) + U32BE(4) + "cmap";
}

std::string Psd(uint32_t width, uint32_t height, uint16_t mode, const std::string& resources) {
    return PsdHead(width, height, mode) + U32BE(static_cast<uint32_t>(resources.size())) + resources +
           U32BE(0) + std::string(16, '\0');
}

void Load(TPsdMeta& r, const std::string& bytes) {
    TMemoryStream s(bytes);
    r.LoadFromStream(s);
}

const char kXmp[] =
    "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
    "<rdf:Description xmlns:dc='http://purl.org/dc/elements/1.1/' dc:title='PsdTitle'/></rdf:RDF></x:xmpmeta>";

}  // namespace

TEST(PsdMeta, HeaderValues) {
    TPsdMeta r;
    Load(r, Psd(1920, 1080, 3, ""));
    EXPECT_EQ(Own(r, "ImageWidth"), "1920");
    EXPECT_EQ(Own(r, "ImageHeight"), "1080");
    EXPECT_EQ(Own(r, "ColorMode"), "RGB");
    EXPECT_TRUE(r.FrameSizeStored);
    const struct { uint16_t mode; const char* name; } modes[] = {
        {0, "Bitmap"}, {1, "Grayscale"}, {2, "Indexed"}, {4, "CMYK"}, {7, "Multichannel"},
        {8, "Duotone"}, {9, "Lab"}, {5, "<none>"}, {6, "<none>"}};
    // Modes 5 and 6 have no name and store no value at all, not even the number.
    for (const auto& m : modes) {
        TPsdMeta p;
        Load(p, Psd(1, 1, m.mode, ""));
        EXPECT_EQ(Own(p, "ColorMode"), m.name);
    }
    // A version other than 1, a wrong signature and a file shorter than the signature are all
    // treated as foreign files: no values and no exception.
    for (const std::string bad : {"8BPS" + U16BE(2) + std::string(40, '\0'), "8BPX" + U16BE(1) + std::string(40, '\0'),
                                  std::string("8BP")}) {
        TPsdMeta p;
        EXPECT_NO_THROW(Load(p, bad));
        EXPECT_EQ(p.Values.Count(), 0u);
    }
}

TEST(PsdMeta, ResourcesGoToChildren) {
    morvtest::TiffBuilder t(true);
    t.AddIfd();
    t.Ascii(0, 0x010F, "PsdCam");
    // A resource with a name ("ab": length byte + 2 characters, padded to 4) and
    // an odd data size.
    std::string named = "8BIM" + U16BE(0x03ED) + std::string("\x02" "ab\0", 4) + U32BE(3) + "xyz" + '\0';
    // The named resource stands between the IPTC block and the other two on purpose: if its name
    // or its odd data size were padded wrongly, the walk would lose its place and the XMP and EXIF
    // children would not appear. It makes no child itself, so the count is three.
    const std::string res = PhotoshopResource(0x0404, IptcDataset(2, 5, "PsdObject")) + named +
                            PhotoshopResource(0x0424, kXmp) + PhotoshopResource(0x0422, t.Build());
    TPsdMeta r;
    Load(r, Psd(10, 20, 3, res));
    ASSERT_EQ(r.Children.Count(), 3u);
    EXPECT_EQ(r.FindChild<TXmp>()->Priority, 2);
    EXPECT_EQ(r.FindChild<TExif>()->Priority, 4);
    EXPECT_EQ(r.FindChild<TIptc>()->Priority, 5);
    EXPECT_EQ(r.GetValue("Title"), "PsdTitle");
    EXPECT_EQ(r.GetValue("ObjectName"), "PsdObject");
    EXPECT_EQ(r.GetValue("Make"), "PsdCam");

    // The walk stops at the first block that is not 8BIM.
    TPsdMeta stop;
    // Taking off the first four characters and putting 8BIX in front spoils only the signature.
    // The XMP block is otherwise intact, so its absence is due to the stop.
    Load(stop, Psd(10, 20, 3, PhotoshopResource(0x0404, IptcDataset(2, 5, "One")) + "8BIX" +
                                  PhotoshopResource(0x0424, kXmp).substr(4)));
    EXPECT_NE(stop.FindChild<TIptc>(), nullptr);
    EXPECT_EQ(stop.FindChild<TXmp>(), nullptr);
}

TEST(PsdMeta, DamagedResources) {
    // A resource size past the end: header values stay, nothing is allocated.
    TPsdMeta big;
    // The section claims 100 bytes and the resource inside it almost 4 GiB. The header values are
    // stored before the resources are read, so they survive the exception.
    EXPECT_THROW(Load(big, PsdHead(7, 8, 3) + U32BE(100) + "8BIM" + U16BE(0x0424) + std::string(2, '\0') +
                               U32BE(0xFFFFFFF0u) + std::string(60, 'x')),
                 EReadError);
    EXPECT_EQ(Own(big, "ImageWidth"), "7");
    // Colour mode data past the end ends the read quietly or with a stream error.
    TPsdMeta cmap;
    try {
        // The first 26 bytes keep the header whole, and the new length replaces the colour mode
        // data. Both ways of ending are accepted; what counts is that the colour mode is already
        // stored.
        Load(cmap, PsdHead(7, 8, 3).substr(0, 26) + U32BE(0x7FFFFFFF));
    } catch (const EReadError&) {
    }
    EXPECT_EQ(Own(cmap, "ColorMode"), "RGB");
    EXPECT_TRUE(cmap.Children.Empty());
}
