// MP3, FLAC and AIFF readers on byte-level files: frame headers, metadata
// blocks, chunks, and damaged or cut data.
#include <gtest/gtest.h>

#include "AvBuilders.h"
#include "MetaTestUtil.h"
#include "aiffmeta.h"
#include "flacmeta.h"
#include "id3.h"
#include "mp3meta.h"

using namespace morv;
using namespace morvtest;

namespace {

const std::string kRate44100 = std::string("\x40\x0E\xAC\x44\0\0\0\0\0\0", 10);

std::string Comm(uint16_t channels, uint32_t frames, const std::string& rate) {
    return AiffChunk("COMM", U16BE(channels) + U32BE(frames) + U16BE(16) + rate);
}

}  // namespace

TEST(Mp3Meta, FrameHeaderGivesRateAndChannelMode) {
    const struct {
        std::string header;
        const char* rate;
        const char* mode;
    } cases[] = {
        {"\xFF\xFB\x90\x64", "44100", "Joint Stereo"}, {"\xFF\xF3\x98\xC4", "16000", "Mono"},
        {"\xFF\xE3\x84\x80", "12000", "Dual Channel"},  {"\xFF\xFB\x8C\x00", "<none>", "Stereo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        auto r = LoadAs<TMp3Meta>(std::string("\x12\xFF\x10", 3) + c.header + std::string(8, '\0'));
        EXPECT_EQ(Own(*r, "AudioSampleRate"), c.rate);
        EXPECT_EQ(Own(*r, "ChannelMode"), c.mode);
    }
    // The reserved version gives nothing; no sync at all gives nothing.
    EXPECT_EQ(LoadAs<TMp3Meta>("\xFF\xEB\x90\x64")->Values.Count(), 0u);
    EXPECT_EQ(LoadAs<TMp3Meta>(std::string(5000, '\x7F'))->Values.Count(), 0u);
}

TEST(Mp3Meta, LeadingTagBecomesTheChildAndTheFrameFollowsIt) {
    // A sync pattern inside the tag is not taken for the first frame.
    const std::string tag = Id3Tag(3, Id3Text(3, "TIT2", std::string("\xFF\xF3\x98\xC4", 4)) + Id3Text(3, "TYER", "2020"));
    auto r = LoadAs<TMp3Meta>(tag + "\xFF\xFB\x90\x64" + std::string(100, '\0'));
    EXPECT_EQ(Own(*r, "AudioSampleRate"), "44100");
    TID3* id3 = r->FindChild<TID3>();
    ASSERT_NE(id3, nullptr);
    EXPECT_EQ(id3->Priority, 1);
    EXPECT_EQ(r->GetValue("Year"), "2020");

    // A version 1 tag at the end is not read.
    std::string v1 = "TAG" + std::string("Title") + std::string(122, '\0');
    auto old = LoadAs<TMp3Meta>(std::string("\xFF\xFB\x90\x64", 4) + std::string(100, '\0') + v1);
    EXPECT_EQ(old->FindChild<TID3>(), nullptr);
    EXPECT_EQ(old->GetValue("Title"), "");
}

TEST(FlacMeta, StreamInformationAndComments) {
    const std::string info = FlacStreamInfo(44100, 8, 24, 441000 + 22050);  // 10.5 s: halves go to even
    const std::string comments =
        VorbisComments({"TITLE=a=b", "NOEQUALS", "ARTIST=first", "ARTIST=second", "REPLAYGAIN_TRACK_GAIN=-1 dB",
                        "albumartist=AA", "TRACKNUMBER=3/12"});
    auto r = LoadAs<TFlacMeta>("fLaC" + FlacBlock(0, info, false) + FlacBlock(1, std::string(64, '\0'), false) +
                               FlacBlock(4, comments, true) + "\xFF\xF8 audio");
    EXPECT_EQ(Own(*r, "AudioSampleRate"), "44100");
    EXPECT_EQ(Own(*r, "AudioChannels"), "8");
    EXPECT_EQ(Own(*r, "BitsPerSample"), "24");
    EXPECT_EQ(Own(*r, "TotalSamples"), "463050");
    EXPECT_EQ(Own(*r, "Duration"), "10");
    EXPECT_EQ(Own(*r, "Title"), "a=b");
    EXPECT_EQ(Own(*r, "Artist"), "first");
    EXPECT_EQ(Own(*r, "ReplaygainTrackGain"), "-1 dB");
    EXPECT_EQ(Own(*r, "Albumartist"), "AA");
    EXPECT_EQ(Own(*r, "Tracknumber"), "3/12");
    EXPECT_EQ(Own(*r, "NOEQUALS"), "<none>");
    EXPECT_FALSE(r->Values.ContainsKey("noequals"));

    // The bytes 0A C4 4F 70 at offset 10: 44100 Hz, 8 channels, 24 bits.
    std::string raw(34, '\0');
    raw.replace(10, 4, "\x0A\xC4\x4F\x70");
    auto b = LoadAs<TFlacMeta>("fLaC" + FlacBlock(0, raw, true));
    EXPECT_EQ(Own(*b, "AudioSampleRate"), "44100");
    EXPECT_EQ(Own(*b, "AudioChannels"), "8");
    EXPECT_EQ(Own(*b, "BitsPerSample"), "24");
}

TEST(FlacMeta, DamagedBlocks) {
    EXPECT_EQ(LoadAs<TFlacMeta>("fLaX" + FlacBlock(0, FlacStreamInfo(8000, 1, 8, 8000), true))->Values.Count(), 0u);

    // Cut inside the metadata blocks: the values read before stay, the read error leaves.
    const std::string whole = "fLaC" + FlacBlock(0, FlacStreamInfo(48000, 2, 16, 96000), false) +
                              FlacBlock(4, VorbisComments({"TITLE=t", "ALBUM=x"}), true);
    auto r = std::make_unique<TFlacMeta>();
    TMemoryStream s(whole.substr(0, whole.size() - 10));  // inside the last length
    EXPECT_THROW(r->LoadFromStream(s), EReadError);
    EXPECT_EQ(Own(*r, "Duration"), "2");
    EXPECT_EQ(Own(*r, "Title"), "t");

    // A duration beyond 32 bits is not stored.
    auto huge = LoadAs<TFlacMeta>("fLaC" + FlacBlock(0, FlacStreamInfo(1, 1, 8, 0xFFFFFFFFFull), true));
    EXPECT_EQ(Own(*huge, "Duration"), "<none>");
    EXPECT_EQ(Own(*huge, "TotalSamples"), "-1");

    // A comment count larger than the block cannot run on through the audio data.
    std::string lying = U32LE(4) + "test" + U32LE(0xFFFFFFF0u) + U32LE(7) + "GENRE=g";
    auto l = std::make_unique<TFlacMeta>();
    TMemoryStream ls("fLaC" + FlacBlock(4, lying, true) + std::string(100000, '\0'));
    EXPECT_THROW(l->LoadFromStream(ls), EReadError);
    EXPECT_EQ(Own(*l, "Genre"), "g");
}

TEST(AiffMeta, CommonChunkTextsAndPadBytes) {
    const std::string chunks = AiffChunk("NAME", "Odd") + Comm(2, 441000, kRate44100) + AiffChunk("AUTH", "Auteur \x8E") +
                               AiffChunk("(c) ", "2020 Me") + AiffChunk("SSND", std::string(16, '\0'));
    auto r = LoadAs<TAiffMeta>(AiffForm(chunks));
    EXPECT_EQ(Own(*r, "Name"), "Odd");  // odd length: the pad byte is skipped
    EXPECT_EQ(Own(*r, "AudioChannels"), "2");
    EXPECT_EQ(Own(*r, "AudioSampleRate"), "44100");
    EXPECT_EQ(Own(*r, "Duration"), "10");
    EXPECT_EQ(Own(*r, "Author"), "Auteur \xC3\xA9");  // Mac OS Roman
    EXPECT_EQ(Own(*r, "Copyright"), "2020 Me");

    // AIFC, and an ID3 chunk whose tag becomes the child.
    const std::string tag = Id3Tag(4, Id3Text(4, "TIT2", "Tagged") + Id3Text(4, "TDRC", "2018"));
    auto c = LoadAs<TAiffMeta>(AiffForm(Comm(1, 8000, std::string("\x40\x0B\xFA\0\0\0\0\0\0\0", 10)) +
                                            AiffChunk("ID3 ", tag), "AIFC"));
    EXPECT_EQ(Own(*c, "AudioSampleRate"), "8000");
    EXPECT_EQ(Own(*c, "Duration"), "1");
    ASSERT_NE(c->FindChild<TID3>(), nullptr);
    EXPECT_EQ(c->GetValue("Title"), "Tagged");
    EXPECT_EQ(c->GetValue("Recording time"), "2018");
}

TEST(AiffMeta, NotAiffAndDamagedChunks) {
    EXPECT_EQ(LoadAs<TAiffMeta>(AiffForm(Comm(2, 10, kRate44100), "WAVE"))->Values.Count(), 0u);
    EXPECT_EQ(LoadAs<TAiffMeta>("RIFF" + U32BE(8) + "AIFF" + Comm(2, 10, kRate44100))->Values.Count(), 0u);

    // A rate that cannot be read in full is 0: no rate, no duration.
    auto cut = std::make_unique<TAiffMeta>();
    std::string form = AiffForm(Comm(2, 10, kRate44100));
    TMemoryStream s(form.substr(0, form.size() - 4));
    cut->LoadFromStream(s);
    EXPECT_EQ(Own(*cut, "AudioChannels"), "2");
    EXPECT_EQ(Own(*cut, "AudioSampleRate"), "<none>");
    EXPECT_EQ(Own(*cut, "Duration"), "<none>");

    // A rate so small that the duration does not fit in 32 bits.
    auto slow = LoadAs<TAiffMeta>(AiffForm(Comm(1, 0xFFFFFFFFu, std::string("\x3F\xF0\x80\0\0\0\0\0\0\0", 10))));
    EXPECT_EQ(Own(*slow, "AudioChannels"), "1");
    EXPECT_EQ(Own(*slow, "Duration"), "<none>");

    // A chunk size past the end and a text chunk that lies: what is there is read.
    auto lying = LoadAs<TAiffMeta>(AiffForm(Comm(1, 10, kRate44100) + "NAME" + U32BE(0x7FFFFFFF) + "short"));
    EXPECT_EQ(Own(*lying, "Name"), "short");
    EXPECT_EQ(Own(*lying, "AudioChannels"), "1");
}
