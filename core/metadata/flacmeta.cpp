/*
 * Walks the metadata blocks at the head of a FLAC stream and turns two kinds of them into values:
 * type 0 gives the audio format and duration, type 4 the tags, whose names are recast into keys.
 * Each block is left by an absolute jump to its end, so reading too little or too much of one
 * cannot shift the next. Data without the fLaC signature adds nothing.
 */
#include "flacmeta.h"

#include <algorithm>

#include "Utf8.h"
#include "vorbiscomment.h"

namespace morv {

namespace {

// TITLE -> Title, REPLAYGAIN_TRACK_GAIN -> ReplaygainTrackGain.
std::string FlacCommentKey(const std::string& name) {
    std::string key;
    bool upper = true;
    for (char c : name) {
        if (c == '_') {
            upper = true;
            continue;
        }
        key += upper ? AsciiUpperChar(c) : AsciiLowerChar(c);
        upper = false;
    }
    return key;
}

}  // namespace

void TFlacMeta::LoadFromStream(TStream& stream) {
    char sig[4];
    if (stream.Read(sig, 4) != 4 || std::string(sig, 4) != "fLaC") return;

    bool last = false;
    bool first = true;
    while (!last) {
        const uint32_t header = stream.ReadUInt32BE();
        last = (header >> 31) != 0;
        const int type = (header >> 24) & 0x7F;
        const int64_t length = header & 0xFFFFFF;
        const int64_t dataStart = stream.GetPosition();
        if (type == 0) {
            // Only the first block holds the stream information; another one
            // means the data is not metadata (a zero-filled file, say).
            if (!first) break;
            stream.Seek(10, TSeekOrigin::soCurrent);
            const uint32_t w = stream.ReadUInt32BE();
            const int32_t sampleRate = static_cast<int32_t>(w >> 12);
            const int32_t channels = static_cast<int32_t>((w >> 9) & 7) + 1;
            const int32_t bits = static_cast<int32_t>((w >> 4) & 31) + 1;
            // The 36-bit sample total starts in the low 4 bits of the byte just read, so that byte
            // is read again. Of the 8 bytes taken, the shift drops the last 3, which lie behind
            // the total, and the mask drops the 4 bits in front of it.
            stream.Seek(-1, TSeekOrigin::soCurrent);
            const uint64_t q = stream.ReadUInt64BE();
            const uint64_t total = (q >> 24) & 0xFFFFFFFFFull;
            AddInteger("AudioSampleRate", sampleRate);
            AddInteger("TotalSamples", static_cast<int32_t>(static_cast<uint32_t>(total)));
            AddInteger("AudioChannels", channels);
            AddInteger("BitsPerSample", bits);
            // A total of 0 or a rate of 0 gives no duration, which also keeps the division valid.
            if (sampleRate != 0 && total != 0)
                AddInteger("Duration", RoundMediaNumber(double(total) / sampleRate));
        } else if (type == 4) {
            // The block alone, so its counts cannot run on through the audio data.
            TMemoryStream block;
            block.CopyFrom(stream, std::min(length, stream.Remaining()));
            block.SetPosition(0);
            ReadVorbisComments(block, [this](const std::string& name, const std::string& value) {
                AddValue(FlacCommentKey(name), value);
            });
        }
        first = false;
        stream.SetPosition(dataStart + length);
    }
}

}  // namespace morv
