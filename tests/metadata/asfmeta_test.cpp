// ASF reader: byte-level header objects, damaged headers, and ffmpeg fixtures
// compared with what ExifTool reads.
#include <gtest/gtest.h>

#include "MediaTestUtil.h"
#include "MetaTestUtil.h"
#include "TestUtil.h"
#include "asfmeta.h"
#include "metafilefactory.h"

using namespace morv;
using namespace morvtest;

namespace {

const std::string kHeader("\x30\x26\xb2\x75\x8e\x66\xcf\x11\xa6\xd9\x00\xaa\x00\x62\xce\x6c", 16);
const std::string kFileProperties("\xa1\xdc\xab\x8c\x47\xa9\xcf\x11\x8e\xe4\x00\xc0\x0c\x20\x53\x65", 16);
const std::string kStreamProperties("\x91\x07\xdc\xb7\xb7\xa9\xcf\x11\x8e\xe6\x00\xc0\x0c\x20\x53\x65", 16);
const std::string kExtendedContent("\x40\xa4\xd0\xd2\x07\xe3\xd2\x11\x97\xf0\x00\xa0\xc9\x5e\xa8\x50", 16);
const std::string kAudio("\x40\x9e\x69\xf8\x4d\x5b\xcf\x11\xa8\xfd\x00\x80\x5f\x5c\x44\x2b", 16);
const std::string kVideo("\xc0\xef\x19\xbc\x4d\x5b\xcf\x11\xa8\xfd\x00\x80\x5f\x5c\x44\x2b", 16);
const std::string kOther(16, '\x42');

// Widens ASCII only: the appended zero is the high byte of a little-endian UTF-16 unit. No
// terminator is added, so a test that wants one appends two zero bytes itself.
std::string Utf16(const std::string& ascii) {
    std::string out;
    for (char c : ascii) out += std::string(1, c) + '\0';
    return out;
}

// The size counts the header's own 30 bytes: 16 for the GUID, 8 for the size, 4 for the count and
// 2 reserved. The object count is 3 whatever is passed, yet a test below expects a value from a
// fourth object, so the reader cannot stop at the count.
std::string Header(const std::string& objects) {
    return kHeader + U64LE(30 + objects.size()) + U32LE(3) + "\x01\x02" + objects;
}

// Both arguments count 100-nanosecond units. The zero runs place them at offsets 24 and 40 of an
// 80-byte body.
std::string FileProperties(uint64_t created, uint64_t playDuration) {
    return AsfObject(kFileProperties, Zeros(24) + U64LE(created) + Zeros(8) + U64LE(playDuration) + Zeros(32));
}

struct Descriptor {
    std::string name;
    uint16_t type;
    std::string value;  // stored bytes
};

// Name and value lengths are in bytes, not characters, so "Author" is written with length 12.
std::string ExtendedContent(const std::vector<Descriptor>& list) {
    std::string body = U16LE(static_cast<uint16_t>(list.size()));
    for (const auto& d : list) {
        const std::string name = Utf16(d.name);
        body += U16LE(static_cast<uint16_t>(name.size())) + name + U16LE(d.type) +
                U16LE(static_cast<uint16_t>(d.value.size())) + d.value;
    }
    return AsfObject(kExtendedContent, body);
}

std::string StreamProperties(const std::string& type, const std::string& specific) {
    return AsfObject(kStreamProperties, type + Zeros(24) + U32LE(static_cast<uint32_t>(specific.size())) +
                                            U32LE(4) + Zeros(6) + specific + Zeros(4));
}

std::string VideoSpecific(uint32_t width, uint32_t height) { return U32LE(width) + U32LE(height) + Zeros(43); }

}  // namespace

TEST(AsfMeta, Attributes) {
    // Names lose a leading "WM/", texts lose their terminator and outer blanks, and the first of
    // two equal names wins. Type 1 (bytes) and the unknown type 9 leave no value. 5000000000 needs
    // more than 32 bits, and 65535 would turn negative if read as signed.
    auto r = LoadBytes<TAsfMeta>(Header(ExtendedContent({
        {"WM/AlbumTitle", 0, Utf16(" Best Album ") + std::string(2, '\0')},
        {"WM/TrackNumber", 3, U32LE(7)},
        {"IsVBR", 2, U32LE(1)},
        {"HasCover", 2, U32LE(0)},
        {"WM/Picture", 1, "\x89PNG"},
        {"WM/Size", 4, U64LE(5000000000ull)},
        {"WM/Short", 5, U16LE(65535)},
        {"WM/Odd", 9, "abcd"},
        {"Author", 0, Utf16("First")},
        {"Author", 0, Utf16("Second")},
    })));
    EXPECT_EQ(Own(*r, "AlbumTitle"), "Best Album");
    EXPECT_EQ(Own(*r, "TrackNumber"), "7");
    EXPECT_EQ(Own(*r, "IsVBR"), "1");
    EXPECT_EQ(Own(*r, "HasCover"), "0");
    EXPECT_EQ(Own(*r, "Picture"), "<none>");
    EXPECT_EQ(Own(*r, "Size"), "5000000000");
    EXPECT_EQ(Own(*r, "Short"), "65535");
    EXPECT_EQ(Own(*r, "Odd"), "<none>");
    EXPECT_EQ(Own(*r, "Author"), "First");
    EXPECT_EQ(Own(*r, "WM/AlbumTitle"), "<none>");
}

TEST(AsfMeta, FileAndStreamProperties) {
    struct Case {
        uint64_t created;
        uint64_t play;
        const char* date;
        const char* duration;
    };
    // 2021-07-04 10:20:30 UTC in 100-nanosecond units since 1601.
    const uint64_t when = (1625394030ull + 11644473600ull) * 10000000ull;
    // The expected seconds fit both cutting off the fraction and rounding halves to even:
    // 123.456789 gives 123 and 122.5 gives 122. A zero time is still a date, the first day of
    // 1601.
    const Case cases[] = {
        {when, 1234567890, "2021-07-04 10:20:30", "123"},
        {when + 4000000, 1225000000, "2021-07-04 10:20:30", "122"},  // 0.4 s and 122.5 s round down
        {0, 0, "1601-01-01 00:00:00", "0"},
    };
    for (const auto& c : cases) {
        auto r = LoadBytes<TAsfMeta>(Header(FileProperties(c.created, c.play)));
        EXPECT_EQ(Own(*r, "CreationDate"), c.date);
        EXPECT_EQ(Own(*r, "Duration"), c.duration);
    }

    // Eight bytes would be enough for a width and a height, so the missing ImageWidth shows that
    // the unknown type's data is not taken for a picture size.
    auto r = LoadBytes<TAsfMeta>(Header(StreamProperties(kAudio, Zeros(18)) + StreamProperties(kOther, Zeros(8))));
    EXPECT_EQ(Own(*r, "HasAudio"), "1");
    EXPECT_EQ(Own(*r, "HasVideo"), "<none>");
    EXPECT_EQ(Own(*r, "ImageWidth"), "<none>");

    r = LoadBytes<TAsfMeta>(Header(StreamProperties(kAudio, Zeros(18)) + StreamProperties(kVideo, VideoSpecific(1280, 720)) +
                                   AsfObject(kOther, Zeros(10)) + ExtendedContent({{"WM/Year", 0, Utf16("2021")}})));
    EXPECT_EQ(Own(*r, "HasVideo"), "1");
    EXPECT_EQ(Own(*r, "ImageWidth"), "1280");
    EXPECT_EQ(Own(*r, "ImageHeight"), "720");
    EXPECT_EQ(Own(*r, "Year"), "2021");
}

TEST(AsfMeta, DamagedHeaders) {
    // Not an ASF header: nothing.
    EXPECT_EQ(LoadBytes<TAsfMeta>(std::string(64, 'x'))->Values.Count(), 0u);
    // A header larger than the file raises before anything is allocated.
    bool raised = false;
    // The claimed size is 1 TiB. The file properties behind it are whole and would give a date, so
    // a count of 0 means that no value was taken from them.
    auto r = LoadBytes<TAsfMeta>(kHeader + U64LE(uint64_t{1} << 40) + Zeros(6) + FileProperties(0, 0), &raised);
    EXPECT_TRUE(raised);
    EXPECT_EQ(r->Values.Count(), 0u);
    // An unknown object smaller than its own header ends the walk.
    r = LoadBytes<TAsfMeta>(Header(FileProperties(0, 20000000) + kOther + U64LE(8) + ExtendedContent({{"A", 0, Utf16("x")}})));
    EXPECT_EQ(Own(*r, "Duration"), "2");
    EXPECT_EQ(Own(*r, "A"), "<none>");
    // A descriptor count beyond the descriptors raises; the values before stay.
    std::string content = ExtendedContent({{"WM/TrackNumber", 3, U32LE(7)}});
    // Offset 24 is the low byte of the descriptor count, right after the object's GUID and size.
    // The object size still covers one descriptor.
    content[24] = 2;
    r = LoadBytes<TAsfMeta>(Header(FileProperties(0, 20000000) + content), &raised);
    EXPECT_TRUE(raised);
    EXPECT_EQ(Own(*r, "Duration"), "2");
    EXPECT_EQ(Own(*r, "TrackNumber"), "7");
}

TEST(AsfMeta, FfmpegFilesAgreeWithExifTool) {
    if (!HaveTool("ffmpeg") || !HaveTool("exiftool")) GTEST_SKIP() << "ffmpeg or ExifTool missing";
    const std::vector<TKeyPair> common = {
        {"Title", "Title", TCompare::Text},           {"Author", "Author", TCompare::Text},
        {"AlbumTitle", "AlbumTitle", TCompare::Text}, {"TrackNumber", "TrackNumber", TCompare::Text},
        {"Duration", "Duration", TCompare::Rounded},
    };
    // A copy, as the sound-only file is compared by the common keys alone.
    std::vector<TKeyPair> video = common;
    video.insert(video.end(), {{"ImageWidth", "ImageWidth", TCompare::Text},
                               {"ImageHeight", "ImageHeight", TCompare::Text},
                               {"CreationDate", "CreationDate", TCompare::Date}});
    const std::vector<TFfmpegCase> cases = {
        {"a.wmv",
         {"-f", "lavfi", "-i", kTestVideo, "-f", "lavfi", "-i", kTestSound, "-c:v", "wmv2", "-c:a", "wmav2"},
         video},
        {"b.wma", {"-f", "lavfi", "-i", kTestSound, "-c:a", "wmav2"}, common},
    };
    CheckFfmpegFixtures<TAsfMeta>(cases, [](const TFfmpegCase& c, TMetaData& reader) {
        EXPECT_EQ(Own(reader, "HasAudio"), "1");
        EXPECT_EQ(Own(reader, "HasVideo"), std::string(c.Name) == "a.wmv" ? "1" : "<none>");
    });
}
