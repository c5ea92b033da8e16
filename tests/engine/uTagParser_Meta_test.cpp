/*
 * Checks what the tags for metadata evaluate to: GPS, audio, size, pixel, mail, hash and external
 * tool values. Each test fills a TRenInfo by hand or from a small file in a temporary folder,
 * hands it to EvaluateTagPattern with a pattern, and compares the returned text. Failures do not
 * stop an evaluation: the tag's code is stored on the item, which holds 100 while nothing has gone
 * wrong, so several tests check ErrorCode next to the text. Settings are read from the shared
 * Config(), which some tests change before they evaluate.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "TagTestUtil.h"
#include "TestUtil.h"
#include "uPreparedTags.h"

using namespace morv;
using morvtest::SetMeta;

namespace {

class MetaTagsTest : public ::testing::Test {
protected:
    // Tests change Config() and do not put it back, so each one relies on this call for its
    // starting state.
    void SetUp() override { morvtest::ResetTagState(); }
};

std::string Eval1(const std::string& pattern, TRenInfo& item) { return EvaluateTagPattern(pattern, item, 0); }

TEST_F(MetaTagsTest, GpsWithoutPositionGives122) {
    TRenInfo item("/p/a.jpg", true);
    EXPECT_EQ(Eval1("<GPS Lat>", item), "0.0000");
    EXPECT_EQ(item.ErrorCode, 122);
    // Number tags fall back to a zero in their own format, with four decimals for degrees, two for
    // seconds and none for altitude, while the city is empty. The underscores belong to the
    // pattern and stay, which leaves one at the end.
    EXPECT_EQ(Eval1("<GPS Lng>_<GPS Alt>_<GPS Lat Sec>_<GPS City>", item), "0.0000_0_0.00_");
    EXPECT_EQ(item.ErrorCode, 122);
    // An earlier error stays.
    TRenInfo failed("/p/b.jpg", true);
    failed.SetErrorCode(116);
    Eval1("<GPS Lat>", failed);
    EXPECT_EQ(failed.ErrorCode, 116);
}

TEST_F(MetaTagsTest, GpsValues) {
    TRenInfo item("/p/a.jpg", true);
    item.GpsExists = true;
    // The decimal form adds up the parts: 52 + 22.5 / 60 + 12.626 / 3600 = 52.3785.
    item.SetGpsLatitudeDegrees(52);
    item.SetGpsLatitudeMinutes(22.5);
    item.SetGpsLatitudeSeconds(12.626);
    item.SetGpsLatitudeDirection("N");
    item.SetGpsLongitudeDegrees(4);
    item.SetGpsLongitudeMinutes(53);
    item.SetGpsLongitudeSeconds(42.7);
    // West makes the decimal longitude negative: 4 + 53 / 60 + 42.7 / 3600 = 4.8952 becomes
    // -4.8952. The tag for the seconds stays without a sign.
    item.SetGpsLongitudeDirection("W");
    // Altitude and minutes come out without their fraction, 12.5 as 12 and 22.5 as 22, while
    // seconds are rounded to two decimals, 12.626 to 12.63.
    item.SetGpsAltitude(12.5);
    item.SetGpsCity("Amsterdam");
    item.SetGpsCountryShort("NL");
    item.GpsLocationFetched = true;
    struct {
        const char* Pattern;
        const char* Expected;
    } const cases[] = {
        {"<GPS Lat>", "52.3785"},           {"<GPS Lng>", "-4.8952"},        {"<GPS Lat Deg>", "52"},
        {"<GPS Lat Min>", "22"},            {"<GPS Lat Sec>", "12.63"},      {"<GPS Lng Sec>", "42.70"},
        {"<GPS Lat Dir>", "N"},             {"<GPS Lng Dir>", "W"},          {"<GPS Alt>", "12"},
        {"<GPS City>", "Amsterdam"},        {"<GPS Country Short>", "NL"},   {"<GPS State>", ""},
        {"<GPS Lat Deg:3>", "052"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval1(c.Pattern, item), c.Expected) << c.Pattern;
    // The state was not set and gives empty text, but that is no error as long as the item has a
    // position.
    EXPECT_EQ(item.ErrorCode, 100);
}

TEST_F(MetaTagsTest, AudioNumbers) {
    // The size of the run matters: 150 has three digits, which is the width of a disc number
    // without a disc count. The track has a count of 12 and so gets two digits, 03.
    morvtest::TTagRun run(morvtest::TTagRun::Files(150));
    TRenInfo& item = run[0];
    item.SetTrack(3);
    item.SetTrackCount(12);
    item.SetDisc(2);
    item.Setid3Year("2019");
    EXPECT_EQ(Eval1("<ID3 Track>", item), "03");
    EXPECT_EQ(Eval1("<Audio Track>", item), "03");
    EXPECT_EQ(Eval1("<ID3 TrackCount>", item), "12");
    EXPECT_EQ(Eval1("<ID3 Disc>", item), "002");        // no count: digits of the run's item count
    EXPECT_EQ(Eval1("<ID3 Disc:0000>", item), "0002");  // or the parameter's length
    EXPECT_EQ(Eval1("<ID3 DiscCount>", item), "0");
    EXPECT_EQ(Eval1("<Audio Year>", item), "2019");
    EXPECT_EQ(Eval1("<Audio Year:yy>", item), "19");
    EXPECT_EQ(Eval1("<Audio Year:+1>", item), "2019");  // a two-character offset is no "yy"
    // With automatic padding off, only a width given in the pattern, such as 3, still adds zeros.
    Config().RenameIncNrZeroPadding = false;
    EXPECT_EQ(Eval1("<ID3 Track>", item), "3");
    EXPECT_EQ(Eval1("<ID3 Track:3>", item), "003");
    // A track of 0 and a year that is not a number both count as no value, so the tags give empty
    // text and not 0.
    item.SetTrack(0);
    item.Setid3Year("unknown");
    EXPECT_EQ(Eval1("<ID3 Track>", item), "");
    EXPECT_EQ(Eval1("<ID3 Year>", item), "");
}

TEST_F(MetaTagsTest, FileSizes) {
    // Sizes in a fixed unit are rounded up: 1 byte and 1024 bytes are both 1 KB, 1025 bytes are 2
    // KB, and one byte more than 1024 * 1024 makes 2 MB. Only 0 stays 0. The Text form chooses the
    // unit itself and keeps a decimal: 1536 / 1024 = 1.5 kb.
    struct {
        int64_t Size;
        const char* Pattern;
        const char* Expected;
    } const cases[] = {
        {1, "<Filesize KB>", "1"},       {1024, "<Filesize KB>", "1"},     {1025, "<Filesize KB>", "2"},
        {0, "<Filesize KB>", "0"},       {1536, "<Filesize>", "1536"},     {1536, "<Filesize B:6>", "001536"},
        {1536, "<Filesize Text>", "1.5 kb"}, {1048577, "<Filesize MB>", "2"}, {1073741824, "<Filesize GB>", "1"},
        {1099511627777, "<Filesize TB>", "2"}, {1023, "<Filesize Text>", "1023 b"},
    };
    for (const auto& c : cases) {
        TRenInfo item("/p/a.bin", true);
        item.SetSize(c.Size);
        EXPECT_EQ(Eval1(c.Pattern, item), c.Expected) << c.Pattern << " " << c.Size;
    }
}

TEST_F(MetaTagsTest, PixelSizes) {
    TRenInfo item("/p/a.jpg", true);
    // A width that was not set gives empty text and not 0.
    EXPECT_EQ(Eval1("<Img Width>", item), "");
    item.SetWidth(600);
    item.SetHeight(400);
    item.SetDPI(300);
    EXPECT_EQ(Eval1("<Img Width>", item), "600");
    // The first parameter is the padding and stays empty here; the unit comes second. Lengths are
    // pixels divided by DPI: 600 / 300 = 2 inches, times 25.4 is 50.8 mm, and 5.08 cm is rounded
    // to 5.1.
    EXPECT_EQ(Eval1("<Img Width::mm>", item), "50.8");
    EXPECT_EQ(Eval1("<Img Width::cm>", item), "5.1");
    EXPECT_EQ(Eval1("<Width::INCH>", item), "2.0");
    EXPECT_EQ(Eval1("<Img Width::px>", item), "600");
    EXPECT_EQ(Eval1("<Video Height:00000>", item), "00400");
    EXPECT_EQ(Eval1("<DPI>", item), "300");
    // Without a resolution no length can be worked out, so the tag falls back to the pixel count.
    item.SetDPI(0);
    EXPECT_EQ(Eval1("<Img Width::mm>", item), "600");
}

TEST_F(MetaTagsTest, MailAddresses) {
    TRenInfo item("/p/a.eml", true);
    SetMeta(item, "To", "a@x.org, b@y.org");
    // The comma inside the quotes does not separate addresses, so this list has two entries, not
    // three.
    SetMeta(item, "Cc", "\"Doe, John\" <j@d.org>,k@e.org");
    SetMeta(item, "FromName", "\"Ann\"");
    Config().RenameReplaceCharDisabled = true;
    // The parameter picks one address, counted from 1, or from the end when negative: of two
    // addresses, -2 is the first and -3 is out of range and empty. A parameter that is no number
    // gives the whole list. The blank after a separating comma stays part of the address.
    struct {
        const char* Pattern;
        const char* Expected;
    } const cases[] = {
        {"<To>", "a@x.org, b@y.org"}, {"<To:1>", "a@x.org"},     {"<To:2>", " b@y.org"},
        {"<To:-1>", " b@y.org"},      {"<To:-2>", "a@x.org"},    {"<To:3>", ""},
        {"<To:-3>", ""},              {"<To:x>", "a@x.org, b@y.org"},
        {"<Cc:1>", "Doe, John"},      {"<Cc:2>", "k@e.org"},     {"<FromName>", "Ann"},
        {"<Bcc:1>", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval1(c.Pattern, item), c.Expected) << c.Pattern;
}

TEST_F(MetaTagsTest, MetadataByName) {
    TRenInfo item("/p/a.mp3", true);
    item.MetaReader = std::make_unique<TMetaData>();
    SetMeta(item, "Artist", "Miles");
    SetMeta(item, "Date Taken", "2020:02:03 04:05:06");
    SetMeta(item, "Name", "meta name");
    EXPECT_EQ(Eval1("<Metadata>", item), "");
    EXPECT_EQ(Eval1("<Metadata:Artist>", item), "Miles");
    EXPECT_EQ(Eval1("<Artist>", item), "Miles");
    // The value holds a date, so the text after the field name is a date format; after Artist
    // below, upper works as a modifier.
    EXPECT_EQ(Eval1("<Metadata:Date Taken:yyyy>", item), "2020");
    EXPECT_EQ(Eval1("<Metadata:Name>", item), "meta name");  // a field that a tag name hides
    EXPECT_EQ(Eval1("<Name>", item), "a");
    EXPECT_EQ(Eval1("<Metadata:Artist:upper>", item), "MILES");
    EXPECT_EQ(Eval1("<MediaType>", item), item.MediaType());
}

TEST_F(MetaTagsTest, HashesOfTheFile) {
    morvtest::TempDir dir;
    morvtest::WriteFile(dir / "a.txt", "abc");
    TRenInfo item(dir / "a.txt", true);
    item.SetSize(3);
    // MD5 is written in lower-case hex and SHA1 in upper case.
    EXPECT_EQ(Eval1("<MD5>", item), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Eval1("<SHA1>", item), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    // The same file gives no hash once the item's size is 0: the tag goes by the item and not by
    // the three bytes on disk.
    TRenInfo empty(dir / "a.txt", true);
    empty.SetSize(0);
    EXPECT_EQ(Eval1("<MD5>", empty), "");
}

TEST_F(MetaTagsTest, OutsideToolValues) {
    TRenInfo item("/p/a.jpg", true);
    item.ExifToolLoaded = true;
    item.ExifToolData().AddValue("exif:model", "X100");
    item.ExifToolData().AddValue("upper", "field named upper");
    // The quotes keep the colon inside one parameter, and EXIF:Model finds the field stored as
    // exif:model.
    EXPECT_EQ(Eval1("<ExifTool:\"EXIF:Model\">", item), "X100");
    EXPECT_EQ(Eval1("<ExifTool:EXIF:Model>", item), "");  // the colon splits parameters
    // The first parameter is the field name, so upper is looked up here and not run as a modifier.
    EXPECT_EQ(Eval1("<ExifTool:upper>", item), "field named upper");
    EXPECT_EQ(item.ErrorCode, 100);

    TRenInfo failing("/p/b.jpg", true);
    // An exception from the loader must not leave the evaluation. It ends as code 125 with its
    // text as the item's message, and the pattern's own text around the tag is kept.
    failing.SetOnExifToolLoad([](TRenInfo&) { throw std::runtime_error("ExifTool not found (x)"); });
    EXPECT_EQ(Eval1("a<ExifTool:Model>b", failing), "ab");
    EXPECT_EQ(failing.ErrorCode, 125);
    EXPECT_EQ(failing.ErrorMessage(), "ExifTool not found (x)");
}

}  // namespace

// Goes the whole way from a mail on disk through ReadFileInfo to the tags, where the tests above
// set the fields by hand.
TEST_F(MetaTagsTest, MailTagsReadAnEmailFile) {
    morvtest::TempDir dir;
    std::string path = dir / "mail.eml";
    // The sender's quoted name holds a comma, and the Cc name is an encoded word whose =C3=B6
    // stands for the two UTF-8 bytes expected below.
    morvtest::WriteFile(path,
                        "From: \"Smith, Ann\" <ann@example.org>\r\n"
                        "To: Bob <bob@example.com>, carol@example.com\r\n"
                        "Cc: =?utf-8?Q?J=C3=B6rg?= <j@x.de>\r\n"
                        "Subject: Quarterly report\r\n"
                        "Date: Tue, 5 Mar 2024 10:00:00 +0100\r\n"
                        "\r\n"
                        "Body\r\n");
    TRenInfo item(path, true);
    item.ReadFileInfo();
    // Otherwise the colons in the DateTime value would be replaced.
    Config().RenameReplaceCharDisabled = true;
    // The date header comes out in ISO form and keeps its own offset of +01:00; it is not
    // converted to another time zone.
    struct {
        const char* Pattern;
        const char* Expected;
    } const cases[] = {
        {"<FromName>", "Smith, Ann"},   {"<FromEmail>", "ann@example.org"}, {"<ToName:1>", "Bob"},
        {"<ToEmail:2>", "carol@example.com"}, {"<CcName>", "J\xC3\xB6rg"},  {"<Subject>", "Quarterly report"},
        {"<Metadata:DateTime>", "2024-03-05T10:00:00+01:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval1(c.Pattern, item), c.Expected) << c.Pattern;
}
