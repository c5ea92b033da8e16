/*
 * Walks the chunks of a PNG or APNG stream and turns header and animation fields into values,
 * while XMP and EXIF chunks are copied out and handed to child readers. LoadFromStream tests the
 * signature, then calls ReadChunk until it returns false. Each call takes one chunk and leaves the
 * stream at the start of the next. Frame delays add up in animationMs_ along the way, so Duration
 * can be written only after the walk.
 */
#include "pngmeta.h"

#include <cmath>
#include <string>

#include "MetaStreamText.h"
#include "exif.h"
#include "xmp.h"

namespace morv {

namespace {

const char kXmpKeyword[] = "XML:com.adobe.xmp";  // 17 characters

// A value missing from the list comes out as its number: colour type 5 gives "5".
std::string Named(uint8_t value, std::initializer_list<std::pair<uint8_t, const char*>> names) {
    for (const auto& [v, name] : names)
        if (v == value) return name;
    return std::to_string(value);
}

}  // namespace

void TPngMeta::LoadFromStream(TStream& stream) {
    // Reset here so that a second read with the same object does not start from the previous
    // total.
    animationMs_ = 0;
    uint8_t sig[8];
    if (stream.Read(sig, 8) != 8 || sig[0] != 0x89 || sig[1] != 'P' || sig[2] != 'N' || sig[3] != 'G')
        return;
    while (ReadChunk(stream)) {
    }
    if (animationMs_ > 0) AddValue("Duration", ExifFloatText(animationMs_ / 1000.0));
}

bool TPngMeta::ReadChunk(TStream& stream) {
    const int64_t length = stream.ReadUInt32BE();
    char typeBytes[4];
    stream.ReadBuffer(typeBytes, 4);
    const std::string type(typeBytes, 4);
    const int64_t dataStart = stream.GetPosition();

    if (type == "IHDR") {
        const uint32_t width = stream.ReadUInt32BE();
        const uint32_t height = stream.ReadUInt32BE();
        const uint8_t depth = stream.ReadByte();
        const uint8_t colorType = stream.ReadByte();
        const uint8_t compression = stream.ReadByte();
        const uint8_t filter = stream.ReadByte();
        const uint8_t interlace = stream.ReadByte();
        Values.AddValue("ImageWidth", std::to_string(width));
        Values.AddValue("ImageHeight", std::to_string(height));
        Values.AddValue("BitDepth", std::to_string(depth));
        Values.AddValue("ColorType", Named(colorType, {{0, "Grayscale"},
                                                       {2, "RGB"},
                                                       {3, "Palette"},
                                                       {4, "Grayscale with Alpha"},
                                                       {6, "RGB with Alpha"}}));
        Values.AddValue("Compression", Named(compression, {{0, "Deflate/Inflate"}}));
        Values.AddValue("Filter", Named(filter, {{0, "Adaptive"}}));
        Values.AddValue("Interlace", Named(interlace, {{0, "Noninterlaced"}, {1, "Adam7 Interlace"}}));
        FrameSizeStored = true;
    } else if (type == "iTXt") {
        if (length > 26) {
            std::string keyword;
            ReadRawText(stream, keyword, 17);
            if (keyword == kXmpKeyword) {
                // The 17 keyword bytes and these 5 make up the 22 taken off the length below: a
                // 100-byte chunk leaves 78 bytes of XMP.
                SkipBytes(stream, 5);
                TMemoryStream block;
                CopyBlock(stream, block, length - 22);
                GetOrAddChild<TXmp>(cpXmp)->LoadFromStream(block);
            }
        }
    } else if (type == "eXIf") {
        TMemoryStream block;
        CopyBlock(stream, block, length);
        GetOrAddChild<TExif>(cpExif)->LoadFromStream(block);
    } else if (type == "acTL") {
        const uint32_t frames = stream.ReadUInt32BE();
        const uint32_t plays = stream.ReadUInt32BE();
        Values.AddValue("FrameCount", std::to_string(frames));
        Values.AddValue("Plays", plays == 0 ? std::string("infinite") : std::to_string(plays));
    } else if (type == "fcTL") {
        // The delay fraction stands behind 20 bytes of sequence number, frame size and offsets.
        SkipBytes(stream, 20);
        const uint16_t num = stream.ReadUInt16BE();
        uint16_t den = stream.ReadUInt16BE();
        if (num > 0) {
            // A zero denominator stands for hundredths of a second: 5 over 0 becomes 5 / 100, or
            // 50 ms.
            if (den == 0) den = 100;
            const double ms = std::nearbyint(static_cast<double>(num) / den * 1000.0);
            // Delays are summed as whole milliseconds, so 1/30 s adds 33; a frame of 1 ms or less
            // adds nothing.
            if (ms > 1) animationMs_ += static_cast<uint32_t>(ms);
        }
    }
    // Every chunk ends at its stated length and CRC, whatever its handler read.
    stream.SetPosition(dataStart + length + 4);
    // Another chunk needs at least 12 bytes: length, type and CRC, 4 bytes each, around empty
    // data.
    return type != "IEND" && stream.Remaining() >= 12;
}

}  // namespace morv
