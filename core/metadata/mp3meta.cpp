#include "mp3meta.h"

#include "MetaStreamText.h"
#include "id3.h"

namespace morv {

namespace {

// How far behind the tag the first frame sync is looked for, so a file without
// one is not read to its end.
constexpr int64_t kMaxSyncSearch = 1 << 20;

const int32_t kMp3SampleRates[4][4] = {
    {11025, 12000, 8000, 0},  // MPEG 2.5
    {0, 0, 0, 0},             // reserved
    {22050, 24000, 16000, 0}, // MPEG 2
    {44100, 48000, 32000, 0}, // MPEG 1
};

// Bit rates in kbit/s by bit-rate index: MPEG 1 layers I, II and III, then
// MPEG 2 and 2.5 layer I, and layers II and III.
const int32_t kMp3BitRates[5][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
};

const char* const kChannelModes[4] = {"Stereo", "Joint Stereo", "Dual Channel", "Mono"};

}  // namespace

void TMp3Meta::LoadFromStream(TStream& stream) {
    if (stream.Remaining() < 3) return;
    char sig[3];
    stream.ReadBuffer(sig, 3);
    stream.Seek(-3, TSeekOrigin::soCurrent);
    if (sig[0] == 'I' && sig[1] == 'D' && sig[2] == '3') GetOrAddChild<TID3>(1)->LoadFromStream(stream);

    // The first byte 0xFF followed by a byte whose three high bits are set.
    char buf[4096];
    int64_t searched = 0;
    bool afterFF = false;
    uint8_t second = 0;
    bool found = false;
    while (!found && searched < kMaxSyncSearch) {
        const int64_t got = stream.Read(buf, sizeof buf);
        if (got <= 0) return;
        for (int64_t i = 0; i < got; ++i) {
            const auto b = static_cast<uint8_t>(buf[i]);
            if (afterFF && (b & 0xE0) == 0xE0) {
                second = b;
                found = true;
                stream.Seek(i + 1 - got, TSeekOrigin::soCurrent);
                break;
            }
            afterFF = b == 0xFF;
        }
        searched += got;
    }
    if (!found) return;

    const int64_t frameStart = stream.GetPosition() - 2;
    const int version = (second >> 3) & 3;
    if (version == 1) return;
    const uint8_t third = stream.ReadByte();
    const int32_t sampleRate = kMp3SampleRates[version][(third >> 2) & 3];
    AddInteger("AudioSampleRate", sampleRate);
    const uint8_t fourth = stream.ReadByte();
    const int mode = (fourth >> 6) & 3;
    AddValue("ChannelMode", kChannelModes[mode]);

    // A header with a reserved layer, a free or bad bit rate or an unknown sample
    // rate is no frame to time the file by.
    const int layer = 4 - ((second >> 1) & 3);  // 1, 2 or 3; 4 is reserved
    const int bitrateIndex = third >> 4;
    if (layer == 4 || bitrateIndex == 0 || bitrateIndex == 15 || sampleRate == 0) return;
    AddInteger("AudioChannels", mode == 3 ? 1 : 2);

    const bool mpeg1 = version == 3;
    const int32_t samplesPerFrame = layer == 1 ? 384 : (layer == 3 && !mpeg1 ? 576 : 1152);
    const int32_t bitrate = kMp3BitRates[mpeg1 ? layer - 1 : (layer == 1 ? 3 : 4)][bitrateIndex] * 1000;

    // The frame count of a Xing or Info header (behind the side information) or
    // of a VBRI header (32 bytes behind the frame header).
    auto frameCount = [&]() -> int64_t {
        const int64_t xing = frameStart + 4 + (mpeg1 ? (mode == 3 ? 17 : 32) : (mode == 3 ? 9 : 17));
        const int64_t vbri = frameStart + 4 + 32;
        if (xing + 12 <= stream.GetSize()) {
            stream.SetPosition(xing);
            const std::string tag = stream.ReadBytes(4);
            if (tag == "Xing" || tag == "Info") {
                const uint32_t flags = stream.ReadUInt32BE();
                if (flags & 1) return stream.ReadUInt32BE();
            }
        }
        if (vbri + 18 <= stream.GetSize()) {
            stream.SetPosition(vbri);
            if (stream.ReadBytes(4) == "VBRI") {
                SkipBytes(stream, 10);  // version, delay, quality, byte count
                return stream.ReadUInt32BE();
            }
        }
        return -1;
    };
    const int64_t frames = frameCount();
    double seconds = 0;
    if (frames >= 0) {
        seconds = double(frames) * samplesPerFrame / sampleRate;
    } else {
        // Constant bit rate: the audio bytes from the first frame on, without a
        // version 1 tag at the end.
        int64_t end = stream.GetSize();
        if (end - frameStart >= 128) {
            stream.SetPosition(end - 128);
            if (stream.ReadBytes(3) == "TAG") end -= 128;
        }
        seconds = double(end - frameStart) * 8 / bitrate;
    }
    AddInteger("Duration", RoundMediaNumber(seconds));
}

}  // namespace morv
