/*
 * Walks the boxes of a JPEG 2000 or JPEG XL container and stores brand, size and XML texts as
 * values, and movie data in a child reader. LoadFromStream first requires the 12-byte signature
 * box, then calls ReadJ2kBox until the stream ends. ReadJ2kBox hands known box types to their
 * readers and afterwards sets the position from the box's own start, so a reader may leave content
 * unread. A jp2h box is walked by the same method on a copy of its content.
 */
#include "jpeg2000meta.h"

#include "MetaStreamText.h"
#include "qtffmeta.h"
#include "xmp.h"
#include "Utf8.h"

namespace morv {

namespace {

// Superboxes nested deeper than this are not opened.
constexpr int kMaxBoxDepth = 8;
// XML elements nested deeper than this give no keys.
constexpr int kMaxXmlDepth = 32;

// A brand outside this list is returned unchanged, so it still shows up as its raw code.
std::string BrandName(const std::string& brand) {
    if (brand == "jp2") return "JPEG 2000 Image";
    if (brand == "jpm") return "JPEG 2000 Compound Image";
    if (brand == "jpx") return "JPEG 2000 with extensions";
    if (brand == "jxl") return "JPEG XL Image";
    if (brand == "jph") return "High-throughput JPEG 2000";
    if (brand == "mjp2") return "Motion JPEG 2000";
    return brand;
}

bool IsTextNode(const pugi::xml_node& n) {
    return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata;
}

}  // namespace

std::string TJpeg2000Meta::NormalizeKey(const std::string& name) {
    std::string key = TMetaData::NormalizeKey(name);
    // Only the ASCII letters change; the bytes of multi-byte UTF-8 characters match neither range
    // and stay as they are.
    for (std::size_t i = 0; i < key.size(); ++i) {
        char& c = key[i];
        if (i == 0 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (i > 0 && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

bool TJpeg2000Meta::CheckJ2kSignature(TStream& stream) {
    uint8_t box[12];
    if (stream.Read(box, 12) != 12) return false;
    TMemoryStream head(std::string(reinterpret_cast<const char*>(box), 12));
    const uint32_t size = head.ReadUInt32BE();
    std::string type;
    ReadAnsiText(head, type, 4);
    // The type field is four bytes wide, so padding has to go before the comparison with the
    // shorter names.
    type = std::string(TrimControls(type));
    const uint32_t magic = head.ReadUInt32BE();
    return size == 12 && (type == "jP" || type == "JXL") && magic == 0x0D0A870A;
}

void TJpeg2000Meta::LoadFromStream(TStream& stream) {
    if (!CheckJ2kSignature(stream)) return;
    while (!StreamAtEnd(stream)) ReadJ2kBox(stream, 0);
}

void TJpeg2000Meta::ReadJ2kBox(TStream& stream, int depth) {
    // The end of the box is counted from here, not from where its reader stops.
    const int64_t start = stream.GetPosition();
    int64_t size = stream.ReadUInt32BE();
    std::string type;
    ReadAnsiText(stream, type, 4);
    int64_t header = 8;
    if (size == 1) {
        // 64-bit box length after the type.
        const uint64_t large = stream.ReadUInt64BE();
        // A length above INT64_MAX would turn negative in the cast, so it is capped.
        size = large > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(large);
        header = 16;
        if (size <= header) return;
    }
    if (size == 0 && (type == "jp2c" || type == "jxlc")) {
        // A code stream running to the end of the file: no box follows it.
        stream.Seek(0, TSeekOrigin::soEnd);
        return;
    }
    // A box without content leaves the stream just behind its header, where the caller's loop goes
    // on with the next one.
    if (size <= 8) return;
    // Content bytes only: a box of 22 bytes with the short header leaves 14.
    const int64_t n = size - header;
    if (type == "ftyp")
        ReadFtypBox(stream);
    else if (type == "ihdr")
        ReadIhdrBox(stream);
    else if (type == "xml ")
        ReadXmlBox(stream, n);
    else if (type == "moov")
        ReadMoovBox(stream, start, size);
    else if (type == "jp2h")
        ReadJp2hBox(stream, n, depth);
    // Past the end of the stream when the box claims more than is left.
    stream.SetPosition(size > INT64_MAX - start ? INT64_MAX : start + size);
}

void TJpeg2000Meta::ReadFtypBox(TStream& stream) {
    std::string brand;
    ReadAnsiText(stream, brand, 4);
    AddValue("MajorBrand", BrandName(std::string(TrimControls(brand))));
}

void TJpeg2000Meta::ReadIhdrBox(TStream& stream) {
    // Height is stored before width, so these two reads must keep their order.
    const uint32_t height = stream.ReadUInt32BE();
    const uint32_t width = stream.ReadUInt32BE();
    AddInteger("ImageWidth", static_cast<int32_t>(width));
    AddInteger("ImageHeight", static_cast<int32_t>(height));
}

void TJpeg2000Meta::ReadJp2hBox(TStream& stream, int64_t n, int depth) {
    if (depth >= kMaxBoxDepth) return;
    // The copy bounds the child boxes: one that claims too much runs into the end of this content,
    // not into the boxes behind it. Content at the depth limit is left unread, and the caller
    // steps over it.
    TMemoryStream inner;
    inner.CopyFrom(stream, n);
    inner.SetPosition(0);
    while (!StreamAtEnd(inner)) ReadJ2kBox(inner, depth + 1);
}

void TJpeg2000Meta::ReadMoovBox(TStream& stream, int64_t start, int64_t size) {
    // Goes back to the box header, because the movie reader is given the whole box with its size
    // and type.
    stream.SetPosition(start);
    TMemoryStream box;
    box.CopyFrom(stream, size);
    box.SetPosition(0);
    GetOrAddChild<TQtffMeta>(cpMovie)->LoadFromStream(box);
}

void TJpeg2000Meta::ReadXmlBox(TStream& stream, int64_t n) {
    const std::string bytes = stream.ReadBytes(n);
    pugi::xml_document doc;
    ParseXmlText(doc, bytes, pugi::parse_default, pugi::encoding_auto);
    for (pugi::xml_node top : doc.children()) {
        if (!top.first_child()) continue;
        // Collected afresh for each top-level element, whose own name is not part of the paths.
        // Below such a root, dc:title inside rdf:RDF gives "Rdf Title".
        TPathValues values;
        CollectXmlValues(top, std::string(), values, 0);
        for (const auto& [path, text] : values.Items) Values.AddValue(path, text);
    }
}

void TJpeg2000Meta::CollectXmlValues(const pugi::xml_node& node, const std::string& path,
                                     TPathValues& values, int depth) {
    if (depth >= kMaxXmlDepth) return;
    for (pugi::xml_node c : node.children()) {
        if (c.type() == pugi::node_element) {
            if (!c.first_child()) continue;
            std::string key = NormalizeKey(SanitizeUtf8(c.name()));
            if (!path.empty()) key = path + " " + key;
            CollectXmlValues(c, key, values, depth + 1);
        } else if (IsTextNode(c) && !path.empty()) {
            const std::string text = SanitizeUtf8(c.value());
            // The index stored for a new path is the size before the append, which is the place
            // the item takes next. A path met again adds nothing and joins its text to the first:
            // A and then B become "A, B".
            auto [it, added] = values.Index.emplace(path, values.Items.size());
            if (added)
                values.Items.emplace_back(path, text);
            else
                values.Items[it->second].second.append(", ").append(text);
        }
    }
}

}  // namespace morv
