/*
 * Reads the directory of an ICO or CUR stream and reports the image count with the largest and
 * smallest entry, without touching the image data.
 */
#include "icometa.h"

#include "MetaStreamText.h"

namespace morv {

void TIcoMeta::LoadFromStream(TStream& stream) {
    uint8_t head[4];
    if (stream.Read(head, 4) != 4) return;
    const uint16_t reserved = static_cast<uint16_t>(head[0] | (head[1] << 8));
    const uint16_t type = static_cast<uint16_t>(head[2] | (head[3] << 8));
    if (reserved != 0 || (type != 1 && type != 2)) return;

    const uint16_t count = stream.ReadUInt16LE();
    int32_t maxW = 0, maxH = 0, minW = 0, minH = 0;
    for (uint16_t i = 0; i < count; ++i) {
        int32_t w = stream.ReadByte();
        int32_t h = stream.ReadByte();
        SkipBytes(stream, 14);
        // A size byte cannot hold 256, so 0 stands for it.
        if (w == 0) w = 256;
        if (h == 0) h = 256;
        if (w > maxW || h > maxH) {
            maxW = w;
            maxH = h;
        }
        // No entry has a size of 0 after the replacement above, so 0 marks a minimum not yet set
        // and the first entry fills it.
        if (minW == 0 || minH == 0 || w < minW || h < minH) {
            minW = w;
            minH = h;
        }
    }
    AddInteger("ImageCount", count);
    AddInteger("ImageWidth", maxW);
    AddInteger("ImageHeight", maxH);
    AddInteger("SmallestImageWidth", minW);
    AddInteger("SmallestImageHeight", minH);
}

}  // namespace morv
