// QuickTime / ISO media reader: byte-level atom trees for the walk's rules and
// damaged input, and ffmpeg fixtures compared with what ExifTool reads.
#include <gtest/gtest.h>

#include "MediaTestUtil.h"
#include "MetaTestUtil.h"
#include "TestUtil.h"
#include "exif.h"
#include "metafilefactory.h"
#include "qtffmeta.h"
#include "xmp.h"

using namespace morv;
using namespace morvtest;

namespace {

const std::string kXmpUuid("\xbe\x7a\xcf\xcb\x97\xa9\x42\xe8\x9c\x71\x99\x94\x91\xe3\xaf\xac", 16);
const std::string kCr3Uuid("\x85\xc0\xb6\x87\x82\x0f\x11\xe0\x81\x11\xf4\xce\x46\x2b\x6a\x48", 16);
const std::string kC = "\xA9";  // first byte of the ids that start with the copyright sign

// Major brand, a version word and one compatible brand. Tests read the major brand back as
// HeaderFileType, without its padding blanks: "qt  " gives "qt".
std::string Ftyp(const std::string& brand) { return Atom("ftyp", brand + U32BE(0x200) + "isom"); }

// Version 0 layout with 32-bit fields. The duration is counted in units of the scale, so 3000 at
// 600 is 5 seconds. A time of 0 means that no date is set.
std::string Mvhd(uint32_t scale, uint32_t duration, uint32_t created = 0, uint32_t modified = 0) {
    return FullAtom("mvhd", 0, U32BE(created) + U32BE(modified) + U32BE(scale) + U32BE(duration) + Zeros(80));
}

// Width and height are 16.16 fixed point numbers. The 16-bit arguments fill the whole part and the
// two zero bytes after them the fraction.
std::string Tkhd(uint16_t width, uint16_t height) {
    return Atom("tkhd", Zeros(76) + U16BE(width) + Zeros(2) + U16BE(height) + Zeros(2));
}

std::string Mdhd(uint32_t timescale) { return FullAtom("mdhd", 0, Zeros(8) + U32BE(timescale) + Zeros(8)); }
std::string Hdlr(const std::string& type) { return FullAtom("hdlr", 0, Zeros(4) + type + Zeros(13)); }

// Each pair says how many samples in a row last how many time scale units, the figures from which
// the frame rate follows.
std::string Stts(const std::vector<std::pair<uint32_t, uint32_t>>& entries) {
    std::string p = U32BE(static_cast<uint32_t>(entries.size()));
    for (auto [count, delta] : entries) p += U32BE(count) + U32BE(delta);
    return FullAtom("stts", 0, p);
}

// The compressor name is a length byte and its text in a field of exactly 32 bytes, so a name may
// have at most 31 characters; a longer one would push the depth behind it out of place. The two
// resolutions are 16.16 fixed point, hence 72 shifted by 16.
std::string VideoEntry(const std::string& format, const std::string& name) {
    std::string body = Zeros(6) + U16BE(1) + Zeros(16) + U16BE(320) + U16BE(240) + U32BE(72u << 16) +
                       U32BE(72u << 16) + U32BE(0) + U16BE(1);
    std::string n = Zeros(32);
    n[0] = static_cast<char>(name.size());
    n.replace(1, name.size(), name);
    body += n + U16BE(24) + U16BE(0xFFFF);
    return U32BE(static_cast<uint32_t>(8 + body.size())) + format + body;
}

// The maximum rate comes before the average. Both end the atom, behind the headers of the two
// nested descriptors.
std::string Esds(uint32_t maximum, uint32_t average) {
    return FullAtom("esds", 0,
                    std::string("\x03\x19", 2) + Zeros(3) + std::string("\x04\x11\x40\x15", 4) + Zeros(3) +
                        U32BE(maximum) + U32BE(average));
}

// The rate is 16.16 fixed point, so it has to stay below 65536; 44100 fits, but 96000 would lose
// its upper bits in the shift.
std::string SoundEntry(uint16_t channels, uint16_t bits, uint32_t rate, const std::string& children) {
    std::string body = Zeros(6) + U16BE(1) + Zeros(8) + U16BE(channels) + U16BE(bits) + Zeros(4) +
                       U32BE(rate << 16) + children;
    return U32BE(static_cast<uint32_t>(8 + body.size())) + "mp4a" + body;
}

std::string Stsd(const std::string& entry) { return FullAtom("stsd", 0, U32BE(1) + entry); }

// A track: header, media header with time scale, handler and sample table.
std::string Track(const std::string& handler, uint32_t timescale, const std::string& tkhd,
                  const std::string& stbl, bool handlerFirst = false) {
    // The order matters to the reader: it needs to know the handler type when it comes to the time
    // scale. The handlerFirst flag exists for the case in FrameRates that reverses it.
    const std::string media = handlerFirst ? Hdlr(handler) + Mdhd(timescale) : Mdhd(timescale) + Hdlr(handler);
    return Atom("trak", tkhd + Atom("mdia", media + Atom("minf", Atom("stbl", stbl))));
}

// Indicator 1 marks UTF-8 text and 21 an integer. Locale 0 is the default; ItemListValues shows
// that a text with another locale is not taken.
std::string DataAtom(uint32_t indicator, uint32_t locale, const std::string& data) {
    return Atom("data", U32BE(indicator) + U32BE(locale) + data);
}
std::string TextItem(const std::string& id, const std::string& text) { return Atom(id, DataAtom(1, 0, text)); }
// An ISO "meta" box (version word, handler) around its children.
std::string IsoMeta(const std::string& children) { return FullAtom("meta", 0, Hdlr("mdir") + children); }
// A QuickTime user-data text atom; language 0 is English among the Macintosh
// codes, 0x55C4 the packed ISO code "und".
std::string UdtaText(const std::string& id, const std::string& text, uint16_t language = 0) {
    return Atom(id, U16BE(static_cast<uint16_t>(text.size())) + U16BE(language) + text);
}

// Items in "ilst" refer to these names by position, counted from 1. Each size includes its own
// eight bytes of size and namespace.
std::string Keys(const std::vector<std::string>& names) {
    std::string p = U32BE(0) + U32BE(static_cast<uint32_t>(names.size()));
    for (const auto& n : names) p += U32BE(static_cast<uint32_t>(8 + n.size())) + "mdta" + n;
    return Atom("keys", p);
}

std::string Movie(const std::string& children) { return Ftyp("isom") + Atom("moov", children); }

}  // namespace

TEST(QtffMeta, SignatureAndFirstAtom) {
    struct Case {
        std::string bytes;
        const char* fileType;  // nullptr: nothing stored at all
    };
    const std::string mvhd = Mvhd(600, 3000);
    // The first atom decides whether the file is taken at all. ftyp, moov and pnot are accepted,
    // and a brand is stored only for ftyp. With free or mdat in front nothing is read, although a
    // complete moov follows. The last case is too short to hold an atom header.
    const Case cases[] = {
        {Ftyp("qt  ") + Atom("moov", mvhd), "qt"},
        {Atom("moov", mvhd), "<none>"},
        {Atom("pnot", Zeros(12)) + Atom("moov", mvhd), "<none>"},
        {Atom("free", Zeros(4)) + Atom("moov", mvhd), nullptr},
        {Atom("mdat", Zeros(4)) + Atom("moov", mvhd), nullptr},
        {std::string("ftyp"), nullptr},
    };
    for (const auto& c : cases) {
        auto r = LoadBytes<TQtffMeta>(c.bytes);
        if (!c.fileType) {
            EXPECT_EQ(r->Values.Count(), 0u);
            continue;
        }
        EXPECT_EQ(Own(*r, "HeaderFileType"), c.fileType);
        EXPECT_EQ(Own(*r, "Duration"), "5");
    }
}

TEST(QtffMeta, AtomSizesEndOrSkip) {
    // The title stands behind the atom under test, so finding it proves that the walk got past
    // that atom, and not finding it proves that the walk stopped there.
    const std::string title = Atom("udta", UdtaText(kC + "nam", "T"));
    // A 64-bit size is honoured: the atom behind it is read.
    EXPECT_EQ(Own(*LoadBytes<TQtffMeta>(Ftyp("isom") + Atom64("free", Zeros(20)) + title), "Title"), "T");
    // Size 0, sizes 2 to 7 and a size past the end stop the walk.
    for (uint32_t size : {0u, 2u, 7u, 5000u}) {
        SCOPED_TRACE(size);
        const std::string bad = U32BE(size) + "free" + Zeros(8);
        auto r = LoadBytes<TQtffMeta>(Ftyp("isom") + bad + title);
        EXPECT_EQ(Own(*r, "Title"), "<none>");
        EXPECT_EQ(Own(*r, "HeaderFileType"), "isom");
    }
    // A 64-bit size below its own header ends the walk too.
    EXPECT_EQ(Own(*LoadBytes<TQtffMeta>(Ftyp("isom") + U32BE(1) + "free" + U64BE(8) + title), "Title"), "<none>");
}

TEST(QtffMeta, MovieHeader) {
    // 2021-07-04 10:20:30 in seconds since 1904.
    const uint32_t when = 1625394030u + 2082844800u;
    // 2082844800 is the number of seconds from 1904 to 1970. The sum, 3708238830, fits 32 bits
    // only as an unsigned number, so a signed read would give a wrong date. The creation time is 0
    // and must give no value instead of a date in 1904.
    auto r = LoadBytes<TQtffMeta>(Movie(Mvhd(600, 3000, 0, when)));
    EXPECT_EQ(Own(*r, "Duration"), "5");
    EXPECT_EQ(Own(*r, "CreationTime"), "<none>");
    EXPECT_EQ(Own(*r, "ModifyTime"), "2021-07-04 10:20:30");

    // Version 1: 64-bit times and duration; 2.5 s rounds to 2.
    const std::string v1 = FullAtom("mvhd", 1, U64BE(when) + U64BE(when) + U32BE(1000) + U64BE(2500) + Zeros(80));
    r = LoadBytes<TQtffMeta>(Movie(v1));
    EXPECT_EQ(Own(*r, "CreationTime"), "2021-07-04 10:20:30");
    EXPECT_EQ(Own(*r, "Duration"), "2");
}

TEST(QtffMeta, UserDataTextsAndGps) {
    // The language code selects the text encoding. 0x55C4 packs three letters into five bits each,
    // as their places in the alphabet: u = 21, n = 14, d = 4, and 21 * 1024 + 14 * 32 + 4 = 21956.
    // The literal after \xB6 is split because b is a hex digit and would be drawn into the escape.
    const std::string udta = Atom("udta", UdtaText(kC + "nam", "K\x8A" "se") + UdtaText(kC + "ART", "B\xC3\xB6" "b", 0x55C4) +
                                              UdtaText(kC + "xyz", "+37.7858-122.4064+012.500/") +
                                              Atom("XMP_", kXmpPacket));
    auto r = LoadBytes<TQtffMeta>(Movie(udta));
    EXPECT_EQ(Own(*r, "Title"), "K\xC3\xA4se");  // Mac Roman 0x8A is ä
    EXPECT_EQ(Own(*r, "Artist"), "B\xC3\xB6" "b");  // UTF-8 with an ISO language code
    EXPECT_EQ(Own(*r, "GPSLatitude"), "37 deg 47' 8.88\" N");
    EXPECT_EQ(Own(*r, "GPSLongitude"), "122 deg 24' 23.04\" W");
    EXPECT_EQ(Own(*r, "GPSAltitude"), "12.500");
    // The position is broken up into the three GPS values above and not kept as a text of its own.
    EXPECT_EQ(Own(*r, "GPSCoordinates"), "<none>");
    ASSERT_NE(r->FindChild<TXmp>(), nullptr);
    EXPECT_EQ(r->GetValue("CreatorTool"), "Tool 1.0");
}

TEST(QtffMeta, Iso6709Positions) {
    // The digits before the dot choose the format: 2, 4 or 6 for a latitude and 3, 5 or 7 for a
    // longitude. 37.7858 is in degrees: 0.7858 * 60 = 47.148 minutes, and 0.148 * 60 = 8.88
    // seconds. 4012.3456 is 40 degrees and 12.3456 minutes, so 20.74 seconds. A bad longitude
    // leaves the latitude in place, while a text without a leading sign gives nothing. Altitudes
    // lose their leading zeros, so 000.000 becomes .000.
    struct Case {
        const char* text;
        const char* lat;
        const char* lon;
        const char* alt;
    };
    const Case cases[] = {
        {"+37.7858-122.4064+012.500/", "37 deg 47' 8.88\" N", "122 deg 24' 23.04\" W", "12.500"},
        {"+37.7858-122.4064+000.000/", "37 deg 47' 8.88\" N", "122 deg 24' 23.04\" W", ".000"},
        {"+4012.3456-07400.1234/", "40 deg 12' 20.74\" N", "74 deg 0' 7.40\" W", "<none>"},
        {"-401213.5+0740007.25-10/", "40 deg 12' 13.50\" S", "74 deg 0' 7.25\" E", "-10"},
        {"+12.5+1234.56/", "12 deg 30' 0.00\" N", "<none>", "<none>"},  // 4 digits before a longitude's dot
        {"37.7858-122.4064/", "<none>", "<none>", "<none>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TQtffMeta r;
        // AddValue does the splitting, so no file is needed here. The key itself must not be
        // stored beside the GPS values.
        r.AddValue("LocationISO6709", c.text);
        EXPECT_EQ(Own(r, "GPSLatitude"), c.lat);
        EXPECT_EQ(Own(r, "GPSLongitude"), c.lon);
        EXPECT_EQ(Own(r, "GPSAltitude"), c.alt);
        EXPECT_EQ(Own(r, "LocationISO6709"), "<none>");
    }
    // Other keys are stored as given; the key names are compared exactly.
    TQtffMeta r;
    // The lower-case key skips the splitting and is stored as plain text. Own then finds it under
    // the mixed-case name, so looking up a value ignores case although the special key does not.
    r.AddValue("locationiso6709", "+1+2/");
    EXPECT_EQ(Own(r, "LocationISO6709"), "+1+2/");
}

TEST(QtffMeta, ItemListValues) {
    // Track and disk data hold the number in bytes 2 and 3 and the total in bytes 4 and 5, so 3
    // and 0x0C give "3 of 12". The numeric ids are positions in the key list: 2 is the location
    // and 1 the make, whatever their order here, and 9 has no key.
    const std::string ilst = Atom(
        "ilst", TextItem(kC + "nam", "  Song  ") + Atom("trkn", DataAtom(0, 0, std::string("\0\0\0\x03\0\x0C\0\0", 8))) +
                    Atom("disk", DataAtom(0, 0, std::string("\0\0\0\x01\0\x02", 6))) +
                    Atom(kC + "ART", DataAtom(1, 1, "Localised")) + Atom(kC + "alb", DataAtom(21, 0, "\x01")) +
                    Atom("aART", Atom("name", "x")) + TextItem(kC + "day", "2021") +
                    Atom(U32BE(2), DataAtom(1, 0, "+37.7858-122.4064/")) + Atom(U32BE(1), DataAtom(1, 0, "Apple")) +
                    Atom(U32BE(9), DataAtom(1, 0, "out of range")));
    const std::string meta = IsoMeta(Keys({"com.apple.quicktime.make", "com.apple.quicktime.location.ISO6709"}) + ilst);
    auto r = LoadBytes<TQtffMeta>(Movie(Atom("udta", meta)));
    EXPECT_EQ(Own(*r, "Title"), "Song");
    EXPECT_EQ(Own(*r, "Track"), "3 of 12");
    EXPECT_EQ(Own(*r, "Disk"), "1 of 2");
    EXPECT_EQ(Own(*r, "Artist"), "<none>");       // non-zero locale
    EXPECT_EQ(Own(*r, "Album"), "<none>");        // integer type
    EXPECT_EQ(Own(*r, "AlbumArtist"), "<none>");  // first child is not "data"
    EXPECT_EQ(Own(*r, "Make"), "Apple");
    EXPECT_EQ(Own(*r, "GPSLatitude"), "37 deg 47' 8.88\" N");
    EXPECT_EQ(Own(*r, "GPSLongitude"), "122 deg 24' 23.04\" W");
    // The count catches what the named checks cannot: neither the day item nor the item with the
    // unknown key number may add a value.
    EXPECT_EQ(r->Values.Count(), 7u);  // HeaderFileType, Title, Track, Disk, Make, two GPS keys
}

TEST(QtffMeta, TrackValues) {
    const std::string video = Track("vide", 30000, Tkhd(640, 480),
                                    Stsd(VideoEntry("avc1", "Lavc libx264")) + Stts({{100, 1001}}));
    const std::string big = Track("vide", 25, Tkhd(1920, 1080), Stts({{50, 1}}));
    const std::string sound = Track("soun", 44100, Tkhd(0, 0),
                                    Stsd(SoundEntry(2, 16, 44100, Esds(128000, 0))) +
                                        FullAtom("stsz", 0, U32BE(0) + U32BE(3) + U32BE(10) + U32BE(20) + U32BE(30)));
    for (bool bigFirst : {false, true}) {
        SCOPED_TRACE(bigFirst);
        // The two orders separate two rules. The larger picture size wins wherever it stands, but
        // the frame rate is that of the first video track: 30000 / 1001 = 29.97 or 25 / 1 = 25.
        // The big track has no sample description, so the codec values come from the other one in
        // both runs.
        auto r = LoadBytes<TQtffMeta>(Movie(Mvhd(1, 4) + (bigFirst ? big + video : video + big) + sound));
        EXPECT_EQ(Own(*r, "ImageWidth"), "1920");
        EXPECT_EQ(Own(*r, "ImageHeight"), "1080");
        EXPECT_EQ(Own(*r, "FrameRate"), bigFirst ? "25" : "29.97");
        EXPECT_EQ(Own(*r, "CompressorID"), "avc1");
        EXPECT_EQ(Own(*r, "CompressorName"), "Lavc libx264");
        EXPECT_EQ(Own(*r, "XResolution"), "72");
        EXPECT_EQ(Own(*r, "BitDepth"), "24");
        EXPECT_EQ(Own(*r, "AudioFormat"), "mp4a");
        EXPECT_EQ(Own(*r, "AudioChannels"), "2");
        EXPECT_EQ(Own(*r, "AudioSampleType"), "16bit");
        EXPECT_EQ(Own(*r, "AudioSampleRate"), "44100");
        EXPECT_EQ(Own(*r, "AudioBitrate"), "128000");  // the maximum, as the average is 0
    }
    // Without a descriptor the bit rate comes from the sample sizes: 60 bytes in 4 s.
    const std::string plain = Track("soun", 44100, Tkhd(0, 0),
                                    Stsd(SoundEntry(1, 0, 8000, "")) +
                                        FullAtom("stsz", 0, U32BE(0) + U32BE(3) + U32BE(10) + U32BE(20) + U32BE(30)));
    auto r = LoadBytes<TQtffMeta>(Movie(Mvhd(1, 4) + plain));
    // The sizes 10 + 20 + 30 make 60 bytes or 480 bits, which over the movie's 4 seconds is 120
    // bits per second. A sample size of 0 in front of the count says that a table of single sizes
    // follows.
    EXPECT_EQ(Own(*r, "AudioBitrate"), "120");
    EXPECT_EQ(Own(*r, "AudioSampleType"), "<none>");
}

TEST(QtffMeta, FrameRates) {
    struct Case {
        uint32_t timescale;
        std::vector<std::pair<uint32_t, uint32_t>> entries;
        const char* rate;
    };
    // The rate is the time scale times the number of samples, divided by their total duration.
    // With 600 and the entries {1, 20} and {2, 20} that is 600 * 3 / 60 = 30. Results of 0.5 and
    // 240 are left out as implausible, and an empty table gives no value.
    const Case cases[] = {
        {30000, {{300, 1001}}, "29.97"},
        {24000, {{240, 1001}}, "23.976"},
        {25, {{10, 1}}, "25"},
        {600, {{1, 20}, {2, 20}}, "30"},
        {1, {{10, 2}}, "<none>"},    // 0.5
        {240, {{10, 1}}, "<none>"},  // 240
        {25, {}, "<none>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timescale);
        auto r = LoadBytes<TQtffMeta>(Movie(Track("vide", c.timescale, Tkhd(8, 8), Stts(c.entries))));
        EXPECT_EQ(Own(*r, "FrameRate"), c.rate);
    }
    // Only the first 11 entries count: a twelfth with another delta changes nothing.
    std::vector<std::pair<uint32_t, uint32_t>> many(11, {1, 1});
    // With the twelfth entry counted, the rate would be 25 * 1011 / 1000011, about 0.025, and no
    // value would be stored.
    many.push_back({1000, 1000});
    EXPECT_EQ(Own(*LoadBytes<TQtffMeta>(Movie(Track("vide", 25, Tkhd(8, 8), Stts(many)))), "FrameRate"), "25");
    // A handler before the media header leaves the track without a time scale.
    auto r = LoadBytes<TQtffMeta>(Movie(Track("vide", 25, Tkhd(8, 8), Stts({{10, 1}}), true)));
    EXPECT_EQ(Own(*r, "FrameRate"), "<none>");
}

namespace {

// A HEIF file: item information, locations and properties in "meta", the EXIF
// and XMP items' bytes in "mdat".
std::string Heif(bool exifHeader = true) {
    // The item starts with a four-byte offset of 6, which skips "Exif" and two zero bytes to reach
    // the TIFF data. These ten bytes are also the first extent, so the TIFF data lies wholly in
    // the second and the reader has to follow both.
    const std::string exifItem = U32BE(6) + (exifHeader ? "Exif" : "Tiff") + Zeros(2) + TiffWithMake();
    const std::string xmpItem = kXmpPacket;
    // The explicit length 25 is needed for the XMP entry because its name and content type end in
    // zero bytes, at which a plain literal would be cut. The third item is the picture and has no
    // entry in the location table.
    const std::string iinf = FullAtom(
        "iinf", 0,
        U16BE(3) + FullAtom("infe", 2, U16BE(1) + U16BE(0) + "Exif" + std::string(1, '\0')) +
            FullAtom("infe", 2, U16BE(2) + U16BE(0) + "mime" + std::string("XMP\0application/rdf+xml\0\0", 25)) +
            FullAtom("infe", 2, U16BE(3) + U16BE(0) + "hvc1" + std::string(1, '\0')));
    auto build = [&](uint32_t dataStart) {
        // Version 1 with 4-byte offsets and lengths; the EXIF item in two extents.
        const std::string iloc = FullAtom(
            "iloc", 1,
            U16BE(0x4400) + U16BE(2) + U16BE(1) + U16BE(0) + U16BE(0) + U16BE(2) + U32BE(dataStart) + U32BE(10) +
                U32BE(dataStart + 10) + U32BE(static_cast<uint32_t>(exifItem.size() - 10)) + U16BE(2) +
                U16BE(0) + U16BE(0) + U16BE(1) + U32BE(dataStart + static_cast<uint32_t>(exifItem.size())) +
                U32BE(static_cast<uint32_t>(xmpItem.size())));
        const std::string iprp =
            Atom("iprp", Atom("ipco", FullAtom("ispe", 0, U32BE(4032) + U32BE(3024)) +
                                          FullAtom("ispe", 0, U32BE(512) + U32BE(512))));
        return Ftyp("heic") + FullAtom("meta", 0, Hdlr("pict") + iinf + iloc + iprp);
    };
    // The locations need absolute file offsets, but these depend on the size of the boxes that
    // hold them. As offsets have a fixed width, a first build with 0 has the final size. The 8
    // added to it is the header of "mdat".
    const uint32_t dataStart = static_cast<uint32_t>(build(0).size() + 8);
    return build(dataStart) + Atom("mdat", exifItem + xmpItem);
}

}  // namespace

TEST(QtffMeta, HeifItems) {
    auto r = LoadBytes<TQtffMeta>(Heif());
    EXPECT_EQ(Own(*r, "HeaderFileType"), "heic");
    EXPECT_EQ(Own(*r, "ImageWidth"), "4032");
    EXPECT_EQ(Own(*r, "ImageHeight"), "3024");
    ASSERT_NE(r->FindChild<TExif>(), nullptr);
    EXPECT_EQ(r->FindChild<TExif>()->Priority, 4);
    EXPECT_EQ(r->GetValue("Make"), "Canon");
    ASSERT_NE(r->FindChild<TXmp>(), nullptr);
    EXPECT_EQ(r->GetValue("CreatorTool"), "Tool 1.0");

    // An EXIF item without "Exif" behind its offset word loads nothing.
    r = LoadBytes<TQtffMeta>(Heif(false));
    // GetValue also searches the children and gives an empty text when nothing is found. The XMP
    // item must still load, so a bad EXIF item does not end the work on the items.
    EXPECT_EQ(r->GetValue("Make"), "");
    EXPECT_EQ(r->GetValue("CreatorTool"), "Tool 1.0");
}

TEST(QtffMeta, Cr3Boxes) {
    const std::string jpeg = "\xFF\xD8thumbnail\xFF\xD9";
    // An empty box ends the list.
    const std::string boxes = Atom("CMT1", TiffWithMake()) + Atom("THMB", Zeros(16) + jpeg) + Atom("CMT2", "") +
                              Atom("CMT3", TiffWithMake());
    // CMT3 behind the empty box is not reached. The second uuid atom is a sibling of the first, so
    // it is read even though the box list inside the first has ended.
    const std::string file = Ftyp("crx ") + Atom("moov", Atom("uuid", kCr3Uuid + boxes) +
                                                          Atom("uuid", kXmpUuid + kXmpPacket));
    auto r = LoadBytes<TQtffMeta>(file);
    EXPECT_EQ(r->GetValue("Make"), "Canon");
    EXPECT_EQ(r->GetValue("CreatorTool"), "Tool 1.0");
    ASSERT_TRUE(r->HasEmbeddedData());
    // The embedded picture is reported as a range counted from the start of the file, not from its
    // box, and the range begins after the 16 bytes in front of the JPEG data.
    EXPECT_EQ(file.substr(static_cast<size_t>(r->EmbeddedOffset), static_cast<size_t>(r->EmbeddedLength)), jpeg);
}

TEST(QtffMeta, DamagedInputEndsOrSkips) {
    const std::string good =
        Movie(Mvhd(600, 3000) + Track("vide", 25, Tkhd(320, 240), Stsd(VideoEntry("avc1", "x")) + Stts({{10, 1}})) +
              Atom("udta", IsoMeta(Atom("ilst", TextItem(kC + "nam", "Song")))));
    // Cut at every length: whatever is read is a value of the whole file.
    auto whole = LoadBytes<TQtffMeta>(good);
    // Comparing with the whole file means that a value may be absent after a cut but never
    // shortened or garbled: a title cut in the middle must not show up as "So".
    for (std::size_t n = 0; n < good.size(); ++n) {
        auto r = LoadBytes<TQtffMeta>(good.substr(0, n));
        for (const auto& [key, value] : r->Values) EXPECT_EQ(value, Own(*whole, key)) << key << " at " << n;
    }

    // Item, key, entry and child sizes below 8 end their walk instead of
    // reading the same bytes again.
    const std::string loops[] = {
        Movie(Atom("udta", IsoMeta(Atom("ilst", U32BE(0) + "item" + Zeros(32))))),
        Movie(Atom("udta", IsoMeta(Atom("keys", U32BE(0) + U32BE(1) + U32BE(0) + "mdta" + Zeros(32))))),
        Ftyp("heic") + FullAtom("meta", 0, FullAtom("iinf", 0, U16BE(1) + U32BE(0) + "infe" + Zeros(32))),
        Movie(Atom("udta", U32BE(4) + "xxxx" + Zeros(8))),
        Movie(Atom("trak", Atom("mdia", U32BE(3) + "mdhd" + Zeros(16)))),
    };
    // There is nothing to compare here. The test is that these calls return, since a walk that did
    // not advance would never end.
    for (const auto& bytes : loops) LoadBytes<TQtffMeta>(bytes);

    // Atoms nested far deeper than any real file are stepped over without
    // exhausting the stack.
    const std::string inner = Atom("stbl", Stts({{10, 1}}));
    std::string deep;
    // The outermost header is written first. Level i counts its own eight bytes, those of the i -
    // 1 levels inside it and the inner atom, so the sizes nest exactly and nothing but the depth
    // is unusual.
    for (uint32_t i = 20000; i >= 1; --i) deep += U32BE(static_cast<uint32_t>(inner.size() + 8 * i)) + "trak";
    deep += inner;
    auto r = LoadBytes<TQtffMeta>(Movie(Mvhd(600, 3000) + deep));
    EXPECT_EQ(Own(*r, "Duration"), "5");

    // HEIF item extents beyond the end of the file load nothing.
    std::string heif = Heif();
    // The XMP item is the last thing in the file, so the 30 bytes are taken from it alone. An
    // incomplete item is dropped whole, while the EXIF item in front of it stays readable.
    r = LoadBytes<TQtffMeta>(heif.substr(0, heif.size() - 30));
    EXPECT_EQ(r->GetValue("Make"), "Canon");
    EXPECT_EQ(r->GetValue("CreatorTool"), "");
}

TEST(QtffMeta, LargeSparseFileIsReadByItsHeaders) {
    TempDir dir;
    const std::string path = dir / "big.mp4";
    // ftyp, a 4 GiB "mdat" with a 64-bit size, and the movie atom behind it.
    const int64_t mdatSize = int64_t{4} << 30;
    const std::string head = Ftyp("isom") + U32BE(1) + "mdat" + U64BE(static_cast<uint64_t>(mdatSize));
    const std::string moov = Atom("moov", Mvhd(600, 3000) + Atom("udta", UdtaText(kC + "nam", "Big")));
    // The 64-bit size includes its own 16-byte header, so the movie atom starts exactly mdatSize
    // bytes after the end of ftyp.
    WriteSparseFile(path, head, static_cast<int64_t>(Ftyp("isom").size()) + mdatSize, moov);
    TQtffMeta r;
    // The count stays below 4096 only if the reader jumps over the 4 GiB atom instead of reading
    // through it.
    EXPECT_LT(LoadCounted(r, path), 4096);
    EXPECT_EQ(Own(r, "Title"), "Big");
    EXPECT_EQ(Own(r, "Duration"), "5");
}

TEST(QtffMeta, FfmpegFilesAgreeWithExifTool) {
    if (!HaveTool("ffmpeg") || !HaveTool("exiftool")) GTEST_SKIP() << "ffmpeg or ExifTool missing";
    // Each entry pairs the reader's key with ExifTool's name for it and the way to compare them.
    // Durations, frame rates and dates need looser comparisons than plain text.
    const std::vector<TKeyPair> common = {
        {"Title", "Title", TCompare::Text},        {"Artist", "Artist", TCompare::Text},
        {"Album", "Album", TCompare::Text},        {"Duration", "Duration", TCompare::Rounded},
        {"Comment", "Comment", TCompare::Text},
        {"Encoder", "Encoder", TCompare::Text},    {"AudioChannels", "AudioChannels", TCompare::Text},
        {"AudioSampleRate", "AudioSampleRate", TCompare::Text}, {"AudioFormat", "AudioFormat", TCompare::Text},
    };
    const std::vector<TKeyPair> iso = {
        {"Track", "TrackNumber", TCompare::Text}, {"Disk", "DiskNumber", TCompare::Text},
        {"Genre", "Genre", TCompare::Text},
        {"HeaderFileType", "MajorBrand", TCompare::Text},
    };
    const std::vector<TKeyPair> video = {
        {"ImageWidth", "ImageWidth", TCompare::Text},   {"ImageHeight", "ImageHeight", TCompare::Text},
        {"FrameRate", "VideoFrameRate", TCompare::Near}, {"CompressorID", "CompressorID", TCompare::Text},
        {"CompressorName", "CompressorName", TCompare::Text}, {"BitDepth", "BitDepth", TCompare::Text},
        {"CreationTime", "CreateDate", TCompare::Date}, {"ModifyTime", "ModifyDate", TCompare::Date},
    };
    auto join = [](std::vector<std::vector<TKeyPair>> parts) {
        std::vector<TKeyPair> all;
        for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    // The list for the .mov file is put together by hand because that file has a picture but no
    // sound, so the audio keys in the common list would not apply.
    std::vector<TKeyPair> movKeys = join({video});
    movKeys.push_back({"Title", "Title", TCompare::Text});
    movKeys.push_back({"Artist", "Artist", TCompare::Text});
    movKeys.push_back({"Album", "Album", TCompare::Text});
    movKeys.push_back({"Copyright", "Copyright", TCompare::Text});
    movKeys.push_back({"Comment", "Comment", TCompare::Text});
    movKeys.push_back({"HeaderFileType", "MajorBrand", TCompare::Text});
    const std::vector<TFfmpegCase> cases = {
        {"a.mp4",
         {"-f", "lavfi", "-i", kTestVideo, "-f", "lavfi", "-i", kTestSound, "-c:v", "libx264", "-pix_fmt", "yuv420p",
          "-c:a", "aac", "-shortest"},
         join({common, iso, video})},
        {"b.mov",
         {"-f", "lavfi", "-i", "testsrc=size=640x480:rate=30000/1001:duration=2", "-c:v", "mpeg4"},
         movKeys},
        {"c.m4a", {"-f", "lavfi", "-i", kTestSound, "-c:a", "aac"}, join({common, iso})},
    };
    CheckFfmpegFixtures<TQtffMeta>(cases);
}
