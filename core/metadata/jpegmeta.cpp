/*
 * Walks the marker segments of a JPEG from the start-of-image marker, storing frame values and
 * handing application blocks to child readers. Each segment is consumed by its length field before
 * the next marker is read, which keeps the walk aligned. Application blocks are copied, matched by
 * identifier in kJpegBlocks and read from the copy, so a child reader does not move the position
 * in the file. The walk ends at the first code that Classify maps to Stop; only then is extended
 * XMP completed and, if there is no child, the trailer at the end of the file tried.
 */
#include "jpegmeta.h"

#include <string_view>

#include "MetaStreamText.h"
#include "exif.h"
#include "iptc.h"
#include "jfif.h"
#include "jps.h"
#include "xmp.h"
#include "xmp_extended.h"

namespace morv {

namespace {

// Written without the closing zero, since ReadIdentifier drops it before the comparison.
const char kXmpId[] = "http://ns.adobe.com/xap/1.0/";
const char kXmpExtendedId[] = "http://ns.adobe.com/xmp/extension/";

// Marker codes (the byte after 0xFF).
constexpr uint8_t kStartOfImage = 0xD8;
constexpr uint8_t kFirstFrame = 0xC0;  // SOF0 to SOF15 ...
constexpr uint8_t kLastFrame = 0xCF;
constexpr uint8_t kHuffmanTables = 0xC4;  // ... except these three, which are tables
constexpr uint8_t kExtensions = 0xC8;
constexpr uint8_t kArithmeticTables = 0xCC;
constexpr uint8_t kQuantizationTables = 0xDB;
constexpr uint8_t kRestartInterval = 0xDD;
constexpr uint8_t kComment = 0xFE;
constexpr uint8_t kFirstApp = 0xE0;  // APP0 to APP15
constexpr uint8_t kLastApp = 0xEF;

// Stop is the answer for every code Classify does not list. Start of scan (0xDA) is among them, so
// the walk ends before the compressed image data, which has no segment lengths to follow.
enum class TMarkerKind { Frame, Skip, App, Stop };

TMarkerKind Classify(uint8_t code) {
    // The three table markers among the frames are skipped like frames of no interest.
    if (code >= kFirstFrame && code <= kLastFrame) return TMarkerKind::Frame;
    if (code == kQuantizationTables || code == kRestartInterval || code == kComment) return TMarkerKind::Skip;
    if (code >= kFirstApp && code <= kLastApp) return TMarkerKind::App;
    return TMarkerKind::Stop;
}

// Narrower than TMarkerKind::Frame: 0xC4 is a Frame for Classify but not here, so LoadFromStream
// skips it by its length instead of reading a picture size from it.
bool IsFrameHeader(uint8_t code) {
    return code >= kFirstFrame && code <= kLastFrame && code != kHuffmanTables && code != kExtensions &&
           code != kArithmeticTables;
}

const char* EncodingProcessName(uint8_t code) {
    switch (code) {
        case 0xC0: return "Baseline DCT, Huffman coding";
        case 0xC1: return "Extended sequential DCT, Huffman coding";
        case 0xC2: return "Progressive DCT, Huffman coding";
        case 0xC3: return "Lossless, Huffman coding";
        case 0xC5: return "Sequential DCT, differential Huffman coding";
        case 0xC6: return "Progressive DCT, differential Huffman coding";
        case 0xC7: return "Lossless, Differential Huffman coding";
        case 0xC9: return "Extended sequential DCT, arithmetic coding";
        case 0xCA: return "Progressive DCT, arithmetic coding";
        case 0xCB: return "Lossless, arithmetic coding";
        case 0xCD: return "Sequential DCT, differential arithmetic coding";
        case 0xCE: return "Progressive DCT, differential arithmetic coding";
        case 0xCF: return "Lossless, differential arithmetic coding";
        // Not reached from LoadFromStream, which asks only for codes that passed IsFrameHeader,
        // and those all have a name above.
        default: return "";
    }
}

// Segments must follow one another without a gap; a first byte other than 0xFF raises an error and
// ends the whole read.
uint8_t ReadMarker(TStream& stream) {
    uint8_t m[2];
    stream.ReadBuffer(m, 2);
    if (m[0] != 0xFF) throw EJpegError("Invalid marker");
    return m[1];
}

// The identifier at the start of an application block: the bytes before the
// first zero (which is consumed), or all bytes but the last when there is none.
std::string ReadIdentifier(TMemoryStream& block) {
    const std::string& data = block.Data();
    if (data.empty()) throw EReadError(kStreamReadErrorText);
    std::size_t zero = data.find('\0');
    std::string id;
    if (zero == std::string::npos) {
        id = data.substr(0, data.size() - 1);
        // With no zero there is no content to tell apart, so a reader chosen by this identifier
        // starts at the end of the block.
        block.SetPosition(block.GetSize());
    } else {
        id = data.substr(0, zero);
        block.SetPosition(static_cast<int64_t>(zero) + 1);
    }
    return SystemAnsiToUtf8(id);
}

// The reader of an application block, at the block's position after its identifier;
// blockStart is the block's offset in the file.
using TBlockReader = void (*)(TJpegMeta& jpeg, TMemoryStream& block, int64_t blockStart);

// Gives each child type a plain function of the TBlockReader form, so that the table below can
// hold it. The offset in the file is not needed here.
template <class T, TChildPriority Priority>
void ReadChildBlock(TJpegMeta& jpeg, TMemoryStream& block, int64_t) {
    jpeg.GetOrAddChild<T>(Priority)->LoadFromStream(block);
}

void ReadExifBlock(TJpegMeta& jpeg, TMemoryStream& block, int64_t blockStart) {
    // "Exif" is followed by two zeros. ReadIdentifier consumed the first; the second is passed
    // over here so that the child starts on the TIFF header.
    SkipBytes(block, 1);
    TExif* exif = jpeg.GetOrAddChild<TExif>(cpExif);
    // Only a thumbnail found in this block moves the range.
    exif->EmbeddedOffset = 0;
    exif->EmbeddedLength = 0;
    exif->LoadFromStream(block);
    if (exif->HasEmbeddedData()) {
        // The child counts from the start of the block, this reader from the start of the file:
        // offset 500 in a block that starts at 6 becomes 506.
        jpeg.EmbeddedOffset = blockStart + exif->EmbeddedOffset;
        jpeg.EmbeddedLength = exif->EmbeddedLength;
    }
}

// The application blocks read, by the identifier they start with; others are skipped.
struct TJpegBlock {
    std::string_view Id;
    TBlockReader Read;
};
// Identifiers are compared whole and are all different, so the order of the entries has no effect.
const TJpegBlock kJpegBlocks[] = {
    {"JFIF", ReadChildBlock<TJFIF, cpJfif>},
    {kXmpId, ReadChildBlock<TXmp, cpXmp>},
    {kXmpExtendedId, ReadChildBlock<TXmpExtended, cpXmpExtended>},
    {"Exif", ReadExifBlock},
    {"Photoshop 3.0", ReadChildBlock<TIptc, cpIptc>},
    {"_JPSJPS_", ReadChildBlock<TJPS, cpJps>},
};

}  // namespace

void TJpegMeta::LoadFromStream(TStream& stream) {
    uint8_t sig[2];
    if (stream.Read(sig, 2) != 2 || sig[0] != 0xFF || sig[1] != kStartOfImage) return;

    uint8_t code = ReadMarker(stream);
    TMarkerKind kind = Classify(code);
    while (kind != TMarkerKind::Stop) {
        // The length counts its own two bytes, hence the subtractions of 2 below.
        const int64_t length = stream.ReadUInt16BE();
        if (kind == TMarkerKind::App) {
            TMemoryStream block;
            block.CopyFrom(stream, length - 2);
            // Taken after the copy, from the bytes really held: position 106 less a block of 100
            // gives 6, the place of a first segment behind the image start, marker and length.
            const int64_t blockStart = stream.GetPosition() - block.GetSize();
            block.SetPosition(0);
            const std::string id = ReadIdentifier(block);
            for (const TJpegBlock& known : kJpegBlocks) {
                if (id != known.Id) continue;
                known.Read(*this, block, blockStart);
                break;
            }
        } else if (IsFrameHeader(code) && length >= 8) {
            // The length bytes and these four fields make up the 8 bytes required above. Lines
            // come before samples, so height is read before width.
            uint8_t precision = stream.ReadByte();
            uint16_t lines = stream.ReadUInt16BE();
            uint16_t samples = stream.ReadUInt16BE();
            uint8_t components = stream.ReadByte();
            Values.AddValue("ImageWidth", std::to_string(samples));
            Values.AddValue("ImageHeight", std::to_string(lines));
            Values.AddValue("EncodingProcess", EncodingProcessName(code));
            Values.AddValue("BitsPerSample", std::to_string(precision));
            Values.AddValue("ColorComponents", std::to_string(components));
            FrameSizeStored = true;
            // Passes over the component entries of three bytes each: a length of 17 leaves 9 for
            // three components.
            SkipBytes(stream, length - 8);
        } else {
            SkipBytes(stream, length - 2);
        }
        code = ReadMarker(stream);
        kind = Classify(code);
    }

    // Extended XMP may be spread over several segments, so it can be completed only after the last
    // one has been read.
    if (TXmpExtended* ext = FindChild<TXmpExtended>()) ext->CompleteExtendedXmp();
    if (Children.Empty()) ReadTrailer(stream);
}

// Looks for an IPTC block announced by the last 12 bytes of the file: the tag "AXS!" and a
// big-endian offset. The block starts 12 bytes past that offset and runs up to the trailer. In a
// file of 10000 bytes with offset 8000 it starts at 8012 and holds 9988 - 8012 = 1976 bytes.
void TJpegMeta::ReadTrailer(TStream& stream) {
    const int64_t size = stream.GetSize();
    stream.SetPosition(size - 12);
    char tag[4];
    if (stream.Read(tag, 4) != 4 || std::string(tag, 4) != "AXS!") return;
    const int64_t start = static_cast<int64_t>(stream.ReadUInt32BE()) + 12;
    const int64_t count = (size - 12) - start;
    // A start behind the trailer leaves a negative count and is reported as a read error.
    if (count < 0) throw EReadError(kStreamReadErrorText);
    stream.SetPosition(start);
    TMemoryStream block;
    block.CopyFrom(stream, count);
    block.SetPosition(0);
    char id[4];
    if (block.Read(id, 4) != 4 || std::string(id, 4) != "IPTC") return;
    // Together with the four letters this passes a 12-byte block header; the datasets follow.
    SkipBytes(block, 8);
    GetOrAddChild<TIptc>(cpIptc)->LoadFromStream(block);
}

void ReadPreviewJpeg(TStream& preview, TMetaFileTypes mediaTypes, const std::function<void(TJpegMeta&)>& keep) {
    // The reader lives only for this call, so keep must copy or take over what it needs before it
    // returns.
    TJpegMeta jpeg;
    jpeg.SetMediaTypes(mediaTypes);
    try {
        jpeg.LoadFromStream(preview);
    } catch (...) {
        keep(jpeg);
        throw;
    }
    keep(jpeg);
}

}  // namespace morv
