// RIFF reader: byte-level AVI, WAVE and WebP chunk lists, damaged lists, and
// ffmpeg fixtures compared with what ExifTool reads.
#include <gtest/gtest.h>

#include "MediaTestUtil.h"
#include "MetaTestUtil.h"
#include "TestUtil.h"
#include "exif.h"
#include "metafilefactory.h"
#include "riffmeta.h"
#include "xmp.h"

using namespace morv;
using namespace morvtest;

namespace {

// A "strh" chunk of a video stream.
std::string VideoStreamHeader(uint32_t scale, uint32_t rate, uint32_t length) {
    // The fields add up to the 56 bytes of an AVI stream header: scale at offset 20, rate at 24
    // and length at 32. Frames per second are rate / scale, and the duration in seconds is length
    // * scale / rate.
    return Chunk("strh", "vids" + std::string("DIVX") + Zeros(12) + U32LE(scale) + U32LE(rate) + Zeros(4) +
                             U32LE(length) + Zeros(20));
}

// Width and height lie at offsets 32 and 36 of the 56-byte main header; the remaining fields stay
// zero.
std::string MainHeader(uint32_t width, uint32_t height) {
    return Chunk("avih", Zeros(32) + U32LE(width) + U32LE(height) + Zeros(16));
}

// The byte rate is derived as rate * blockAlign, for example 44100 * 4 = 176400. The PCM durations
// expected in WaveDurations follow from that number.
std::string WaveFormat(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t bits) {
    return Chunk("fmt ", U16LE(tag) + U16LE(channels) + U32LE(rate) + U32LE(rate * blockAlign) + U16LE(blockAlign) +
                             U16LE(bits));
}

// A data chunk header with a size but no samples behind it.
std::string DataHeader(uint32_t size) { return "data" + U32LE(size); }

}  // namespace

// The same INFO list must be read under each of the three forms. A big-endian RIFX file, an
// unknown form and a file too short for a signature have to yield no values at all.
TEST(RiffMeta, SignatureAndForm) {
    const std::string body = List("INFO", Chunk("INAM", "T"));
    EXPECT_EQ(Own(*LoadBytes<TRiffMeta>(Riff("AVI ", body)), "Title"), "T");
    EXPECT_EQ(Own(*LoadBytes<TRiffMeta>(Riff("WAVE", body)), "Title"), "T");
    EXPECT_EQ(Own(*LoadBytes<TRiffMeta>(Riff("WEBP", body)), "Title"), "T");
    for (const std::string& bad : {"RIFX" + Riff("WAVE", body).substr(4), Riff("ABCD", body), std::string("RIF")}) {
        EXPECT_EQ(LoadBytes<TRiffMeta>(bad)->Values.Count(), 0u);
    }
}

TEST(RiffMeta, AviStreams) {
    // The audio format block names tag 85, which is MP3, with two channels at 96000 Hz. Its byte
    // rate is 0, so nothing can be derived from it.
    const std::string audio = List("strl", Chunk("strh", "auds" + Zeros(52)) +
                                              Chunk("strf", U16LE(85) + U16LE(2) + U32LE(96000) + U32LE(0) + Zeros(4)));
    const std::string hdrl = List("hdrl", MainHeader(640, 480) + List("strl", VideoStreamHeader(1001, 30000, 1000)) + audio);
    auto r = LoadBytes<TRiffMeta>(Riff("AVI ", hdrl + List("movi", Zeros(64)) + Chunk("idx1", Zeros(16))));
    EXPECT_EQ(Own(*r, "ImageWidth"), "640");
    EXPECT_EQ(Own(*r, "ImageHeight"), "480");
    EXPECT_EQ(Own(*r, "Codec"), "DIVX");
    // 30000 / 1001 is about 29.97 and is rounded to a whole number.
    EXPECT_EQ(Own(*r, "FrameRate"), "30");
    // 1000 frames * 1001 / 30000 gives about 33.37 seconds, rounded to 33. Using the rounded rate
    // of 30 would happen to give 33 as well.
    EXPECT_EQ(Own(*r, "Duration"), "33");
    EXPECT_EQ(Own(*r, "AudioFormat"), "MP3");
    EXPECT_EQ(Own(*r, "AudioChannels"), "2");
    EXPECT_EQ(Own(*r, "AudioSampleRate"), "96000");
    // StreamType keeps the type of the stream header read last, and the audio list follows the
    // video list.
    EXPECT_EQ(r->StreamType, "auds");
    // A scale of 0, or a rate beyond any 32-bit number of frames per second, gives
    // no rate and no duration.
    for (uint32_t scale : {0u, 1u}) {
        // The stream header sits directly in "hdrl" without a "strl" around it and must still be
        // read. Rejecting the rate may drop only the two values derived from it, not the codec.
        r = LoadBytes<TRiffMeta>(Riff("AVI ", List("hdrl", VideoStreamHeader(scale, scale ? 0xFFFFFFF0u : 25, 100))));
        EXPECT_EQ(Own(*r, "FrameRate"), "<none>");
        EXPECT_EQ(Own(*r, "Duration"), "<none>");
        EXPECT_EQ(Own(*r, "Codec"), "DIVX");
    }
}

// PCM durations come from the declared data size divided by the byte rate, those of other formats
// from the sample count in "fact" divided by the sample rate. For compressed audio the data size
// alone says nothing, so a missing count means no duration.
TEST(RiffMeta, WaveDurations) {
    struct Case {
        uint16_t tag;
        uint32_t dataSize;
        uint32_t factSamples;
        bool factAfterData;
        const char* duration;
        const char* format;
    };
    // At 176400 bytes per second, 1764000 bytes last 10 s and 1852200 last 10.5 s. The MP3 case
    // has 661500 / 44100 = 15 s. Format tag 2 still gets its duration, 441000 / 44100 = 10 s, but
    // has no format name.
    const Case cases[] = {
        {1, 1764000, 0, false, "10", "PCM"},
        {1, 2646000, 0, false, "15", "PCM"},
        {1, 1852200, 0, false, "10", "PCM"},   // 10.5 s: halves to even
        {85, 1000, 661500, false, "15", "MP3"},
        {2, 1000, 441000, false, "10", "<none>"},
        {85, 1000, 661500, true, "<none>", "MP3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dataSize);
        const std::string fact = Chunk("fact", U32LE(c.factSamples));
        std::string chunks = WaveFormat(c.tag, 2, 44100, 4, 16);
        if (c.factSamples && !c.factAfterData) chunks += fact;
        // The file ends right after this header, so the duration has to come from the declared
        // size and not from the bytes present.
        chunks += DataHeader(c.dataSize);
        auto r = LoadBytes<TRiffMeta>(Riff("WAVE", chunks));
        // The bare 8-byte data header is swapped for a complete one-byte chunk, since its claimed
        // 1000 bytes would hide whatever follows. Even with "fact" properly placed behind the
        // data, its count is not expected to be used.
        if (c.factAfterData) r = LoadBytes<TRiffMeta>(Riff("WAVE", chunks.substr(0, chunks.size() - 8) + Chunk("data", "x") + fact));
        EXPECT_EQ(Own(*r, "Duration"), c.duration);
        EXPECT_EQ(Own(*r, "AudioFormat"), c.format);
        EXPECT_EQ(Own(*r, "AudioChannels"), "2");
        EXPECT_EQ(Own(*r, "AudioSampleRate"), "44100");
        EXPECT_EQ(Own(*r, "BitsPerSample"), "16");
    }
}

TEST(RiffMeta, InfoTextsAndPadding) {
    // The explicit length of 7 keeps the trailing NULs in the chunk, and they must not reach the
    // title. "TITL" follows "INAM" and must not displace its value. The blanks around the artist
    // are to be trimmed.
    const std::string info = List("INFO", Chunk("INAM", std::string("Song\0\0\0", 7)) + Chunk("TITL", "Other") +
                                              Chunk("IART", "  Bob  ") + Chunk("ICRD", "2021-07-04") +
                                              Chunk("IGNR", "Caf\xE9") + Chunk("ISFT", "Lavf"));
    // The odd-sized INAM chunk is followed by its pad byte.
    auto r = LoadBytes<TRiffMeta>(Riff("WAVE", info + Chunk("bext", std::string("Desc") + Zeros(252) + "Orig" +
                                                                          Zeros(28) + "Ref" + Zeros(29) +
                                                                          "2021-07-04" + "10:20:30" + Zeros(264))));
    EXPECT_EQ(Own(*r, "Title"), "Song");
    EXPECT_EQ(Own(*r, "Artist"), "Bob");
    EXPECT_EQ(Own(*r, "DateCreated"), "2021-07-04");
    EXPECT_EQ(Own(*r, "Genre"), "Caf\xC3\xA9");  // Windows-1252
    EXPECT_EQ(Own(*r, "Software"), "Lavf");
    // The "bext" fields have fixed widths: 256 bytes of description, 32 each for originator and
    // reference, 10 for the date and 8 for the time. Date and time fill their fields with no NUL
    // between them, so they can be separated only by width.
    EXPECT_EQ(Own(*r, "Description"), "Desc");
    EXPECT_EQ(Own(*r, "Originator"), "Orig");
    EXPECT_EQ(Own(*r, "OriginatorReference"), "Ref");
    EXPECT_EQ(Own(*r, "OriginationDate"), "2021-07-04");
    EXPECT_EQ(Own(*r, "OriginationTime"), "10:20:30");
}

TEST(RiffMeta, WebPSizesAndBlocks) {
    struct Case {
        std::string chunks;
        const char* width;
        const char* height;
    };
    // VP8X stores each side minus one in 24 bits: 0x0EFF is 3839, giving 3840. VP8L packs the same
    // into 14 bits each, so 1919 and 1079 give 1920 and 1080. In VP8 the upper two bits of a side
    // are a scale, so 0xC000 | 800 must read as 800. A wrong signature byte or start code yields
    // no size.
    const Case cases[] = {
        {Chunk("VP8X", std::string("\x08\0\0\0\xFF\x0E\x00\x37\x08\x00", 10)) + Chunk("VP8 ", Zeros(10)), "3840", "2104"},
        {Chunk("VP8L", std::string("\x2F") + U32LE(1919u | (1079u << 14)) + Zeros(3)), "1920", "1080"},
        {Chunk("VP8L", std::string("\x2E") + U32LE(1919u)), "<none>", "<none>"},
        {Chunk("VP8 ", Zeros(3) + "\x9D\x01\x2A" + U16LE(0xC000 | 800) + U16LE(600) + Zeros(4)), "800", "600"},
        {Chunk("VP8 ", Zeros(3) + "\x9D\x01\x2B" + U16LE(800) + U16LE(600)), "<none>", "<none>"},
    };
    for (const auto& c : cases) {
        auto r = LoadBytes<TRiffMeta>(Riff("WEBP", c.chunks));
        EXPECT_EQ(Own(*r, "ImageWidth"), c.width);
        EXPECT_EQ(Own(*r, "ImageHeight"), c.height);
    }
    // The last EXIF chunk is empty. It must neither fail the read nor hide the block that came
    // from the first one.
    auto r = LoadBytes<TRiffMeta>(Riff("WEBP", Chunk("EXIF", TiffWithMake()) + Chunk("XMP ", kXmpPacket) + Chunk("EXIF", "")));
    ASSERT_NE(r->FindChild<TExif>(), nullptr);
    EXPECT_EQ(r->FindChild<TExif>()->Priority, 4);
    EXPECT_EQ(r->GetValue("Make"), "Canon");
    ASSERT_NE(r->FindChild<TXmp>(), nullptr);
    EXPECT_EQ(r->GetValue("CreatorTool"), "Tool 1.0");
}

TEST(RiffMeta, DamagedListsEndTheRead) {
    // A list that claims more than the file holds raises; what came before stays.
    bool raised = false;
    auto r = LoadBytes<TRiffMeta>(Riff("AVI ", List("INFO", Chunk("INAM", "T")) + "LIST" + U32LE(5000) + "hdrl"), &raised);
    EXPECT_TRUE(raised);
    EXPECT_EQ(Own(*r, "Title"), "T");

    // A truncated chunk inside a list raises too.
    r = LoadBytes<TRiffMeta>(Riff("AVI ", Chunk("LIST", "hdrl" + Chunk("INAM", "T") + "av")), &raised);
    EXPECT_TRUE(raised);
    // This title comes from inside the damaged list itself. The two stray bytes behind it are too
    // few for a chunk header, which takes eight.
    EXPECT_EQ(Own(*r, "Title"), "T");

    // A chunk size past the end ends the walk; a list of size 0 still reads its
    // type and moves on behind it.
    r = LoadBytes<TRiffMeta>(Riff("WAVE", "JUNK" + U32LE(0xFFFFFFF0u) + Chunk("INAM", "T")));
    // The size-0 case below shows that a bare INAM chunk directly in the form is accepted, so its
    // absence here means the walk really stopped at "JUNK".
    EXPECT_EQ(Own(*r, "Title"), "<none>");
    r = LoadBytes<TRiffMeta>(Riff("WAVE", "LIST" + U32LE(0) + "INFO" + Chunk("INAM", "T")));
    EXPECT_EQ(Own(*r, "Title"), "T");

    // Lists nested far deeper than any real file are stepped over without
    // exhausting the stack or copying the file once per level.
    const int levels = 50000;
    std::string deep;
    const std::string inner = Chunk("INAM", "Deep");
    // The outermost list is written first. List i contains its 4-byte type, i - 1 further 12-byte
    // list headers and the inner chunk, which makes inner.size() + 12 * i - 8. For i = 1 and the
    // 12-byte inner chunk that is 16.
    for (int i = levels; i >= 1; --i) deep += "LIST" + U32LE(static_cast<uint32_t>(inner.size() + 12 * i - 8)) + "hdrl";
    deep += inner;
    r = LoadBytes<TRiffMeta>(Riff("AVI ", deep + Chunk("ISFT", "after")));
    // The innermost title lies too deep to be read, yet the chunk behind the nest is found, so the
    // reader must skip the rest by a list's size.
    EXPECT_EQ(Own(*r, "Title"), "<none>");
    EXPECT_EQ(Own(*r, "Software"), "after");
}

TEST(RiffMeta, LargeSparseFileIsReadByItsHeaders) {
    TempDir dir;
    const std::string path = dir / "big.avi";
    // A header list, a 4 GiB "movi" list, and an INFO list behind it.
    const uint32_t moviSize = 0xFFFFFFF0u;
    const std::string head = "RIFF" + U32LE(0xFFFFFFFFu) + "AVI " + List("hdrl", MainHeader(640, 480)) + "LIST" +
                             U32LE(moviSize) + "movi";
    const std::string tail = List("INFO", Chunk("INAM", "Big"));
    // The tail's position subtracts 4 because head already contains the "movi" type, which counts
    // towards the list size. With a head of 100 bytes the tail starts at 4294967376. That is 80
    // bytes beyond 4 GiB, so a 32-bit position would wrap, and it is also behind the end that the
    // RIFF size declares.
    WriteSparseFile(path, head, static_cast<int64_t>(head.size()) - 4 + moviSize, tail);
    TRiffMeta r;
    // The limit holds only if the reader seeks over the "movi" list instead of reading its
    // contents.
    EXPECT_LT(LoadCounted(r, path), 4096);
    EXPECT_EQ(Own(r, "ImageWidth"), "640");
    EXPECT_EQ(Own(r, "Title"), "Big");
}

TEST(RiffMeta, FfmpegFilesAgreeWithExifTool) {
    if (!HaveTool("ffmpeg") || !HaveTool("exiftool")) GTEST_SKIP() << "ffmpeg or ExifTool missing";
    // Each entry pairs the reader's key with ExifTool's name for the same value and says how to
    // compare them. Durations are compared rounded because the reader reports whole seconds.
    const std::vector<TKeyPair> common = {
        {"Title", "Title", TCompare::Text},       {"Artist", "Artist", TCompare::Text},
        {"Genre", "Genre", TCompare::Text},       {"Copyright", "Copyright", TCompare::Text},
        {"Software", "Software", TCompare::Text}, {"Duration", "Duration", TCompare::Rounded},
        {"AudioChannels", "NumChannels", TCompare::Text}, {"AudioSampleRate", "SampleRate", TCompare::Text},
    };
    // The shared pairs are copied first, so entries added for one container do not affect the
    // other.
    std::vector<TKeyPair> avi = common;
    avi.insert(avi.end(), {{"ImageWidth", "ImageWidth", TCompare::Text},
                           {"ImageHeight", "ImageHeight", TCompare::Text},
                           {"FrameRate", "FrameRate", TCompare::Text}});
    std::vector<TKeyPair> wav = common;
    wav.insert(wav.end(), {{"Product", "Product", TCompare::Text},
                           {"DateCreated", "DateCreated", TCompare::Text},
                           {"BitsPerSample", "BitsPerSample", TCompare::Text}});
    // The AVI file combines a video stream with 96000 Hz audio, so values from both stream headers
    // are compared. The WAVE file is 10 seconds of PCM, whose duration has to come from the size
    // of its data.
    const std::vector<TFfmpegCase> cases = {
        {"a.avi",
         {"-f", "lavfi", "-i", kTestVideo, "-f", "lavfi", "-i", "sine=sample_rate=96000:duration=2", "-c:v",
          "mpeg4", "-c:a", "pcm_s16le"},
         avi},
        {"b.wav", {"-f", "lavfi", "-i", "sine=sample_rate=44100:duration=10", "-c:a", "pcm_s16le"}, wav},
    };
    CheckFfmpegFixtures<TRiffMeta>(cases);
}
