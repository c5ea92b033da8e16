#include "iptc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "MetaBlockBuilders.h"
#include "MetaTestUtil.h"
#include "TestUtil.h"

using namespace morv;
using morvtest::Own;
using morvtest::IptcDataset;

namespace {

// Reads from the first byte of the block and clears nothing beforehand, so calling it twice on the
// same object shows how values accumulate. Errors raised by the reader pass through to the caller.
void Load(TIptc& iptc, const std::string& block) {
    TMemoryStream s(block);
    iptc.LoadFromStream(s);
}

}  // namespace

// One block covers the conversions side by side. Binary values are given with an explicit length,
// because a literal such as "\x00\x04" would otherwise end at its first zero.
TEST(Iptc, DatasetsAndTheirConversions) {
    const std::string block =
        IptcDataset(1, 20, "unnamed in record 1") +
        IptcDataset(2, 0, std::string("\x00\x04", 2)) +  // ApplicationRecordVersion
        IptcDataset(2, 25, "sea") + IptcDataset(2, 25, "sun ") + IptcDataset(2, 25, "sand") +
        IptcDataset(2, 25, "  ") +                    // blanks only: nothing joined
        IptcDataset(2, 80, "Ann") + IptcDataset(2, 80, "Bob") +
        IptcDataset(2, 55, "20210704") +              // DateCreated
        IptcDataset(2, 62, "2021-07-04") +            // 10 characters: unchanged
        IptcDataset(2, 60, "143025+0100") +           // TimeCreated
        IptcDataset(2, 35, "1430") +                  // not 11 characters: unchanged
        IptcDataset(2, 75, "p") + IptcDataset(2, 131, "S") +
        IptcDataset(2, 120, std::string(300, 'x')) +  // too long: no value
        IptcDataset(2, 90, "Par\xE9is") +             // bytes above 127
        IptcDataset(2, 200, "unnamed") + IptcDataset(7, 10, "other record") +
        IptcDataset(3, 20, std::string("\x01\x40\xFF", 3)) +  // ImageWidth, 16 bits
        IptcDataset(3, 55, std::string("\x07\x01", 2)) +      // SupplementalType, 1 byte
        IptcDataset(3, 0, std::string("\x00\x02", 2)) + IptcDataset(2, 5, "Title");
    TIptc iptc;
    Load(iptc, block);
    EXPECT_EQ(Own(iptc, "applicationrecordversion"), "4");
    // Repeated datasets are joined with a comma and a blank after trimming: "sun " loses its
    // trailing blank, and the value made of two blanks leaves no empty entry behind.
    EXPECT_EQ(Own(iptc, "keywords"), "sea, sun, sand");
    EXPECT_EQ(Own(iptc, "by-line"), "Ann, Bob");
    EXPECT_EQ(Own(iptc, "datecreated"), "2021-07-04");
    // The conversion to hyphens applies to eight characters, as in 20210704 above. This input has
    // ten and already looks right, so it must pass through untouched.
    EXPECT_EQ(Own(iptc, "digitalcreationdate"), "2021-07-04");
    // The eleven characters 143025+0100 are split into hours, minutes, seconds and zone. The four
    // characters of the release time below don't fit that pattern and stay "1430".
    EXPECT_EQ(Own(iptc, "timecreated"), "14:30:25+01:00");
    EXPECT_EQ(Own(iptc, "releasetime"), "1430");
    // One-letter codes become words: p gives "evening" here, and S gives "Square" on the next
    // line.
    EXPECT_EQ(Own(iptc, "objectcycle"), "evening");
    EXPECT_EQ(Own(iptc, "imageorientation"), "Square");
    EXPECT_EQ(Own(iptc, "caption-abstract"), "<none>");
    // No character set is declared in this block, so the byte 0xE9 becomes U+FFFD, which is EF BF
    // BD in UTF-8.
    EXPECT_EQ(Own(iptc, "city"), "Par\xEF\xBF\xBDis");
    // The first two bytes are taken with the high byte first, 0x0140 = 320; the third byte, 0xFF,
    // must not change the result.
    EXPECT_EQ(Own(iptc, "imagewidth"), "320");
    // Only the first of the two bytes counts. Read as 16 bits, 0x0701 would give 1793.
    EXPECT_EQ(Own(iptc, "supplementaltype"), "7");
    EXPECT_EQ(Own(iptc, "newsphotoversion"), "2");
    EXPECT_EQ(Own(iptc, "objectname"), "Title");
    // Fourteen keys are checked above with a value. The total proves that the overlong caption and
    // the datasets without a name, 1:20, 2:200 and 7:10, left nothing in Values.
    EXPECT_EQ(iptc.Values.Count(), 14u);

    // A second block appends to the values already held.
    Load(iptc, IptcDataset(2, 25, "wind") + IptcDataset(2, 5, "Other"));
    // Joining works across loads and isn't limited to keywords: the object name, given once in
    // each block, grows in the same way.
    EXPECT_EQ(Own(iptc, "keywords"), "sea, sun, sand, wind");
    EXPECT_EQ(Own(iptc, "objectname"), "Title, Other");
}

// Dataset 1:90 decides how the texts after it are decoded. Without a UTF-8 declaration, bytes
// above 127 are replaced one by one.
TEST(Iptc, CodedCharacterSetChoosesTheTextDecoding) {
    // ESC % G is the ISO 2022 sequence that announces UTF-8.
    const std::string utf8 = IptcDataset(1, 90, "\x1B%G");
    // The literal is split before the e because e is a hexadecimal digit and would be taken as
    // part of \x9F. The two bytes C3 9F are one letter in UTF-8, but two replacement characters
    // without the declaration.
    const std::string strasse = IptcDataset(2, 5, "Stra\xC3\x9F" "e");
    const std::string ascii = "Stra\xEF\xBF\xBD\xEF\xBF\xBD" "e";  // each byte above 127 is U+FFFD
    struct Case {
        const char* what;
        std::string block;
        std::string objectName;
    } cases[] = {
        {"no declaration", strasse, ascii},
        {"UTF-8", utf8 + strasse, "Stra\xC3\x9F" "e"},
        {"UTF-8 behind a resource header", morvtest::PhotoshopResource(0x0404, utf8 + strasse),
         "Stra\xC3\x9F" "e"},
        {"UTF-8 with invalid bytes", utf8 + IptcDataset(2, 5, "Par\xE9is"), "Par\xEF\xBF\xBDis"},
        {"ISO 8859-1 (ESC . A)", IptcDataset(1, 90, "\x1B\x2E\x41") + strasse, ascii},
        {"declared after the text", strasse + utf8, ascii},
    };
    for (const Case& c : cases) {
        // A new object for each case, since a second object name would be appended to the first.
        TIptc iptc;
        Load(iptc, c.block);
        EXPECT_EQ(Own(iptc, "objectname"), c.objectName) << c.what;
    }

    // Dates keep their conversions; a second block brings its own declaration.
    TIptc iptc;
    Load(iptc, utf8 + IptcDataset(2, 55, "20210704") + IptcDataset(2, 25, "\xC3\xA9t\xC3\xA9"));
    EXPECT_EQ(Own(iptc, "datecreated"), "2021-07-04");
    Load(iptc, IptcDataset(2, 25, "hiver \xC3\xA9"));
    // The first keyword keeps its decoded letters. The second block declares nothing, so its C3 A9
    // turns into two replacement characters: the UTF-8 setting ended with the first block.
    EXPECT_EQ(Own(iptc, "keywords"), "\xC3\xA9t\xC3\xA9, hiver \xEF\xBF\xBD\xEF\xBF\xBD");
}

// Datasets are accepted at the very start or right behind a Photoshop resource header with the
// number 0x0404. If another resource comes first, the reader doesn't search on for the IPTC one.
TEST(Iptc, WhereTheDatasetsStart) {
    const std::string data = IptcDataset(2, 90, "Paris") + IptcDataset(2, 101, "France");
    struct Case {
        const char* what;
        std::string block;
        bool read;
    } cases[] = {
        {"datasets at the start", data, true},
        {"behind a resource header", morvtest::PhotoshopResource(0x0404, data), true},
        {"another resource first", morvtest::PhotoshopResource(0x03ED, std::string(16, '\0')) +
                                       morvtest::PhotoshopResource(0x0404, data),
         false},
        {"shorter than six bytes", std::string("\x1C\x02\x5A\x00\x00", 5), false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        TIptc iptc;
        Load(iptc, c.block);
        EXPECT_EQ(Own(iptc, "city") == "Paris" && Own(iptc, "country-primarylocationname") == "France",
                  c.read)
            << c.what;
        if (!c.read) {
            // The comparison above is also false when just one of the two values was read. The
            // empty count makes sure that a rejected block left nothing at all.
            EXPECT_EQ(iptc.Values.Count(), 0u) << c.what;
        }
    }
}

TEST(Iptc, LengthsAndDamage) {
    // An extended length of 70000 bytes is passed over whole.
    {
        TIptc iptc;
        // The city follows the 70000 bytes, so it is found only if the reader moves on by exactly
        // that length. The caption itself is too long to become a value.
        Load(iptc, IptcDataset(2, 5, "Before") + morvtest::IptcDatasetExtended(2, 120, std::string(70000, 'c')) +
                       IptcDataset(2, 90, "After"));
        EXPECT_EQ(Own(iptc, "objectname"), "Before");
        EXPECT_EQ(Own(iptc, "caption-abstract"), "<none>");
        EXPECT_EQ(Own(iptc, "city"), "After");
    }
    // A wrong marker ends the block.
    {
        TIptc iptc;
        std::string bad = IptcDataset(2, 90, "Paris");
        // Datasets start with the marker 0x1C. After 0x1D the reader stops, so neither Paris nor
        // the well-formed France behind it is stored.
        bad[0] = 0x1D;
        Load(iptc, IptcDataset(2, 5, "Before") + bad + IptcDataset(2, 101, "France"));
        EXPECT_EQ(Own(iptc, "objectname"), "Before");
        EXPECT_EQ(iptc.Values.Count(), 1u);
    }
    // An extended length whose four bytes are missing raises; earlier values stay.
    {
        TIptc iptc;
        // In the length 0x8004 the high bit says that the real length follows in 4 bytes. Just one
        // of those bytes is there.
        const std::string block = IptcDataset(2, 5, "Before") + std::string("\x1C\x02\x5A\x80\x04\x00", 6);
        TMemoryStream s(block);
        EXPECT_THROW(iptc.LoadFromStream(s), EReadError);
        EXPECT_EQ(Own(iptc, "objectname"), "Before");
    }
    // A text running past the end is made of the bytes that exist; a huge
    // extended length does not allocate.
    {
        TIptc iptc;
        std::string block = IptcDataset(2, 5, "Truncated text");
        // Removes " text" but leaves the stated length at 14. The reader has to make do with the 9
        // bytes that remain, "Truncated".
        block.resize(block.size() - 5);
        Load(iptc, block);
        EXPECT_EQ(Own(iptc, "objectname"), "Truncated");
        TIptc huge;
        // The stated length is 0xFFFFFFF0, nearly 4 GB, with three bytes behind it. The load must
        // end without an exception and keep the title.
        Load(huge, IptcDataset(2, 5, "T") + std::string("\x1C\x02\x78\x80\x04\xFF\xFF\xFF\xF0xyz", 12));
        EXPECT_EQ(Own(huge, "objectname"), "T");
        EXPECT_EQ(Own(huge, "caption-abstract"), "<none>");
    }
}

TEST(Iptc, AgreesWithExifTool) {
    if (!morvtest::HaveTools()) GTEST_SKIP() << "exiftool or convert missing";
    morvtest::TempDir dir;
    const std::string file = dir / "photo.jpg";
    ASSERT_EQ(system(("convert -size 8x8 xc:red '" + file + "'").c_str()), 0);
    ASSERT_EQ(system(("exiftool -q -overwrite_original -IPTC:Keywords=sea -IPTC:Keywords=sun"
                      " -IPTC:By-line=Bob -IPTC:City=Paris -IPTC:ObjectName='A title'"
                      " -IPTC:DateCreated=20210704 -IPTC:TimeCreated=14:30:25+01:00"
                      " -IPTC:Caption-Abstract='Short caption' '" +
                      file + "'")
                         .c_str()),
              0);
    const std::string json = morvtest::RunCapture("exiftool -j -n -IPTC:all '" + file + "'");
    const auto tool = nlohmann::json::parse(json)[0];

    const std::string body =
        morvtest::FindSegment(morvtest::ReadFile(file), std::string("Photoshop 3.0\0", 14));
    ASSERT_FALSE(body.empty());
    TIptc iptc;
    TMemoryStream s(body);
    // The body begins with the 13 characters of "Photoshop 3.0" and a zero. Position 14 is the
    // first resource header, which the reader accepts in front of the datasets.
    s.SetPosition(14);
    iptc.LoadFromStream(s);
    // Compared with a literal because ExifTool reports repeated keywords as a JSON array, while
    // the reader holds one joined text.
    EXPECT_EQ(iptc.GetValue("Keywords"), "sea, sun");
    for (const char* key : {"By-line", "City", "ObjectName", "Caption-Abstract"})
        EXPECT_EQ(iptc.GetValue(key), tool[key].get<std::string>()) << key;
    EXPECT_EQ(iptc.GetValue("ApplicationRecordVersion"),
              std::to_string(tool["ApplicationRecordVersion"].get<int>()));
    // The tool shows dates with colons; the reader keeps ISO hyphens.
    std::string date = tool["DateCreated"].get<std::string>();
    // Turns the tool's 2021:07:04 into 2021-07-04. The time needs no such step, as its colons are
    // the same on both sides.
    for (char& c : date)
        if (c == ':') c = '-';
    EXPECT_EQ(iptc.GetValue("DateCreated"), date);
    EXPECT_EQ(iptc.GetValue("TimeCreated"), tool["TimeCreated"].get<std::string>());
}
