// Ogg, Matroska, MPEG video and IVF readers on byte-level files: header
// packets, the EBML walk, sequence and file headers, damaged data.
#include <gtest/gtest.h>

#include "AvBuilders.h"
#include "MetaTestUtil.h"
#include "ivfmeta.h"
#include "matroskameta.h"
#include "mpegmeta.h"
#include "oggmeta.h"

using namespace morv;
using namespace morvtest;

namespace {

// The packet has 29 bytes: the channel count is at offset 11 and the rate at 12, in little-endian
// order. The zeros at the end only fill the remaining fields.
std::string VorbisId(uint8_t channels, uint32_t rate) {
    return std::string("\x01vorbis") + U32LE(0) + char(channels) + U32LE(rate) + std::string(13, '\0');
}

// The length 9 counts the eight letters and the version byte. The channel count follows at offset
// 9 and the rate at 12, little-endian as in Vorbis.
std::string OpusHead(uint8_t channels, uint32_t rate) {
    return std::string("OpusHead\x01", 9) + char(channels) + U16LE(312) + U32LE(rate) + std::string(3, '\0');
}

// Theora numbers are big-endian. The frame size comes first in blocks of 16 pixels, rounded up, so
// a width of 50 gives 4 blocks; the exact picture size follows in 24 bits each.
std::string TheoraId(uint32_t w, uint32_t h, uint32_t num, uint32_t den) {
    return std::string("\x80theora\x03\x02\x01", 10) + U16BE(uint16_t((w + 15) / 16)) + U16BE(uint16_t((h + 15) / 16)) +
           U24BE(w) + U24BE(h) + std::string(2, '\0') + U32BE(num) + U32BE(den) + std::string(10, '\0');
}

}  // namespace

TEST(OggMeta, HeadersOfVorbisOpusAndTheora) {
    const std::string vorbis =
        OggPage(0x02, 0, VorbisId(2, 44100)) +
        OggPage(0, 0, std::string("\x03vorbis") + VorbisComments({"TITLE=a", "TITLE=b", "ALBUM_ARTIST=x", "Artist=Me",
                                                                  "COVERART=abc", "NOEQUALS", "REPLAYGAIN_TRACK_GAIN=1",
                                                                  "METADATA_BLOCK_PICTURE=p", "Odd key_=v"}) +
                               "\x05vorbis setup") +
        OggPage(0, 4096, "audio");
    auto v = LoadAs<TOggMeta>(vorbis);
    EXPECT_EQ(Own(*v, "AudioChannels"), "2");
    EXPECT_EQ(Own(*v, "AudioSampleRate"), "44100");
    // TITLE occurs twice in the comments, and the first one wins.
    EXPECT_EQ(Own(*v, "Title"), "a");
    // An underscore or space before a letter is dropped and the next letter becomes a capital, so
    // ALBUM_ARTIST gives AlbumArtist. The underscore that ends "Odd key_" has no letter after it
    // and stays.
    EXPECT_EQ(Own(*v, "AlbumArtist"), "x");
    EXPECT_EQ(Own(*v, "Artist"), "Me");
    EXPECT_EQ(Own(*v, "ReplaygainTrackGain"), "1");
    EXPECT_EQ(Own(*v, "MetadataBlockPicture"), "p");
    EXPECT_EQ(Own(*v, "OddKey_"), "v");
    EXPECT_FALSE(v->Values.ContainsKey("Coverart"));
    // Two values come from the identification header and six from the comments. The second title,
    // the cover art and the entry without an equals sign add nothing.
    EXPECT_EQ(v->Values.Count(), 8u);

    auto o = LoadAs<TOggMeta>(OggPage(0x02, 0, OpusHead(1, 48000)) +
                              OggPage(0, 0, "OpusTags" + VorbisComments({"DATE=2020"})));
    EXPECT_EQ(Own(*o, "AudioChannels"), "1");
    EXPECT_EQ(Own(*o, "AudioSampleRate"), "48000");
    EXPECT_EQ(Own(*o, "Date"), "2020");

    auto t = LoadAs<TOggMeta>(OggPage(0x02, 0, TheoraId(640, 480, 30000, 1001)) +
                              OggPage(0, 0, std::string("\x81theora") + VorbisComments({"TITLE=clip"})));
    EXPECT_EQ(Own(*t, "ImageWidth"), "640");
    EXPECT_EQ(Own(*t, "ImageHeight"), "480");
    // 30000 / 1001 is 29.97003, stored with the trailing digits rounded away.
    EXPECT_EQ(Own(*t, "FrameRate"), "29.97");
    EXPECT_EQ(Own(*t, "Title"), "clip");
    // A denominator of 0 gives no frame rate at all instead of a division by zero.
    EXPECT_EQ(Own(*LoadAs<TOggMeta>(OggPage(0x02, 0, TheoraId(64, 48, 25, 0))), "FrameRate"), "<none>");
}

TEST(OggMeta, PacketsAcrossPagesAndLargeRuns) {
    // A comment header spread over three pages (the later ones marked continued).
    const std::string comments = std::string("\x03vorbis") + VorbisComments({"TITLE=" + std::string(600, 't'), "ALBUM=al"});
    // A granule position of -1 says that no packet ends on the page, and the flag 0x01 says that a
    // page continues the packet before it.
    const std::string spread = OggPage(0x02, 0, VorbisId(1, 8000)) + OggPage(0, -1, comments.substr(0, 300)) +
                               OggPage(0x01, -1, comments.substr(300, 300)) + OggPage(0x01, 0, comments.substr(600));
    auto s = LoadAs<TOggMeta>(spread);
    EXPECT_EQ(Own(*s, "Album"), "al");
    // The title is longer than any single piece, so it reaches 600 characters only if the pieces
    // are joined in order.
    EXPECT_EQ(Own(*s, "Title").size(), 600u);

    // A comment header larger than 1 MiB is dropped whole; its continued pages do
    // not fail the load and the next header is still read.
    const std::string big = std::string("\x03vorbis") + VorbisComments({"TITLE=big", "PICTURE=" + std::string(1100000, 'p')});
    std::string pages = OggPage(0x02, 0, VorbisId(2, 22050));
    // 60000 bytes stay below the 65025 that one Ogg page can hold, so the header of about 1.1
    // million bytes needs 19 pages.
    for (std::size_t at = 0; at < big.size(); at += 60000)
        pages += OggPage(at ? 0x01 : 0, -1, big.substr(at, 60000));
    pages += OggPage(0x02, 0, OpusHead(6, 16000));
    auto b = LoadAs<TOggMeta>(pages);
    EXPECT_EQ(Own(*b, "AudioSampleRate"), "22050");
    // The title stands before the oversized picture, but no part of a dropped packet is used.
    EXPECT_EQ(Own(*b, "Title"), "<none>");
    EXPECT_EQ(b->GetValue("AudioChannels"), "2");  // the first value wins; the Opus header was read too
}

TEST(OggMeta, DamagedPages) {
    // A page whose checksum is wrong is read as it stands.
    auto crc = LoadAs<TOggMeta>(OggPage(0x02, 0, VorbisId(2, 44100), 0, true) +
                                OggPage(0, 0, std::string("\x03vorbis") + VorbisComments({"TITLE=x"}), 1, true));
    EXPECT_EQ(Own(*crc, "AudioSampleRate"), "44100");
    EXPECT_EQ(Own(*crc, "Title"), "x");

    // A page body longer than the rest of the file contributes nothing.
    const std::string page = OggPage(0x02, 0, VorbisId(2, 44100));
    // The cut leaves 24 of the 29 packet bytes, with channels and rate among them. Nothing is
    // stored all the same, because an incomplete page is not used in part.
    EXPECT_EQ(LoadAs<TOggMeta>(page.substr(0, page.size() - 5))->Values.Count(), 0u);

    // A comment count beyond the packet: the comments before stay, the read error leaves.
    auto r = std::make_unique<TOggMeta>();
    // The vendor text is empty and the count claims 1000 comments, but only one follows, with its
    // correct length of 7.
    std::string lying = std::string("OpusTags") + U32LE(0) + U32LE(1000) + U32LE(7) + "TITLE=t";
    TMemoryStream st(OggPage(0x02, 0, OpusHead(2, 48000)) + OggPage(0, 0, lying));
    // The reader is created by hand here because its values have to be looked at after the
    // exception.
    EXPECT_THROW(r->LoadFromStream(st), EReadError);
    EXPECT_EQ(Own(*r, "Title"), "t");
    EXPECT_EQ(Own(*r, "AudioChannels"), "2");

    // Not Ogg at all.
    EXPECT_EQ(LoadAs<TOggMeta>(std::string(4096, 'x'))->Values.Count(), 0u);
}

namespace {

// The document type is the only part the tests vary. It is the first value read, so the damage
// tests use it to prove that earlier values survive.
std::string EbmlHeader(const std::string& docType) {
    return Ebml(0x1A45DFA3, EbmlUInt(0x4286, 1) + Ebml(0x4282, docType));
}

// The body goes in last, so callers can add video or audio settings as further elements of the
// same track.
std::string Track(uint64_t type, const std::string& codec, const std::string& body) {
    return Ebml(0xAE, EbmlUInt(0xD7, 1) + EbmlUInt(0x83, type) + Ebml(0x86, codec) + body);
}

std::string SimpleTag(const std::string& name, const std::string& value) {
    return Ebml(0x67C8, Ebml(0x45A3, name) + Ebml(0x4487, value));
}

}  // namespace

TEST(MatroskaMeta, SegmentInformationTracksAndTags) {
    // The duration counts ticks of the scale given before it: 900000 ticks of 100000 ns are 90 s.
    // The date counts nanoseconds from the start of 2001, so one day and 1.5 s give 2001-01-02
    // 00:00:01, with the fraction dropped.
    const std::string info = Ebml(0x1549A966, EbmlUInt(0x2AD7B1, 100000) + EbmlFloat(0x4489, 900000.0) +
                                                  Ebml(0x4D80, "mux") + Ebml(0x5741, "writer") + Ebml(0x7BA9, "Film") +
                                                  EbmlUInt(0x4461, 86400ull * 1000000000ull + 1500000000ull));
    // The default duration of a frame is in nanoseconds, and 10^9 / 33366667 gives the 29.97
    // expected below.
    const std::string tracks = Ebml(
        0x1654AE6B,
        Track(1, "V_MPEG4/ISO/AVC",
              Ebml(0x22B59C, "ger") + EbmlUInt(0x23E383, 33366667) +
                  Ebml(0xE0, EbmlUInt(0xB0, 1920) + EbmlUInt(0xBA, 1080) + EbmlUInt(0x54B0, 16) + EbmlUInt(0x54BA, 9) +
                                 EbmlUInt(0x54B2, 3))) +
            Track(2, "A_AAC", Ebml(0x22B59C, "eng") + Ebml(0xE1, EbmlFloat(0xB5, 48000.0) + EbmlUInt(0x9F, 2) +
                                                                      EbmlUInt(0x6264, 16))) +
            Track(17, "S_TEXT/UTF8", ""));
    const std::string tags = Ebml(0x1254C367, Ebml(0x7373, SimpleTag("ARTIST", "Someone") +
                                                           SimpleTag("DATE_RELEASED", "2020") + SimpleTag("", "x")));
    const std::string after = Ebml(0x1254C367, Ebml(0x7373, SimpleTag("ALBUM", "late")));
    // The void element between the information and the tracks has to be skipped by its size, or
    // the walk would lose its place.
    auto r = LoadAs<TMatroskaMeta>(EbmlHeader("matroska") +
                                   Ebml(0x18538067, info + Ebml(0xEC, "void") + tracks + tags +
                                                        Ebml(0x1F43B675, EbmlUInt(0xE7, 0)) + after));
    EXPECT_EQ(Own(*r, "DocType"), "matroska");
    EXPECT_EQ(Own(*r, "MuxingApp"), "mux");
    EXPECT_EQ(Own(*r, "WritingApp"), "writer");
    EXPECT_EQ(Own(*r, "Title"), "Film");
    EXPECT_EQ(Own(*r, "Duration"), "90");
    EXPECT_EQ(Own(*r, "DateUTC"), "2001-01-02 00:00:01");
    // Track type and language are shared keys, so the first track sets them and the audio track's
    // "eng" does not replace "ger". Codec values have separate keys for video and audio, so both
    // tracks keep theirs.
    EXPECT_EQ(Own(*r, "TrackType"), "Video");
    EXPECT_EQ(Own(*r, "Language"), "ger");
    EXPECT_EQ(Own(*r, "VideoCodecID"), "V_MPEG4/ISO/AVC");
    // The codec ID loses its "V_" or "A_" prefix and is split at the first slash: MPEG4 in front,
    // ISO/AVC behind.
    EXPECT_EQ(Own(*r, "VideoCodecMajor"), "MPEG4");
    EXPECT_EQ(Own(*r, "VideoCodecSurfix"), "ISO/AVC");
    EXPECT_EQ(Own(*r, "FrameRate"), "29.97");
    EXPECT_EQ(Own(*r, "ImageWidth"), "1920");
    EXPECT_EQ(Own(*r, "ImageHeight"), "1080");
    EXPECT_EQ(Own(*r, "DisplayWidth"), "16");
    EXPECT_EQ(Own(*r, "DisplayUnit"), "Display aspect ratio");
    EXPECT_EQ(Own(*r, "AudioCodecID"), "A_AAC");
    EXPECT_EQ(Own(*r, "AudioCodecMajor"), "AAC");
    // A_AAC has no slash, so no second part is stored, not even an empty one.
    EXPECT_EQ(Own(*r, "AudioCodecSurfix"), "<none>");
    EXPECT_EQ(Own(*r, "AudioSampleRate"), "48000");
    EXPECT_EQ(Own(*r, "AudioChannels"), "2");
    EXPECT_EQ(Own(*r, "AudioBitDepth"), "16");
    EXPECT_EQ(Own(*r, "Artist"), "Someone");
    // Unlike the Ogg comments, a tag name here keeps its underscore and only its first letter
    // stays a capital.
    EXPECT_EQ(Own(*r, "Date_released"), "2020");
    EXPECT_EQ(Own(*r, "Album"), "<none>");  // behind the first cluster
}

TEST(MatroskaMeta, UnknownSizesAndDamagedElements) {
    // Segment and cluster of unknown size (a live stream): the headers are read.
    const std::string unknown = std::string("\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8);
    // A size whose value bits are all ones means unknown. The walk has to enter such a segment
    // without an end to go by, and stop at the cluster before the filler bytes are taken for
    // elements.
    const std::string live = EbmlHeader("webm") + std::string("\x18\x53\x80\x67", 4) + unknown +
                             Ebml(0x1549A966, EbmlFloat(0x4489, 2500.0)) +
                             Ebml(0x1654AE6B, Track(2, "A_OPUS", Ebml(0xE1, EbmlFloat(0xB5, 48000.0)))) +
                             std::string("\x1F\x43\xB6\x75", 4) + unknown + std::string(64, '\x55');
    auto l = LoadAs<TMatroskaMeta>(live);
    EXPECT_EQ(Own(*l, "DocType"), "webm");
    // No scale is given in this file, so the default of 1000000 ns per tick applies and 2500 ticks
    // make 2.5 s.
    EXPECT_EQ(Own(*l, "Duration"), "2");  // 2.5 s: halves go to even
    EXPECT_EQ(Own(*l, "AudioSampleRate"), "48000");

    // A skipped element of unknown size ends the walk quietly.
    auto skip = LoadAs<TMatroskaMeta>(EbmlHeader("mkv") + std::string("\xEC", 1) + unknown + Ebml(0x4282, "late"));
    EXPECT_EQ(Own(*skip, "DocType"), "mkv");

    // Errors keep what was read before them.
    const struct {
        std::string tail;
        const char* message;
    } errors[] = {
        {Ebml(0xB5, "\x47\x3B"), "Invalid ElementSize: 2"},
        {std::string("\0\x81", 2), "EBML variable-length integer too long"},
        {std::string("\xB0\x88\x01", 3), "Stream read error"},
    };
    // The three tails fail at different steps: a float of 2 bytes, which is no valid float size;
    // an ID starting with a zero byte, which has no length mark; and a number that claims 8 bytes
    // but has 1.
    for (const auto& e : errors) {
        SCOPED_TRACE(e.message);
        auto r = std::make_unique<TMatroskaMeta>();
        TMemoryStream s(EbmlHeader("matroska") + e.tail);
        // The exception is caught by hand because its message is compared as well. The failure
        // added after the call is needed, as a load that did not throw would otherwise pass.
        try {
            r->LoadFromStream(s);
            ADD_FAILURE() << "no exception";
        } catch (const std::exception& x) {
            EXPECT_STREQ(x.what(), e.message);
        }
        EXPECT_EQ(Own(*r, "DocType"), "matroska");
    }

    // A text whose size lies holds the bytes present, nothing more is taken.
    auto text = LoadAs<TMatroskaMeta>(std::string("\x42\x82", 2) + EbmlSize(0xFFFFFFFFFFull) + "webm");
    // The claimed size is about 1 TiB. The element also stands without the header around it and is
    // still read.
    EXPECT_EQ(Own(*text, "DocType"), "webm");
}

// The first 24 bits are width and height, 12 bits each, and the low 4 bits of the fourth byte
// select the rate. 2D 02 40 23 splits into 0x2D0 = 720, 0x240 = 576 and code 3, which is 25. Code
// 9, in the fourth case, stands for no rate, so none is stored.
TEST(MpegMeta, SequenceHeader) {
    const struct {
        std::string header;
        const char* width;
        const char* height;
        const char* rate;
    } cases[] = {
        {"\x2D\x02\x40\x23", "720", "576", "25"},  {"\x5A\x04\x38\x34", "1440", "1080", "29.97"},
        {"\x16\x81\x20\x11", "360", "288", "23.976"}, {"\x16\x81\x20\x19", "360", "288", "<none>"},
        {"\x2D\x02\x40\x28", "720", "576", "60"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        // The start code begins with zero bytes, so its length must be given. The zeros at the end
        // stand in for the rest of the header.
        auto r = LoadAs<TMpegMeta>(std::string("\0\0\x01\xB3", 4) + c.header + std::string(8, '\0'));
        EXPECT_EQ(Own(*r, "ImageWidth"), c.width);
        EXPECT_EQ(Own(*r, "ImageHeight"), c.height);
        EXPECT_EQ(Own(*r, "FrameRate"), c.rate);
    }
    // A program stream's pack header is not a sequence header.
    EXPECT_EQ(LoadAs<TMpegMeta>(std::string("\0\0\x01\xBA\x44\0\x04\0\x04\x01", 10))->Values.Count(), 0u);
    auto r = std::make_unique<TMpegMeta>();
    TMemoryStream s(std::string("\0\0\x01", 3));
    // Three bytes are too few for a start code, and this reader reports that as an error, while a
    // complete but different code is passed over quietly.
    EXPECT_THROW(r->LoadFromStream(s), EReadError);
}

TEST(IvfMeta, FileHeader) {
    // The fields add up to 32 bytes, with the header length at offset 6, the width at 12, the
    // height at 14, and rate and scale after them.
    auto header = [](uint16_t length, uint16_t w, uint16_t h, uint32_t rate, uint32_t scale) {
        return std::string("DKIF") + U16LE(0) + U16LE(length) + "VP80" + U16LE(w) + U16LE(h) + U32LE(rate) +
               U32LE(scale) + U32LE(10) + U32LE(0);
    };
    auto a = LoadAs<TIvfMeta>(header(32, 1280, 720, 30, 1));
    EXPECT_EQ(Own(*a, "ImageWidth"), "1280");
    EXPECT_EQ(Own(*a, "ImageHeight"), "720");
    EXPECT_EQ(Own(*a, "FrameRate"), "30");
    // This reader rounds to whole frames: 24000 / 1001 is 23.976 and gives 24, where the MPEG
    // reader keeps the decimals.
    EXPECT_EQ(Own(*LoadAs<TIvfMeta>(header(32, 64, 64, 24000, 1001)), "FrameRate"), "24");
    EXPECT_EQ(Own(*LoadAs<TIvfMeta>(header(32, 64, 64, 30000, 1001)), "FrameRate"), "30");
    // A scale of 0 leaves the frame rate out, so nothing is divided by it.
    EXPECT_EQ(Own(*LoadAs<TIvfMeta>(header(32, 64, 64, 30, 0)), "FrameRate"), "<none>");
    // A header length other than the usual 32 makes the reader store nothing, although the fields
    // behind it are intact.
    EXPECT_EQ(LoadAs<TIvfMeta>(header(16, 1280, 720, 30, 1))->Values.Count(), 0u);
    EXPECT_EQ(LoadAs<TIvfMeta>("DKIF")->Values.Count(), 0u);
    auto cut = std::make_unique<TIvfMeta>();
    // Fourteen bytes end right after the width, so the width is kept and reading the height
    // throws.
    TMemoryStream s(header(32, 640, 480, 30, 1).substr(0, 14));
    EXPECT_THROW(cut->LoadFromStream(s), EReadError);
    EXPECT_EQ(Own(*cut, "ImageWidth"), "640");
}
