#include "exif.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>

#include "MetaBlockBuilders.h"
#include "MetaTestUtil.h"
#include "TestUtil.h"
#include "iptc.h"
#include "makernote.h"
#include "xmp.h"

using namespace morv;
using morvtest::HaveTools;
using morvtest::Own;
using morvtest::RunCapture;
using morvtest::TiffBuilder;

namespace {

// Loads a block that starts after `prefix` bytes of the stream.
std::unique_ptr<TExif> LoadExif(const std::string& block, uint16_t altMagic = 0,
                                const std::string& prefix = "") {
    // AltMagic has to be set before the load, because it decides which header is accepted. An
    // exception from the load passes through here and destroys the object, so this helper only
    // suits input that must load without an error. The stream is local, so the caller gets the
    // object after its stream is gone.
    auto exif = std::make_unique<TExif>();
    exif->AltMagic = altMagic;
    TMemoryStream stream(prefix + block);
    // The position at the time of the call is where the TIFF header is expected, and offsets
    // inside the block count from there and not from the start of the stream.
    stream.SetPosition(static_cast<int64_t>(prefix.size()));
    exif->LoadFromStream(stream);
    return exif;
}


// A block with the usual main, Exif and thumbnail entries.
std::string SampleBlock(bool be) {
    TiffBuilder t(be);
    const int ifd0 = t.AddIfd();
    const int exifIfd = t.AddIfd();
    const int ifd1 = t.AddIfd();
    // IFD1 is reached through the next-directory link of IFD0, while the Exif directory is reached
    // through the pointer entry 34665.
    t.SetNext(ifd0, ifd1);
    t.Ascii(ifd0, 0x010F, "Canon");
    t.Ascii(ifd0, 0x0110, "EOS R5 Mark");
    t.Short(ifd0, 0x0112, 6);
    t.Short(ifd0, 0x0102, 8);
    t.Rational(ifd0, 0x011A, 72, 1);
    t.Short(ifd0, 0x0128, 2);
    // A text of blanks only counts as no value, so "artist" has to stay absent.
    t.Ascii(ifd0, 0x013B, "   ");
    t.Bytes(ifd0, 0x9C9B, std::string("T\0i\0t\0l\0e\0\0\0", 12));  // XPTitle
    t.Pointer(ifd0, 34665, exifIfd);
    t.Rational(exifIfd, 0x829A, 1, 8);
    t.Rational(exifIfd, 0x829D, 28, 10);
    t.Undefined(exifIfd, 0x9000, "0232");
    t.Ascii(exifIfd, 0x9003, "2021:07:04 10:20:30");
    t.Short(exifIfd, 0x9209, 0x10);
    // The value is a base-2 exponent: 664/100 = 6.64 and 2^6.64 is about 99.7, which gives the
    // text "1/100".
    t.SRational(exifIfd, 0x9201, 664, 100);
    // Also an exponent, but halved: 2^(5/2) = 5.657, shown with one decimal as "5.7".
    t.Rational(exifIfd, 0x9202, 5, 1);
    t.SRational(exifIfd, 0x9204, -1, 3);
    // The explicit length of 13 keeps the zero bytes: 8 bytes of character code, then "Hello".
    // Without it the string would end at the first zero.
    t.Undefined(exifIfd, 0x9286, std::string("ASCII\0\0\0Hello", 13));
    t.Short(exifIfd, 0x8827, 400);
    t.Utf8(exifIfd, 0xA434, "Objektiv \xC3\xA4");
    t.Short(ifd1, 0x0112, 1);
    // Compression 5 has no text in the table, so it leaves no value; EnumeratedValues checks the
    // same number on its own.
    t.Short(ifd1, 0x0103, 5);
    // The block ends long before offset 2000. The range is still expected to be kept as given,
    // unlike the Panasonic preview range, which is dropped when it passes the end.
    t.Long(ifd1, 513, 2000);
    t.Long(ifd1, 514, 1234);
    return t.Build();
}

}  // namespace

// The parameter is the byte order handed to TiffBuilder: true for big endian ("MM"), false for
// little endian ("II").
class ExifByteOrder : public ::testing::TestWithParam<bool> {};

TEST_P(ExifByteOrder, ReadsMainExifAndThumbnailEntries) {
    const bool be = GetParam();
    // The header sits 6 bytes into the stream, as in a JPEG APP1 body.
    auto exif = LoadExif(SampleBlock(be), 0, std::string("Exif\0\0", 6));
    EXPECT_EQ(exif->BigEndian, be);
    EXPECT_EQ(exif->BaseOffset, 6);
    EXPECT_EQ(Own(*exif, "make"), "Canon");
    EXPECT_EQ(Own(*exif, "model"), "EOS R5 Mark");
    EXPECT_EQ(Own(*exif, "orientation"), "Rotate 90 CW");  // IFD0 wins over IFD1
    EXPECT_EQ(Own(*exif, "bitspersample"), "8");
    EXPECT_EQ(Own(*exif, "xresolution"), "72");
    EXPECT_EQ(Own(*exif, "resolutionunit"), "inches");
    EXPECT_EQ(Own(*exif, "artist"), "<none>");
    // 1/8 = 0.125 is rounded half away from zero to two decimals; rounding to even would give
    // 0.12.
    EXPECT_EQ(Own(*exif, "exposuretime"), "0.13");
    EXPECT_EQ(Own(*exif, "fnumber"), "2.8");
    EXPECT_EQ(Own(*exif, "exifversion"), "0232");
    EXPECT_EQ(Own(*exif, "datetimeoriginal"), "2021:07:04 10:20:30");
    EXPECT_EQ(Own(*exif, "flash"), "Off, Did not fire");
    EXPECT_EQ(Own(*exif, "shutterspeedvalue"), "1/100");
    EXPECT_EQ(Own(*exif, "aperturevalue"), "5.7");
    EXPECT_EQ(Own(*exif, "exposurebiasvalue"), "-0.33");
    EXPECT_EQ(Own(*exif, "photographicsensitivity"), "400");
    EXPECT_EQ(Own(*exif, "lensmodel"), "Objektiv \xC3\xA4");
    // The values checked so far are the 16 counted below: six from the main directory and ten from
    // the Exif directory. The blank artist, the user comment and the unnamed compression add
    // nothing.
    EXPECT_EQ(Own(*exif, "usercomment"), "<none>");
    EXPECT_EQ(Own(*exif, "compression"), "<none>");
    // Nothing for the XP tag, the pointers and the thumbnail entries.
    EXPECT_EQ(exif->Values.Count(), 16u);
    // Stream position of the thumbnail: the header at 6 plus the stored offset 2000. The length
    // needs no such shift.
    EXPECT_EQ(exif->EmbeddedOffset, 2006);
    EXPECT_EQ(exif->EmbeddedLength, 1234);
    EXPECT_TRUE(exif->Children.Empty());
}

TEST_P(ExifByteOrder, ReadsGpsDirectory) {
    const bool be = GetParam();
    TiffBuilder t(be);
    const int ifd0 = t.AddIfd();
    const int gps = t.AddIfd();
    t.Pointer(ifd0, 34853, gps);
    // Four version bytes are stored, but only the first one ends up in the value, hence "2".
    t.Bytes(gps, 0, std::string("\x02\x03\x00\x00", 4));
    t.Ascii(gps, 1, "N");
    // Each part is a fraction of its own: 48/1 degrees, 51/1 minutes and 2456/100 = 24.56 seconds.
    // The letter from tag 1 is appended to the finished text and is also kept under its own key.
    t.Rationals(gps, 2, {{48, 1}, {51, 1}, {2456, 100}});
    t.Ascii(gps, 3, "W");
    t.Rationals(gps, 4, {{2, 1}, {21, 1}, {36, 10}});
    t.Rational(gps, 6, 1234, 10);
    // The parts are joined with colons and without zero padding, so 3 minutes gives "14:3:25" and
    // not "14:03:25".
    t.Rationals(gps, 7, {{14, 1}, {3, 1}, {25, 1}});
    t.Ascii(gps, 29, "2021:07:04");
    t.Rational(gps, 31, 5, 4);
    t.Short(gps, 0x0112, 6);  // main-table tags mean nothing here
    auto exif = LoadExif(t.Build());
    EXPECT_EQ(Own(*exif, "gpsversionid"), "2");
    EXPECT_EQ(Own(*exif, "gpslatitude"), "48 deg 51' 24.56\" N");
    EXPECT_EQ(Own(*exif, "gpslongitude"), "2 deg 21' 3.6\" W");
    EXPECT_EQ(Own(*exif, "gpslatituderef"), "N");
    EXPECT_EQ(Own(*exif, "gpsaltitude"), "123.4");
    EXPECT_EQ(Own(*exif, "gpstimestamp"), "14:3:25");
    EXPECT_EQ(Own(*exif, "gpsdatestamp"), "2021:07:04");
    EXPECT_EQ(Own(*exif, "gpshpositioningerror"), "1.25");
    EXPECT_EQ(Own(*exif, "orientation"), "<none>");

    // The same directory again (a second EXIF segment): each coordinate keeps its
    // one reference.
    TMemoryStream again(t.Build());
    // Loading into the same object again must not append the reference a second time, which would
    // give a text ending in "N N".
    exif->LoadFromStream(again);
    EXPECT_EQ(Own(*exif, "gpslatitude"), "48 deg 51' 24.56\" N");
    EXPECT_EQ(Own(*exif, "gpslongitude"), "2 deg 21' 3.6\" W");
}

INSTANTIATE_TEST_SUITE_P(BothOrders, ExifByteOrder, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "MM" : "II"; });

// Each case puts a single SHORT into IFD0 of a fresh block, so no value can leak from one case to
// the next. Exif tags such as 37383 are read there too, without an Exif directory. A number
// missing from its table must give no value at all, not the bare number.
TEST(Exif, EnumeratedValues) {
    struct Case {
        uint16_t tag;
        uint16_t number;
        const char* key;
        const char* expected;  // nullptr: no value
    } cases[] = {
        {259, 6, "compression", "JPEG"},
        {259, 5, "compression", nullptr},
        {296, 3, "resolutionunit", "cm"},
        {40961, 65535, "colorspace", "Uncalibrated"},
        {34850, 3, "exposureprogram", "Aperture-priority AE"},
        {34864, 7, "sensitivitytype",
         "Standard Output Sensitivity, Recommended Exposure Index and ISO Speed"},
        {37383, 255, "meteringmode", "Other"},
        {37384, 24, "lightsource", "ISO Studio Tungsten"},
        {37384, 5, "lightsource", nullptr},
        {37385, 0x02, "flash", nullptr},
        {37385, 0x5F, "flash", "Auto, Fired, Red-eye reduction, Return detected"},
        {41495, 2, "sensingmethod", "One-chip color area"},
        {41728, 3, "filesource", "Digital Camera"},
        {41986, 2, "exposuremode", "Auto bracket"},
        {41987, 1, "whitebalance", "Manual"},
        {41990, 3, "scenecapturetype", "Night"},
        {41991, 4, "gaincontrol", "High gain down"},
        {41993, 2, "saturation", "High"},
        {41488, 5, "focalplaneresolutionunit", "um"},
        {42080, 1, "compositeimage", "non-composite image"},
        {274, 8, "orientation", "Rotate 270 CW"},
        {274, 9, "orientation", nullptr},
    };
    // Flash 0x5F shows how the bits combine: 0x01 fired, 0x06 return detected, 0x18 auto and 0x40
    // red-eye reduction. 0x02 alone is not a listed combination and gives nothing.
    for (const Case& c : cases) {
        TiffBuilder t(false);
        const int ifd0 = t.AddIfd();
        t.Short(ifd0, c.tag, c.number);
        auto exif = LoadExif(t.Build());
        EXPECT_EQ(Own(*exif, c.key), c.expected ? c.expected : "<none>")
            << "tag " << c.tag << " number " << c.number;
    }
}

// Two formatters are covered. ExifFormatFloat rounds to a fixed number of decimals and drops
// trailing zeros; ExifFloatText keeps up to 15 significant digits.
TEST(Exif, NumberTexts) {
    struct Case {
        double value;
        int decimals;
        const char* expected;
    } fixed[] = {
        {1.0 / 250, 2, "0"},  {0.125, 2, "0.13"},    {2.8, 2, "2.8"},       {2.675, 2, "2.68"},
        {0.995, 2, "1"},      {-1.0 / 3, 2, "-0.33"}, {-0.001, 2, "0"},      {123.4, 2, "123.4"},
        {5.656854, 1, "5.7"}, {0.05, 1, "0.1"},       {1e20, 2, "100000000000000000000"},
        {1.0 / 0.0, 2, "INF"},
    };
    // 2.675 and 0.995 are stored as doubles slightly below those decimals, so a plain "%.2f" would
    // give 2.67 and 0.99; the expected texts round the decimal value as written. A result that
    // rounds to zero loses its minus sign, and 1e20 is written out without an exponent.
    for (const Case& c : fixed)
        EXPECT_EQ(ExifFormatFloat(c.value, c.decimals), c.expected) << c.value;
    EXPECT_EQ(ExifFloatText(24.56), "24.56");
    EXPECT_EQ(ExifFloatText(48), "48");
    EXPECT_EQ(ExifFloatText(1.0 / 3), "0.333333333333333");
    // The exponent has no leading zero, unlike printf, which would write "e-07".
    EXPECT_EQ(ExifFloatText(1.5e-7), "1.5E-7");
    EXPECT_EQ(ExifFloatText(std::nan("")), "NAN");
}

TEST(Exif, ZeroDenominatorAndOddShutterValues) {
    TiffBuilder t(false);
    const int ifd0 = t.AddIfd();
    t.Rational(ifd0, 0x829D, 5, 0);        // FNumber 5/0
    t.SRational(ifd0, 0x9201, 100000, 1);  // 2^100000 does not fit a number
    t.Long(ifd0, 0x9202, 3);               // not a rational: aperture of 0.0
    auto exif = LoadExif(t.Build());
    // A zero denominator gives infinity, and that is stored as text. The shutter value is treated
    // differently: when its power overflows, the entry is left out.
    EXPECT_EQ(Own(*exif, "fnumber"), "INF");
    EXPECT_EQ(Own(*exif, "shutterspeedvalue"), "<none>");
    // An aperture exponent of 0 gives 2^0 = 1.
    EXPECT_EQ(Own(*exif, "aperturevalue"), "1");
}

TEST(Exif, HeaderAcceptance) {
    // Builds a valid block first and then overwrites the two mark bytes and the directory offset,
    // so each case differs from a good header only in the fields under test. The first mark letter
    // picks the byte order, so "IM" is a little-endian block with a mixed mark.
    auto header = [](const char* mark, uint16_t magic, uint32_t offset) {
        TiffBuilder t(mark[0] == 'M', magic);
        const int ifd0 = t.AddIfd();
        t.Ascii(ifd0, 0x010F, "Make");
        std::string b = t.Build();
        b[0] = mark[0];
        b[1] = mark[1];
        std::string off;
        morvtest::PutU32(off, offset, mark[0] == 'M');
        // Bytes 4 to 7 hold the offset of the first directory. Four bytes replace four, so the
        // directory itself stays at 8. An offset of 7 would point into the header and is refused.
        b.replace(4, 4, off);
        return b;
    };
    struct Case {
        std::string block;
        uint16_t altMagic;
        bool read;
    } cases[] = {
        {header("II", 42, 8), 0, true},
        {header("MM", 42, 8), 42, true},
        {header("IM", 42, 8), 0, false},
        {header("II", 43, 8), 0, false},
        {header("II", 42, 7), 0, false},
        {header("II", 0, 8), 0, false},  // 0 is no second magic
        {header("II", 85, 8), 0, false},
        {header("II", 20306, 8), 20306, true},
        {header("MM", 20306, 8), 85, false},
        {"I", 0, false},
        {"", 0, false},
    };
    for (const Case& c : cases) {
        // A refused header raises no error; it only leaves the object without values, so a missing
        // "make" is the sign of refusal. The other magic has to match AltMagic exactly: 20306 is
        // refused when 85 is set.
        auto exif = LoadExif(c.block, c.altMagic);
        EXPECT_EQ(Own(*exif, "make") == "Make", c.read) << c.block.size() << " " << c.altMagic;
    }
}

// With magic 85 the first directory is read with a different tag table, while the directory linked
// after it uses the main table again. That is why "imagewidth" is 160 from IFD1 and not 999 from
// IFD0, and why tag 2 counts only in IFD0.
TEST(Exif, PanasonicRawFirstDirectory) {
    TiffBuilder t(false, 85);
    const int ifd0 = t.AddIfd();
    const int ifd1 = t.AddIfd();
    t.SetNext(ifd0, ifd1);
    t.Undefined(ifd0, 1, "0310");
    t.Short(ifd0, 2, 5200);
    t.Ascii(ifd0, 0x010F, "Panasonic");
    t.Short(ifd0, 0x0112, 3);
    t.Short(ifd0, 0x0100, 999);  // ImageWidth is not a Panasonic raw tag
    t.Undefined(ifd0, 46, std::string(64, 'J'));
    t.Short(ifd1, 0x0100, 160);
    t.Short(ifd1, 2, 1);  // not a main-table tag
    const std::string block = t.Build();
    auto exif = LoadExif(block, 85);
    EXPECT_EQ(Own(*exif, "panasonicrawversion"), "0310");
    EXPECT_EQ(Own(*exif, "sensorwidth"), "5200");
    EXPECT_EQ(Own(*exif, "make"), "Panasonic");
    EXPECT_EQ(Own(*exif, "orientation"), "Rotate 180");
    EXPECT_EQ(Own(*exif, "imagewidth"), "160");
    EXPECT_EQ(exif->EmbeddedLength, 64);
    // The block starts at stream position 0, so the stored stream offset can be used directly as
    // an index into the block.
    EXPECT_EQ(block.substr(static_cast<size_t>(exif->EmbeddedOffset), 64), std::string(64, 'J'));

    // A preview that reaches past the end sets no range.
    TiffBuilder bad(false, 85);
    // Offset 20 lies inside this one-entry block, but 20 + 1000 does not, so the start alone is
    // not enough to accept the range.
    bad.Raw(bad.AddIfd(), 46, 7, 1000, 20);
    auto exif2 = LoadExif(bad.Build(), 85);
    EXPECT_EQ(exif2->EmbeddedOffset, 0);
    EXPECT_EQ(exif2->EmbeddedLength, 0);
}

TEST(Exif, DirectoryLoopsAreReadOnce) {
    // IFD0 -> Exif -> (Exif pointer to IFD0, GPS pointer to itself), IFD1 = IFD0.
    TiffBuilder t(true);
    const int ifd0 = t.AddIfd();
    const int exifIfd = t.AddIfd();
    t.SetNext(ifd0, ifd0);
    t.Ascii(ifd0, 0x010F, "Loop");
    t.Pointer(ifd0, 34665, exifIfd);
    // Both pointers here use tag 34665: one leads back to the directory that led here, the next to
    // this directory itself. Following either one again would never end.
    t.Pointer(exifIfd, 34665, ifd0);
    t.Pointer(exifIfd, 34665, exifIfd);
    // Placed after the two pointers, so this value also shows that a directory goes on being read
    // after a pointer that is not followed.
    t.Short(exifIfd, 0x9207, 3);
    auto exif = LoadExif(t.Build());
    EXPECT_EQ(Own(*exif, "make"), "Loop");
    EXPECT_EQ(Own(*exif, "meteringmode"), "Spot");
}

// No directory repeats here, so remembering visited ones does not help; only a depth limit stops
// the descent. The missing "Deep" shows that the limit is below 200 levels.
TEST(Exif, LongChainOfDirectoriesStopsAtDepthLimit) {
    TiffBuilder t(false);
    const int n = 200;
    for (int i = 0; i < n; ++i) t.AddIfd();
    for (int i = 0; i < n - 1; ++i) t.Pointer(i, 34665, i + 1);
    t.Ascii(n - 1, 0x010F, "Deep");
    // Added to the first directory after its pointer, so it is read only once the whole descent
    // has returned. Reaching the limit must therefore end quietly and not raise an error.
    t.Ascii(0, 0x0110, "Top");
    auto exif = LoadExif(t.Build());
    EXPECT_EQ(Own(*exif, "model"), "Top");
    EXPECT_EQ(Own(*exif, "make"), "<none>");
}

// The bad offsets here are passed over without an exception, and the valid entry that follows them
// is still read. The large numbers also catch signed 32-bit arithmetic, where 0xFFFFFFFF would
// turn into -1.
TEST(Exif, OffsetsOutsideTheBlock) {
    TiffBuilder t(false);
    const int ifd0 = t.AddIfd();
    t.Raw(ifd0, 34665, 4, 1, 0x7FFFFFF0);  // Exif pointer past the end
    t.Raw(ifd0, 34853, 4, 1, 0xFFFFFFFF);  // GPS pointer past the end
    t.Raw(ifd0, 700, 1, 50, 0x7FFFFFF0);   // XMP past the end
    // 20 bytes do not fit into the four-byte value field, so the field is taken as an offset to
    // the text.
    t.Raw(ifd0, 0x010F, 2, 20, 0x7FFFFFF0);  // text past the end: no bytes
    t.Ascii(ifd0, 0x0110, "Model");
    t.SetNextRaw(ifd0, 0x40000000);  // IFD1 past the end
    auto exif = LoadExif(t.Build());
    EXPECT_EQ(Own(*exif, "make"), "<none>");
    EXPECT_EQ(Own(*exif, "model"), "Model");
    EXPECT_TRUE(exif->Children.Empty());
}

TEST(Exif, HugeCountsAllocateOnlyWhatIsThere) {
    // ASCII with a 4 GB count: the text is the bytes that exist from its offset.
    auto build = [](uint32_t textOffset) {
        TiffBuilder t(false);
        const int ifd0 = t.AddIfd();
        t.Ascii(ifd0, 0x0110, "Model");
        t.Raw(ifd0, 0x013B, 2, 0xFFFFFFFF, textOffset);
        return t.Build();
    };
    // The first build only measures the block, whose size does not depend on the offset stored in
    // it. The second build points the text at the first byte behind the block, exactly where
    // "Tail" is appended, so 4 bytes exist for a count of 0xFFFFFFFF.
    const std::string block = build(static_cast<uint32_t>(build(0).size())) + "Tail";
    auto exif = LoadExif(block);
    EXPECT_EQ(Own(*exif, "artist"), "Tail");
    EXPECT_EQ(Own(*exif, "model"), "Model");

    // An XMP entry whose count is larger than the block raises a read error;
    // the values read before it stay.
    TiffBuilder x(false);
    const int d = x.AddIfd();
    x.Ascii(d, 0x010F, "First");
    // The offset 8 is valid and only the count is wrong. This raises an error, while an XMP offset
    // past the end is passed over in OffsetsOutsideTheBlock.
    x.Raw(d, 700, 7, 0xFFFFFFF0, 8);
    // Entries are read in the order they were added and not by tag number: 0x0110 is lower than
    // 700, yet it must stay unread behind the failing entry.
    x.Ascii(d, 0x0110, "After");
    auto exif2 = std::make_unique<TExif>();
    TMemoryStream s(x.Build());
    EXPECT_THROW(exif2->LoadFromStream(s), EReadError);
    EXPECT_EQ(Own(*exif2, "make"), "First");
    EXPECT_EQ(Own(*exif2, "model"), "<none>");
}

TEST(Exif, TruncatedBlockKeepsValuesReadBefore) {
    TiffBuilder t(false);
    const int ifd0 = t.AddIfd();
    t.Short(ifd0, 0x0100, 640);
    t.Short(ifd0, 0x0101, 480);
    t.Short(ifd0, 0x0112, 6);
    // Header, entry count, two whole entries and 5 bytes: 39 in all. The rest of the third entry
    // holds its tag, its type and one byte of its count, so the tag can be read but the value
    // cannot.
    const std::string block = t.Build().substr(0, 8 + 2 + 12 + 12 + 5);  // third entry cut
    auto exif = std::make_unique<TExif>();
    TMemoryStream s(block);
    EXPECT_THROW(exif->LoadFromStream(s), EReadError);
    EXPECT_EQ(Own(*exif, "imagewidth"), "640");
    EXPECT_EQ(Own(*exif, "imagelength"), "480");
    EXPECT_EQ(Own(*exif, "orientation"), "<none>");

    // A rational whose value lies past the end ends the read too.
    TiffBuilder r(false);
    const int d = r.AddIfd();
    r.Short(d, 0x0100, 640);
    // A rational is always stored behind an offset, as its 8 bytes do not fit into the entry.
    // Unlike a text past the end, which just counts as empty, it raises the read error.
    r.Raw(d, 0x829D, 5, 1, 0x7FFFFFF0);
    r.Short(d, 0x0101, 480);
    auto exif2 = std::make_unique<TExif>();
    TMemoryStream s2(r.Build());
    EXPECT_THROW(exif2->LoadFromStream(s2), EReadError);
    EXPECT_EQ(Own(*exif2, "imagewidth"), "640");
    EXPECT_EQ(Own(*exif2, "imagelength"), "<none>");
}

TEST(Exif, EntryCountOutOfRange) {
    // 0 entries: the next-directory offset right after the count is used.
    TiffBuilder t(false);
    const int ifd0 = t.AddIfd();
    const int ifd1 = t.AddIfd();
    t.SetNext(ifd0, ifd1);
    t.Ascii(ifd1, 0x010F, "Second");
    auto exif = LoadExif(t.Build());
    EXPECT_EQ(Own(*exif, "make"), "Second");

    // 255 or more: no entry and no IFD1.
    TiffBuilder u(false);
    const int a = u.AddIfd();
    const int b = u.AddIfd();
    u.SetNext(a, b);
    u.Ascii(a, 0x0110, "First");
    u.Ascii(b, 0x010F, "Second");
    // Changes only the count that is written; the entry and the link to the second directory stay
    // in the block. Both would be readable, so an empty result shows that the count alone makes
    // the reader give up on the directory.
    u.SetCountOverride(a, 255);
    auto exif2 = LoadExif(u.Build());
    EXPECT_EQ(exif2->Values.Count(), 0u);
}

TEST(Exif, EmbeddedXmpAndIptcBecomeChildren) {
    const std::string xmp1 =
        "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>"
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
        "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
        "<rdf:Description xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmp:Rating='3' "
        "xmp:Label='First'/></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
    const std::string xmp2 =
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
        "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
        "<rdf:Description xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmp:Label='Second' "
        "xmp:Nickname='Nick'/></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
    // Two bytes of padding make the block a whole number of LONG values.
    const std::string iptc = morvtest::IptcDataset(2, 90, "Paris") + std::string(2, '\0');
    TiffBuilder t(false);
    const int ifd0 = t.AddIfd();
    const int exifIfd = t.AddIfd();
    t.Ascii(ifd0, 0x010F, "Make");
    t.Bytes(ifd0, 700, xmp1);
    // The count is in LONG units: the data set of 10 bytes and its padding make 12 bytes, so 3 is
    // written.
    t.Data(ifd0, 33723, 4, static_cast<uint32_t>(iptc.size() / 4), iptc);
    t.Pointer(ifd0, 34665, exifIfd);
    // A second packet in another directory goes into the TXmp that already exists, which is why
    // only two children are expected. The first value of a key stays ("First"), and new keys such
    // as the nickname are added.
    t.Undefined(exifIfd, 700, xmp2);
    auto exif = LoadExif(t.Build());
    ASSERT_EQ(exif->Children.Count(), 2u);
    TXmp* x = exif->FindChild<TXmp>();
    TIptc* i = exif->FindChild<TIptc>();
    ASSERT_TRUE(x && i);
    EXPECT_EQ(x->Priority, 2);
    EXPECT_EQ(i->Priority, 5);
    EXPECT_EQ(Own(*x, "rating"), "3");
    EXPECT_EQ(Own(*x, "label"), "First");
    EXPECT_EQ(Own(*x, "nickname"), "Nick");
    EXPECT_EQ(Own(*i, "city"), "Paris");
    // GetValue on the parent also finds values held by its children: the city belongs to the TIptc
    // child and not to the EXIF block.
    EXPECT_EQ(exif->GetValue("city"), "Paris");
    EXPECT_EQ(exif->GetValue("make"), "Make");
}

// ---- Against a real writer -------------------------------------------------

namespace {

// "48 deg 51' 24.56\" N" -> 48.8568
double DmsToDegrees(const std::string& text) {
    // Starting from zero makes parts that cannot be parsed count as nothing. The trailing letter
    // is ignored, so the result never carries a sign for south or west. For the example above: 48
    // + 51/60 + 24.56/3600 = 48.856822.
    double d = 0, m = 0, s = 0;
    std::sscanf(text.c_str(), "%lf deg %lf' %lf", &d, &m, &s);
    return d + m / 60 + s / 3600;
}

}  // namespace

TEST(Exif, AgreesWithExifTool) {
    if (!HaveTools()) GTEST_SKIP() << "exiftool or convert missing";
    morvtest::TempDir dir;
    for (const char* order : {"II", "MM"}) {
        const std::string file = dir / (std::string("photo_") + order + ".jpg");
        ASSERT_EQ(system(("convert -size 8x8 xc:blue '" + file + "'").c_str()), 0);
        // A "#" behind a tag name makes exiftool take the raw number instead of the name, so the
        // stored codes are known exactly.
        const std::string write =
            "exiftool -q -overwrite_original -ExifByteOrder=" + std::string(order) +
            " -Make='NIKON CORPORATION' -Model='D750' -Artist='Ann Example' -Orientation#=8"
            " -ExposureTime=0.004 -FNumber=2.8 -ISO=400 -DateTimeOriginal='2021:07:04 10:20:30'"
            " -EXIF:Flash#=16 -ExposureProgram#=3 -MeteringMode#=5 -FocalLength=50"
            " -Copyright='(c) Ann' -ImageDescription='Blue square' -Software='Writer 1.0'"
            " -GPSLatitude=48.856822 -GPSLatitudeRef=N -GPSLongitude=2.351 -GPSLongitudeRef=W"
            " -GPSAltitude=123.4 -GPSDateStamp=2021:07:04 '" +
            file + "'";
        ASSERT_EQ(system(write.c_str()), 0);
        // With -n exiftool reports plain numbers; without it, the names used for codes. Both
        // outputs are arrays with one object per file, hence the [0].
        const auto num = nlohmann::json::parse(RunCapture("exiftool -j -n '" + file + "'"))[0];
        const auto txt = nlohmann::json::parse(RunCapture("exiftool -j '" + file + "'"))[0];

        const std::string body = morvtest::FindSegment(morvtest::ReadFile(file), std::string("Exif\0", 5));
        ASSERT_FALSE(body.empty());
        TExif exif;
        TMemoryStream s(body);
        // Skips "Exif" and its two zero bytes, so that the stream stands on the TIFF header.
        s.SetPosition(6);
        exif.LoadFromStream(s);
        EXPECT_EQ(exif.BigEndian, std::string(order) == "MM");

        // These keys are in mixed case while the tests above use lower case; both spellings must
        // find the same value.
        for (const char* key : {"Make", "Model", "Artist", "Copyright", "ImageDescription", "Software",
                                "DateTimeOriginal", "GPSDateStamp", "GPSLatitudeRef"})
            EXPECT_EQ(exif.GetValue(key), num[key].get<std::string>()) << key << " " << order;
        for (const char* key : {"Orientation", "ExposureProgram", "MeteringMode", "Flash"})
            EXPECT_EQ(exif.GetValue(key), txt[key].get<std::string>()) << key << " " << order;
        // Compared as numbers, because the two sides may write the same value with different
        // digits.
        EXPECT_EQ(std::stod(exif.GetValue("FNumber")), num["FNumber"].get<double>());
        EXPECT_EQ(std::stod(exif.GetValue("FocalLength")), num["FocalLength"].get<double>());
        EXPECT_EQ(std::stod(exif.GetValue("GPSAltitude")), num["GPSAltitude"].get<double>());
        EXPECT_EQ(exif.GetValue("PhotographicSensitivity"), std::to_string(num["ISO"].get<int>()));
        EXPECT_NEAR(DmsToDegrees(exif.GetValue("GPSLatitude")), num["GPSLatitude"].get<double>(), 1e-6);
        // exiftool gives a western longitude as a negative number, while the text carries the
        // direction as a letter. The magnitude is compared here and the letter on its own below.
        EXPECT_NEAR(DmsToDegrees(exif.GetValue("GPSLongitude")), std::fabs(num["GPSLongitude"].get<double>()), 1e-6);
        EXPECT_EQ(exif.GetValue("GPSLongitude").substr(exif.GetValue("GPSLongitude").size() - 2), " W");
    }
}

// A TIFF file starts with the same header as an EXIF block, so the whole file is loaded from
// position 0 without skipping anything.
TEST(Exif, BigEndianTiffFileFromWriter) {
    if (!HaveTools()) GTEST_SKIP() << "exiftool or convert missing";
    morvtest::TempDir dir;
    const std::string file = dir / "image.tif";
    ASSERT_EQ(system(("convert -size 4x3 xc:green -define tiff:endian=msb -compress none '" + file + "'").c_str()), 0);
    ASSERT_EQ(system(("exiftool -q -overwrite_original -Make=Maker -Artist=Bob '" + file + "'").c_str()), 0);
    const auto num = nlohmann::json::parse(RunCapture("exiftool -j -n '" + file + "'"))[0];
    TExif exif;
    // Naming the regular magic as the second one changes nothing for an ordinary TIFF header.
    exif.AltMagic = 42;
    TMemoryStream s(morvtest::ReadFile(file));
    exif.LoadFromStream(s);
    EXPECT_TRUE(exif.BigEndian);
    EXPECT_EQ(exif.GetValue("ImageWidth"), std::to_string(num["ImageWidth"].get<int>()));
    // The same tag has two names: "ImageLength" here and "ImageHeight" in exiftool's output.
    EXPECT_EQ(exif.GetValue("ImageLength"), std::to_string(num["ImageHeight"].get<int>()));
    EXPECT_EQ(exif.GetValue("Make"), "Maker");
    EXPECT_EQ(exif.GetValue("Artist"), "Bob");
}
