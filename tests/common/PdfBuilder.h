#pragma once
// Byte-level PDF writer for the tests: numbered objects, optional FlateDecode
// streams, a cross-reference table with real offsets and a trailer.
#include <zlib.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace morvtest {

// zlib-format data (header and checksum) of the bytes.
inline std::string ZlibDeflate(const std::string& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
              static_cast<uLong>(data.size()), 9);
    out.resize(size);
    return out;
}

class PdfBuilder {
public:
    // Sets object `num` (generation 0) to the body text.
    PdfBuilder& Obj(int num, const std::string& body) {
        objects_[num] = body;
        return *this;
    }
    // A stream object; with flate the data is compressed and /Filter /FlateDecode added.
    PdfBuilder& Stream(int num, const std::string& dict, const std::string& data, bool flate = false) {
        std::string body = flate ? ZlibDeflate(data) : data;
        std::string d = dict.empty() ? "<< >>" : dict;
        d.erase(d.size() - 2);
        d += "/Length " + std::to_string(body.size()) + (flate ? " /Filter /FlateDecode" : "") + " >>";
        objects_[num] = d + "\nstream\n" + body + "\nendstream";
        return *this;
    }
    // The file: header, objects in number order, xref table, trailer and end marker.
    std::string Build(const std::string& trailer = "/Root 1 0 R", const std::string& header = "%PDF-1.4") const {
        std::string out = header + "\n%\xE2\xE3\xCF\xD3\n";
        std::map<int, size_t> offsets;
        int maxNum = 0;
        for (const auto& [num, body] : objects_) {
            offsets[num] = out.size();
            out += std::to_string(num) + " 0 obj\n" + body + "\nendobj\n";
            maxNum = std::max(maxNum, num);
        }
        const size_t xref = out.size();
        out += "xref\n0 " + std::to_string(maxNum + 1) + "\n0000000000 65535 f \n";
        for (int n = 1; n <= maxNum; ++n) {
            char line[32];
            auto it = offsets.find(n);
            std::snprintf(line, sizeof line, "%010zu 00000 %c \n", it == offsets.end() ? 0 : it->second,
                          it == offsets.end() ? 'f' : 'n');
            out += line;
        }
        out += "trailer\n<< /Size " + std::to_string(maxNum + 1) + " " + trailer + " >>\nstartxref\n" +
               std::to_string(xref) + "\n%%EOF\n";
        return out;
    }

private:
    std::map<int, std::string> objects_;
};

// A document with one page per content text, in Helvetica (WinAnsiEncoding) as
// font F1; info is the body of the information dictionary (object 3) or empty.
inline std::string SimplePdf(const std::vector<std::string>& contents, const std::string& info = "") {
    PdfBuilder b;
    b.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.Obj(4, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    std::string kids;
    int num = 10;
    for (const std::string& c : contents) {
        b.Obj(num, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> "
                   "/Contents " + std::to_string(num + 1) + " 0 R >>");
        b.Stream(num + 1, "", c, true);
        kids += std::to_string(num) + " 0 R ";
        num += 2;
    }
    b.Obj(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(contents.size()) + " >>");
    std::string trailer = "/Root 1 0 R";
    if (!info.empty()) {
        b.Obj(3, "<< " + info + " >>");
        trailer += " /Info 3 0 R";
    }
    return b.Build(trailer);
}

// A paper as some producers write it: the page's /Contents refers to an array
// object of two content streams, and the page draws an image XObject that carries
// its own XMP packet (a badge's title) while the catalog has no /Metadata.
inline std::string PaperWithImageXmp() {
    const std::string xmp =
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
        "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">"
        "CrossMark_default</rdf:li></rdf:Alt></dc:title></rdf:Description></rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>";
    PdfBuilder b;
    b.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> "
             "/XObject << /Im1 8 0 R >> >> /Contents 5 0 R >>");
    b.Obj(4, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    b.Obj(5, "[6 0 R 7 0 R]");
    b.Stream(6, "", "BT /F1 12 Tf 72 700 Td (Abstract. The first stream of the page.) Tj ET", true);
    b.Stream(7, "", "BT /F1 12 Tf 72 680 Td (The second stream goes on.) Tj ET q 20 0 0 20 72 600 cm /Im1 Do Q",
             true);
    b.Stream(8, "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 "
                "/Metadata 9 0 R >>",
             "\x80");
    b.Stream(9, "<< /Type /Metadata /Subtype /XML >>", xmp);
    b.Obj(10, "<< /Author (A. Writer) /Producer (Typesetter 1.0) >>");
    return b.Build("/Root 1 0 R /Info 10 0 R");
}

}  // namespace morvtest
