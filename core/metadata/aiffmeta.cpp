/*
 * Walks FORM containers of type AIFF or AIFC chunk by chunk and turns the COMM fields, the text
 * chunks and an embedded ID3 tag into metadata values. The start of each chunk's data is
 * remembered, so the walk finds the next chunk however much a branch has read. A foreign form or
 * an invalid chunk id ends the reading and keeps the values added before.
 */
#include "aiffmeta.h"

#include <cmath>

#include "MetaStreamText.h"
#include "id3.h"

namespace morv {

namespace {

// A 10-byte IEEE 754 extended-precision number; 0 when the bytes are not there.
double ReadExtended(TStream& stream) {
    uint8_t b[10];
    if (stream.Read(b, 10) != 10) return 0;
    const int exponent = ((b[0] & 0x7F) << 8) | b[1];
    uint64_t mantissa = 0;
    for (int i = 2; i < 10; ++i) mantissa = mantissa << 8 | b[i];
    if (exponent == 0 && mantissa == 0) return 0;
    // The mantissa holds its integer bit explicitly, hence the extra 63 beside the bias 16383. For
    // 44100 the exponent is 16398 and the mantissa 44100 * 2^48, so the scale is 2^-48.
    const double value = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
    return (b[0] & 0x80) ? -value : value;
}

// Chunk ids are four printable ASCII characters; anything else is not a chunk.
bool IsChunkId(const std::string& id) {
    if (id.size() != 4) return false;
    for (char c : id)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

}  // namespace

void TAiffMeta::LoadFromStream(TStream& stream) {
    while (!StreamAtEnd(stream)) {
        std::string formId;
        ReadAnsiText(stream, formId, 4);
        const int32_t formSize = stream.ReadInt32BE();
        // Taken before the form type is read, because the form size counts those four bytes too.
        const int64_t formStart = stream.GetPosition();
        std::string formType;
        ReadAnsiText(stream, formType, 4);
        if (formId != "FORM" || (formType != "AIFF" && formType != "AIFC")) return;

        while (!StreamAtEnd(stream) && stream.GetPosition() < formStart + formSize) {
            std::string id;
            ReadAnsiText(stream, id, 4);
            if (!IsChunkId(id)) return;
            const uint32_t size = stream.ReadUInt32BE();
            const int64_t dataStart = stream.GetPosition();
            if (size > 0) {
                if (id == "COMM") {
                    const int32_t channels = stream.ReadUInt16BE();
                    const uint32_t frames = stream.ReadUInt32BE();
                    stream.ReadUInt16BE();  // sample size
                    const double rate = ReadExtended(stream);
                    AddInteger("AudioChannels", channels);
                    AddInteger("AudioSampleRate", RoundMediaNumber(rate));
                    // 441000 frames at 44100 Hz give 10 seconds. ReadExtended returns 0 for a
                    // truncated rate, which must not become a divisor.
                    if (frames > 0 && rate > 0)
                        AddInteger("Duration", RoundMediaNumber(frames / rate));
                } else if (id == "ID3 ") {
                    GetOrAddChild<TID3>(1)->LoadFromStream(stream);
                } else if (id == "NAME" || id == "AUTH" || id == "(c) ") {
                    std::string text;
                    ReadMacRomanText(stream, text, size);
                    AddValue(id == "NAME" ? "Name" : id == "AUTH" ? "Author" : "Copyright", text);
                }
            }
            // Chunks are padded to an even length that the size leaves out: a size of 5 advances
            // by 6.
            stream.SetPosition(dataStart + size + (size & 1));
        }
    }
}

}  // namespace morv
