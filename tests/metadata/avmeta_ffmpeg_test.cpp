// Audio and video files written by ffmpeg with real tags, read by the readers
// and compared with what ExifTool (and, for IVF, ffprobe) reads from them.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "MetaTestUtil.h"
#include "TestUtil.h"
#include "id3.h"
#include "metafilefactory.h"

using namespace morv;
using namespace morvtest;

namespace {

// Has ffmpeg encode a one-second sine or test picture, with the same tags, into each format, then
// compares the readers' values with those of ExifTool or ffprobe. The files are made once for the
// suite from the table in Fixtures and kept in a shared directory, which the tests reach through
// PathOf and Read. A null directory means that a tool is missing and makes each test skip. Some
// tests add files of their own to that directory, so names must not clash.
const std::vector<std::string> kTags = {
    "-metadata", "title=Song Title", "-metadata", "artist=The Singer", "-metadata", "album=Long Record",
    "-metadata", "track=3/12",       "-metadata", "disc=1/2",          "-metadata", "date=2019",
    "-metadata", "genre=Rock"};
const std::vector<std::string> kSine = {"-f", "lavfi", "-i", "sine=frequency=440:duration=1"};
const std::vector<std::string> kPicture = {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=1"};

// Video picks the test picture instead of the sine as the first input. With an empty Same, the
// common test only checks that the file loads.
struct TFixture {
    std::string File;
    std::vector<std::string> Args;  // ffmpeg options between the inputs and the output
    bool Video = false;
    // Our key -> ExifTool's key (-n), for values that must agree exactly.
    std::map<std::string, std::string> Same;
};

// Called once to make the files and again to compare them, so the result must not vary between
// calls.
std::vector<TFixture> Fixtures() {
    const std::map<std::string, std::string> id3v23 = {
        {"Title", "Title"}, {"Lead performer", "Artist"}, {"Album", "Album"},   {"Track number", "Track"},
        {"Part of a set", "PartOfSet"}, {"Year", "Year"}, {"Genre", "Genre"}};
    std::map<std::string, std::string> id3v24 = id3v23;
    // ID3 2.4 keeps the date in a recording time frame in place of the year frame of 2.3, so the
    // key differs on both sides.
    id3v24.erase("Year");
    id3v24["Recording time"] = "RecordingTime";
    const std::map<std::string, std::string> vorbis = {
        {"Title", "Title"},   {"Artist", "Artist"},           {"Album", "Album"},
        {"Tracknumber", "TrackNumber"}, {"Discnumber", "Discnumber"}, {"Date", "Date"},
        {"Genre", "Genre"},   {"AudioSampleRate", "SampleRate"}};
    std::map<std::string, std::string> flac = vorbis;
    flac.insert({{"AudioChannels", "Channels"}, {"BitsPerSample", "BitsPerSample"}, {"TotalSamples", "TotalSamples"},
                 {"Duration", "Duration"}});
    std::map<std::string, std::string> ogg = vorbis;
    ogg["AudioChannels"] = "AudioChannels";
    const std::map<std::string, std::string> mkv = {
        {"DocType", "DocType"},     {"Title", "Title"},       {"MuxingApp", "MuxingApp"},
        {"WritingApp", "WritingApp"}, {"ImageWidth", "ImageWidth"}, {"ImageHeight", "ImageHeight"},
        {"AudioSampleRate", "AudioSampleRate"}, {"AudioChannels", "AudioChannels"}, {"Artist", "Artist"},
        {"Album", "Album"},         {"Genre", "Genre"},       {"Date", "Date"}};
    // The AIFF file carries its tags as ID3, so it starts from the version 2.4 keys and adds those
    // of the sound format.
    std::map<std::string, std::string> aiff = id3v24;
    aiff.insert({{"AudioChannels", "NumChannels"}, {"AudioSampleRate", "SampleRate"}, {"Duration", "Duration"}});
    const std::map<std::string, std::string> picture = {
        {"ImageWidth", "ImageWidth"}, {"ImageHeight", "ImageHeight"}, {"FrameRate", "FrameRate"}};
    return {
        {"v23.mp3", {"-ac", "2", "-id3v2_version", "3"}, false, id3v23},
        {"v24.mp3", {"-id3v2_version", "4"}, false, id3v24},
        {"a.flac", {}, false, flac},
        {"a.ogg", {"-c:a", "libvorbis"}, false, ogg},
        {"a.opus", {"-c:a", "libopus"}, false, ogg},
        {"a.aiff", {"-write_id3v2", "1"}, false, aiff},
        {"a.mkv", {"-c:v", "mpeg4", "-c:a", "aac", "-shortest"}, true, mkv},
        {"a.webm", {"-c:v", "libvpx-vp9", "-c:a", "libopus", "-shortest"}, true, mkv},
        {"a.m2v", {"-c:v", "mpeg2video", "-f", "mpeg2video"}, true, picture},
        {"a.ogv", {"-c:v", "libtheora"}, true, {{"ImageWidth", "ImageWidth"}, {"ImageHeight", "ImageHeight"}}},
        {"a.ivf", {"-c:v", "libvpx"}, true, {}},
    };
}

// ExifTool's number for a value, as our readers write it (whole numbers
// without a fraction).
std::string ToolText(const nlohmann::json& v) {
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (d == std::nearbyint(d)) return std::to_string(static_cast<long long>(d));
        // A fraction gets a suffix, so 29.97 becomes "30 (rounded from 29.97)". That cannot equal
        // a plain number from a reader, and the failed comparison shows the tool's exact value.
        return std::to_string(static_cast<long long>(std::nearbyint(d))) + " (rounded from " + v.dump() + ")";
    }
    return Str(v);
}

class AvFfmpeg : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Returning early leaves dir_ null, which SetUp turns into a skip, so the test bodies use
        // dir_ without a check.
        if (!HaveTool("ffmpeg") || !HaveTool("exiftool") || !HaveTool("ffprobe")) return;
        dir_ = new TempDir();
        for (const TFixture& f : Fixtures()) {
            std::vector<std::string> cmd = {"ffmpeg", "-v", "error", "-y"};
            const std::vector<std::string>& first = f.Video ? kPicture : kSine;
            cmd.insert(cmd.end(), first.begin(), first.end());
            // The Matroska files get the sine as a second input. The picture stays first, which a
            // later test relies on when it expects the first track to be video.
            if (f.File == "a.mkv" || f.File == "a.webm") cmd.insert(cmd.end(), kSine.begin(), kSine.end());
            // ffmpeg applies options to the next file named, so the tags and encoder options have
            // to come after the last input and before the output.
            cmd.insert(cmd.end(), kTags.begin(), kTags.end());
            cmd.insert(cmd.end(), f.Args.begin(), f.Args.end());
            cmd.push_back(*dir_ / f.File);
            RunTool(cmd);
        }
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        if (!dir_) GTEST_SKIP() << "ffmpeg, ffprobe or ExifTool missing";
    }
    static std::string PathOf(const std::string& file) { return *dir_ / file; }
    // Gives null if the factory returns no reader. Load errors pass to the caller, so the test of
    // truncated files loads them itself.
    static std::unique_ptr<TMetaData> Read(const std::string& file) {
        auto r = TMetaFileFactory::CreateForFile(PathOf(file));
        if (r) r->LoadFromFile(PathOf(file));
        return r;
    }
    static inline TempDir* dir_ = nullptr;
};

}  // namespace

TEST_F(AvFfmpeg, CommonKeysAgreeWithExifTool) {
    for (const TFixture& f : Fixtures()) {
        SCOPED_TRACE(f.File);
        std::unique_ptr<TMetaData> r;
        ASSERT_NO_THROW(r = Read(f.File));
        ASSERT_NE(r, nullptr);
        if (f.Same.empty()) continue;  // a format the tool does not read
        // -n asks for plain numbers instead of ExifTool's formatted text, and the JSON is an array
        // with one object per file.
        const nlohmann::json j = nlohmann::json::parse(RunTool({"exiftool", "-j", "-n", PathOf(f.File)}))[0];
        for (const auto& [ours, tool] : f.Same) {
            // Has to end the test here, since operator[] on a const JSON object has undefined
            // behaviour for a missing key.
            ASSERT_TRUE(j.contains(tool)) << tool;
            EXPECT_EQ(r->GetValue(ours), ToolText(j[tool])) << ours;
        }
    }
}

TEST_F(AvFfmpeg, ValuesExifToolGivesInOtherForms) {
    // MPEG audio: the tool gives the header's codes.
    for (const char* file : {"v23.mp3", "v24.mp3"}) {
        SCOPED_TRACE(file);
        auto r = Read(file);
        const nlohmann::json j = nlohmann::json::parse(RunTool({"exiftool", "-j", "-n", PathOf(file)}))[0];
        // Indexed by the version code and then the rate code of the frame header: version 3 with
        // rate 0 is 44100. Row 1 is the reserved version.
        const int rates[4][3] = {{11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
        const char* modes[] = {"Stereo", "Joint Stereo", "Dual Channel", "Mono"};
        EXPECT_EQ(r->GetValue("AudioSampleRate"),
                  std::to_string(rates[j["MPEGAudioVersion"].get<int>()][j["SampleRate"].get<int>()]));
        EXPECT_EQ(r->GetValue("ChannelMode"), modes[j["ChannelMode"].get<int>()]);
        EXPECT_NE(r->FindChild<TID3>(), nullptr);
    }
    // Frame rates: the tool's full value, ours rounded to three decimals.
    for (const auto& [file, key] : std::vector<std::pair<std::string, std::string>>{{"a.webm", "VideoFrameRate"},
                                                                                    {"a.mkv", "VideoFrameRate"},
                                                                                    {"a.ogv", "FrameRate"}}) {
        SCOPED_TRACE(file);
        auto r = Read(file);
        const nlohmann::json j = nlohmann::json::parse(RunTool({"exiftool", "-j", "-n", PathOf(file)}))[0];
        // Rounding to three decimals moves a value by half a unit of the last one at most:
        // 29.97003 given as 29.97 is off by 0.00003.
        EXPECT_NEAR(std::stod(r->GetValue("FrameRate")), j[key].get<double>(), 0.0005);
    }
    // Matroska: the segment's duration in whole seconds, the codecs and the first track's type.
    auto webm = Read("a.webm");
    EXPECT_EQ(webm->GetValue("Duration"), "1");
    EXPECT_EQ(webm->GetValue("VideoCodecID"), "V_VP9");
    EXPECT_EQ(webm->GetValue("VideoCodecMajor"), "VP9");
    EXPECT_EQ(webm->GetValue("AudioCodecID"), "A_OPUS");
    EXPECT_EQ(webm->GetValue("TrackType"), "Video");
    // AIFF: the NAME chunk ffmpeg writes for the title.
    EXPECT_EQ(Read("a.aiff")->GetValue("Name"), "Song Title");
}

TEST_F(AvFfmpeg, IvfAgreesWithFfprobe) {
    auto r = Read("a.ivf");
    const nlohmann::json j = nlohmann::json::parse(
        RunTool({"ffprobe", "-v", "error", "-show_streams", "-of", "json", PathOf("a.ivf")}))["streams"][0];
    EXPECT_EQ(r->GetValue("ImageWidth"), std::to_string(j["width"].get<int>()));
    EXPECT_EQ(r->GetValue("ImageHeight"), std::to_string(j["height"].get<int>()));
    // ffprobe gives the rate as a fraction, so both sides are checked against the 25 of kPicture.
    EXPECT_EQ(r->GetValue("FrameRate"), "25");
    EXPECT_EQ(j["r_frame_rate"], "25/1");
}

TEST_F(AvFfmpeg, LiveWebmOfUnknownSizes) {
    // Written to a pipe, the segment and clusters carry the unknown size.
    const std::string path = PathOf("live.webm");
    const std::string cmd = "ffmpeg -v error -y -f lavfi -i sine=duration=1 -metadata title=Live -c:a libopus -f webm - > " +
                            Quote(path);
    // The redirection needs a shell, so the path has to be quoted. On its pipe output ffmpeg
    // cannot go back to fill in the sizes.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    auto r = Read("live.webm");
    EXPECT_EQ(r->GetValue("DocType"), "webm");
    // The sine source runs at 44100 Hz by default, but Opus works at 48000.
    EXPECT_EQ(r->GetValue("AudioSampleRate"), "48000");
    EXPECT_EQ(r->GetValue("Title"), "Live");
}

TEST_F(AvFfmpeg, TruncatedFilesKeepWhatWasRead) {
    // Keep has to reach past the named value. In FLAC the signature, block header and stream
    // information take 4 + 4 + 34 = 42 bytes, so 60 ends in a later block. In Ogg the first page
    // of a Vorbis stream takes 28 + 30 = 58.
    const struct {
        const char* File;
        int64_t Keep;
        const char* Key;
    } cases[] = {{"v23.mp3", 60, "Title"}, {"a.flac", 60, "AudioSampleRate"}, {"a.ogg", 100, "AudioSampleRate"},
                 {"a.webm", 200, "DocType"}, {"a.aiff", 60, "AudioChannels"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        std::string data = ReadFile(PathOf(c.File));
        // The new name keeps the extension and leaves the whole file for the other tests.
        const std::string cut = PathOf(std::string("cut-") + c.File);
        WriteFile(cut, data.substr(0, static_cast<size_t>(c.Keep)));
        auto r = TMetaFileFactory::CreateForFile(cut);
        try {
            r->LoadFromFile(cut);
        } catch (const std::exception&) {
            // The read error of the cut; the values before it stay.
        }
        EXPECT_NE(r->GetValue(c.Key), "") << c.Key;
    }
}
