/*
 * Reads a Photoshop document front to back: the fixed header gives size and colour mode, the
 * colour mode data is stepped over, and the image resources follow. ReadResources walks those
 * blocks and hands IPTC, EXIF and XMP data to child readers as separate in-memory streams. Nothing
 * seeks backwards, so each step must consume exactly its own bytes.
 */
#include "psdmeta.h"

#include <cstring>
#include <string>

#include "MetaStreamText.h"
#include "exif.h"
#include "iptc.h"
#include "xmp.h"

namespace morv {

namespace {

const char* ColorModeName(uint16_t mode) {
    switch (mode) {
        case 0: return "Bitmap";
        case 1: return "Grayscale";
        case 2: return "Indexed";
        case 3: return "RGB";
        case 4: return "CMYK";
        case 7: return "Multichannel";
        case 8: return "Duotone";
        case 9: return "Lab";
        default: return "";
    }
}

}  // namespace

void TPsdMeta::LoadFromStream(TStream& stream) {
    uint8_t head[6];
    // The two bytes after the signature are a big-endian version, and only version 1 is accepted.
    if (stream.Read(head, 6) != 6 || std::memcmp(head, "8BPS", 4) != 0 || head[4] != 0 || head[5] != 1) return;
    SkipBytes(stream, 8);  // reserved bytes, channel count
    const uint32_t height = stream.ReadUInt32BE();
    const uint32_t width = stream.ReadUInt32BE();
    SkipBytes(stream, 2);  // depth
    const uint16_t mode = stream.ReadUInt16BE();
    AddInteger("ImageWidth", static_cast<int32_t>(width));
    AddInteger("ImageHeight", static_cast<int32_t>(height));
    AddValue("ColorMode", ColorModeName(mode));
    FrameSizeStored = true;

    SkipBytes(stream, stream.ReadUInt32BE());  // colour mode data
    ReadResources(stream);
}

void TPsdMeta::ReadResources(TStream& stream) {
    const int64_t sectionSize = stream.ReadUInt32BE();
    if (sectionSize == 0) return;
    const int64_t end = stream.GetPosition() + sectionSize;
    char sig[4];
    stream.ReadBuffer(sig, 4);
    // The signature of the next block is read ahead at the bottom of the loop. After the last
    // block those 4 bytes lie beyond the section, so the position test ends the walk.
    while (stream.GetPosition() < end && stream.Remaining() >= 11 && std::memcmp(sig, "8BIM", 4) == 0) {
        const uint16_t id = stream.ReadUInt16BE();
        // An empty name is followed by one pad byte, a 3-character name by none and a 4-character
        // name by one.
        const uint8_t nameLength = stream.ReadByte();
        // Length byte and name together are padded to an even size.
        SkipBytes(stream, nameLength + ((nameLength + 1) & 1));
        const int64_t size = stream.ReadUInt32BE();
        TMetaData* child = nullptr;
        if (id == 0x0404)
            child = GetOrAddChild<TIptc>(cpIptc);
        else if (id == 0x0422 || id == 0x0423)
            child = GetOrAddChild<TExif>(cpExif);
        else if (id == 0x0424)
            child = GetOrAddChild<TXmp>(cpXmp);
        if (child) {
            TMemoryStream block;
            CopyBlock(stream, block, size);
            child->LoadFromStream(block);
        } else {
            SkipBytes(stream, size);
        }
        // Block data is padded to an even size, but the stored size leaves the pad byte out.
        if (size & 1) SkipBytes(stream, 1);
        // The section may end the file: a short read ends the walk.
        if (stream.Read(sig, 4) != 4) break;
    }
}

}  // namespace morv
