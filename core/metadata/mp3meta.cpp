#include "mp3meta.h"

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

    const int version = (second >> 3) & 3;
    if (version == 1) return;
    const uint8_t third = stream.ReadByte();
    AddInteger("AudioSampleRate", kMp3SampleRates[version][(third >> 2) & 3]);
    const uint8_t fourth = stream.ReadByte();
    AddValue("ChannelMode", kChannelModes[(fourth >> 6) & 3]);
}

}  // namespace morv
