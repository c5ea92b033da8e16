// Reader base: values, children by priority, key registry, dates, embedded range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "TestUtil.h"
#include "metadata.h"

using namespace morv;

namespace {

// Children are looked up by class, so a reader needs distinct types to hold several of them. These
// add nothing to the base.
class TChildA : public TMetaData {};
class TChildB : public TMetaData {};
class TChildC : public TMetaData {};

// An exact, case-sensitive match, so the registry tests can tell one spelling of a key from
// another.
bool Contains(const std::vector<std::string>& list, const std::string& s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

// 2021-07-04 10:20:30 as days since 1899-12-30.
double Dt(int y, int m, int d, int h = 0, int n = 0, int s = 0) {
    struct tm t {};
    // tm counts years from 1900 and months from 0, while callers pass the calendar numbers.
    t.tm_year = y - 1900;
    t.tm_mon = m - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = n;
    t.tm_sec = s;
    // timegm takes the fields as UTC, so the expected value does not move with the time zone a
    // test sets. 25569 is the number of days from 1899-12-30 to 1970-01-01: 2021-07-04 is day
    // 18812 of the Unix count and gives 44381.
    return static_cast<double>(timegm(&t)) / 86400.0 + 25569.0;
}

}  // namespace

TEST(MetaFileTypes, BitsFollowOrdinals) {
    // Each kind takes the bit at its ordinal, so mftUnknown is the set with value 1 and not the
    // empty set.
    EXPECT_EQ(TMetaFileTypes(mftUnknown).Bits(), 1);
    EXPECT_EQ(TMetaFileTypes(mftOther).Bits(), 2);
    EXPECT_EQ(TMetaFileTypes(mftImage).Bits(), 4);
    EXPECT_EQ(TMetaFileTypes(mftVideo).Bits(), 8);
    EXPECT_EQ(TMetaFileTypes(mftAudio).Bits(), 16);
    EXPECT_EQ(TMetaFileTypes(mftDocument).Bits(), 32);
    EXPECT_EQ(TMetaFileTypes(mftExifTool).Bits(), 64);
    TMetaFileTypes s{mftVideo, mftAudio};
    EXPECT_TRUE(s.Contains(mftVideo) && s.Contains(mftAudio) && !s.Contains(mftImage));
}

TEST(MetaData, FirstValueWinsAndKeysIgnoreCase) {
    // A key no other test stores: the registry keeps the first spelling of the process.
    TMetaData r;
    r.AddValue("FirstWinsTitle", "A");
    // The second spelling meets the same key, so the value "B" is dropped and the registered name
    // stays as first written.
    r.AddValue("firstwinstitle", "B");
    EXPECT_EQ(r.Values.Count(), 1u);
    EXPECT_EQ(r.GetValue("FIRSTWINSTITLE"), "A");
    EXPECT_EQ(MetaKeyRegistry().at("firstwinstitle").Name, "FirstWinsTitle");
}

TEST(MetaData, SetValueReplacesInPlace) {
    TMetaData r;
    r.AddValue("SetValTitle", "A");
    r.AddValue("Other", "o");
    // Unlike AddValue, this overwrites. The key is found without regard to case, so the count
    // stays at two and the new spelling does not reach the registry.
    r.Values.SetValue("SETVALTITLE", "A, B");
    EXPECT_EQ(r.Values.Count(), 2u);
    EXPECT_EQ(r.GetValue("setvaltitle"), "A, B");
    EXPECT_EQ(r.GetValue("other"), "o");
    EXPECT_EQ(MetaKeyRegistry().at("setvaltitle").Name, "SetValTitle");
    // A key not yet present is added and registered as AddValue does.
    r.Values.SetValue("SetValNew", "n");
    EXPECT_EQ(r.GetValue("setvalnew"), "n");
    EXPECT_EQ(MetaKeyRegistry().at("setvalnew").Name, "SetValNew");
}

TEST(MetaData, AddValueCutsTrailingBlanksAndControls) {
    TMetaData r;
    // The NUL is appended as a character because a literal would end at it. Only the tail is cut;
    // the two leading blanks stay.
    r.AddValue("Artist", std::string("  Bob \t ") + '\0');
    // Nothing is left after the cut, so no entry is made. The empty key on the next call is
    // refused as well, which leaves Artist as the only value.
    r.AddValue("Blank", "   ");
    r.AddValue("", "x");
    EXPECT_EQ(r.GetValue("artist"), "  Bob");
    EXPECT_FALSE(r.Values.ContainsKey("blank"));
    EXPECT_EQ(r.Values.Count(), 1u);
}

TEST(MetaData, AddIntegerSkipsZero) {
    TMetaData r;
    r.AddInteger("Zero", 0);
    // Only zero counts as absent; a negative number is stored as text.
    r.AddInteger("Minus", -1);
    r.AddInteger("", 5);
    EXPECT_FALSE(r.Values.ContainsKey("zero"));
    EXPECT_EQ(r.GetValue("minus"), "-1");
    EXPECT_EQ(r.Values.Count(), 1u);
}

TEST(MetaData, DictionaryStoresEmptyValuesDirectly) {
    // The dictionary level does not drop empty values, and an empty own value
    // hides the children.
    TMetaData r;
    r.Values.AddValue("Make", "");
    r.GetOrAddChild<TChildA>(4)->AddValue("Make", "Nikon");
    EXPECT_TRUE(r.Values.ContainsKey("make"));
    EXPECT_EQ(r.GetValue("Make"), "");
}

TEST(MetaData, ChildrenSortedByPriorityAndSearchedDepthFirst) {
    TMetaData r;
    // The children are added in the order 4, 2, 1, so a list that merely kept insertion order
    // would fail the checks below.
    TMetaData* exif = r.GetOrAddChild<TChildC>(4);
    TMetaData* xmp = r.GetOrAddChild<TChildB>(2);
    TMetaData* jfif = r.GetOrAddChild<TChildA>(1);
    ASSERT_EQ(r.Children.Count(), 3u);
    EXPECT_EQ(r.Children[0], jfif);
    EXPECT_EQ(r.Children[1], xmp);
    EXPECT_EQ(r.Children[2], exif);

    exif->AddValue("Make", "ExifMake");
    xmp->AddValue("Make", "XmpMake");
    // The reader has no Make of its own, so the children are asked in ascending priority and 2
    // answers before 4.
    EXPECT_EQ(r.GetValue("make"), "XmpMake");

    // A grandchild of priority 2 (under EXIF) loses to the XMP child but beats IPTC.
    TMetaData* nested = exif->GetOrAddChild<TChildB>(2);
    nested->AddValue("Headline", "nested");
    r.GetOrAddChild<TChildA>(5);  // existing child of that class returned, priority unchanged
    EXPECT_EQ(r.Children.Count(), 3u);
    EXPECT_EQ(jfif->Priority, 1);
    // Headline is stored only in the grandchild, so finding it shows that the search goes down
    // through exif.
    EXPECT_EQ(r.GetValue("Headline"), "nested");

    // The reader's own value beats all children.
    r.AddValue("ImageWidth", "32");
    exif->AddValue("ImageWidth", "64");
    EXPECT_EQ(r.GetValue("imagewidth"), "32");
    EXPECT_EQ(r.GetValue("nothing"), "");
}

TEST(MetaData, ChildrenGetTheMediaSetOfTheirTime) {
    TMetaData r;
    // The kinds must be set before the child is made for this check, which expects them both on
    // the child and on its Values.
    r.SetMediaTypes(TMetaFileTypes(mftImage));
    TMetaData* c = r.GetOrAddChild<TChildA>(1);
    EXPECT_EQ(c->MediaTypes, TMetaFileTypes(mftImage));
    EXPECT_EQ(c->Values.MediaTypes, TMetaFileTypes(mftImage));
    EXPECT_EQ(r.FindChild<TChildA>(), c);
    EXPECT_EQ(r.FindChild<TChildB>(), nullptr);
}

TEST(MetaData, GetIntegerAndGetFirstInteger) {
    TMetaData r;
    r.AddValue("a", "1.5");
    r.AddValue("b", "abc");
    r.AddValue("c", "-42");
    r.AddValue("d", "99999999999");
    // The fraction is cut off. Text that is no number gives 0, and so does 99999999999, which is
    // beyond 32 bits and is not clamped.
    EXPECT_EQ(r.GetInteger("a"), 1);
    EXPECT_EQ(r.GetInteger("b"), 0);
    EXPECT_EQ(r.GetInteger("c"), -42);
    EXPECT_EQ(r.GetInteger("d"), 0);
    EXPECT_EQ(r.GetInteger("missing"), 0);
    // Stricter than GetInteger, which reads the same "1.5" as 1: here the fraction makes the value
    // count as none.
    EXPECT_EQ(r.GetFirstInteger({"a"}), 0);
    EXPECT_EQ(r.GetFirstInteger({"missing", "c"}), -42);
    // The first key that has a value decides, so "c" is not reached. An empty key list gives an
    // empty string.
    EXPECT_EQ(r.GetFirstValue({"missing", "b", "c"}), "abc");
    EXPECT_EQ(r.GetFirstValue({}), "");
}

TEST(MetaData, NormalizeKey) {
    TMetaData r;
    // The part up to the first colon is dropped, each hyphen or underscore goes and raises the
    // letter after it, and the first letter is raised. "my-ns:shot_date" thus becomes "shot_date"
    // and then "ShotDate". The name "#comment" gives an empty key with or without a prefix, but
    // only in that exact case.
    const std::pair<const char*, const char*> cases[] = {
        {"exif:DateTimeOriginal", "DateTimeOriginal"},
        {"dc:creator", "Creator"},
        {"meta:initial-creator", "InitialCreator"},
        {"a_b-c", "ABC"},
        {"my-ns:shot_date", "ShotDate"},
        {"#comment", ""},
        {"x:#comment", ""},
        {"#Comment", "#Comment"},
        {"a:b:c", "B:c"},
        {"trailing-", "Trailing"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(r.NormalizeKey(in), out) << in;
}

TEST(MetaData, ParseDate) {
    // A fixed zone makes the UTC cases below predictable: five hours behind in winter, four in
    // summer.
    morvtest::SetTimeZone("EST5EDT,M3.2.0,M11.1.0");
    EXPECT_DOUBLE_EQ(TMetaData::ParseDate("2021:07:04 10:20:30"), Dt(2021, 7, 4, 10, 20, 30));
    EXPECT_DOUBLE_EQ(TMetaData::ParseDate("2021-07-04"), Dt(2021, 7, 4));
    // The fraction and the +02:00 are ignored, so the clock time stays 10:20:30 as written.
    EXPECT_DOUBLE_EQ(TMetaData::ParseDate("2021-07-04T10:20:30.123+02:00"), Dt(2021, 7, 4, 10, 20, 30));
    // A "utc" time becomes local time (EDT is four hours behind in July).
    EXPECT_DOUBLE_EQ(TMetaData::ParseDate("UTC2021-07-04T08:00:00"), Dt(2021, 7, 4, 4, 0, 0));
    // Standard time applies in January: 02:00 less five hours is 21:00 on the previous day, which
    // here is also the previous year.
    EXPECT_DOUBLE_EQ(TMetaData::ParseDate("utc 2021-01-01 02:00:00"), Dt(2020, 12, 31, 21, 0, 0));
    // Zero is the result for unusable text, so callers can test for it. The list has impossible
    // months and days, 29 February in a common year, hour 24, digits without separators and stray
    // letters.
    for (const char* bad : {"2021:13:45 10:00:00", "2021-13-45", "2021:02:29 00:00:00",
                            "2021:07:04 24:00:00", "123456789012345678", "", "2021-07-0x",
                            "abcd:ef:gh ij:kl:mn"})
        EXPECT_EQ(TMetaData::ParseDate(bad), 0) << bad;
    // The counterpart to the rejected 2021 date: 2020 is a leap year.
    EXPECT_DOUBLE_EQ(TMetaData::ParseDate("2020:02:29 23:59:59"), Dt(2020, 2, 29, 23, 59, 59));
}

TEST(MetaData, GetDateReadsTheValue) {
    TMetaData r;
    r.AddValue("DateTimeOriginal", "2021:07:04 10:20:30");
    EXPECT_DOUBLE_EQ(r.GetDate("datetimeoriginal"), Dt(2021, 7, 4, 10, 20, 30));
    EXPECT_EQ(r.GetDate("missing"), 0);
}

// The registry is shared by the whole process, so these tests use key names of their own and check
// for single names instead of comparing whole lists.
TEST(KeyRegistry, MediaKindsAccumulate) {
    TMetaData img, aud;
    img.SetMediaTypes(TMetaFileTypes(mftImage));
    aud.SetMediaTypes(TMetaFileTypes(mftAudio));
    img.AddValue("RegTestSharedKey", "1");
    aud.AddValue("regtestsharedkey", "2");
    // Both readers feed one registry entry, which ends up with the image and the audio kind and is
    // listed under each by its first spelling.
    EXPECT_TRUE(Contains(TMetaDataDictionary::GetKeyNamesOfType(mftImage), "RegTestSharedKey"));
    EXPECT_TRUE(Contains(TMetaDataDictionary::GetKeyNamesOfType(mftAudio), "RegTestSharedKey"));
    EXPECT_FALSE(Contains(TMetaDataDictionary::GetKeyNamesOfType(mftVideo), "RegTestSharedKey"));
    EXPECT_FALSE(Contains(TMetaDataDictionary::GetAllKeyNames(), "regtestsharedkey"));
}

TEST(KeyRegistry, ToolOnlyKeysHiddenUntilAReaderStoresThem) {
    // A bare dictionary is enough here, because registration happens in its AddValue and uses its
    // own MediaTypes.
    TMetaDataDictionary tool;
    tool.MediaTypes = TMetaFileTypes(mftExifTool);
    tool.AddValue("RegTestToolKey", "v");
    EXPECT_FALSE(Contains(TMetaDataDictionary::GetAllKeyNames(), "RegTestToolKey"));
    EXPECT_TRUE(Contains(TMetaDataDictionary::GetKeyNamesOfType(mftExifTool), "RegTestToolKey"));
    TMetaData r;
    r.SetMediaTypes(TMetaFileTypes(mftImage));
    // The image kind joins the tool kind on the same entry, and an entry with more than the tool
    // kind is no longer hidden.
    r.AddValue("RegTestToolKey", "w");
    EXPECT_TRUE(Contains(TMetaDataDictionary::GetAllKeyNames(), "RegTestToolKey"));
}

TEST(KeyRegistry, ListsAreSortedWithoutRegardToCase) {
    TMetaData r;
    r.AddValue("regTestB", "2");
    r.AddValue("RegTestA", "1");
    r.AddValue("REGTESTC", "3");
    // Plain byte order would put REGTESTC first, since capitals sort before small letters.
    EXPECT_EQ(r.Values.GetNameValueList(),
              (std::vector<std::string>{"RegTestA=1", "regTestB=2", "REGTESTC=3"}));
    auto all = TMetaDataDictionary::GetAllKeyNames();
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [](const std::string& a, const std::string& b) {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    }));
}

TEST(MetaData, EmbeddedStream) {
    morvtest::TempDir dir;
    std::string file = dir / "f.bin";
    morvtest::WriteFile(file, "0123456789");
    TMetaData r;
    EXPECT_FALSE(r.HasEmbeddedData());
    EXPECT_EQ(r.GetEmbeddedStream(file), nullptr);

    // Offset 3 and length 4 pick bytes 3 to 6 of the ten. The returned stream holds just those, so
    // its position starts at 0 and not at 3.
    r.EmbeddedOffset = 3;
    r.EmbeddedLength = 4;
    auto s = r.GetEmbeddedStream(file);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Data(), "3456");
    EXPECT_EQ(s->GetPosition(), 0);

    // 3 + 7 = 10 is the file size and still fits; 3 + 8 = 11 does not, and gives null instead of a
    // shortened stream.
    r.EmbeddedLength = 7;  // exactly to the end
    ASSERT_NE(r.GetEmbeddedStream(file), nullptr);
    r.EmbeddedLength = 8;  // one byte beyond
    EXPECT_EQ(r.GetEmbeddedStream(file), nullptr);
    r.EmbeddedOffset = INT64_MAX;  // no overflow on offset + length
    EXPECT_EQ(r.GetEmbeddedStream(file), nullptr);
    r.EmbeddedOffset = 3;
    // A zero length means that nothing is embedded, even at an offset inside the file.
    r.EmbeddedLength = 0;
    EXPECT_EQ(r.GetEmbeddedStream(file), nullptr);
}

TEST(MetaData, LoadFromFileOfMissingFileRaises) {
    morvtest::TempDir dir;
    TMetaData r;
    EXPECT_THROW(r.LoadFromFile(dir / "missing.jpg"), EFileOpenError);
    // A directory is refused with the same error as a missing file.
    EXPECT_THROW(r.LoadFromFile(dir.path()), EFileOpenError);
}
