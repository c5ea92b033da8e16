// JPEG reader: byte-level fixtures for the segment walk, and files written by
// ImageMagick and ExifTool compared with what ExifTool itself reads from them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <sys/wait.h>

#include "MetaTestUtil.h"
#include "TestUtil.h"
#include "exif.h"
#include "iptc.h"
#include "jfif.h"
#include "jpegmeta.h"
#include "jps.h"
#include "MetaStreamText.h"
#include "metafilefactory.h"
#include "xmp.h"
#include "xmp_extended.h"

using namespace morv;
using morvtest::HaveTool;
using morvtest::OrientationNumber;
using morvtest::RunTool;
using morvtest::Str;

namespace {

// ---- byte builders ----

std::string Be16(uint32_t v) { return {static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)}; }
// The high half goes first, so the result is big-endian: 0x00010203 gives 00 01 02 03.
std::string Be32(uint32_t v) { return Be16(v >> 16) + Be16(v & 0xFFFF); }

const std::string kSoi = "\xFF\xD8";
const std::string kEoi = "\xFF\xD9";

// The length field counts its own two bytes but not the marker, hence size + 2: content of 5 bytes
// is written with length 00 07. Be16 keeps only 16 bits, so content must stay within 65533 bytes.
std::string Seg(uint8_t marker, const std::string& content) {
    return std::string("\xFF") + static_cast<char>(marker) + Be16(static_cast<uint32_t>(content.size() + 2)) +
           content;
}

// The identifier is closed with one zero byte before the body. The marker is 0xE0 + n, so App(13,
// ...) writes FF ED.
std::string App(uint8_t n, const std::string& id, const std::string& body) {
    return Seg(static_cast<uint8_t>(0xE0 + n), id + std::string(1, '\0') + body);
}

// Height comes before width, as in the frame header itself: Sof(0xC0, 24, 32) describes an image
// 32 wide and 24 high. With three components the content is 6 + 9 = 15 bytes and the stored length
// 17.
std::string Sof(uint8_t code, uint16_t lines, uint16_t samples, uint8_t comps = 3, uint8_t prec = 8) {
    std::string c;
    c += static_cast<char>(prec);
    c += Be16(lines) + Be16(samples);
    c += static_cast<char>(comps);
    // The explicit length 3 keeps the final zero byte, which a plain C string conversion would
    // drop.
    for (int i = 0; i < comps; ++i) c += std::string("\x01\x11\x00", 3);
    return Seg(code, c);
}

// Start of scan plus some entropy-coded bytes and the end marker.
std::string Scan() { return Seg(0xDA, std::string("\x01\x01\x00\x00\x3F\x00", 6)) + "\x12\x34" + kEoi; }

// One directory entry for Tiff(). The count is written as given and is not checked against the
// data, so the helpers Ascii and Long set both together.
struct Entry {
    uint16_t tag, type;
    uint32_t count;
    std::string data;  // value bytes, big-endian; more than 4 go to the data area
};

// A big-endian TIFF block with IFD0 and optionally IFD1. An entry of tag 0x0201
// with empty data points at `extra`, which is appended after the data area.
std::string Tiff(const std::vector<Entry>& ifd0, const std::vector<Entry>& ifd1 = {},
                 const std::string& extra = "") {
    // A directory is a 2-byte entry count, 12 bytes for each entry and a 4-byte offset of the next
    // directory; two entries make 2 + 24 + 4 = 30 bytes.
    uint32_t ifd0Size = 2 + 12 * static_cast<uint32_t>(ifd0.size()) + 4;
    uint32_t ifd1Size = ifd1.empty() ? 0 : 2 + 12 * static_cast<uint32_t>(ifd1.size()) + 4;
    // The layout is header (8 bytes), IFD0, IFD1, data area, extra. All offsets in the block count
    // from its first byte, the first M of "MM".
    uint32_t dataStart = 8 + ifd0Size + ifd1Size;
    std::string data;
    // The position of extra must be known before any directory is written, because the 0x0201
    // entry stores it while the data area is still being filled. It is therefore summed up front
    // from the values that do not fit in an entry.
    std::size_t extraOffset = dataStart;
    for (const auto* ifd : {&ifd0, &ifd1})
        for (const auto& e : *ifd)
            if (e.data.size() > 4) extraOffset += e.data.size();
    // Builds one directory and appends its long values to the shared data string. IFD0 has to be
    // built before IFD1, since each stored offset depends on how much data earlier entries have
    // already added.
    auto dir = [&](const std::vector<Entry>& entries, uint32_t next) {
        std::string d = Be16(static_cast<uint32_t>(entries.size()));
        for (const auto& e : entries) {
            d += Be16(e.tag) + Be16(e.type) + Be32(e.count);
            if (e.tag == 0x0201 && e.data.empty()) {
                d += Be32(static_cast<uint32_t>(extraOffset));
            } else if (e.data.size() > 4) {
                // The offset is taken before the value is appended, so it points at the value's
                // first byte.
                d += Be32(dataStart + static_cast<uint32_t>(data.size()));
                data += e.data;
            } else {
                // Values of up to 4 bytes sit in the entry itself, at the left and padded with
                // zeros: "M2" with its terminator becomes 4D 32 00 00.
                d += e.data + std::string(4 - e.data.size(), '\0');
            }
        }
        return d + Be32(next);
    };
    std::string out = "MM" + Be16(42) + Be32(8);
    // IFD1 follows IFD0 directly. With one entry in IFD0 that is 8 + 18 = 26; a next offset of 0
    // ends the chain.
    out += dir(ifd0, ifd1.empty() ? 0 : 8 + ifd0Size);
    if (!ifd1.empty()) out += dir(ifd1, 0);
    return out + data + extra;
}

// Type 2 is text, and its count includes the terminating zero: "ExifMake" has count 9 and so goes
// to the data area.
Entry Ascii(uint16_t tag, const std::string& s) {
    return {tag, 2, static_cast<uint32_t>(s.size() + 1), s + std::string(1, '\0')};
}
Entry Long(uint16_t tag, uint32_t v) { return {tag, 4, 1, Be32(v)}; }

// EXIF needs two zero bytes after its identifier. App writes the first and the body supplies the
// second, so the TIFF block starts 6 bytes into the segment content.
std::string ExifApp(const std::string& tiff) { return App(1, "Exif", std::string(1, '\0') + tiff); }

// Wraps property elements in a complete packet. Only the rdf, x, tiff and dc prefixes are bound
// here, so a property with another prefix has to declare it itself or the XML is not well formed.
std::string XmpPacket(const std::string& props) {
    return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" "
           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\">" +
           props + "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
}

std::string XmpApp(const std::string& props) { return App(1, "http://ns.adobe.com/xap/1.0/", XmpPacket(props)); }

// A dataset is the tag byte 1C, record, dataset number, 16-bit length and value: (2, 25, "k1")
// gives 1C 02 19 00 02 6B 31.
std::string IptcDataset(uint8_t rec, uint8_t ds, const std::string& v) {
    return std::string("\x1C") + static_cast<char>(rec) + static_cast<char>(ds) +
           Be16(static_cast<uint32_t>(v.size())) + v;
}

// The body contains zero bytes, so its length is given explicitly. Its first two bytes, 01 01, are
// the version that the tests read back as "1.01".
std::string Jfif() { return App(0, "JFIF", std::string("\x01\x01\x01\x00\x48\x00\x48\x00\x00", 9)); }

// Reads bytes as a JPEG; rethrows what the reader raises.
std::unique_ptr<TJpegMeta> Read(const std::string& bytes) {
    // The stream ends with this function while the reader is returned, so callers may use only
    // what was stored during the load.
    auto r = std::make_unique<TJpegMeta>();
    TMemoryStream s(bytes);
    r->LoadFromStream(s);
    return r;
}

// Reads bytes as a JPEG and returns the message of what it raised ("" if nothing).
std::string ReadError(TJpegMeta& r, const std::string& bytes) {
    // The caller owns the reader, so a test can still inspect the values stored before the
    // failure. Exceptions that are not of type Exception pass through and fail the test.
    TMemoryStream s(bytes);
    try {
        r.LoadFromStream(s);
    } catch (const Exception& e) {
        return e.what();
    }
    return "";
}

std::string Md5Hex(const std::string& s) {
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(s.data(), s.size(), d, &len, EVP_md5(), nullptr);
    // 32 digits plus the terminator of the last snprintf, which writes positions 30 to 32. The
    // digits are upper case, the form in which the extended XMP test puts the GUID into both the
    // main packet and the chunks.
    char hex[33];
    for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02X", d[i]);
    return std::string(hex, 32);
}

}  // namespace

// ---- byte-level fixtures ----

TEST(JpegMeta, FrameValuesWithoutChildren) {
    auto r = Read(kSoi + App(14, "Adobe", "\x64\x00") + Seg(0xDB, std::string(65, '\x01')) +
                  Sof(0xC0, 24, 32) + Scan());
    EXPECT_EQ(r->GetValue("ImageWidth"), "32");
    EXPECT_EQ(r->GetValue("ImageHeight"), "24");
    EXPECT_EQ(r->GetValue("EncodingProcess"), "Baseline DCT, Huffman coding");
    EXPECT_EQ(r->GetValue("BitsPerSample"), "8");
    EXPECT_EQ(r->GetValue("ColorComponents"), "3");
    // The exact count shows that the Adobe and quantization table segments, which stand before the
    // frame, add no values of their own.
    EXPECT_EQ(r->Values.Count(), 5u);
    EXPECT_TRUE(r->Children.Empty());
    // The registry is looked up by the lower-case key and returns the name in its display
    // spelling.
    EXPECT_EQ(MetaKeyRegistry().at("encodingprocess").Name, "EncodingProcess");
}

// C0 is covered by the test above. C4, C8 and CC are absent because they lie in the same code
// range but are not frame headers.
TEST(JpegMeta, EncodingProcessByFrameCode) {
    const std::pair<uint8_t, const char*> cases[] = {
        {0xC1, "Extended sequential DCT, Huffman coding"},
        {0xC2, "Progressive DCT, Huffman coding"},
        {0xC3, "Lossless, Huffman coding"},
        {0xC5, "Sequential DCT, differential Huffman coding"},
        {0xC6, "Progressive DCT, differential Huffman coding"},
        {0xC7, "Lossless, Differential Huffman coding"},
        {0xC9, "Extended sequential DCT, arithmetic coding"},
        {0xCA, "Progressive DCT, arithmetic coding"},
        {0xCB, "Lossless, arithmetic coding"},
        {0xCD, "Sequential DCT, differential arithmetic coding"},
        {0xCE, "Progressive DCT, differential arithmetic coding"},
        {0xCF, "Lossless, differential arithmetic coding"},
    };
    for (const auto& [code, name] : cases) {
        // One component, 12-bit samples, width 7 and height 0, so a reader that assumed 8 bits or
        // treated a zero height as missing would fail here.
        auto r = Read(kSoi + Sof(code, 0, 7, 1, 12) + Scan());
        EXPECT_EQ(r->GetValue("EncodingProcess"), name);
        EXPECT_EQ(r->GetValue("ImageHeight"), "0");  // 0 is stored too
        EXPECT_EQ(r->GetValue("BitsPerSample"), "12");
    }
}

TEST(JpegMeta, TablesAndShortFramesAreSkippedAndTheFirstFrameWins) {
    // C4 (Huffman table) looks like a frame header but is skipped; a frame header
    // shorter than 8 is skipped; the second real frame does not replace the first.
    auto r = Read(kSoi + Seg(0xC4, std::string(20, '\x05')) + Seg(0xC0, "\x08\x00") +
                  Sof(0xC2, 10, 20) + Sof(0xC0, 99, 99) + Scan());
    // The width is 20 from the C2 frame: neither the skipped table nor the short C0 header counted
    // as the first frame, and the later 99 x 99 frame came too late.
    EXPECT_EQ(r->GetValue("ImageWidth"), "20");
    EXPECT_EQ(r->GetValue("EncodingProcess"), "Progressive DCT, Huffman coding");
}

// Foreign data, a lone FF and empty input must all load without an exception; Read passes any
// exception on, which would fail the test.
TEST(JpegMeta, NotAJpegStoresNothing) {
    for (std::string bytes : {std::string("\x89PNG\r\n\x1a\n", 8), std::string("\xFF"), std::string()}) {
        auto r = Read(bytes);
        EXPECT_EQ(r->Values.Count(), 0u);
        EXPECT_TRUE(r->Children.Empty());
    }
}

// The segments are written as XMP, EXIF, JFIF, IPTC, JPS but the children come out as JFIF, XMP,
// EXIF, IPTC, JPS. Lookup depends on that order, because the first child holding a key answers for
// it.
TEST(JpegMeta, ChildrenInPriorityOrderWhateverTheSegmentOrder) {
    const std::string tiff = Tiff({Ascii(0x010F, "ExifMake"), Ascii(0x0110, "ExifModel")});
    auto r = Read(kSoi + XmpApp("<tiff:Make>XmpMake</tiff:Make>") + ExifApp(tiff) + Jfif() +
                  App(13, "Photoshop 3.0", IptcDataset(2, 5, "IptcTitle")) +
                  App(3, "_JPSJPS_", std::string("\x04\x00\x02\x02\x01\x00\x00", 7)) +
                  Sof(0xC0, 24, 32) + Scan());
    // An assertion rather than an expectation, since the lines below index the children and must
    // not run with fewer than five.
    ASSERT_EQ(r->Children.Count(), 5u);
    // typeid compares the exact dynamic type, so an object of a derived class would not pass as
    // its base.
    EXPECT_EQ(typeid(*r->Children[0]), typeid(TJFIF));
    EXPECT_EQ(typeid(*r->Children[1]), typeid(TXmp));
    EXPECT_EQ(typeid(*r->Children[2]), typeid(TExif));
    EXPECT_EQ(typeid(*r->Children[3]), typeid(TIptc));
    EXPECT_EQ(typeid(*r->Children[4]), typeid(TJPS));
    // Priority 3 is missing because it belongs to extended XMP, which this file does not contain.
    const int expected[] = {1, 2, 4, 5, 6};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(r->Children[i]->Priority, expected[i]);
    // XMP beats EXIF for a key both hold; EXIF answers what only it has.
    EXPECT_EQ(r->GetValue("Make"), "XmpMake");
    EXPECT_EQ(r->GetValue("Model"), "ExifModel");
    EXPECT_EQ(r->GetValue("ObjectName"), "IptcTitle");
    EXPECT_EQ(r->GetValue("JFIFVersion"), "1.01");
    EXPECT_EQ(r->GetValue("JPSType"), "Stereo");
    // The reader's own frame values beat every child.
    EXPECT_EQ(r->GetValue("ImageWidth"), "32");
    EXPECT_EQ(r->Children[0]->MediaTypes, r->MediaTypes);
}

// The second block offers both Make and Model. Make is already present and stays "First", while
// Model is new and is added, so the blocks merge instead of replacing each other.
TEST(JpegMeta, TwoExifSegmentsShareOneChildFirstValueWins) {
    auto r = Read(kSoi + ExifApp(Tiff({Ascii(0x010F, "First")})) +
                  ExifApp(Tiff({Ascii(0x010F, "Second"), Ascii(0x0110, "M2")})) + Scan());
    ASSERT_EQ(r->Children.Count(), 1u);
    EXPECT_EQ(r->GetValue("Make"), "First");
    EXPECT_EQ(r->GetValue("Model"), "M2");
}

// The identifier decides what a segment is, not the marker number: JFIF is accepted in APP5
// although it normally sits in APP0.
TEST(JpegMeta, IdentifierInAnyAppMarkerAndUnknownOnesIgnored) {
    auto r = Read(kSoi + App(5, "JFIF", std::string("\x01\x02\x00\x00\x01\x00\x01\x00\x00", 9)) +
                  App(2, "ICC_PROFILE", std::string(30, 'x')) + App(1, "exif", Tiff({})) + Scan());
    ASSERT_EQ(r->Children.Count(), 1u);  // comparison is case-sensitive: "exif" is not read
    EXPECT_EQ(r->GetValue("JFIFVersion"), "1.02");
}

TEST(JpegMeta, ExifThumbnailBecomesAFileRange) {
    const std::string thumb = kSoi + "thumbnail-bytes" + kEoi;
    const std::string tiff =
        Tiff({Ascii(0x010F, "Canon")}, {Entry{0x0201, 4, 1, ""}, Long(0x0202, static_cast<uint32_t>(thumb.size()))},
             thumb);
    // The parts are kept separately because the expected offset below is computed from their
    // sizes. A change to the order in the file must be repeated in tiffStart.
    const std::string head = kSoi + Jfif();
    const std::string exif = ExifApp(tiff);
    const std::string file = head + exif + ExifApp(Tiff({Ascii(0x0110, "NoThumb")})) + Scan();

    // A real file is needed because GetEmbeddedStream takes a path and reads the range from there.
    morvtest::TempDir dir;
    morvtest::WriteFile(dir / "t.jpg", file);
    TJpegMeta r;
    r.LoadFromFile(dir / "t.jpg");
    // Content of the first EXIF segment starts after marker, length, "Exif\0\0".
    const int64_t tiffStart = static_cast<int64_t>(head.size()) + 4 + 6;
    // The thumbnail is the last part of the TIFF block, so it starts at the block's size minus its
    // own. Here head is 20 bytes and the block starts at 30; the block has 81 bytes and the
    // thumbnail 19, which gives 30 + 62 = 92 as the absolute file position.
    EXPECT_EQ(r.EmbeddedOffset, tiffStart + static_cast<int64_t>(tiff.size() - thumb.size()));
    EXPECT_EQ(r.EmbeddedLength, static_cast<int64_t>(thumb.size()));
    auto s = r.GetEmbeddedStream(dir / "t.jpg");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Data(), thumb);
    // The later EXIF segment without a thumbnail was read but moved nothing.
    EXPECT_EQ(r.GetValue("Model"), "NoThumb");
}

TEST(JpegMeta, ExtendedXmpChunksAreJoinedAfterTheWalk) {
    std::string ext =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
        "<dc:description>" + std::string(100000, 'd') + "</dc:description>"
        "<dc:title>ExtendedTitle</dc:title></rdf:Description></rdf:RDF></x:xmpmeta>";
    // The GUID is the MD5 of the whole extended packet, so it must be taken after ext is complete.
    // The main packet names it and every chunk repeats it, which ties the pieces together.
    const std::string guid = Md5Hex(ext);
    // Each chunk carries the GUID, the full size of the packet and its own offset in front of its
    // part of the text.
    auto chunk = [&](uint32_t off, uint32_t len) {
        return App(1, "http://ns.adobe.com/xmp/extension/",
                   guid + Be32(static_cast<uint32_t>(ext.size())) + Be32(off) + ext.substr(off, len));
    };
    const std::string main = XmpApp("<dc:title>MainTitle</dc:title><xmpNote:HasExtendedXMP xmlns:xmpNote="
                                    "\"http://ns.adobe.com/xmp/note/\">" + guid + "</xmpNote:HasExtendedXMP>");
    // The packet is over 100000 bytes and cannot fit in one segment. A first part of 65000 leaves
    // room for the 75 bytes of identifier and chunk header below the 65533-byte limit.
    const uint32_t split = 65000;
    // Both arrival orders must give the same text, so the chunks have to be placed by their stored
    // offset and not by their position in the file.
    for (bool reversed : {false, true}) {
        std::string c1 = chunk(0, split), c2 = chunk(split, static_cast<uint32_t>(ext.size()) - split);
        auto r = Read(kSoi + main + (reversed ? c2 + c1 : c1 + c2) + Scan());
        // Two chunks yield a single extended child next to the main one.
        ASSERT_EQ(r->Children.Count(), 2u);
        EXPECT_EQ(typeid(*r->Children[1]), typeid(TXmpExtended));
        EXPECT_EQ(r->Children[1]->Priority, 3);
        EXPECT_EQ(r->GetValue("Title"), "MainTitle");  // the main packet comes first
        // Only the extended packet has a description, and its full length shows that no bytes were
        // lost or doubled at the split.
        EXPECT_EQ(r->GetValue("Description").size(), 100000u);
    }
}

TEST(JpegMeta, TrailerIptcOnlyWhenThereIsNoChild) {
    const std::string iptc = IptcDataset(2, 5, "TrailerTitle") + IptcDataset(2, 25, "k1");
    const std::string body = kSoi + Sof(0xC0, 24, 32) + Scan();
    auto withTrailer = [&](const std::string& jpeg) {
        std::string block = "IPTC" + std::string(8, '\0') + iptc;
        // The stored offset is 12 less than the position of the "IPTC" block. For the 35-byte body
        // the block starts at 35 and the field holds 23; the datasets themselves begin at 47,
        // after the 12-byte block header.
        const uint32_t v = static_cast<uint32_t>(jpeg.size()) - 12;
        return jpeg + block + "AXS!" + Be32(v) + std::string(4, '\0');
    };
    auto r = Read(withTrailer(body));
    ASSERT_EQ(r->Children.Count(), 1u);
    // Trailer IPTC gets the same priority as IPTC from an APP13 segment.
    EXPECT_EQ(r->Children[0]->Priority, 5);
    EXPECT_EQ(r->GetValue("ObjectName"), "TrailerTitle");

    // The JFIF child alone is enough to keep the trailer from being read, even though it holds no
    // IPTC values.
    auto j = Read(withTrailer(kSoi + Jfif() + Sof(0xC0, 24, 32) + Scan()));
    EXPECT_EQ(j->GetValue("ObjectName"), "");
    ASSERT_EQ(j->Children.Count(), 1u);

    // A trailer whose offset lies beyond the data raises; the frame values stay.
    std::string bad = body + "AXS!" + Be32(0x7FFFFFF0) + std::string(4, '\0');
    TJpegMeta b;
    EXPECT_EQ(ReadError(b, bad), "Stream read error");
    EXPECT_EQ(b.GetValue("ImageWidth"), "32");
}

TEST(JpegMeta, WalkStopsQuietlyOrRaises) {
    // Fill bytes where a marker code is expected end the walk quietly.
    TJpegMeta fill;
    // The bytes after FF FF would raise if they were parsed as a segment, so the empty message
    // shows that the walk ended there.
    EXPECT_EQ(ReadError(fill, kSoi + Sof(0xC0, 24, 32) + "\xFF\xFF" + "garbage"), "");
    EXPECT_EQ(fill.GetValue("ImageWidth"), "32");

    struct Case {
        std::string bytes;
        const char* error;
    };
    // A segment length includes its own two bytes. Length 0 therefore means a content of -2 and
    // length 1 a content of -1: the walk lands back inside the length field, finds no FF there and
    // reports an invalid marker. The strings with zero bytes need their explicit lengths to keep
    // them.
    const Case cases[] = {
        {kSoi + Sof(0xC0, 24, 32) + std::string("\x00\xD8", 2), "Invalid marker"},  // stray 00
        {kSoi + Sof(0xC0, 24, 32) + std::string("\xFF\xE1\x10\x00", 4) + "short", "Stream read error"},  // segment beyond the end
        {kSoi + Sof(0xC0, 24, 32), "Stream read error"},                                // no stopping marker
        {kSoi + Sof(0xC0, 24, 32) + std::string("\xFF\xE1\x00\x02", 4) + Scan(), "Stream read error"},  // APPn too short for an id
        {kSoi + Sof(0xC0, 24, 32) + std::string("\xFF\xFE\x00\x00", 4) + Scan(), "Invalid marker"},     // length 0 steps back
        {kSoi + Sof(0xC0, 24, 32) + std::string("\xFF\xFE\x00\x01", 4) + Scan(), "Invalid marker"},     // length 1 steps back
        {kSoi + Sof(0xC0, 24, 32) + Seg(0xC0, std::string("\x08\x00", 2)), "Stream read error"},
    };
    // Each case begins with a good frame and a fresh reader, so the width can only come from the
    // bytes before the damage.
    for (const auto& c : cases) {
        TJpegMeta r;
        EXPECT_EQ(ReadError(r, c.bytes), c.error);
        EXPECT_EQ(r.GetValue("ImageWidth"), "32");  // values read before the failure stay
    }
}

TEST(JpegMeta, StopMarkersEndTheWalk) {
    for (const char* m : {"\xFF\xD9", "\xFF\xD8", "\xFF\xD0", "\xFF\xD7", "\xFF\xDC", "\xFF\xF0", "\xFF\x01"}) {
        TJpegMeta r;
        // The empty message is the real proof. If a marker were taken for a segment, the following
        // FF C0 would be read as a length of 65472, far beyond the data, and raise. The width
        // alone proves little, as the first frame wins anyway.
        EXPECT_EQ(ReadError(r, kSoi + Sof(0xC0, 24, 32) + m + Sof(0xC0, 1, 1) + Scan()), "");
        EXPECT_EQ(r.GetValue("ImageWidth"), "32");
    }
}

TEST(JpegMeta, DamagedChildEndsTheRead) {
    // A JFIF block too short for its fields raises through the JPEG reader.
    TJpegMeta r;
    // The frame stands before the damaged block on purpose, so that its values are already stored
    // when the child raises.
    EXPECT_EQ(ReadError(r, kSoi + Sof(0xC0, 24, 32) + App(0, "JFIF", "\x01") + Scan()), "Stream read error");
    EXPECT_EQ(r.GetValue("ImageHeight"), "24");
}

// ---- files written by ImageMagick and ExifTool ----

namespace {

struct Fixture {
    const char* name;
    std::vector<std::string> convert;   // ImageMagick options before the output file
    std::vector<std::string> exiftool;  // ExifTool writing options
};

// Writes long.txt but only refers to thumb.jpg, which the caller must have created in the same
// directory before the fixtures are turned into images. In the options, "<=" tells ExifTool to
// take the value from the named file.
std::vector<Fixture> Fixtures(const morvtest::TempDir& dir) {
    const std::string longText = dir / "long.txt";
    std::string words;
    // Each word is 6 bytes, so the text has 90000 bytes, too many for one segment, and ExifTool
    // has to write it as extended XMP. It also ends in a blank, which the comparison of the
    // description has to allow for.
    for (int i = 0; i < 15000; ++i) words += "word" + std::to_string(i % 10) + " ";
    morvtest::WriteFile(longText, words);
    return {
        {"plain", {"-size", "32x24", "xc:red"}, {}},
        {"full",
         {"-size", "32x24", "xc:red"},
         {"-DateTimeOriginal=2021:07:04 10:20:30", "-CreateDate=2021:07:04 10:20:31",
          "-ModifyDate=2022:01:02 03:04:05", "-Make=Canon", "-Model=Canon EOS 5D", "-Orientation#=6",
          "-GPSLatitude=51.5073", "-GPSLatitudeRef=N", "-GPSLongitude=0.1276", "-GPSLongitudeRef=W",
          "-XMP:Title=Tower Bridge", "-XMP:Subject=london", "-XMP:Subject=bridge",
          "-IPTC:ObjectName=Bridge", "-IPTC:Keywords=london", "-IPTC:Keywords=river"}},
        {"intel-south-east",
         {"-size", "40x30", "gradient:blue-white"},
         {"-ExifByteOrder=II", "-DateTimeOriginal=1999:12:31 23:59:59", "-Make=NIKON CORPORATION",
          "-Model=NIKON D750", "-Orientation#=3", "-GPSLatitude=33.8568", "-GPSLatitudeRef=S",
          "-GPSLongitude=151.2153", "-GPSLongitudeRef=E"}},
        {"progressive-gray",
         {"-size", "17x9", "xc:gray50", "-colorspace", "Gray", "-interlace", "Plane"},
         {"-Orientation#=8", "-XMP:Title=Gr\xC3\xA5 \xE2\x80\x94 test", "-XMP:Subject=one"}},
        {"xmp-only-unicode",
         {"-size", "8x8", "xc:green"},
         {"-XMP:Title=Caf\xC3\xA9 \xC3\xBC\xC3\x9F", "-XMP:Subject=a", "-XMP:Subject=b", "-XMP:Subject=c",
          "-XMP:Make=XmpCam", "-XMP:Model=XmpModel", "-XMP:DateTimeOriginal=2020:05:06 07:08:09"}},
        {"iptc-utf8",
         {"-size", "8x8", "xc:blue"},
         {"-IPTC:CodedCharacterSet=UTF8", "-IPTC:ObjectName=Stra\xC3\x9F" "e", "-IPTC:Keywords=\xC3\xA9t\xC3\xA9",
          "-IPTC:Keywords=hiver"}},
        // UTF-8 bytes written without the coded character set dataset.
        {"iptc-utf8-undeclared",
         {"-size", "8x8", "xc:blue"},
         {"-charset", "iptc=UTF8", "-IPTC:ObjectName=Stra\xC3\x9F" "e", "-IPTC:Keywords=caf\xC3\xA9"}},
        {"exif-and-xmp-disagree",
         {"-size", "8x8", "xc:white"},
         {"-EXIF:Make=ExifMaker", "-XMP:Make=XmpMaker", "-EXIF:Model=ExifModel"}},
        {"thumbnail",
         {"-size", "64x48", "xc:orange"},
         {"-Make=ThumbCam", "-ThumbnailImage<=" + (dir / "thumb.jpg")}},
        {"extended-xmp",
         {"-size", "8x8", "xc:yellow"},
         {"-XMP:Title=BigTitle", "-XMP-dc:Description<=" + longText}},
        {"no-jfif",
         {"-size", "5x3", "xc:black", "-strip"},
         {"-Make=NoJfif", "-Model=M"}},
    };
}

// "48 deg 51' 24.56\" N" -> signed decimal degrees.
double DmsToDecimal(const std::string& text) {
    double d = 0, m = 0, s = 0;
    char ref = 0;
    // All four parts must be found. Otherwise the result is NaN, which fails EXPECT_NEAR against
    // any number, so an empty or differently formatted text cannot pass.
    if (std::sscanf(text.c_str(), "%lf deg %lf' %lf\" %c", &d, &m, &s, &ref) != 4) return NAN;
    // The example above gives 48 + 0.85 + 0.006822 = 48.856822.
    double v = d + m / 60 + s / 3600;
    return (ref == 'S' || ref == 'W') ? -v : v;
}

// Looks only at the reader's own values and not at its children, unlike GetValue, so a test can
// tell which block supplied a value. A null reader gives "", which lets a missing child compare
// like a missing tag.
std::string OwnValue(TMetaData* r, const std::string& key) {
    std::string v;
    if (r) r->Values.TryGetValue(key, v);
    return v;
}

}  // namespace

TEST(JpegMetaDifferential, AgreesWithExifToolOnGeneratedFiles) {
    if (!HaveTool("convert") || !HaveTool("exiftool")) GTEST_SKIP() << "ImageMagick or ExifTool missing";
    morvtest::TempDir dir;
    // Must run before the loop, because the thumbnail fixture embeds this file.
    RunTool({"convert", "-size", "16x12", "xc:purple", dir / "thumb.jpg"});

    for (const auto& f : Fixtures(dir)) {
        SCOPED_TRACE(f.name);
        const std::string path = dir / (std::string(f.name) + ".jpg");
        morvtest::MakeImage(path, f.convert, f.exiftool);
        // IPTC read as UTF-8 also where the block does not say so: the tool then
        // hands back the stored bytes.
        const nlohmann::json j =
            nlohmann::json::parse(RunTool({"exiftool", "-j", "-n", "-G", "-charset", "iptc=UTF8", path}))[0];
        // The tool's keys have the form "Group:Tag" because of -G. A tag that the tool does not
        // report must be empty on our side too, so surplus values fail as well as missing ones.
        auto expectKey = [&](const char* tool, const std::string& ours) {
            if (j.contains(tool))
                EXPECT_EQ(ours, Str(j[tool])) << tool;
            else
                EXPECT_EQ(ours, "") << tool;
        };

        auto reader = TMetaFileFactory::CreateForFile(path);
        ASSERT_NE(reader, nullptr);
        ASSERT_NO_THROW(reader->LoadFromFile(path));
        auto* jpeg = dynamic_cast<TJpegMeta*>(reader.get());
        ASSERT_NE(jpeg, nullptr);
        // A file without the block has no such child; OwnValue accepts the null pointer.
        TMetaData* exif = jpeg->FindChild<TExif>();
        TMetaData* xmp = jpeg->FindChild<TXmp>();
        TMetaData* iptc = jpeg->FindChild<TIptc>();

        // Frame values.
        for (const char* k : {"ImageWidth", "ImageHeight", "BitsPerSample", "ColorComponents"})
            expectKey(("File:" + std::string(k)).c_str(), OwnValue(jpeg, k));
        // With -n ExifTool reports the process as a number, which is used as the index here: 0 is
        // baseline and 2 progressive. A fixture with a process above 2 needs more entries first.
        const char* processes[] = {"Baseline DCT, Huffman coding", "Extended sequential DCT, Huffman coding",
                                   "Progressive DCT, Huffman coding"};
        ASSERT_TRUE(j.contains("File:EncodingProcess"));
        EXPECT_EQ(jpeg->GetValue("EncodingProcess"), processes[j["File:EncodingProcess"].get<int>()]);

        // EXIF values.
        expectKey("EXIF:Make", OwnValue(exif, "Make"));
        expectKey("EXIF:Model", OwnValue(exif, "Model"));
        expectKey("EXIF:DateTimeOriginal", OwnValue(exif, "DateTimeOriginal"));
        // The two sides name the dates differently: ExifTool's CreateDate is DateTimeDigitized
        // here, and its ModifyDate is DateTime.
        expectKey("EXIF:CreateDate", OwnValue(exif, "DateTimeDigitized"));
        expectKey("EXIF:ModifyDate", OwnValue(exif, "DateTime"));
        if (j.contains("EXIF:DateTimeOriginal")) {
            EXPECT_EQ(jpeg->GetDate("DateTimeOriginal"),
                      TMetaData::ParseDate(j["EXIF:DateTimeOriginal"].get<std::string>()));
        }
        // The tool gives a number because of -n while the reader stores a text, so the text is
        // mapped back to its number first.
        if (j.contains("EXIF:Orientation"))
            EXPECT_EQ(OrientationNumber(OwnValue(exif, "Orientation")), j["EXIF:Orientation"].get<int>());
        else
            EXPECT_EQ(OwnValue(exif, "Orientation"), "");
        // The tool's composite value is already signed by hemisphere, while the reader stores
        // degrees, minutes and seconds with a letter. The tolerance of 1e-6 degrees equals 0.0036
        // seconds of arc.
        for (const char* k : {"Latitude", "Longitude"}) {
            const std::string tool = std::string("Composite:GPS") + k;
            const std::string ours = OwnValue(exif, std::string("GPS") + k);
            if (j.contains(tool))
                EXPECT_NEAR(DmsToDecimal(ours), j[tool].get<double>(), 1e-6) << ours;
            else
                EXPECT_EQ(ours, "") << tool;
        }

        // XMP and IPTC values.
        expectKey("XMP:Title", OwnValue(xmp, "Title"));
        expectKey("XMP:Subject", OwnValue(xmp, "Subject"));
        // IPTC texts are UTF-8 when the block declares it (ESC % G), else US-ASCII,
        // where a byte above 127 becomes U+FFFD.
        const bool iptcUtf8 = j.contains("IPTC:CodedCharacterSet") && Str(j["IPTC:CodedCharacterSet"]) == "\x1B%G";
        // The tool returns the stored bytes in both cases. Without a declared character set they
        // are passed through AsciiToUtf8 to get what the reader should hold.
        for (const char* k : {"ObjectName", "Keywords"}) {
            const std::string tool = std::string("IPTC:") + k;
            const std::string expected = !j.contains(tool) ? "" : iptcUtf8 ? Str(j[tool]) : AsciiToUtf8(Str(j[tool]));
            EXPECT_EQ(OwnValue(iptc, k), expected) << tool;
        }
        // These fixed texts do not depend on AsciiToUtf8, so an error shared by the reader and the
        // expected value above would still show. The literals are split before the e, which would
        // otherwise be read as another digit of the hex escape.
        if (std::string(f.name) == "iptc-utf8") {
            EXPECT_EQ(OwnValue(iptc, "ObjectName"), "Stra\xC3\x9F" "e");
        } else if (std::string(f.name) == "iptc-utf8-undeclared") {
            // The two bytes C3 9F are replaced one by one, which gives two U+FFFD characters for
            // the single letter.
            EXPECT_EQ(OwnValue(iptc, "ObjectName"), "Stra\xEF\xBF\xBD\xEF\xBF\xBD" "e");
        }

        // What the whole reader answers: XMP before EXIF for a shared key.
        if (j.contains("XMP:Make"))
            EXPECT_EQ(jpeg->GetValue("Make"), Str(j["XMP:Make"]));
        else
            expectKey("EXIF:Make", jpeg->GetValue("Make"));
        if (j.contains("XMP:Description")) {
            // Trailing blanks are cut from every value.
            std::string tool = Str(j["XMP:Description"]);
            while (!tool.empty() && static_cast<unsigned char>(tool.back()) <= 32) tool.pop_back();
            // Compared as a plain condition with only the sizes printed, so that a failure does
            // not dump two texts of about 90000 bytes.
            const std::string ours = jpeg->GetValue("Description");
            EXPECT_TRUE(ours == tool) << "sizes " << ours.size() << " and " << tool.size();
        }

        // The EXIF thumbnail as a file range.
        if (j.contains("EXIF:ThumbnailLength")) {
            EXPECT_EQ(jpeg->EmbeddedLength, j["EXIF:ThumbnailLength"].get<int64_t>());
            // Checks the range by its content: the bytes cut from the file must equal those that
            // ExifTool extracts.
            auto s = jpeg->GetEmbeddedStream(path);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->Data(), RunTool({"exiftool", "-b", "-ThumbnailImage", path}));
        } else {
            EXPECT_FALSE(jpeg->HasEmbeddedData());
        }
    }
}

TEST(JpegMetaDifferential, RenamedPngStoresNothing) {
    if (!HaveTool("convert")) GTEST_SKIP() << "ImageMagick missing";
    morvtest::TempDir dir;
    const std::string path = dir / "x.jpg";
    // The "png:" prefix sets the output format regardless of the extension, so the file is a PNG
    // with a .jpg name.
    RunTool({"convert", "-size", "4x4", "xc:red", "png:" + path});
    auto r = TMetaFileFactory::CreateForFile(path);
    ASSERT_NE(r, nullptr);
    // The load must return normally: a wrong signature is treated as nothing to read and not as an
    // error.
    r->LoadFromFile(path);
    EXPECT_EQ(r->Values.Count(), 0u);
    EXPECT_TRUE(r->Children.Empty());
}
