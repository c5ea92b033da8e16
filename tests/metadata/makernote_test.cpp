#include "makernote.h"

#include <gtest/gtest.h>

#include <memory>

#include "MetaBlockBuilders.h"
#include "MetaTestUtil.h"

using namespace morv;
using morvtest::Own;
using morvtest::TiffBuilder;

namespace {

// A Nikon type-3 maker note: "Nikon", zero, version, two zeros, then a TIFF
// structure whose offsets count from its own header (here big-endian).
std::string NikonNote(bool truncate = false) {
    TiffBuilder n(true);
    const int d = n.AddIfd();
    n.Ascii(d, 0x0004, "FINE   ");
    n.Ascii(d, 0x0005, "AUTO");
    n.Ascii(d, 0x0007, "AF-C  ");
    n.Long(d, 0x00A7, 1234);
    n.Short(d, 0x0112, 6);    // no Orientation in the maker note's table
    n.Long(d, 34665, 8);      // pointers are not followed inside the note
    n.Rational(d, 0x0086, 3, 2);
    std::string note = n.Build();
    if (truncate) note.resize(8 + 2 + 12 * 2 + 6);
    return std::string("Nikon\0\x02\x10\0\0", 10) + note;
}

// A little-endian EXIF block with the make, an Exif directory holding the
// white balance and the maker note.
std::string ExifWithNote(const std::string& make, const std::string& note) {
    TiffBuilder t(false);
    const int ifd0 = t.AddIfd();
    const int exifIfd = t.AddIfd();
    t.Ascii(ifd0, 0x010F, make);
    t.Pointer(ifd0, 34665, exifIfd);
    t.Short(exifIfd, 41987, 1);  // WhiteBalance Manual
    t.Undefined(exifIfd, 37500, note);
    t.Short(exifIfd, 0x9207, 2);  // after the note: still read
    return t.Build();
}

}  // namespace

TEST(MakerNote, NikonNoteIsReadIntoItsOwnChild) {
    TExif exif;
    TMemoryStream s(std::string("Exif\0\0", 6) + ExifWithNote("NIKON CORPORATION", NikonNote()));
    s.SetPosition(6);
    exif.LoadFromStream(s);

    TMakerNote* note = exif.FindChild<TMakerNote>();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->Priority, 6);
    EXPECT_EQ(note->FirstDirKind, edkMakerNote);
    EXPECT_TRUE(note->BigEndian);
    EXPECT_FALSE(exif.BigEndian);
    EXPECT_EQ(Own(*note, "quality"), "FINE");
    EXPECT_EQ(Own(*note, "whitebalance"), "AUTO");
    EXPECT_EQ(Own(*note, "focusmode"), "AF-C");
    EXPECT_EQ(Own(*note, "shuttercount"), "1234");
    EXPECT_EQ(Own(*note, "digitalzoom"), "1.5");
    EXPECT_EQ(Own(*note, "orientation"), "<none>");
    EXPECT_EQ(note->Values.Count(), 5u);
    EXPECT_TRUE(note->Children.Empty());

    // The EXIF's own value wins; keys only in the note come from the child.
    EXPECT_EQ(exif.GetValue("WhiteBalance"), "Manual");
    EXPECT_EQ(exif.GetValue("Quality"), "FINE");
    EXPECT_EQ(Own(exif, "meteringmode"), "Center-weighted average");
}

TEST(MakerNote, OnlyForNikon) {
    for (const char* make : {"Canon", "Nikkon", "A Nikon"}) {
        TExif exif;
        TMemoryStream s(ExifWithNote(make, NikonNote()));
        exif.LoadFromStream(s);
        EXPECT_TRUE(exif.Children.Empty()) << make;
        EXPECT_EQ(Own(exif, "meteringmode"), "Center-weighted average") << make;
    }
    TExif exif;
    TMemoryStream s(ExifWithNote("nikon", NikonNote()));
    exif.LoadFromStream(s);
    EXPECT_NE(exif.FindChild<TMakerNote>(), nullptr);
}

TEST(MakerNote, DamagedNoteEndsTheReadKeepingEarlierValues) {
    // A note without a TIFF header gives an empty child and the read goes on.
    {
        TExif exif;
        TMemoryStream s(ExifWithNote("NIKON", std::string("Nikon\0\x01\0\0\0", 10) + "garbage-bytes"));
        exif.LoadFromStream(s);
        TMakerNote* note = exif.FindChild<TMakerNote>();
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->Values.Count(), 0u);
        EXPECT_EQ(Own(exif, "meteringmode"), "Center-weighted average");
    }
    // A note cut inside its directory raises; what was read before stays.
    {
        TExif exif;
        TMemoryStream s(ExifWithNote("NIKON", NikonNote(true)));
        EXPECT_THROW(exif.LoadFromStream(s), EReadError);
        EXPECT_EQ(Own(exif, "make"), "NIKON");
        EXPECT_EQ(Own(exif, "whitebalance"), "Manual");
        EXPECT_EQ(Own(exif, "meteringmode"), "<none>");
        EXPECT_NE(exif.FindChild<TMakerNote>(), nullptr);
    }
}
