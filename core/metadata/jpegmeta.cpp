#include "jpegmeta.h"

#include "MetaStreamText.h"
#include "exif.h"
#include "iptc.h"
#include "jfif.h"
#include "jps.h"
#include "xmp.h"
#include "xmp_extended.h"

namespace morv {

namespace {

const char kXmpId[] = "http://ns.adobe.com/xap/1.0/";
const char kXmpExtendedId[] = "http://ns.adobe.com/xmp/extension/";

enum class TMarkerKind { Frame, Skip, App, Stop };

TMarkerKind Classify(uint8_t code) {
    if (code >= 0xC0 && code <= 0xCF) return TMarkerKind::Frame;  // C4, C8, CC skipped as tables
    if (code == 0xDB || code == 0xDD || code == 0xFE) return TMarkerKind::Skip;
    if (code >= 0xE0 && code <= 0xEF) return TMarkerKind::App;
    return TMarkerKind::Stop;
}

bool IsFrameHeader(uint8_t code) {
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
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
        default: return "";
    }
}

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
        block.SetPosition(block.GetSize());
    } else {
        id = data.substr(0, zero);
        block.SetPosition(static_cast<int64_t>(zero) + 1);
    }
    return SystemAnsiToUtf8(id);
}

}  // namespace

void TJpegMeta::LoadFromStream(TStream& stream) {
    uint8_t sig[2];
    if (stream.Read(sig, 2) != 2 || sig[0] != 0xFF || sig[1] != 0xD8) return;

    uint8_t code = ReadMarker(stream);
    TMarkerKind kind = Classify(code);
    while (kind != TMarkerKind::Stop) {
        const int64_t length = stream.ReadUInt16BE();
        if (kind == TMarkerKind::App) {
            TMemoryStream block;
            block.CopyFrom(stream, length - 2);
            const int64_t blockStart = stream.GetPosition() - block.GetSize();
            block.SetPosition(0);
            std::string id = ReadIdentifier(block);
            if (id == "JFIF") {
                GetOrAddChild<TJFIF>(1)->LoadFromStream(block);
            } else if (id == kXmpId) {
                GetOrAddChild<TXmp>(2)->LoadFromStream(block);
            } else if (id == kXmpExtendedId) {
                GetOrAddChild<TXmpExtended>(3)->LoadFromStream(block);
            } else if (id == "Exif") {
                SkipBytes(block, 1);
                TExif* exif = GetOrAddChild<TExif>(4);
                // Only a thumbnail found in this block moves the range.
                exif->EmbeddedOffset = 0;
                exif->EmbeddedLength = 0;
                exif->LoadFromStream(block);
                if (exif->HasEmbeddedData()) {
                    EmbeddedOffset = blockStart + exif->EmbeddedOffset;
                    EmbeddedLength = exif->EmbeddedLength;
                }
            } else if (id == "Photoshop 3.0") {
                GetOrAddChild<TIptc>(5)->LoadFromStream(block);
            } else if (id == "_JPSJPS_") {
                GetOrAddChild<TJPS>(6)->LoadFromStream(block);
            }
        } else if (IsFrameHeader(code) && length >= 8) {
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
            SkipBytes(stream, length - 8);
        } else {
            SkipBytes(stream, length - 2);
        }
        code = ReadMarker(stream);
        kind = Classify(code);
    }

    if (TXmpExtended* ext = FindChild<TXmpExtended>()) ext->CompleteExtendedXmp();
    if (Children.Empty()) ReadTrailer(stream);
}

void TJpegMeta::ReadTrailer(TStream& stream) {
    const int64_t size = stream.GetSize();
    stream.SetPosition(size - 12);
    char tag[4];
    if (stream.Read(tag, 4) != 4 || std::string(tag, 4) != "AXS!") return;
    const int64_t start = static_cast<int64_t>(stream.ReadUInt32BE()) + 12;
    const int64_t count = (size - 12) - start;
    if (count < 0) throw EReadError(kStreamReadErrorText);
    stream.SetPosition(start);
    TMemoryStream block;
    block.CopyFrom(stream, count);
    block.SetPosition(0);
    char id[4];
    if (block.Read(id, 4) != 4 || std::string(id, 4) != "IPTC") return;
    SkipBytes(block, 8);
    GetOrAddChild<TIptc>(5)->LoadFromStream(block);
}

void ReadPreviewJpeg(TStream& preview, TMetaFileTypes mediaTypes, const std::function<void(TJpegMeta&)>& keep) {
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
