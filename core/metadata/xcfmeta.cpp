/*
 * Checks the signature and version tag, reads the fixed header, then walks the property list up to
 * its end marker. Compression is stored directly; parasites go through ReadParasites to
 * ReadParasite, which picks a child reader by the parasite's name or leaves the tag list to
 * ReadImageMetadata. Both walks note where a payload starts and seek to its end afterwards, so a
 * handler may read less than the payload. Header values are added before the walk and so survive a
 * read error in it.
 */
#include "xcfmeta.h"

#include <cstring>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "MetaStreamText.h"
#include "StuffDates.h"
#include "exif.h"
#include "iptc.h"
#include "xmp.h"

namespace morv {

namespace {

constexpr uint32_t kPropEnd = 0;
constexpr uint32_t kPropCompression = 17;
constexpr uint32_t kPropParasites = 21;

// An XCF string: a 32-bit length counting the terminating zero (its low 8 bits
// used), the characters and the zero.
std::string ReadXcfString(TStream& stream) {
    const uint32_t length = stream.ReadUInt32BE() & 0xFF;
    if (length == 0) return std::string();
    // The zero is counted in the length, so a stored 10 means nine characters and one byte to
    // skip.
    std::string text = stream.ReadBytes(length - 1);
    SkipBytes(stream, 1);
    return text;
}

const char* CompressionName(uint8_t c) {
    switch (c) {
        case 0: return "None";
        case 1: return "RLE";
        case 2: return "Zlib";
        case 3: return "Fractal";
        default: return "";
    }
}

const char* BaseTypeName(uint32_t t) {
    switch (t) {
        case 0: return "RGB";
        case 1: return "Grayscale";
        case 2: return "Indexed";
        default: return "";
    }
}

std::vector<std::string> SplitAtDots(const std::string& s) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t dot = s.find('.', start);
        // With no dot left, dot is npos and the count reaches far past the end, so substr takes
        // the rest. An empty text still gives one empty part, so callers can rely on back().
        parts.push_back(s.substr(start, dot - start));
        if (dot == std::string::npos) return parts;
        start = dot + 1;
    }
}

}  // namespace

void TXcfMeta::LoadFromStream(TStream& stream) {
    char sig[9];
    if (stream.Read(sig, 9) != 9 || std::memcmp(sig, "gimp xcf ", 9) != 0) return;
    char tagBytes[4];
    if (stream.Read(tagBytes, 4) != 4) return;
    const std::string tag(tagBytes, 4);
    if (tag != "file" && tag.compare(0, 2, "v0") != 0) return;
    uint8_t zero = 1;
    if (stream.Read(&zero, 1) != 1 || zero != 0) return;
    // "file" counts as version 0; "v011" leaves "11" and gives 11.
    const int32_t version = tag == "file" ? 0 : StrToInt(tag.substr(2));
    const uint32_t width = stream.ReadUInt32BE();
    const uint32_t height = stream.ReadUInt32BE();
    const uint32_t baseType = stream.ReadUInt32BE();
    AddValue("XCFVersion", std::to_string(version));
    AddInteger("ImageWidth", static_cast<int32_t>(width));
    AddInteger("ImageHeight", static_cast<int32_t>(height));
    AddValue("ColorMode", BaseTypeName(baseType));
    FrameSizeStored = true;
    // Version 4 and later keep the precision before the property list.
    if (version >= 4) SkipBytes(stream, 4);

    for (;;) {
        const uint32_t type = stream.ReadUInt32BE();
        const int64_t size = stream.ReadUInt32BE();
        if (type == kPropEnd) break;
        const int64_t payload = stream.GetPosition();
        if (type == kPropCompression)
            AddValue("Compression", CompressionName(stream.ReadByte()));
        else if (type == kPropParasites)
            ReadParasites(stream, size);
        stream.SetPosition(payload + size);
    }
}

void TXcfMeta::ReadParasites(TStream& stream, int64_t size) {
    // The size counts from the current position, so the call must come right after the property's
    // type and size are read.
    const int64_t end = stream.GetPosition() + size;
    while (stream.GetPosition() < end) {
        const std::string name = ReadXcfString(stream);
        SkipBytes(stream, 4);  // flags
        const int64_t dataSize = stream.ReadUInt32BE();
        if (dataSize == 0) continue;
        const int64_t data = stream.GetPosition();
        ReadParasite(stream, name, dataSize);
        stream.SetPosition(data + dataSize);
    }
}

void TXcfMeta::ReadParasite(TStream& stream, const std::string& name, int64_t size) {
    TMemoryStream block;
    if (name == "exif-data") {
        std::string id;
        ReadRawText(stream, id, 4);
        // Four letters and two zero bytes precede the EXIF structure; those six bytes are left out
        // of the copy.
        if (id != "Exif" || stream.ReadUInt16BE() != 0) return;
        CopyBlock(stream, block, size - 6);
        GetOrAddChild<TExif>(cpExif)->LoadFromStream(block);
    } else if (name == "gimp-metadata") {
        std::string head;
        ReadRawText(stream, head, 10);
        if (head == "GIMP_XMP_1") {
            CopyBlock(stream, block, size - 10);
        } else if (head == "<?xpacket " || head == "<x:xmpmeta") {
            // These ten characters belong to the packet itself, unlike the GIMP_XMP_1 prefix, so
            // the position goes back to copy them too.
            SkipBytes(stream, -10);
            CopyBlock(stream, block, size);
        } else {
            return;
        }
        GetOrAddChild<TXmp>(cpXmp)->LoadFromStream(block);
    } else if (name == "gimp-image-metadata") {
        ReadImageMetadata(stream.ReadBytes(size - 1));
    }
}

void TXcfMeta::ReadImageMetadata(const std::string& xml) {
    pugi::xml_document doc;
    ParseXmlText(doc, xml, pugi::parse_default);
    pugi::xml_node root = doc.first_child();
    // Only a document whose single top-level node is a metadata element is accepted.
    if (!root || root.next_sibling() || std::strcmp(root.name(), "metadata") != 0) return;
    for (pugi::xml_node tag : root.children("tag")) {
        pugi::xml_attribute attr = tag.attribute("name");
        if (!attr) continue;
        const std::vector<std::string> parts = SplitAtDots(attr.value());
        std::string key = parts.back();
        if (key.empty() || key.find('/') != std::string::npos) continue;
        // Only the first letter changes, so "dateTime" becomes "DateTime".
        if (key[0] >= 'a' && key[0] <= 'z') key[0] = static_cast<char>(key[0] - 'a' + 'A');
        const std::string value = tag.child_value();
        if (value.empty()) continue;
        TMetaData* target = this;
        // The first part picks the child and the last names the value: "Exif.Photo.FNumber" stores
        // FNumber in the EXIF child. Middle parts are ignored, and a name without dots or with
        // another first part stays with this reader.
        if (parts.size() >= 2) {
            if (parts[0] == "Exif")
                target = GetOrAddChild<TExif>(cpExif);
            else if (parts[0] == "Xmp")
                target = GetOrAddChild<TXmp>(cpXmp);
            else if (parts[0] == "Iptc")
                target = GetOrAddChild<TIptc>(cpIptc);
        }
        target->Values.AddValue(key, value);
    }
}

}  // namespace morv
