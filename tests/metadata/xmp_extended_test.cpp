/*
 * Splits XMP packets into chunks, feeds them to TXmpExtended and checks which values come out.
 * Each chunk carries the packet's MD5 digest as GUID, the full length, its own offset and a piece
 * of the data. One reader object collects the chunks over several LoadFromStream calls, and
 * CompleteExtendedXmp has to follow the last one, because it compares the digest and parses the
 * assembled text. Small builders make the chunks for most tests; the last test takes them from a
 * JPEG written by ExifTool and compares the results.
 */
#include "xmp_extended.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include "MetaBlockBuilders.h"
#include "MetaTestUtil.h"
#include "TestUtil.h"

using namespace morv;
using morvtest::Own;
using morvtest::U32BE;

namespace {

// The high half of each byte comes first, so 0x3F becomes "3F". MD5 has 16 bytes, which gives the
// 32 characters that a chunk's GUID field takes.
std::string Md5Hex(const std::string& data, bool upper = true) {
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), d, &len, EVP_md5(), nullptr);
    const char* hex = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        out += hex[d[i] >> 4];
        out += hex[d[i] & 15];
    }
    return out;
}

// An extended packet of exactly `size` bytes.
std::string Packet(size_t size) {
    // The size must be at least that of head and tail together, or the unsigned subtraction below
    // wraps around. The filler is plain "h", so a cut or a changed byte inside it leaves the XML
    // well-formed.
    const std::string head =
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
        "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
        "xmlns:photoshop='http://ns.adobe.com/photoshop/1.0/' xmlns:my-ns='urn:test'>"
        "<my-ns:shot_date>2021-07-04</my-ns:shot_date><photoshop:History>";
    const std::string tail = "</photoshop:History></rdf:Description></rdf:RDF></x:xmpmeta>";
    return head + std::string(size - head.size() - tail.size(), 'h') + tail;
}

// The data starts at byte 40: 32 for the GUID and 4 for each of the two numbers.
std::string Chunk(const std::string& guid, uint32_t fullLength, uint32_t offset, const std::string& data) {
    return guid + U32BE(fullLength) + U32BE(offset) + data;
}

void Feed(TXmpExtended& x, const std::string& chunk) {
    TMemoryStream s(chunk);
    x.LoadFromStream(s);
}

}  // namespace

TEST(XmpExtended, ChunksInAnyOrderGiveThePacketValues) {
    const std::string packet = Packet(100000);
    const uint32_t total = static_cast<uint32_t>(packet.size());
    for (bool reversed : {false, true}) {
        for (bool upperGuid : {true, false}) {
            const std::string guid = Md5Hex(packet, upperGuid);
            // The first chunk holds bytes 0 to 64999, the second the remaining 35000. Reversed,
            // the reader gets offset 65000 before it has seen the start, so it must place data by
            // offset and not by arrival.
            std::vector<std::string> chunks = {Chunk(guid, total, 0, packet.substr(0, 65000)),
                                               Chunk(guid, total, 65000, packet.substr(65000))};
            if (reversed) std::reverse(chunks.begin(), chunks.end());
            TXmpExtended x;
            // This has to come before the values are stored: the registry check at the end expects
            // mftImage on the new key.
            x.SetMediaTypes(mftImage);
            for (const std::string& c : chunks) Feed(x, c);
            x.CompleteExtendedXmp();
            EXPECT_EQ(Own(x, "shotdate"), "2021-07-04") << reversed << upperGuid;
            // 19 is the length of "<photoshop:History>". The value runs across the cut at 65000,
            // so it also checks the seam.
            const size_t from = packet.find("<photoshop:History>") + 19;
            EXPECT_EQ(Own(x, "history"), packet.substr(from, packet.find("</photoshop:History>") - from));
            // The buffer is released after a good packet; a wrong digest leaves it filled, as the
            // next test shows.
            EXPECT_TRUE(x.ExtendedData.empty());
        }
    }
    EXPECT_EQ(MetaKeyRegistry()["shotdate"].Name, "ShotDate");
    EXPECT_TRUE(MetaKeyRegistry()["shotdate"].MediaTypes.Contains(mftImage));
}

TEST(XmpExtended, IncompleteOrWrongPacketsGiveNothing) {
    const std::string packet = Packet(3000);
    const uint32_t total = static_cast<uint32_t>(packet.size());
    const std::string guid = Md5Hex(packet);
    // Piece b lies wholly in the filler, so the case with a changed byte still parses as XML and
    // only the digest can tell.
    const std::string a = packet.substr(0, 1000), b = packet.substr(1000, 1000), c = packet.substr(2000);
    struct Case {
        const char* what;
        std::vector<std::string> chunks;
    } cases[] = {
        {"a chunk missing", {Chunk(guid, total, 0, a), Chunk(guid, total, 2000, c)}},
        {"wrong digest", {Chunk(Md5Hex("other"), total, 0, a), Chunk(Md5Hex("other"), total, 1000, b),
                          Chunk(Md5Hex("other"), total, 2000, c)}},
        {"a byte changed", {Chunk(guid, total, 0, a), Chunk(guid, total, 1000, "X" + b.substr(1)),
                            Chunk(guid, total, 2000, c)}},
        // Data that reaches past the full length is not stored.
        {"offset past the end", {Chunk(guid, total, 0, a), Chunk(guid, total, 1000, b),
                                 Chunk(guid, total, 0xFFFFFF00u, c)}},
        {"data past the end", {Chunk(guid, total, 0, a), Chunk(guid, total, 1000, b),
                               Chunk(guid, total, 2001, c)}},
        // Every chunk must state the same full length.
        {"lengths disagree", {Chunk(guid, total, 0, a), Chunk(guid, total + 1, 1000, b),
                              Chunk(guid, total, 2000, c)}},
        // A 4 GB full length with a small chunk: nothing allocated for it.
        {"huge full length", {Chunk(guid, 0xFFFFFFFFu, 0, packet)}},
        {"no chunk", {}},
    };
    // Feeding a bad chunk must not throw. In the case with offset 0xFFFFFF00, adding the 1000
    // bytes of c in 32 bits would wrap to 744, which looks like a valid end below 3000. Offset
    // 2001 misses by one byte: 2001 + 1000 is 3001.
    for (const Case& cs : cases) {
        TXmpExtended x;
        for (const std::string& ch : cs.chunks) Feed(x, ch);
        x.CompleteExtendedXmp();
        EXPECT_EQ(x.Values.Count(), 0u) << cs.what;
    }

    // After a wrong digest the assembled packet is kept.
    TXmpExtended x;
    Feed(x, Chunk(Md5Hex("other"), total, 0, packet));
    x.CompleteExtendedXmp();
    EXPECT_EQ(x.ExtendedData, packet);
    EXPECT_EQ(x.ExtendedGuid, Md5Hex("other"));
}

TEST(XmpExtended, DamagedChunksAndPackets) {
    // Shorter than the GUID and the two numbers.
    TXmpExtended x;
    // These are 36 of the 40 header bytes, so the read fails at the offset field.
    TMemoryStream s(std::string(32, 'A') + U32BE(10));
    EXPECT_THROW(x.LoadFromStream(s), EReadError);

    // A packet that matches its digest but is no XML raises the XML error.
    const std::string bad = "<x:xmpmeta><unclosed></x:xmpmeta>";
    TXmpExtended y;
    // The digest has to be right here, or the text would never reach the parser.
    Feed(y, Chunk(Md5Hex(bad), static_cast<uint32_t>(bad.size()), 0, bad));
    EXPECT_ANY_THROW(y.CompleteExtendedXmp());
    EXPECT_EQ(y.Values.Count(), 0u);
}

TEST(XmpExtended, AgreesWithExifTool) {
    if (!morvtest::HaveTools()) GTEST_SKIP() << "exiftool or convert missing";
    morvtest::TempDir dir;
    const std::string file = dir / "photo.jpg";
    const std::string text = dir / "long.txt";
    // The text ends in a blank: the tool keeps it, the reader's AddValue cuts it.
    std::string description;
    // This makes 79890 bytes, more than the 65535 that a JPEG segment can hold, so the tool has to
    // write extended XMP.
    for (int i = 0; i < 9000; ++i) description += "word" + std::to_string(i) + " ";
    morvtest::WriteFile(text, description);
    ASSERT_EQ(system(("convert -size 8x8 xc:red '" + file + "'").c_str()), 0);
    ASSERT_EQ(system(("exiftool -q -overwrite_original '-XMP-dc:Description<=" + text + "' '" + file + "'").c_str()),
              0);
    const std::string json = morvtest::RunCapture("exiftool -j -n -XMP:all '" + file + "'");
    const auto tool = nlohmann::json::parse(json)[0];
    ASSERT_TRUE(tool.contains("HasExtendedXMP"));

    // The length 35 includes the zero byte that ends the identifier; without it the GUID would
    // seem to start one byte early.
    const std::string id("http://ns.adobe.com/xmp/extension/\0", 35);
    TXmpExtended x;
    int chunks = 0;
    for (const morvtest::JpegSegment& seg : morvtest::JpegSegments(morvtest::ReadFile(file))) {
        // Marker 0xE1 is APP1, which EXIF and the main XMP packet use too, so the identifier has
        // to decide.
        if (seg.marker != 0xE1 || seg.body.compare(0, id.size(), id) != 0) continue;
        TMemoryStream s(seg.body);
        // LoadFromStream expects the stream to stand at the GUID, past the identifier.
        s.SetPosition(static_cast<int64_t>(id.size()));
        x.LoadFromStream(s);
        ++chunks;
    }
    ASSERT_GE(chunks, 1);
    x.CompleteExtendedXmp();
    EXPECT_EQ(x.ExtendedGuid, tool["HasExtendedXMP"].get<std::string>());
    std::string expected = tool["Description"].get<std::string>();
    EXPECT_EQ(expected, description);
    while (!expected.empty() && static_cast<unsigned char>(expected.back()) <= 32) expected.pop_back();
    EXPECT_EQ(x.GetValue("Description"), expected);
}
