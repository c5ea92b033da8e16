/*
 * Copies the rest of a GIF stream into memory and walks its blocks in a single loop. The loop
 * alternates between two states, a block introducer expected or a chain of sub-blocks being passed
 * over, and a zero byte leads back to the first. The extension readers consume only their fixed
 * part and leave the remaining sub-blocks and the terminator to the loop. Frame count and delay
 * add up in members along the way and become values once the loop is done.
 */
#include "gifmeta.h"

#include <cstdio>
#include <string>

#include "MetaStreamText.h"
#include "exif.h"
#include "xmp.h"

namespace morv {

namespace {

void CheckBlockSize(uint8_t expected, uint8_t got) {
    if (got != expected)
        throw EGifError("Error reading extension size. Expected " + std::to_string(expected) + " but got " +
                        std::to_string(got));
}

// A colour table announced by a packed byte (bit 0x80, size in the low 3 bits).
void SkipColorTable(TStream& stream, uint8_t packed) {
    // The low 3 bits n stand for 2 << n entries of 3 bytes each: n = 7 gives 256 entries, or 768
    // bytes.
    if (packed & 0x80) SkipBytes(stream, 3 * (int64_t{2} << (packed & 7)));
}

}  // namespace

void TGifMeta::LoadFromStream(TStream& stream) {
    char header[6];
    if (stream.Read(header, 6) != 6) return;
    const std::string sig(header, 3), version(header + 3, 3);
    if (sig != "GIF" || (version != "87a" && version != "89a")) return;

    TMemoryStream m;
    CopyBlock(stream, m, stream.Remaining());

    Values.AddValue("GIFVersion", version);
    const uint16_t width = m.ReadUInt16LE();
    const uint16_t height = m.ReadUInt16LE();
    const uint8_t packed = m.ReadByte();
    SkipBytes(m, 2);
    Values.AddValue("ImageWidth", std::to_string(width));
    Values.AddValue("ImageHeight", std::to_string(height));
    Values.AddValue("HasColorMap", (packed & 0x80) ? "1" : "0");
    FrameSizeStored = true;
    SkipColorTable(m, packed);
    if (version == "87a") return;

    bool blockExpected = true;
    while (!StreamAtEnd(m)) {
        const uint8_t b = m.ReadByte();
        if (b == 0) {
            blockExpected = true;  // a sub-block chain ended
        } else if (!blockExpected) {
            // The introducer's own values may occur here as plain sizes: 0x21 in this state means
            // 33 data bytes, not an extension.
            SkipBytes(m, b);  // a data sub-block
        } else if (b == 0x21) {
            const uint8_t label = m.ReadByte();
            if (label == 0xF9)
                ReadGraphicControl(m);
            else if (label == 0xFF)
                ReadApplication(m);
            blockExpected = false;
        } else if (b == 0x2C) {
            // Position and size of the image take 8 bytes; the packed byte behind them tells
            // whether a local colour table follows.
            SkipBytes(m, 8);
            SkipColorTable(m, m.ReadByte());
            SkipBytes(m, 1);  // LZW minimum code size
            blockExpected = false;
        } else if (b == 0x3B) {
            break;
        } else {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02X", b);
            throw EGifError(std::string("Unknown BlockIdentifier: 0x") + hex);
        }
    }
    Values.AddValue("FrameCount", std::to_string(frameCount_));
    // The delays are summed in hundredths, so 250 becomes "2.5" seconds.
    Values.AddValue("Duration", ExifFloatText(delay_ / 100.0));
}

void TGifMeta::ReadGraphicControl(TStream& stream) {
    CheckBlockSize(4, stream.ReadByte());
    SkipBytes(stream, 1);  // packed fields
    const uint16_t delay = stream.ReadUInt16LE();
    SkipBytes(stream, 1);  // transparent colour index
    ++frameCount_;
    if (delay > 0) delay_ += delay;
}

void TGifMeta::ReadApplication(TStream& stream) {
    CheckBlockSize(11, stream.ReadByte());
    std::string id;
    ReadRawText(stream, id, 11);
    // For other applications the loop in LoadFromStream skips the data sub-blocks.
    if (id != "XMP DataXMP") return;
    // The packet is stored as raw bytes that read as sub-blocks: each size byte
    // is also the first byte of its run.
    std::string data;
    uint8_t n = stream.ReadByte();
    while (n != 0) {
        // Stepping back puts the size byte itself into the data: a '<' (0x3C) takes 60 bytes,
        // counted from the '<' on.
        SkipBytes(stream, -1);
        data += stream.ReadBytes(n);
        n = stream.ReadByte();
    }
    // The closing zero is given back, since the caller's loop needs it to expect a block again.
    SkipBytes(stream, -1);
    if (!data.empty()) {
        TMemoryStream block(std::move(data));
        GetOrAddChild<TXmp>(cpXmp)->LoadFromStream(block);
    }
}

}  // namespace morv
