/*
 * Takes picture size and frame rate from the fixed-order header at the start of an IVF stream,
 * reading strictly forward.
 */
#include "ivfmeta.h"


#include "MetaStreamText.h"

namespace morv {

void TIvfMeta::LoadFromStream(TStream& stream) {
    if (stream.Remaining() < 8) return;
    std::string sig;
    ReadAnsiText(stream, sig, 4);
    if (sig != "DKIF") return;
    SkipBytes(stream, 2);  // version
    if (stream.ReadUInt16LE() < 32) return;
    std::string codec;
    ReadAnsiText(stream, codec, 4);
    AddInteger("ImageWidth", stream.ReadUInt16LE());
    AddInteger("ImageHeight", stream.ReadUInt16LE());
    const uint32_t rate = stream.ReadUInt32LE();
    const uint32_t scale = stream.ReadUInt32LE();
    // A rate of 30000 with a scale of 1001 gives about 29.97 before rounding; a zero scale adds no
    // rate.
    if (scale != 0) AddInteger("FrameRate", RoundMediaNumber(double(rate) / scale));
}

}  // namespace morv
