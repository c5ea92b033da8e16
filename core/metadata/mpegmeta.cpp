/*
 * Checks for an MPEG sequence header at the current position and takes picture size and frame rate
 * from the four bytes behind it.
 */
#include "mpegmeta.h"

namespace morv {

void TMpegMeta::LoadFromStream(TStream& stream) {
    if (stream.ReadUInt32BE() != 0x000001B3) return;  // sequence header start code
    uint8_t size[3];
    stream.ReadBuffer(size, 3);
    // Width and height are 12 bits each: bytes 16 01 20 (hex) give 0x160 = 352 and 0x120 = 288.
    AddInteger("ImageWidth", size[0] << 4 | size[1] >> 4);
    AddInteger("ImageHeight", (size[1] & 0x0F) << 8 | size[2]);
    static const char* const kFrameRates[16] = {"", "23.976", "24", "25", "29.97", "30", "50", "59.94", "60"};
    const char* rate = kFrameRates[stream.ReadByte() & 0x0F];
    // Codes 9 to 15 have no initializer, so they are null and add nothing.
    if (rate) AddValue("FrameRate", rate);
}

}  // namespace morv
