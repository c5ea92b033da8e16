#include "bmpmeta.h"

#include <string>

#include "MetaStreamText.h"

namespace morv {

void TBmpMeta::LoadFromStream(TStream& stream) {
    char sig[2];
    if (stream.Read(sig, 2) != 2 || sig[0] != 'B' || sig[1] != 'M') return;
    SkipBytes(stream, 12);  // file size, reserved, pixel data offset
    const uint32_t headerSize = stream.ReadUInt32LE();
    std::string width, height;
    if (headerSize == 12) {
        // The OS/2 1.x core header keeps 16-bit sizes; every later header 32-bit ones.
        width = std::to_string(stream.ReadUInt16LE());
        height = std::to_string(stream.ReadUInt16LE());
    } else {
        width = std::to_string(stream.ReadInt32LE());
        height = std::to_string(stream.ReadInt32LE());  // negative: stored top-down
    }
    Values.AddValue("ImageWidth", width);
    Values.AddValue("ImageHeight", height);
    FrameSizeStored = true;
}

}  // namespace morv
