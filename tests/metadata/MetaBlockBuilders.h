#pragma once
// Byte-level generators for the embedded-block tests: TIFF structures in either
// byte order, IPTC datasets, and JPEG files cut into segments.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <zlib.h>

namespace morvtest {

inline void PutU16(std::string& out, uint16_t v, bool be) {
    if (be) {
        out += static_cast<char>(v >> 8);
        out += static_cast<char>(v & 0xFF);
    } else {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>(v >> 8);
    }
}

inline void PutU32(std::string& out, uint32_t v, bool be) {
    if (be) {
        PutU16(out, static_cast<uint16_t>(v >> 16), true);
        PutU16(out, static_cast<uint16_t>(v & 0xFFFF), true);
    } else {
        PutU16(out, static_cast<uint16_t>(v & 0xFFFF), false);
        PutU16(out, static_cast<uint16_t>(v >> 16), false);
    }
}

inline std::string U16BE(uint16_t v) {
    std::string s;
    PutU16(s, v, true);
    return s;
}

inline std::string U32BE(uint32_t v) {
    std::string s;
    PutU32(s, v, true);
    return s;
}

inline std::string U16LE(uint16_t v) {
    std::string s;
    PutU16(s, v, false);
    return s;
}

inline std::string U32LE(uint32_t v) {
    std::string s;
    PutU32(s, v, false);
    return s;
}

// A TIFF structure: header, directories laid out one after the other, then the
// data that does not fit in a value field. Offsets count from the header.
class TiffBuilder {
public:
    explicit TiffBuilder(bool bigEndian, uint16_t magic = 42) : be_(bigEndian), magic_(magic) {}

    bool BigEndian() const { return be_; }

    // A new directory; returns its index. Directory 0 is IFD0.
    int AddIfd() {
        ifds_.push_back({});
        return static_cast<int>(ifds_.size()) - 1;
    }
    // IFD0's next-directory pointer names directory `next` (IFD1).
    void SetNext(int ifd, int next) { ifds_[static_cast<size_t>(ifd)].next = next; }
    // A next-directory pointer given as a raw offset.
    void SetNextRaw(int ifd, uint32_t offset) {
        ifds_[static_cast<size_t>(ifd)].next = -1;
        ifds_[static_cast<size_t>(ifd)].nextRaw = offset;
    }
    // Entry count written in place of the real one.
    void SetCountOverride(int ifd, uint16_t count) {
        ifds_[static_cast<size_t>(ifd)].countOverride = count;
        ifds_[static_cast<size_t>(ifd)].hasCountOverride = true;
    }

    // ASCII with its terminating zero.
    void Ascii(int ifd, uint16_t tag, const std::string& text) {
        Data(ifd, tag, 2, static_cast<uint32_t>(text.size() + 1), text + '\0');
    }
    void Utf8(int ifd, uint16_t tag, const std::string& text) {
        Data(ifd, tag, 129, static_cast<uint32_t>(text.size() + 1), text + '\0');
    }
    void Short(int ifd, uint16_t tag, uint16_t v) {
        std::string d;
        PutU16(d, v, be_);
        Data(ifd, tag, 3, 1, d);
    }
    void Long(int ifd, uint16_t tag, uint32_t v) {
        std::string d;
        PutU32(d, v, be_);
        Data(ifd, tag, 4, 1, d);
    }
    void SLong(int ifd, uint16_t tag, int32_t v) {
        std::string d;
        PutU32(d, static_cast<uint32_t>(v), be_);
        Data(ifd, tag, 9, 1, d);
    }
    void Bytes(int ifd, uint16_t tag, const std::string& bytes) {
        Data(ifd, tag, 1, static_cast<uint32_t>(bytes.size()), bytes);
    }
    void Undefined(int ifd, uint16_t tag, const std::string& bytes) {
        Data(ifd, tag, 7, static_cast<uint32_t>(bytes.size()), bytes);
    }
    void Rationals(int ifd, uint16_t tag, const std::vector<std::pair<uint32_t, uint32_t>>& r) {
        std::string d;
        for (auto [n, q] : r) {
            PutU32(d, n, be_);
            PutU32(d, q, be_);
        }
        Data(ifd, tag, 5, static_cast<uint32_t>(r.size()), d);
    }
    void Rational(int ifd, uint16_t tag, uint32_t n, uint32_t q) { Rationals(ifd, tag, {{n, q}}); }
    void SRational(int ifd, uint16_t tag, int32_t n, int32_t q) {
        std::string d;
        PutU32(d, static_cast<uint32_t>(n), be_);
        PutU32(d, static_cast<uint32_t>(q), be_);
        Data(ifd, tag, 10, 1, d);
    }
    // A LONG entry whose value is the offset of directory `target`.
    void Pointer(int ifd, uint16_t tag, int target) {
        Entry e{tag, 4, 1, {}, target, false, 0};
        ifds_[static_cast<size_t>(ifd)].entries.push_back(e);
    }
    // An entry written exactly as given (the value field verbatim).
    void Raw(int ifd, uint16_t tag, uint16_t type, uint32_t count, uint32_t field) {
        Entry e{tag, type, count, {}, -1, true, field};
        ifds_[static_cast<size_t>(ifd)].entries.push_back(e);
    }
    // Any type with bytes that go inline (up to 4) or to the data area.
    void Data(int ifd, uint16_t tag, uint16_t type, uint32_t count, const std::string& bytes) {
        Entry e{tag, type, count, bytes, -1, false, 0};
        ifds_[static_cast<size_t>(ifd)].entries.push_back(e);
    }

    // Offset of directory i in the built structure.
    uint32_t IfdOffset(int i) const {
        uint32_t off = 8;
        for (int k = 0; k < i; ++k) off += IfdSize(ifds_[static_cast<size_t>(k)]);
        return off;
    }
    // Offset where the data area starts; bytes appended with AppendData land here
    // after the entries' own data.
    uint32_t DataStart() const { return IfdOffset(static_cast<int>(ifds_.size())); }

    std::string Build() const {
        std::string out = be_ ? "MM" : "II";
        PutU16(out, magic_, be_);
        PutU32(out, ifds_.empty() ? 0 : 8, be_);
        std::string data;
        const uint32_t dataStart = DataStart();
        for (const Ifd& ifd : ifds_) {
            PutU16(out, ifd.hasCountOverride ? ifd.countOverride : static_cast<uint16_t>(ifd.entries.size()),
                   be_);
            for (const Entry& e : ifd.entries) {
                PutU16(out, e.tag, be_);
                PutU16(out, e.type, be_);
                PutU32(out, e.count, be_);
                if (e.raw) {
                    PutU32(out, e.field, be_);
                } else if (e.target >= 0) {
                    PutU32(out, IfdOffset(e.target), be_);
                } else if (e.bytes.size() <= 4) {
                    std::string f = e.bytes;
                    f.resize(4, '\0');
                    out += f;
                } else {
                    PutU32(out, dataStart + static_cast<uint32_t>(data.size()), be_);
                    data += e.bytes;
                    if (data.size() % 2) data += '\0';
                }
            }
            if (ifd.next >= 0)
                PutU32(out, IfdOffset(ifd.next), be_);
            else
                PutU32(out, ifd.nextRaw, be_);
        }
        return out + data;
    }

private:
    struct Entry {
        uint16_t tag;
        uint16_t type;
        uint32_t count;
        std::string bytes;
        int target;
        bool raw;
        uint32_t field;
    };
    struct Ifd {
        std::vector<Entry> entries;
        int next = -1;
        uint32_t nextRaw = 0;
        uint16_t countOverride = 0;
        bool hasCountOverride = false;
    };
    static uint32_t IfdSize(const Ifd& ifd) { return 2 + 12 * static_cast<uint32_t>(ifd.entries.size()) + 4; }

    bool be_;
    uint16_t magic_;
    std::vector<Ifd> ifds_;
};

// One IPTC dataset: marker 0x1C, record, dataset, 16-bit length, data.
inline std::string IptcDataset(uint8_t record, uint8_t dataset, const std::string& data) {
    std::string out;
    out += '\x1C';
    out += static_cast<char>(record);
    out += static_cast<char>(dataset);
    out += U16BE(static_cast<uint16_t>(data.size()));
    return out + data;
}

// The same with the extended length form: 0x8004 and a 4-byte length.
inline std::string IptcDatasetExtended(uint8_t record, uint8_t dataset, const std::string& data) {
    std::string out;
    out += '\x1C';
    out += static_cast<char>(record);
    out += static_cast<char>(dataset);
    out += U16BE(0x8004);
    out += U32BE(static_cast<uint32_t>(data.size()));
    return out + data;
}

// A Photoshop image resource (8BIM, id, empty name, size) around a block.
inline std::string PhotoshopResource(uint16_t id, const std::string& data) {
    std::string out = "8BIM" + U16BE(id) + std::string(2, '\0') + U32BE(static_cast<uint32_t>(data.size())) + data;
    if (out.size() % 2) out += '\0';
    return out;
}

struct JpegSegment {
    uint8_t marker;
    std::string body;  // without the marker and length bytes
};

// The segments of a JPEG file in front of the first scan.
inline std::vector<JpegSegment> JpegSegments(const std::string& file) {
    std::vector<JpegSegment> out;
    size_t p = 2;
    while (p + 4 <= file.size() && static_cast<uint8_t>(file[p]) == 0xFF) {
        const uint8_t m = static_cast<uint8_t>(file[p + 1]);
        if (m == 0xDA || m == 0xD9) break;
        const size_t len = (static_cast<uint8_t>(file[p + 2]) << 8) | static_cast<uint8_t>(file[p + 3]);
        out.push_back({m, file.substr(p + 4, len - 2)});
        p += 2 + len;
    }
    return out;
}

// The body of the first APPn segment whose content starts with the prefix.
inline std::string FindSegment(const std::string& file, const std::string& prefix) {
    for (const JpegSegment& s : JpegSegments(file))
        if (s.marker >= 0xE0 && s.marker <= 0xEF && s.body.compare(0, prefix.size(), prefix) == 0)
            return s.body;
    return {};
}

// One PNG chunk: length, type, data and CRC (spoiled on request).
inline std::string PngChunk(const std::string& type, const std::string& data, bool goodCrc = true) {
    std::string body = type + data;
    uint32_t crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    if (!goodCrc) crc ^= 0xFFFFFFFFu;
    return U32BE(static_cast<uint32_t>(data.size())) + body + U32BE(crc);
}

// A PNG signature and IHDR chunk (bit depth 8, the colour type given).
inline std::string PngHead(uint32_t width, uint32_t height, uint8_t colorType = 2, bool goodCrc = true) {
    std::string ihdr = U32BE(width) + U32BE(height);
    ihdr += '\x08';
    ihdr += static_cast<char>(colorType);
    ihdr += std::string(3, '\0');
    return std::string("\x89PNG\r\n\x1A\n", 8) + PngChunk("IHDR", ihdr, goodCrc);
}

}  // namespace morvtest

namespace morvtest {

// One JPEG marker segment: FF, the marker, the 16-bit length, the body.
inline std::string JpegSeg(uint8_t marker, const std::string& body) {
    return std::string("\xFF") + static_cast<char>(marker) + U16BE(static_cast<uint16_t>(body.size() + 2)) + body;
}

// A small JPEG file: an optional APP1 EXIF block, a baseline frame header of
// the given size, a start of scan with a few bytes and the end marker.
inline std::string ExifJpeg(const std::string& tiff, uint16_t width = 8, uint16_t height = 8) {
    std::string out = "\xFF\xD8";
    if (!tiff.empty()) out += JpegSeg(0xE1, std::string("Exif\0\0", 6) + tiff);
    std::string sof;
    sof += '\x08';
    sof += U16BE(height) + U16BE(width);
    sof += '\x01';
    sof += std::string("\x01\x11\x00", 3);
    out += JpegSeg(0xC0, sof);
    out += JpegSeg(0xDA, std::string("\x01\x01\x00\x00\x3F\x00", 6));
    return out + "\x12\x34\xFF\xD9";
}

// A Fujifilm raw file: the 16-byte signature, the header fields up to the
// preview's offset and length (bytes 84-91), the CFA fields, then the preview.
inline std::string RafFile(const std::string& preview, const std::string& signature = "FUJIFILMCCD-RAW ") {
    std::string out = signature;
    out += "0201";                     // format version
    out += "FF383501";                 // camera id
    std::string name = "X-T2";
    name.resize(32, '\0');
    out += name;                       // camera name
    out += "0100";                     // directory version
    out += std::string(20, '\0');
    const uint32_t at = 108;           // header size
    out += U32BE(preview.empty() ? 0 : at) + U32BE(static_cast<uint32_t>(preview.size()));
    out += std::string(16, '\0');      // CFA header and CFA offsets and lengths
    return out + preview;
}

// One box of the JPEG 2000 family: 32-bit size counting the header, type, content.
inline std::string J2kBox(const std::string& type, const std::string& content) {
    return U32BE(static_cast<uint32_t>(content.size() + 8)) + type + content;
}

// The signature box of JPEG 2000 ("jP  ") or JPEG XL ("JXL ").
inline std::string J2kSignature(const std::string& type = "jP  ") {
    return J2kBox(type, "\x0D\x0A\x87\x0A");
}

// A file type box: brand, minor version 0, one compatible brand (the brand).
inline std::string FtypBox(const std::string& brand) { return J2kBox("ftyp", brand + U32BE(0) + brand); }

// The image header box: height, width, components, bits, compression, flags.
inline std::string IhdrBox(uint32_t height, uint32_t width) {
    return J2kBox("ihdr", U32BE(height) + U32BE(width) + U16BE(3) + std::string("\x07\x07\x00\x00", 4));
}

}  // namespace morvtest
