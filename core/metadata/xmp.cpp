/*
 * Turns a packet into UTF-8 text with uniform line breaks, cuts away the wrapper before and after
 * the XML, and parses the rest. Control runs from LoadFromStream through ReadXmlText and ReadRdf
 * to ReadHolder, where the values are added; ReadXmlText and ReadRdf also serve callers that
 * already hold text or a parsed RDF element. Text that starts with neither the packet header nor
 * an x:xmpmeta element is dropped without an error, whereas XML that does not parse raises one.
 */
#include "xmp.h"

#include <cstring>

#include "MetaStreamText.h"
#include "TextEncoding.h"

namespace morv {

namespace {

const char kAsciiHeader[] = "<?xpacket begin=";  // 16 characters
const char kXmpMeta[] = "<x:xmpmeta";
const char kTrailer[] = "<?xpacket end=";

enum class TXmpEncoding { Utf8, Utf16LE, Utf16BE, Unreadable };

bool StartsWith(const std::string& s, const char* prefix) {
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

// The header in UTF-16 little-endian: each ASCII character followed by a zero.
const std::string& Utf16LEHeader() {
    static const std::string h = [] {
        std::string s;
        for (const char* p = kAsciiHeader; *p; ++p) {
            s += *p;
            s += '\0';
        }
        return s;
    }();
    return h;
}

// Finds the packet's encoding; the stream ends where it started.
TXmpEncoding DetectEncoding(TStream& stream) {
    const int64_t start = stream.GetPosition();
    TXmpEncoding enc = TXmpEncoding::Utf8;
    // UTF-16 big-endian text starts with the zero byte of '<'. Stepping over it makes the rest
    // line up as character-then-zero, so one comparison with the little-endian header serves both
    // byte orders.
    bool zeroSkipped = stream.ReadByte() == 0;
    if (!zeroSkipped) SkipBytes(stream, -1);
    const int64_t afterZero = stream.GetPosition();

    char head[32];
    int64_t got = stream.Read(head, 32);
    std::string h(head, static_cast<std::size_t>(got > 0 ? got : 0));
    bool ascii = h.size() >= 16 && h.compare(0, 16, kAsciiHeader) == 0;
    bool utf16 = !ascii && h == Utf16LEHeader();
    if (ascii || utf16) {
        if (ascii) {
            stream.SetPosition(afterZero + 16);
            SkipBytes(stream, 2);
        } else {
            // The byte-order mark follows the opening quote. After a skipped zero, the 32 bytes
            // read already end with the quote's own high byte, so one byte of it is left; in
            // little-endian order both are.
            SkipBytes(stream, zeroSkipped ? 1 : 2);
        }
        uint8_t mark[4];
        stream.ReadBuffer(mark, 4);
        switch (SniffByteOrderMark(std::string_view(reinterpret_cast<const char*>(mark), 4))) {
            case TByteOrderMark::utf8: enc = TXmpEncoding::Utf8; break;
            case TByteOrderMark::utf16be: enc = TXmpEncoding::Utf16BE; break;
            case TByteOrderMark::utf16le: enc = TXmpEncoding::Utf16LE; break;
            case TByteOrderMark::none:
                // UTF-32 big-endian
                if (mark[0] == 0 && mark[1] == 0 && mark[2] == 0xFE && mark[3] == 0xFF) enc = TXmpEncoding::Unreadable;
                break;
        }
    }
    stream.SetPosition(start);
    return enc;
}

// Lines joined again with line breaks, each line followed by one.
std::string NormalizeLines(const std::string& s) {
    std::string out;
    out.reserve(s.size() + 1);
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\r') {
            out += '\n';
            // A CR LF pair counts as one break: "a\r\nb" becomes "a\nb\n".
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
        } else {
            out += c;
        }
    }
    if (!out.empty() && out.back() != '\n') out += '\n';
    return out;
}

// Gets the last node inside a property: plain text is returned as it is, while a list gives its
// items joined, so items "a" and "b" become "a, b". Empty items before the first non-empty one add
// no separator; later ones do.
std::string JoinItems(const pugi::xml_node& n) {
    if (IsXmlTextNode(n)) return n.value();
    if (!n.first_child()) return std::string();
    std::string out;
    for (pugi::xml_node c : n.children()) {
        std::string t = XmlTextContent(c);
        if (!out.empty())
            out += ", " + t;
        else
            out = t;
    }
    return out;
}

bool IsNamespaceDecl(const char* name) { return std::strncmp(name, "xmlns:", 6) == 0; }

// Drops a leading byte-order mark of the given kind.
void DropMark(std::string& bytes, TByteOrderMark mark) {
    if (SniffByteOrderMark(bytes) == mark) bytes.erase(0, ByteOrderMarkLength(mark));
}

}  // namespace

void TXmp::LoadFromStream(TStream& stream) {
    TXmpEncoding enc = DetectEncoding(stream);
    if (enc == TXmpEncoding::Unreadable) return;

    std::string bytes = stream.ReadBytes(stream.Remaining());
    std::string text;
    switch (enc) {
        case TXmpEncoding::Utf16LE:
            DropMark(bytes, TByteOrderMark::utf16le);
            text = Utf16LEToUtf8(bytes);
            break;
        case TXmpEncoding::Utf16BE:
            DropMark(bytes, TByteOrderMark::utf16be);
            text = Utf16BEToUtf8(bytes);
            break;
        default:
            DropMark(bytes, TByteOrderMark::utf8);
            text = SanitizeUtf8(bytes);
            break;
    }
    text = NormalizeLines(text);

    bool header = StartsWith(text, kAsciiHeader);
    if (header) {
        std::size_t gt = text.find('>');
        // Drops the header up to its '>'. Without a '>' nothing remains, and the missing trailer
        // then ends the read.
        text.erase(0, gt == std::string::npos ? text.size() : gt + 1);
    } else if (!StartsWith(text, kXmpMeta)) {
        return;
    }
    // Text after the trailer is cut off too. A packet that opened with the header must have a
    // trailer, but one starting at x:xmpmeta may run to the end.
    std::size_t end = text.find(kTrailer);
    if (end != std::string::npos)
        text.erase(end);
    else if (header)
        return;
    if (!text.empty()) ReadXmlText(text);
}

void TXmp::ReadXmlText(const std::string& text) {
    pugi::xml_document doc;
    ParseXmlText(doc, text, pugi::parse_default | pugi::parse_comments | pugi::parse_pi, pugi::encoding_utf8);
    for (pugi::xml_node top : doc.children()) {
        std::string name = XmlNodeName(top);
        if (name.find("xmpmeta") == std::string::npos && name.find("xapmeta") == std::string::npos)
            continue;
        for (pugi::xml_node rdf : top.children())
            if (XmlNodeName(rdf).find("RDF") != std::string::npos) ReadRdf(rdf);
    }
}

void TXmp::ReadRdf(const pugi::xml_node& rdf) {
    for (pugi::xml_node h : rdf.children()) {
        if (h.type() != pugi::node_element) continue;
        std::string k = NormalizeKey(h.name());
        if (k == "Description" || k == "Work") ReadHolder(h);
    }
}

// A property can take three forms: an element with content, a childless node with text, or an
// empty element whose attributes are fields. Such fields are stored under joined names, so a field
// B of property A becomes AB. The holder's own attributes are properties in shorthand and come
// last.
void TXmp::ReadHolder(const pugi::xml_node& holder) {
    for (pugi::xml_node c : holder.children()) {
        std::string key = NormalizeKey(XmlNodeName(c));
        if (c.first_child()) {
            AddValue(key, JoinItems(c.last_child()));
            continue;
        }
        std::string t = XmlTextContent(c);
        if (!t.empty()) {
            AddValue(key, t);
            continue;
        }
        if (c.type() != pugi::node_element) continue;
        for (pugi::xml_attribute a : c.attributes()) {
            if (IsNamespaceDecl(a.name())) continue;
            std::string k2 = NormalizeKey(a.name());
            if (!k2.empty()) AddValue(key + k2, a.value());
        }
    }
    for (pugi::xml_attribute a : holder.attributes()) {
        if (IsNamespaceDecl(a.name())) continue;
        AddValue(NormalizeKey(a.name()), a.value());
    }
}

}  // namespace morv
