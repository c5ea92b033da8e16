/*
 * Checks the tags that print dates, times and durations, the offsets that shift them and the
 * formatter below them. Each test builds a run with a fixed batch time, gives items dates or
 * metadata where needed, and compares a table of patterns with expected texts. The values come
 * from the batch time, the created and modified dates, the media date, EXIF fields or a duration.
 * A date is first moved by its offsets and then formatted. The last test repeats the local-time
 * rules in three time zones.
 */
#include <gtest/gtest.h>

#include "TagTestUtil.h"
#include "TestUtil.h"
#include "uPreparedTags.h"
#include "uTagParser.h"

using namespace morv;
using morvtest::SetMeta;

namespace {

class DateTagsTest : public ::testing::Test {
protected:
    void SetUp() override {
        morvtest::ResetTagState();
        // With replacement of forbidden characters switched off, the tables see the texts as the
        // date tags produce them.
        Config().RenameReplaceCharDisabled = true;
    }
    // Batch time Wednesday 2024-05-01 13:07:09.250.
    static TDateTime Batch() { return EncodeDateTime(2024, 5, 1, 13, 7, 9, 250); }
};

// One line of a table: a pattern and the text it must give.
struct TCase {
    const char* Pattern;
    const char* Expected;
};

// The index selects the item and is also passed on as its position in the run. The pattern is
// printed on failure because all cases share one check.
void ExpectAll(morvtest::TTagRun& run, const std::vector<TCase>& cases, int item = 0) {
    for (const auto& c : cases)
        EXPECT_EQ(EvaluateTagPattern(c.Pattern, run[item], item), c.Expected) << c.Pattern;
}

// A term in an offset is a sign, a number and a unit. The part tags have a unit of their own when
// none is given: +1 is an hour for Hour, a month for Month, a year for Year and a second for
// Unixtimestamp.
TEST_F(DateTagsTest, BatchDateFormatsAndOffsets) {
    morvtest::TTagRun run({"/p/a.jpg"}, Batch());
    // Terms apply from left to right: -30s+2n takes 13:07:09 to 13:06:39 and then 13:08:39, where
    // n is minutes and m is months. In +1d2h the 2h has no sign and is ignored. A part is taken
    // after the shift, so Min:+90 goes from 13:07 to 14:37 and prints 37. A number as parameter is
    // a minimum width: Year:6 pads to 002024, but Year:2 cuts nothing.
    ExpectAll(run, {
        {"<Date>", "2024-05-01"},
        {"<Date:yyyymmdd>", "20240501"},
        {"<Date:YYYY>", "2024"},
        {"<Date:yyyy>", "2024"},
        {"<Date: >", "2024-05-01"},
        {"<Time>", "13-07-09"},
        {"<Time:hh.nn>", "13.07"},
        {"<Date:yyyy-mm-dd:+1d>", "2024-05-02"},
        {"<Date:yyyy-mm-dd:+1d2h>", "2024-05-02"},
        {"<Date:yyyy:+1>", "2024"},
        {"<Date:yyyy-mm-dd hh.nn:+1d+12h>", "2024-05-03 01.07"},
        {"<Date:yyyy-mm-dd:-1y+6m>", "2023-11-01"},
        {"<Date:yyyy-mm-dd hh.nn.ss:-30s+2n>", "2024-05-01 13.08.39"},
        {"<Date:yyyy-mm-dd:1d>", "2024-05-01"},  // a term without sign moves nothing
        {"<Date:yyyy-mm-dd:+1xdy>", "2024-05-02"},  // other characters are ignored
        {"<Date:yyyy-mm-dd:x+1d>", "2024-05-01"},   // an offset must start with a sign
        {"<Date:+1d>", "+11"},  // the first parameter is the format
        {"<Date:dddd d mmmm yy>", "Wednesday 1 May 24"},
        {"<Date:ddd mmm m>", "Wed May 5"},
        {"<Date:hh.mm>", "13.07"},  // m right after an hour is the minute
        {"<Date:h am/pm>", "1 pm"},
        {"<Date:hh.nn.ss.zzz>", "13.07.09.250"},
        {"<Date:'d'd>", "d1"},
        {"<Date:yyyy/mm>", "2024-05"},
        {"<Date:ddddd>", "2024-05-01"},
        {"<Hour>", "13"},
        {"<Hour:+1:+30n>", "14"},
        {"<Min:+90>", "37"},
        {"<Sec:+61>", "10"},
        {"<Month>", "05"},
        {"<Month:0>", "5"},
        {"<Month:mm>", ""},
        {"<Month:xxx>", "may"},
        {"<Month:XXXX>", "MAY"},
        {"<Month:Xxxx>", "May"},
        {"<Month:xXxx>", "May"},  // any other case: the name as stored
        {"<Month:+1>", "06"},
        {"<Month:xxxx:+1>", "june"},
        {"<Month:Xxx:-5>", "Dec"},
        {"<Day>", "01"},
        {"<Day:0>", "1"},
        {"<Day:+1>", "02"},
        {"<Day:Xxxx>", "Wednesday"},
        {"<Day:xxx>", "wed"},
        {"<Day:XXX:+4>", "SUN"},
        {"<Year>", "2024"},
        {"<Year:yy>", "24"},
        {"<Year:+1y>", "2025"},
        {"<Year:+1>", "2025"},
        {"<Year:2>", "2024"},
        {"<Year:6>", "002024"},
        {"<Unixtimestamp>", "1714568829"},
        {"<Unixtimestamp:+1>", "1714568830"},
        {"<Unixtimestamp:+1d>", "1714655229"},
    });
    // Month ends: the day becomes the last day of a shorter month.
    morvtest::TTagRun jan({"/p/a.jpg"}, EncodeDateTime(2024, 1, 31, 0, 0, 0, 0));
    // January 31 has no counterpart in February, so +1m gives the 29th in the leap year 2024 and
    // +13m the 28th in 2025. One second before midnight falls on the previous day.
    ExpectAll(jan, {
        {"<Date:yyyy-mm-dd:+1m>", "2024-02-29"},
        {"<Date:yyyy-mm-dd:+13m>", "2025-02-28"},
        {"<Date:yyyy-mm-dd:-2m>", "2023-11-30"},
        {"<Date:yyyy-mm-dd hh:-1s>", "2024-01-30 23"},
    });
}

TEST_F(DateTagsTest, OffsetsOutOfRangeFailTheTag) {
    morvtest::TTagRun run({"/p/a.jpg"}, Batch());
    // The year would be 11024, which is rejected. The tag gives nothing, the literal x survives
    // and the item carries the error code.
    EXPECT_EQ(EvaluateTagPattern("x<Date:yyyy:+9000y>", run[0], 0), "x");
    EXPECT_EQ(run[0].ErrorCode, 116);
}

TEST_F(DateTagsTest, CreatedAndModifiedDates) {
    // The trailing slash makes the second item a folder, which the later table relies on.
    morvtest::TTagRun run({"/p/a.jpg", "/p/folder/"});
    for (int i = 0; i < 2; ++i) {
        run[i].SetNewCreatedDate(EncodeDateTime(2023, 12, 24, 7, 5, 3, 0));
        run[i].SetNewModifiedDate(EncodeDateTime(2024, 2, 29, 23, 59, 58, 0));
    }
    // A parameter that is no number switches padding off, so Sec Created:x gives 3. Shifts carry
    // over: 58 seconds + 2 gives 00, and one day after February 29 is day 01.
    ExpectAll(run, {
        {"<Date Created>", "2023-12-24"},
        {"<Time Created>", "07-05-03"},
        {"<Hour Created>", "07"},
        {"<Hour Created:0>", "7"},
        {"<Hour Created:3>", "007"},
        {"<Min Created>", "05"},
        {"<Sec Created:x>", "3"},
        {"<Year Created:yy>", "23"},
        {"<Month Created:Xxxx>", "December"},
        {"<Day Created:xxxx>", "sunday"},
        {"<Date Modified:yyyymmdd>", "20240229"},
        {"<Date Modified:yyyy-mm-dd:+1d>", "2024-03-01"},
        {"<Time Modified>", "23-59-58"},
        {"<Sec Modified:+2>", "00"},
        {"<Day Modified:+1>", "01"},
        {"<Year Modified>", "2024"},
    });
    // Folders: the modified parts are empty, the created parts are not.
    ExpectAll(run, {
        {"<Hour Modified>", ""},
        {"<Year Modified>", ""},
        {"<Month Modified>", ""},
        {"<Day Modified>", ""},
        {"<Min Modified>", ""},
        {"<Sec Modified>", ""},
        {"<Date Modified>", "2024-02-29"},
        {"<Hour Created>", "07"},
    }, 1);
    // Folders keep a Unix time for the modified date although its single parts are empty.
    EXPECT_NE(EvaluateTagPattern("<Unixtimestamp Modified>", run[1], 1), "");

    // A date of 0: empty date texts, numbers for the parts.
    run[0].SetNewCreatedDate(0);
    // Day 0 is 1899-12-30 at midnight. The full date treats it as not set, while the parts are
    // still computed from it.
    ExpectAll(run, {{"<Date Created>", ""}, {"<Hour Created>", "00"}, {"<Year Created>", "1899"}});
}

TEST_F(DateTagsTest, TakenDatesAndExifFields) {
    morvtest::TTagRun run({"/p/a.jpg"});
    TRenInfo& item = run[0];
    // Without a media date these tags are empty rather than showing day 0, so a fallback such as
    // 0000 can step in.
    ExpectAll(run, {
        {"<Img Year>", ""},
        {"<Img Year|0000>", "0000"},
        {"<Img Month:Xxxx>", ""},
        {"<Video Date>", ""},
        {"<Video Date Hour>", ""},
        {"<Img DateOriginal>", ""},
    });
    // The three sources get different years, so a tag that reads the wrong one shows up: 2023 is
    // the media date, 2022 the original and 2021 the digitized field.
    item.SetMediaDate(EncodeDateTime(2023, 7, 14, 16, 30, 5, 0));
    item.SetSubsecond("042");
    SetMeta(item, "DateTimeOriginal", "2022:01:02 03:04:05");
    SetMeta(item, "DateTimeDigitized", "2021:06:07 08:09:10");
    // The subsecond is kept as text, so its leading zero survives and a width only pads it
    // further. Img Min:+30 moves 16:30 to 17:00 and prints 00.
    ExpectAll(run, {
        {"<Img Year>", "2023"},
        {"<Img Month>", "07"},
        {"<Img Day:Xxx>", "Fri"},
        {"<Img Hour>", "16"},
        {"<Img Min:+30>", "00"},
        {"<Img Sec>", "05"},
        {"<Img Subsec>", "042"},
        {"<Img Subsec:5>", "00042"},
        {"<Video Date>", "2023-07-14"},
        {"<Video Time:hh.nn>", "16.30"},
        {"<Video Date Year:yy>", "23"},
        {"<Video Date Month:xxx>", "jul"},
        {"<Video Date Day>", "14"},
        {"<Video Date Min>", "30"},
        {"<Img DateOriginal>", "2022-01-02"},
        {"<Img TimeOriginal>", "03-04-05"},
        {"<Img DateCreate:yyyy>", "2021"},
        {"<Img TimeCreate:hh:+1h>", "09"},
    });
    SetMeta(item, "DateTimeOriginal", "bad");
    item.MetaReader->Values.Clear();
    // This text is as long as a real EXIF date, 19 characters, so checking the length alone would
    // not reject it.
    SetMeta(item, "DateTimeOriginal", "garbage text here!!");
    EXPECT_EQ(EvaluateTagPattern("<Img DateOriginal>", item, 0), "");
}

TEST_F(DateTagsTest, Durations) {
    morvtest::TTagRun run({"/p/a.mp4", "/p/b.mp4", "/p/c.mp4"});
    // 3903.6 seconds are 3600 + 300 + 3 with the fraction dropped. In whole units that is 65
    // minutes or 1 hour.
    SetMeta(run[0], "Duration", "3903.6");
    SetMeta(run[1], "Duration", "5400");
    ExpectAll(run, {
        {"<Video Duration>", "1hr, 5min, 3sec"},
        {"<Duration:m>", "65"},
        {"<Video Duration:h>", "1"},
        {"<Video Duration:S>", "3903"},
        {"<Video Duration:x>", "1hr, 5min, 3sec"},
        {"<Video Hour>", "01"},
        {"<Video Min>", "05"},
        {"<Video Sec:0>", "3"},
        {"<Duration Hour:3>", "001"},
        {"<Duration Min>", "05"},
        {"<Duration Sec>", "03"},
    });
    ExpectAll(run, {{"<Video Duration:h>", "2"}, {"<Video Duration>", "1hr, 30min, 0sec"}}, 1);  // 1.5 rounds to even
    // The third item has no duration: the full text is empty, but the numeric forms give 0 or 00.
    ExpectAll(run, {{"<Video Duration>", ""}, {"<Video Duration:m>", "0"}, {"<Video Sec>", "00"}}, 2);
}

TEST_F(DateTagsTest, FormatterAndOffsetsDirectly) {
    const TDateTime t = EncodeDateTime(2024, 5, 1, 0, 30, 0, 0);
    // Half past midnight is 12:30 am on the twelve-hour clock, not 0:30.
    EXPECT_EQ(FormatDateTimeText("h:nn am/pm", t), "12:30 am");
    EXPECT_EQ(FormatDateTimeText("hh a/p", EncodeDateTime(2024, 5, 1, 23, 0, 0, 0)), "11 p");
    EXPECT_EQ(FormatDateTimeText("c", t), "2024-05-01 00:30:00");
    // The format c leaves the time out when it is exactly midnight.
    EXPECT_EQ(FormatDateTimeText("c", EncodeDateTime(2024, 5, 1, 0, 0, 0, 0)), "2024-05-01");
    EXPECT_EQ(FormatDateTimeText("\"yyyy\" yyyy", t), "yyyy 2024");
    EXPECT_EQ(FormatDateTimeText("t|tt", t), "00:30|00:30:00");
    // The last argument is the unit for terms that have none. With 0 there is no such unit, so +2
    // alone moves nothing.
    EXPECT_DOUBLE_EQ(AdjustDateTime(t, "+2", 'h'), EncodeDateTime(2024, 5, 1, 2, 30, 0, 0));
    EXPECT_DOUBLE_EQ(AdjustDateTime(t, "+2", 0), t);
    // +2d leads to May 3, 00:30, and the bare -1 then takes one hour off, back to May 2, 23:30.
    EXPECT_DOUBLE_EQ(AdjustDateTime(t, "+2d-1", 'h'), EncodeDateTime(2024, 5, 2, 23, 30, 0, 0));
    EXPECT_DOUBLE_EQ(AdjustDateTime(t, "-0d+1d", 0), EncodeDateTime(2024, 5, 2, 0, 30, 0, 0));
    // Before 1899-12-30 the fraction is still the time of day (-1.25 is 1899-12-29 06:00).
    EXPECT_DOUBLE_EQ(AdjustDateTime(-1.25, "+1d", 0), 0.25);
    // Plain subtraction would give -0.75, which is 18:00 on the day before. Keeping 06:00 needs
    // -1.25.
    EXPECT_DOUBLE_EQ(AdjustDateTime(0.25, "-1d", 0), -1.25);
    // 06:00 on December 29 plus 20 hours is 02:00 on December 30, day 0, so only 2/24 is left.
    EXPECT_DOUBLE_EQ(AdjustDateTime(-1.25, "+20h", 0), 2.0 / 24);
    EXPECT_EQ(FormatDateTimeText("yyyy-mm-dd hh", -1.25), "1899-12-29 06");
}

// Dates are local wall-clock values: offsets move the wall clock, metadata in
// UTC is shown in the local zone, and Unix times take the date as if it were UTC.
class DateTagsZoneTest : public DateTagsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DateTagsZoneTest, LocalTimeRules) {
    const std::string zone = GetParam();
    // The zone is set before the run is created, so the whole test works under one zone.
    morvtest::SetTimeZone(zone.c_str());
    morvtest::TTagRun run({"/p/a.jpg"}, EncodeDateTime(2024, 3, 30, 12, 0, 0, 0));
    TRenInfo& item = run[0];
    item.SetNewCreatedDate(EncodeDateTime(1970, 1, 2, 0, 0, 0, 0));
    // One day after the start of 1970 must be 86400 in every zone; a conversion from local time
    // would shift it by the zone's offset.
    EXPECT_EQ(EvaluateTagPattern("<Unixtimestamp Created>", item, 0), "86400");
    // The night of the change to summer time (last Sunday of March in Europe).
    EXPECT_EQ(EvaluateTagPattern("<Date:yyyy-mm-dd hh.nn:+1d>", item, 0), "2024-03-31 12.00");
    // In Berlin only 23 real hours lie between these two noons. Adding 24 hours must still give
    // 12, because the wall clock is moved and not the elapsed time.
    EXPECT_EQ(EvaluateTagPattern("<Hour:+24>", item, 0), "12");

    // The UTC mark works in either case and with or without a blank after it. The third value has
    // no mark and must come back unchanged in all zones.
    SetMeta(item, "Date Taken", "UTC2024-07-14 16:30:05");
    SetMeta(item, "Date Winter", "utc 2024-01-14 16:30:05");
    SetMeta(item, "Date Local", "2024-07-14 16:30:05");
    const std::string summer = EvaluateTagPattern("<Date Taken:yyyy-mm-dd hh.nn.ss>", item, 0);
    const std::string winter = EvaluateTagPattern("<Date Winter:hh.nn>", item, 0);
    EXPECT_EQ(EvaluateTagPattern("<Date Local:hh.nn.ss>", item, 0), "16.30.05");
    if (zone == "Europe/Berlin") {
        // Berlin is two hours ahead of UTC in July but one in January, so the offset must be the
        // one valid on the date itself, not today's.
        EXPECT_EQ(summer, "2024-07-14 18.30.05");
        EXPECT_EQ(winter, "17.30");
    } else if (zone == "America/New_York") {
        // New York is four hours behind UTC in July and five in January.
        EXPECT_EQ(summer, "2024-07-14 12.30.05");
        EXPECT_EQ(winter, "11.30");
    } else {
        EXPECT_EQ(summer, "2024-07-14 16.30.05");
        EXPECT_EQ(winter, "16.30");
    }
}

// Covers a zone without summer time, one ahead of UTC and one behind it, so an offset applied with
// the wrong sign cannot pass.
INSTANTIATE_TEST_SUITE_P(Zones, DateTagsZoneTest, ::testing::Values("UTC", "Europe/Berlin", "America/New_York"));

}  // namespace
