/*
 * Checks the date values, their conversion between zones and to and from text, and a set of small
 * formatting and parsing helpers, mostly from tables of input and expected result. A date is a
 * double that counts days from 1899-12-30, with the time of day as its fraction; most expected
 * dates are built with EncodeDateTime, which the first test checks against known numbers. The time
 * zone and the locale belong to the whole process, so tests that depend on a zone set it
 * themselves before converting.
 */
#include "StuffDates.h"

#include <gtest/gtest.h>

#include <clocale>
#include <array>
#include <cmath>

#include "TestUtil.h"
#include "Utf8.h"

using namespace morv;

namespace {

// One second as a fraction of a day, the unit in which date values are compared.
constexpr double kSecond = 1.0 / 86400.0;

// Zones the date routines must work under: summer time north and west, and none.
const char* const kZones[] = {"Europe/Berlin", "America/New_York", "UTC"};

TEST(DateTimeValues, EncodeDecodeRoundTripIncludingNegativeDates) {
    struct Case {
        int y, mo, d, h, mi, s, ms;
        // Whole days plus the fraction of the day. Before day 0 the fraction still counts forward
        // from midnight: -1.25 is day -1, 1899-12-29, plus a quarter of a day, so 06:00. Such
        // values do not rise steadily with time.
        double serial;
    } cases[] = {
        {1899, 12, 30, 0, 0, 0, 0, 0.0},
        {1900, 1, 1, 0, 0, 0, 0, 2.0},
        {1899, 12, 29, 6, 0, 0, 0, -1.25},
        {1970, 1, 1, 12, 0, 0, 0, 25569.5},
        {2000, 2, 29, 0, 0, 0, 0, 36585.0},
        {2023, 7, 14, 16, 30, 5, 0, 45121.0 + (16 * 3600 + 30 * 60 + 5) / 86400.0},
        {1, 1, 1, 0, 0, 0, 0, -693593.0},
        {9999, 12, 31, 23, 59, 59, 999, 2958465.0 + 86399.999 / 86400.0},
    };
    for (const auto& c : cases) {
        TDateTime dt = EncodeDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms);
        // 1e-9 of a day is about 0.09 milliseconds, finer than the smallest field.
        EXPECT_NEAR(dt, c.serial, 1e-9) << c.y << "-" << c.mo << "-" << c.d;
        int y, mo, d, h, mi, s, ms;
        DecodeDateTime(dt, y, mo, d, h, mi, s, ms);
        // Comparing arrays checks all seven fields at once and prints them together. The decoded
        // fields must match exactly, although the double is only close to the true value.
        EXPECT_EQ((std::array<int, 7>{y, mo, d, h, mi, s, ms}), (std::array<int, 7>{c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms}));
    }
    // Days are numbered from Sunday as 1 to Saturday as 7.
    EXPECT_EQ(DayOfWeek(EncodeDate(2023, 7, 14)), 6);  // a Friday
    EXPECT_EQ(DayOfWeek(0), 7);                        // 1899-12-30 was a Saturday
    // Six days before day 0, a Sunday. It shows that the remainder by seven is also right for
    // negative values.
    EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 24)), 1);
}

TEST(DateTimeValues, InvalidFieldsAreRejected) {
    TDateTime out = 0;
    // The Try forms report an impossible field by returning false, while EncodeDate raises
    // EConvertError for the same kind of mistake.
    EXPECT_FALSE(TryEncodeDateTime(2023, 2, 29, 0, 0, 0, 0, out));
    EXPECT_FALSE(TryEncodeDateTime(2023, 13, 1, 0, 0, 0, 0, out));
    EXPECT_FALSE(TryEncodeDateTime(2023, 1, 0, 0, 0, 0, 0, out));
    EXPECT_FALSE(TryEncodeDateTime(2023, 1, 1, 24, 0, 0, 0, out));
    EXPECT_FALSE(TryEncodeDateTime(0, 1, 1, 0, 0, 0, 0, out));
    // 1900 is divisible by 100 but not by 400, so it has no February 29; 2000 has one.
    EXPECT_THROW(EncodeDate(1900, 2, 29), EConvertError);
    EXPECT_TRUE(TryEncodeDate(2000, 2, 29, out));
}

TEST(DateTimeValues, FormattingRoundsToWholeMillisecondsFirst) {
    EXPECT_EQ(FormatItemDateTime(EncodeDateTime(2023, 7, 4, 9, 5, 3, 0)), "2023-07-04 09:05:03");
    // The text has no milliseconds and they are cut off, not rounded up: 999 of them do not turn
    // the year.
    EXPECT_EQ(FormatLogDateTime(EncodeDateTime(1999, 12, 31, 23, 59, 59, 999)), "1999-12-31 23:59:59");
    // Just below midnight by less than half a millisecond is the next day.
    EXPECT_EQ(FormatItemDateTime(EncodeDate(2023, 1, 1) - 1e-9), "2023-01-01 00:00:00");
    EXPECT_EQ(FormatItemDateTime(-1.25), "1899-12-29 06:00:00");
}

TEST(DateTimeTexts, ParseLogDateTime) {
    EXPECT_NEAR(ParseLogDateTime("2023-07-14 16:30:05"), EncodeDateTime(2023, 7, 14, 16, 30, 5, 0), 1e-9);
    // A text without the exact layout, too short here and shifted by a blank below, gives 0. One
    // with the right layout but a bad digit or an impossible date raises, so callers have to
    // expect both outcomes.
    EXPECT_EQ(ParseLogDateTime("2023-07-14 16:30"), 0);
    EXPECT_EQ(ParseLogDateTime(" 2023-07-14 16:30:05"), 0);
    EXPECT_THROW(ParseLogDateTime("2023-07-14 16:3x:05"), EConvertError);
    EXPECT_THROW(ParseLogDateTime("2023-02-30 16:30:05"), EConvertError);
    EXPECT_THROW(ParseLogDateTime("2023-07-14 24:00:00"), EConvertError);
}

TEST(DateTimeTexts, ParseMetaDateTimeReadsFixedPositions) {
    for (const char* tz : kZones) {
        // A text without the UTC prefix is taken as it stands, so each zone has to give the same
        // result.
        morvtest::SetTimeZone(tz);
        const TDateTime want = EncodeDateTime(2023, 7, 14, 16, 30, 5, 0);
        // The separators may differ, since the fields are read by position. Unreadable texts give
        // 0 here instead of raising as ParseLogDateTime does.
        struct Case {
            const char* text;
            TDateTime want;
        } cases[] = {
            {"2023:07:14 16:30:05", want},                  // EXIF
            {"2023-07-14T16:30:05+02:00", want},            // ISO, offset after the fields not read
            {"2023/07/14 16.30.05", want},
            {"  2023:07:14 16:30:05\r\n", want},            // blanks and control characters around
            {"2023:07:14  6:30:05", EncodeDateTime(2023, 7, 14, 6, 30, 5, 0)},  // blank-padded hour
            {"2023-07-14", 0},                              // the date alone is too short
            {"0000:00:00 00:00:00", 0},                     // what some cameras write
            {"2023:00:14 16:30:05", 0},
            {"2023:07:14 24:00:00", 0},
            {"2023:07:1x 16:30:05", 0},
            {"    :  :     :  :  ", 0},
            {"UTC2023-07-14 16:3", 0},                      // fields run short after the prefix
            {"", 0},
        };
        for (const auto& c : cases) EXPECT_NEAR(ParseMetaDateTime(c.text), c.want, 1e-9) << tz << " " << c.text;
    }
}

TEST(DateTimeTexts, ParseMetaDateTimeConvertsUtcWithTheOffsetOfThatDate) {
    // The prefix is accepted in any case, with or without a blank after it. Berlin changes to
    // summer time on 2023-03-26 at 01:00 UTC, so 01:30 UTC already gets +2 and becomes 03:30. In a
    // POSIX zone text such as XST-2 the minus sign means east of Greenwich.
    struct Case {
        const char* tz;
        const char* text;
        int y, mo, d, h, mi, s;
    } cases[] = {
        {"Europe/Berlin", "UTC2023-07-14 16:30:05", 2023, 7, 14, 18, 30, 5},  // summer: +2
        {"Europe/Berlin", "utc2023-01-14 16:30:05", 2023, 1, 14, 17, 30, 5},  // winter: +1
        {"Europe/Berlin", "Utc 2023-03-26 01:30:00", 2023, 3, 26, 3, 30, 0},  // just after the change
        {"America/New_York", "UTC2023-07-14 16:30:05", 2023, 7, 14, 12, 30, 5},
        {"America/New_York", "UTC2023-01-01 02:00:00", 2022, 12, 31, 21, 0, 0},
        {"UTC", "UTC2023-07-14 16:30:05", 2023, 7, 14, 16, 30, 5},
        {"XST-2", "UTC2023-07-14 16:30:05", 2023, 7, 14, 18, 30, 5},  // a fixed zone two hours east
    };
    for (const auto& c : cases) {
        // The zone has to be set before the call, because the conversion uses the one in force at
        // that moment.
        morvtest::SetTimeZone(c.tz);
        EXPECT_NEAR(ParseMetaDateTime(c.text), EncodeDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s, 0), 1e-9)
            << c.tz << " " << c.text;
    }
}

TEST(DateTimeTexts, ParseMetaDateTimeGivesZeroWhenTheUtcConversionLeavesTheDateRange) {
    // Both UTC texts are valid dates by themselves; only the shift to local time takes them past
    // year 9999 or before year 1.
    struct Case {
        const char* tz;
        const char* text;
    } cases[] = {
        {"Europe/Berlin", "UTC9999-12-31 23:30:00"},    // would be 10000-01-01 00:30
        {"America/New_York", "UTC0001-01-01 02:00:00"},  // would be in the year 0
    };
    for (const auto& c : cases) {
        morvtest::SetTimeZone(c.tz);
        EXPECT_EQ(ParseMetaDateTime(c.text), 0) << c.tz << " " << c.text;
    }
    morvtest::SetTimeZone("Europe/Berlin");
    // One hour earlier the result, 23:30 on the last day, still fits, so the limit applies to the
    // local time.
    EXPECT_NEAR(ParseMetaDateTime("UTC9999-12-31 22:30:00"), EncodeDateTime(9999, 12, 31, 23, 30, 0, 0), 1e-9);
}

TEST(DateTimeZones, LocalAndUniversalConversions) {
    morvtest::SetTimeZone("Europe/Berlin");
    // 2023-07-14 16:30:05 UTC.
    const int64_t t = 1689352205;
    EXPECT_NEAR(UnixToLocalDateTime(t), EncodeDateTime(2023, 7, 14, 18, 30, 5, 0), 1e-9);
    // The second argument is in nanoseconds: 250000000 gives 250 milliseconds.
    EXPECT_NEAR(UnixToLocalDateTime(t, 250000000), EncodeDateTime(2023, 7, 14, 18, 30, 5, 250), 1e-9);
    // Unix times count seconds, so this tolerance is a millisecond and not a part of a day.
    EXPECT_NEAR(LocalDateTimeToUnix(EncodeDateTime(2023, 7, 14, 18, 30, 5, 0)), static_cast<double>(t), 1e-3);
    EXPECT_NEAR(LocalToUniversal(EncodeDateTime(2023, 1, 14, 17, 0, 0, 0)), EncodeDateTime(2023, 1, 14, 16, 0, 0, 0), 1e-9);
    EXPECT_NEAR(DateTimeToUnixUtc(EncodeDateTime(1970, 1, 2, 0, 0, 0, 0)), 86400.0, 1e-6);
    // 1970-01-01 is day 25569, so 25570 days earlier is day -1.
    EXPECT_NEAR(UnixUtcToDateTime(-86400.0 * 25570), -1.0, 1e-9);  // 1899-12-29

    morvtest::SetTimeZone("America/New_York");
    EXPECT_NEAR(UnixToLocalDateTime(t), EncodeDateTime(2023, 7, 14, 12, 30, 5, 0), 1e-9);
    for (const char* tz : kZones) {
        morvtest::SetTimeZone(tz);
        TDateTime now = NowLocal();
        // There and back has to return the starting time whatever offset the zone has today.
        EXPECT_NEAR(UniversalToLocal(LocalToUniversal(now)), now, kSecond) << tz;
    }
}

TEST(DateTimeZones, CachedLocalTimesEqualTheDirectConversion) {
    // Summer time north and south, half-hour offsets, a summer time of half an hour and
    // the odd offsets of the 1930s; instants before 1970 and after 2038, seconds that share
    // a slot of the cache, and milliseconds.
    const char* const zones[] = {"Europe/Amsterdam", "America/St_Johns", "Australia/Lord_Howe", "Asia/Kathmandu"};
    const int64_t starts[] = {-1104537600 /* 1935 */, -15552000 /* 1969-07 */, 1672531200 /* 2023 */,
                              2208988800 /* 2040 */};
    for (const char* tz : zones) {
        morvtest::SetTimeZone(tz);
        // One cache serves all four start dates of a zone, so an entry from 1935 must not answer
        // for 2023. The next zone begins with an empty cache.
        TLocalTimeCache cache;
        for (int64_t start : starts) {
            // 400 days take in every clock change of a year. The step of about five and a half
            // hours does not divide a day, so the time of day keeps shifting.
            for (int64_t t = start; t < start + 400 * 86400; t += 20011) {
                // The last value repeats the first after two neighbours have been asked for, so an
                // entry that was reused or replaced has to give the same answer again.
                for (int64_t s : {t, t + 1, t + 64, t}) {
                    for (int32_t ns : {0, 999999999, 1500000}) {
                        // Compared exactly and not within a tolerance: the cache may save time but
                        // must not change the value at all. ASSERT stops at the first mismatch
                        // instead of printing thousands.
                        ASSERT_EQ(cache.Convert(s, ns), UnixToLocalDateTime(s, ns)) << tz << " " << s << " " << ns;
                    }
                }
            }
        }
    }
    // Puts a neutral zone back, or later tests would run under the last one of the list.
    morvtest::SetTimeZone("UTC");
}

TEST(Sizes, FileSizeTexts) {
    // The unit is chosen from the byte count before rounding: 1048575 is still below one mb, so it
    // shows as 1024.0 kb. There is no unit above tb, so larger sizes just get a larger number.
    struct Case {
        int64_t bytes;
        const char* want;
    } cases[] = {
        {0, "0 b"},
        {1023, "1023 b"},
        {1024, "1.0 kb"},
        {1536, "1.5 kb"},
        {1048575, "1024.0 kb"},
        {1048576, "1.0 mb"},
        {1073741824, "1.0 gb"},
        {1099511627776LL * 3 / 2, "1.5 tb"},
        {1099511627776LL * 2048, "2048.0 tb"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatFileSize(c.bytes), c.want) << c.bytes;
    EXPECT_DOUBLE_EQ(BytesToUnit(3072, 1), 3.0);
    // Unit 1 divides by 1024 once; a unit number out of range returns the bytes unchanged.
    EXPECT_DOUBLE_EQ(BytesToUnit(3072, 7), 3072.0);
    // Unit 2 divides twice by 1024: 1572864 / 1048576 = 1.5.
    EXPECT_EQ(FormatSizeInUnit(1572864, 2), "1.5");
}

TEST(Sizes, DecimalPointWhateverTheLocale) {
    const char* locales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"};
    const char* set = nullptr;
    // setlocale returns null and changes nothing when a locale is not installed, so the first one
    // that works stays in force.
    for (const char* l : locales)
        if ((set = std::setlocale(LC_ALL, l))) break;
    if (!set) GTEST_SKIP() << "no locale with a decimal comma installed";
    // Under such a locale the C library's own number routines write and expect a comma, yet both
    // directions have to keep the point.
    EXPECT_EQ(FormatFileSize(1536), "1.5 kb");
    EXPECT_DOUBLE_EQ(ParseGpsAltitude("12.5 m"), 12.5);
    // The locale holds for the whole process and would otherwise stay for the tests that follow.
    std::setlocale(LC_ALL, "C.UTF-8");
}

TEST(Durations, SplitAndFormat) {
    int64_t h, m, s;
    // 7509999 milliseconds; the last 999 do not fill a second and are dropped.
    SplitMilliseconds(2 * 3600000 + 5 * 60000 + 9 * 1000 + 999, h, m, s);
    EXPECT_EQ((std::array<int64_t, 3>{h, m, s}), (std::array<int64_t, 3>{2, 5, 9}));
    SplitMilliseconds(999, h, m, s);
    EXPECT_EQ((std::array<int64_t, 3>{h, m, s}), (std::array<int64_t, 3>{0, 0, 0}));

    // Only the leading unit takes a plural s: "3mins, 7sec" but "2hrs, 5min, 9sec". Leading units
    // that are zero are left out, later ones are shown, and a duration of zero gives an empty
    // text.
    struct Case {
        int64_t h, m, s;
        const char* want;
    } cases[] = {
        {2, 5, 9, "2hrs, 5min, 9sec"}, {0, 0, 42, "42secs"},    {1, 0, 0, "1hr, 0min, 0sec"},
        {0, 0, 0, ""},                 {0, 0, 1, "1sec"},       {0, 1, 0, "1min, 0sec"},
        {0, 3, 0, "3mins, 0sec"},      {0, 3, 7, "3mins, 7sec"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatDuration(c.h, c.m, c.s), c.want);
}

TEST(Gps, ParseTextForms) {
    // Without the word deg, the comma parts degrees from decimal minutes: 22.21 is 22 minutes and
    // 0.21 * 60 = 12.6 seconds. Unreadable degrees count as 0 and the minutes are still used; a
    // text that fits neither form gives zeros and no direction.
    struct Case {
        const char* text;
        double deg, min, sec;
        const char* dir;
    } cases[] = {
        {"52 deg 22' 12.6\" N", 52, 22, 12.6, "N"},
        {"4 DEG 53' 42,7\" W", 4, 53, 42.7, "W"},  // any case, comma as decimal point
        {"52 deg 22 12.6 N", 0, 0, 0, ""},         // the word deg without the marks
        {"52,22.21N", 52, 22, 0.21 * 60, "N"},
        {"x,1.5E", 0, 1, 30, "E"},
        {"52.5", 0, 0, 0, ""},
        {"", 0, 0, 0, ""},
    };
    for (const auto& c : cases) {
        // Left unset on purpose of the check: ParseGpsText has to write all its outputs, also for
        // a text it cannot read.
        double d, m, s;
        std::string dir;
        ParseGpsText(c.text, d, m, s, dir);
        EXPECT_DOUBLE_EQ(d, c.deg) << c.text;
        EXPECT_DOUBLE_EQ(m, c.min) << c.text;
        EXPECT_NEAR(s, c.sec, 1e-9) << c.text;
        EXPECT_EQ(dir, c.dir) << c.text;
    }
    // 4 + 53/60 + 42.7/3600 = 4.895194, negative for west.
    EXPECT_NEAR(GpsToDecimal(4, 53, 42.7, "W"), -4.895194, 1e-6);
    EXPECT_NEAR(GpsToDecimal(4, 53, 42.7, "w"), 4.895194, 1e-6);  // only exactly S or W
    // Only the number at the start counts; what follows is ignored, and a text without a number
    // gives 0.
    EXPECT_DOUBLE_EQ(ParseGpsAltitude("123.5 m Above Sea Level"), 123.5);
    EXPECT_DOUBLE_EQ(ParseGpsAltitude("-4"), -4.0);
    EXPECT_DOUBLE_EQ(ParseGpsAltitude("high"), 0.0);
}

TEST(Conversions, VersionToStr) {
    EXPECT_EQ(VersionToStr(4250000), "4.25");
    // Millions are the major number and the next two digits the minor one, kept at two digits as
    // in 10.03. The hundreds below give a third part, which is left out when zero: 4250100 splits
    // into 4, 25 and 1.
    EXPECT_EQ(VersionToStr(4250100), "4.25.1");
    EXPECT_EQ(VersionToStr(10030500), "10.03.5");
    EXPECT_EQ(VersionToStr(3880000), "3.88");
    EXPECT_EQ(VersionToStr(0), "0.00");  // a missing version number does not raise
}

TEST(Conversions, LetterNumbering) {
    // Letters count like spreadsheet columns, with no digit for zero: AB is 1 * 26 + 2 = 28, and
    // after ZZ (702) comes AAA. Zero and negative numbers have no letters.
    struct Case {
        int64_t n;
        const char* upper;
    } cases[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {28, "AB"}, {52, "AZ"}, {53, "BA"}, {702, "ZZ"}, {703, "AAA"}, {0, ""}, {-3, ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(IntToAlpha(c.n, false), c.upper) << c.n;
        // The empty text cannot lead back to 0 and -3 alike, so only positive numbers make the
        // round trip.
        if (c.n > 0) {
            EXPECT_EQ(AlphaToInt(c.upper, false), c.n) << c.upper;
            EXPECT_EQ(AlphaToInt(IntToAlpha(c.n, true), true), c.n) << c.n;
        }
    }
    // Characters that are not letters are skipped, so this counts as "ab".
    EXPECT_EQ(AlphaToInt("a-b", true), 28);
    EXPECT_EQ(AlphaToInt("a", false), 33);  // lower case without the flag counts 32 too high
    EXPECT_EQ(AlphaToInt("", false), 0);
}

TEST(Conversions, TriStateWords) {
    EXPECT_EQ(TextToTriState("TRUE"), TTriState::tsTrue);
    EXPECT_EQ(TextToTriState("false"), TTriState::tsFalse);
    // Only the words true and false count, in any case and without blanks around them; everything
    // else is unknown, not an error.
    EXPECT_EQ(TextToTriState("yes"), TTriState::tsUnknown);
    EXPECT_EQ(TextToTriState(" true"), TTriState::tsUnknown);
    EXPECT_EQ(TriStateToText(TTriState::tsFalse), "false");
    EXPECT_EQ(TriStateToText(TTriState::tsTrue), "true");
    // A value outside the enum also reads as unknown and does not raise.
    EXPECT_EQ(TriStateToText(static_cast<TTriState>(7)), "unknown");
}

TEST(Conversions, UrlEncodeValue) {
    // The form style of encoding: a blank becomes a plus sign, so a real plus has to become %2B.
    EXPECT_EQ(UrlEncodeValue("a b&c"), "a+b%26c");
    EXPECT_EQ(UrlEncodeValue("K\xC3\xB6ln"), "K%C3%B6ln");
    EXPECT_EQ(UrlEncodeValue("*-.@_~/=+"), "*-.@_%7E%2F%3D%2B");
    // The length is given because a plain C string would end at the zero byte.
    EXPECT_EQ(UrlEncodeValue(std::string("\0\n", 2)), "%00%0A");
}

TEST(Conversions, UrlEncodeForUrlParts) {
    // Here a blank becomes %20 and the tilde stays as it is, which differs from UrlEncodeValue;
    // the two cannot stand in for each other.
    EXPECT_EQ(UrlEncode("main menu"), "main%20menu");
    EXPECT_EQ(UrlEncode("a&b=c/d?e#f"), "a%26b%3Dc%2Fd%3Fe%23f");
    EXPECT_EQ(UrlEncode("100%"), "100%25");
    EXPECT_EQ(UrlEncode("K\xC3\xB6ln~-._"), "K%C3%B6ln~-._");
    EXPECT_EQ(UrlEncode(std::string("\0\x7F", 2)), "%00%7F");
}

TEST(Conversions, ChannelLayoutAndMessages) {
    const char* layouts[] = {"", "Mono", "Stereo", "2.1", "Quad", "4.1", "5.1 Surround", "6.1 Surround", "7.1 Surround"};
    // The index is the number of channels; beyond 8 the text is built from the number, and a
    // negative count gives the same empty text as 0.
    for (int i = 0; i <= 8; ++i) EXPECT_EQ(ChannelLayoutText(i), layouts[i]);
    EXPECT_EQ(ChannelLayoutText(12), "12 Channels");
    EXPECT_EQ(ChannelLayoutText(-1), "");

    EXPECT_EQ(FormatFieldNotValid("Start position:"), "Start position is not valid");
    EXPECT_EQ(FormatFieldNotValid("COUNT:"), "Count is not valid");
    EXPECT_EQ(FormatFieldNotValid("\xC3\xA9tape"), "\xC3\x89tape is not valid");
}

TEST(Conversions, ShortCutTexts) {
    EXPECT_EQ(ShortCutToStr(0), "");
    // The low byte holds the key and the high bits the modifiers: 0x4000 is Ctrl, 0x2000 Shift and
    // 0x8000 Alt, so 0x6000 stands for Ctrl with Shift.
    EXPECT_EQ(ShortCutToStr(0x4000 | 'P'), "Ctrl+P");
    EXPECT_EQ(ShortCutToStr(0x6000 | 'P'), "Ctrl+Shift+P");
    EXPECT_EQ(ShortCutToStr(0x8000 | 0x73), "Alt+F4");
    EXPECT_EQ(ShortCutToStr(0x2E), "Del");
}

TEST(Conversions, DiacriticsMapHoldsBothCases) {
    const auto& map = DiacriticsMap();
    struct Case {
        const char* from;
        const char* to;
    } cases[] = {
        {"\xC3\x81", "A"},          // Á
        {"\xC3\xA1", "a"},          // á
        {"\xC5\x81", "L"},          // Ł
        {"\xC5\x82", "l"},          // ł
        {"\xE1\xBA\xAB", "a"},      // ẫ
        {"\xC3\xB8", "o"},          // ø
        {"\xD0\x81", "\xD0\x95"},   // Ё -> Е
        {"\xD1\x91", "\xD0\xB5"},   // ё -> е
        {"\xC4\xB0", "I"},          // İ
    };
    for (const auto& c : cases) {
        auto it = map.find(c.from);
        // ASSERT leaves the test here, since reading the end iterator below would be undefined.
        ASSERT_NE(it, map.end()) << c.from;
        EXPECT_EQ(it->second, c.to) << c.from;
    }
    // Plain letters are no keys, so a failed lookup means that the character stays as it is.
    EXPECT_EQ(map.count("A"), 0u);
    for (const auto& [k, v] : map) {
        // One character replaces one character, so the length in characters is kept even where the
        // number of bytes shrinks.
        EXPECT_EQ(Utf8Length(k), 1u) << k;
        EXPECT_EQ(Utf8Length(v), 1u) << k;
    }
}

TEST(StrictConversions, Integers) {
    int32_t v = 0;
    // A blank before the number is accepted, one after it is not.
    EXPECT_TRUE(TryStrToInt(" 12", v));
    EXPECT_EQ(v, 12);
    EXPECT_TRUE(TryStrToInt("-2147483648", v));
    EXPECT_EQ(v, INT32_MIN);
    // One above the largest 32-bit value is refused and does not wrap around.
    EXPECT_FALSE(TryStrToInt("2147483648", v));
    EXPECT_FALSE(TryStrToInt("12 ", v));
    EXPECT_FALSE(TryStrToInt("", v));
    EXPECT_FALSE(TryStrToInt("-", v));
    EXPECT_FALSE(TryStrToInt("1e3", v));
    EXPECT_THROW(StrToInt("abc"), EConvertError);
    EXPECT_EQ(StrToIntDef("abc", 7), 7);
    EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
    // 2.25 is exact in binary, so this is a true tie and goes to the even digit, 2.2. In the same
    // way -0.5 goes to zero and keeps its sign.
    EXPECT_EQ(FormatFloatFixed(2.25, 1), "2.2");
    EXPECT_EQ(FormatFloatFixed(-0.5, 0), "-0");
}

}  // namespace
