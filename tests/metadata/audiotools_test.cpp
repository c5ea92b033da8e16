// Play times and texts of audio files written by the encoders themselves (lame,
// oggenc, opusenc, flac, ffmpeg), compared with what ffprobe and ExifTool read.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "AvBuilders.h"
#include "MediaTestUtil.h"
#include "TestUtil.h"
#include "metafilefactory.h"
#include "oggmeta.h"

using namespace morv;
using namespace morvtest;

namespace {

bool HaveAll(std::initializer_list<const char*> tools, std::string& missing) {
    for (const char* t : tools)
        if (!HaveTool(t)) missing += std::string(missing.empty() ? "" : ", ") + t;
    return missing.empty();
}

std::unique_ptr<TMetaData> ReadFileAs(const std::string& path) {
    auto r = TMetaFileFactory::CreateForFile(path);
    if (r) r->LoadFromFile(path);
    return r;
}

nlohmann::json Probe(const std::string& path) {
    return nlohmann::json::parse(
        RunTool({"ffprobe", "-v", "error", "-show_format", "-show_streams", "-of", "json", path}));
}

// ffprobe's play time of the file, rounded to whole seconds as our readers give it.
std::string ProbeSeconds(const nlohmann::json& probe) {
    return std::to_string(std::lround(std::stod(probe["format"]["duration"].get<std::string>())));
}

// A mono sine of the given length in seconds, as a 16-bit WAVE file.
void Sine(const std::string& wav, const char* seconds, int channels = 1) {
    RunTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", std::string("sine=frequency=440:duration=") + seconds,
             "-ac", std::to_string(channels), "-ar", "44100", wav});
}

// A VBRI header in place of the Xing frame of a lame VBR file, as Fraunhofer
// encoders write it: the frame's own bit rate says nothing about the play time.
std::string WithVbriHeader(std::string mp3) {
    const std::size_t xing = mp3.find("Xing");
    EXPECT_NE(xing, std::string::npos);
    if (xing == std::string::npos || xing > 64) return mp3;
    const uint32_t frames = uint32_t(uint8_t(mp3[xing + 8])) << 24 | uint32_t(uint8_t(mp3[xing + 9])) << 16 |
                            uint32_t(uint8_t(mp3[xing + 10])) << 8 | uint8_t(mp3[xing + 11]);
    std::fill(mp3.begin() + 4, mp3.begin() + 190, '\0');
    const std::string vbri = "VBRI" + U16BE(1) + U16BE(1105) + U16BE(75) + U32BE(uint32_t(mp3.size())) + U32BE(frames);
    mp3.replace(36, vbri.size(), vbri);
    return mp3;
}

class AudioTools : public ::testing::Test {
protected:
    void SetUp() override {
        std::string missing;
        if (!HaveAll({"ffmpeg", "ffprobe", "exiftool", "lame", "oggenc", "opusenc", "flac"}, missing))
            GTEST_SKIP() << "missing " << missing << " (scripts/setup.sh installs them)";
    }
    TempDir dir_;
};

}  // namespace

TEST_F(AudioTools, Mp3PlayTimeAndChannelsAgreeWithFfprobeAndExifTool) {
    const std::string mono = dir_ / "mono.wav", stereo = dir_ / "stereo.wav";
    Sine(mono, "12.3");
    Sine(stereo, "7.2", 2);
    struct Case {
        const char* File;
        std::vector<std::string> Make;  // the encoder's command without its output
        bool ExifTool;                  // ExifTool reads the same play time
    };
    const std::vector<Case> cases = {
        {"lame-cbr.mp3", {"lame", "--quiet", "-b", "128", mono}, true},           // Info frame
        {"lame-vbr.mp3", {"lame", "--quiet", "-V", "4", mono}, true},             // Xing frame
        {"lame-plain.mp3", {"lame", "--quiet", "-t", "-b", "64", "--tt", "Song", "--id3v1-only", mono}, true},
        {"lame-mpeg2.mp3", {"lame", "--quiet", "--resample", "22.05", "-b", "32", mono}, true},
        {"lame-mpeg25.mp3", {"lame", "--quiet", "--resample", "8", "-b", "16", mono}, true},
        {"lame-stereo.mp3", {"lame", "--quiet", "-m", "j", "-b", "192", stereo}, true},
        {"ffmpeg.mp3", {"ffmpeg", "-v", "error", "-y", "-i", stereo, "-c:a", "libmp3lame", "-b:a", "160k"}, true},
        {"ffmpeg-plain.mp3",
         {"ffmpeg", "-v", "error", "-y", "-i", stereo, "-c:a", "libmp3lame", "-b:a", "96k", "-write_xing", "0"}, true},
        {"vbri.mp3", {}, false},  // made from lame-vbr.mp3 below; ExifTool reads no VBRI header
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        const std::string path = dir_ / c.File;
        if (c.Make.empty()) {
            WriteFile(path, WithVbriHeader(ReadFile(dir_ / "lame-vbr.mp3")));
        } else {
            std::vector<std::string> cmd = c.Make;
            cmd.push_back(path);
            RunTool(cmd);
        }
        auto r = ReadFileAs(path);
        ASSERT_NE(r, nullptr);
        const nlohmann::json probe = Probe(path);
        EXPECT_EQ(r->GetValue("Duration"), ProbeSeconds(probe));
        EXPECT_EQ(r->GetValue("AudioChannels"), std::to_string(probe["streams"][0]["channels"].get<int>()));
        EXPECT_EQ(r->GetValue("AudioSampleRate"), probe["streams"][0]["sample_rate"].get<std::string>());
        if (c.ExifTool) {
            const nlohmann::json j = ExifToolJson(path);
            EXPECT_EQ(r->GetValue("Duration"), std::to_string(std::lround(j["Duration"].get<double>())));
        }
    }
    // Without the VBRI header the first frame's bit rate would time the file.
    const nlohmann::json vbri = ExifToolJson(dir_ / "vbri.mp3");
    EXPECT_NE(std::to_string(std::lround(vbri["Duration"].get<double>())), ReadFileAs(dir_ / "vbri.mp3")->GetValue("Duration"));
}

TEST_F(AudioTools, OggPlayTimeAgreesWithFfprobe) {
    const std::string wav = dir_ / "a.wav";
    Sine(wav, "12.3");
    struct Case {
        const char* File;
        std::vector<std::string> Make;  // the encoder's command without its output
        const char* Output;             // the option before the output, if any
    };
    const std::vector<std::string> ff = {"ffmpeg", "-v", "error", "-y"};
    auto ffmpeg = [&](std::vector<std::string> args) {
        std::vector<std::string> cmd = ff;
        cmd.insert(cmd.end(), args.begin(), args.end());
        return cmd;
    };
    const std::vector<Case> cases = {
        {"oggenc.ogg", {"oggenc", "-Q", wav}, "-o"},
        {"opusenc.opus", {"opusenc", "--quiet", wav}, nullptr},
        {"sound.oga", ffmpeg({"-f", "lavfi", "-i", "sine=duration=3.7", "-c:a", "libvorbis"}), nullptr},
        {"ffmpeg.opus", ffmpeg({"-f", "lavfi", "-i", "sine=duration=3.7", "-c:a", "libopus"}), nullptr},
        {"theora.ogv", ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=6.6", "-c:v", "libtheora"}),
         nullptr},
        // Theora stops at 4.3 s, the Vorbis track at 9.2 s: the longer one counts.
        {"both.ogv", ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=30000/1001:duration=4.3", "-f", "lavfi", "-i",
                             "sine=duration=9.2", "-c:v", "libtheora", "-c:a", "libvorbis"}),
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        const std::string path = dir_ / c.File;
        std::vector<std::string> cmd = c.Make;
        if (c.Output) cmd.push_back(c.Output);
        cmd.push_back(path);
        RunTool(cmd);
        auto r = ReadFileAs(path);
        ASSERT_NE(dynamic_cast<TOggMeta*>(r.get()), nullptr);
        const nlohmann::json probe = Probe(path);
        EXPECT_EQ(r->GetValue("Duration"), ProbeSeconds(probe));
        for (const auto& s : probe["streams"])
            if (s["codec_type"] == "audio")
                EXPECT_EQ(r->GetValue("AudioChannels"), std::to_string(s["channels"].get<int>()));
    }
    EXPECT_EQ(TMetaFileFactory::GetMediaType(".oga"), TMetaFileTypes(mftAudio));
}

TEST_F(AudioTools, OggPlayTimeOfDamagedTails) {
    const std::string path = dir_ / "a.ogg";
    const std::string wav = dir_ / "a.wav";
    Sine(wav, "12.3");
    RunTool({"oggenc", "-Q", "-o", path, wav});
    const std::string whole = ReadFile(path);
    // The last page cut short: the page before it times the file, a little less.
    const std::string cut = dir_ / "cut.ogg";
    WriteFile(cut, whole.substr(0, whole.size() - 100));
    auto r = ReadFileAs(cut);
    const int ours = std::stoi(r->GetValue("Duration"));
    EXPECT_GE(ours, 10);
    EXPECT_LE(ours, 12);
    // A checksum that does not match: the page is not taken, even with a larger granule.
    const std::size_t last = whole.rfind("OggS");
    std::string bad = whole.substr(0, last) + OggPage(0x04, int64_t(44100) * 3600, "x", 9999, true);
    bad.replace(last + 14, 4, whole.substr(last + 14, 4));  // the stream's serial number
    const std::string badPath = dir_ / "bad.ogg";
    WriteFile(badPath, bad);
    const int kept = std::stoi(ReadFileAs(badPath)->GetValue("Duration"));
    EXPECT_GE(kept, 10);
    EXPECT_LE(kept, 12);
}

TEST_F(AudioTools, RiffInfoTextsInUtf8AndWindows1252) {
    // ffmpeg writes UTF-8.
    const std::string utf8 = dir_ / "utf8.wav";
    RunTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=duration=1", "-metadata",
             "title=M\xC3\xA4" "dchen in Uniform", "-metadata", "artist=Bj\xC3\xB6rk Gu\xC3\xB0mundsd\xC3\xB3ttir", utf8});
    auto r = ReadFileAs(utf8);
    const nlohmann::json tags = Probe(utf8)["format"]["tags"];
    EXPECT_EQ(r->GetValue("Title"), tags["title"].get<std::string>());
    EXPECT_EQ(r->GetValue("Artist"), tags["artist"].get<std::string>());
    const nlohmann::json j =
        nlohmann::json::parse(RunTool({"exiftool", "-j", "-charset", "riff=utf8", "-Title", "-Artist", utf8}))[0];
    EXPECT_EQ(r->GetValue("Title"), j["Title"].get<std::string>());
    EXPECT_EQ(r->GetValue("Artist"), j["Artist"].get<std::string>());

    // Older programs write the ANSI code page: read as ExifTool reads it by default.
    const std::string ansi = dir_ / "ansi.wav";
    const std::string fmt = U16LE(1) + U16LE(1) + U32LE(8000) + U32LE(16000) + U16LE(2) + U16LE(16);
    WriteFile(ansi, Riff("WAVE", Chunk("fmt ", fmt) +
                                     List("INFO", Chunk("INAM", "M\xE4" "dchen\0") + Chunk("IART", "Caf\xE9 \x80 5\0")) +
                                     Chunk("data", Zeros(16000))));
    auto a = ReadFileAs(ansi);
    const nlohmann::json k = ExifToolJson(ansi);
    EXPECT_EQ(a->GetValue("Title"), k["Title"].get<std::string>());
    EXPECT_EQ(a->GetValue("Artist"), k["Artist"].get<std::string>());
    EXPECT_EQ(a->GetValue("Title"), "M\xC3\xA4" "dchen");
}
