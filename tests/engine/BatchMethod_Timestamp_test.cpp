/*
 * Checks the method that sets an item's created, accessed and modified times from another time, a
 * fixed date, a shift, the run's start, a date in the item's or folder's name, or metadata. It
 * reads the times from disk and writes only the new ones, so each test fills both sets first. A
 * large table gives the expected times and status for one item, and further tests cover several
 * items, failures and chained methods. Nearly all date tests run in two time zones, since stored
 * times are wall-clock times. The last tests cover the search expression and the stored forms.
 */
#include "BatchMethod_Timestamp.h"

#include <gtest/gtest.h>

#include <tuple>

#include "ItemStatus.h"
#include "MethodTestUtil.h"
#include "RunContext.h"
#include "StuffDates.h"
#include "metadata.h"
#include "uPreparedTags.h"

using namespace morv;
using morvtest::ExpectError;
using morvtest::MethodFromJSON;
using morvtest::TItems;

namespace {

// UTC has no summer time and Berlin has, so a result that wrongly passes through UTC differs
// between the two.
const char* const kZones[] = {"UTC", "Europe/Berlin"};

TDateTime D(const char* text) {
    return ParseLogDateTime(text);
}

// The text ends at whole seconds, so comparing it cannot show a change in the milliseconds.
std::string S(TDateTime dt) {
    return FormatItemDateTime(dt);
}

// The three times as read from disk, and the new ones as the runner's reset leaves them.
void SetTimes(TRenInfo& item, const char* created, const char* accessed, const char* modified) {
    // The times from disk must be set first, because the new ones are copied from them below. A
    // test that wants a new time to differ from the disk has to change it after this call.
    item.SetCreatedDate(D(created));
    item.AccessedDate = D(accessed);
    item.SetModifiedDate(D(modified));
    item.SetNewCreatedDate(item.CreatedDate);
    item.NewAccessedDate = item.AccessedDate;
    item.SetNewModifiedDate(item.ModifiedDate);
}

// One table row: an item, the method's settings, the three times before and the three expected
// after. All three are given even when only one is changed, so a change to the wrong time also
// fails the row.
struct TimestampCase {
    const char* item;    // old name, may hold folders ("2019-07-04/a.jpg"); '/' at the end: a folder
    // A piece of JSON without the outer braces; the test adds them together with the methodname.
    const char* method;  // the method's own keys
    const char* created;
    const char* accessed;
    const char* modified;
    const char* newCreated;  // expected
    const char* newAccessed;
    const char* newModified;
    ItemStatus status;
};

constexpr const char* C0 = "2020-01-02 03:04:05";
constexpr const char* A0 = "2020-06-07 08:09:10";
// The 31st has no counterpart in February, so adding one month to this date has to cut the day to
// the 28th. It also shows when a pattern with only a year leaves the month and day alone.
constexpr const char* M0 = "2021-01-31 10:00:00";

// The first tuple member is the zone and the second the row, in the order in which Combine lists
// them below.
class TimestampApplyTest : public ::testing::TestWithParam<std::tuple<const char*, TimestampCase>> {};

TEST_P(TimestampApplyTest, Apply) {
    // The zone is set before any date is parsed or formatted, so a whole row is worked out in one
    // zone.
    morvtest::SetTimeZone(std::get<0>(GetParam()));
    const TimestampCase& c = std::get<1>(GetParam());
    // Rows run one after another in the same process; clearing the cache keeps tags prepared for
    // an earlier row out of this one.
    ClearPreparedTagsCache();
    TItems items({c.item});
    SetTimes(items[0], c.created, c.accessed, c.modified);
    auto method = MethodFromJSON(std::string(R"({"methodname":"timestamp",)") + c.method + "}");
    ASSERT_TRUE(method);
    method->Execute(items.List(), true);
    EXPECT_EQ(S(items[0].NewCreatedDate), c.newCreated) << c.method;
    EXPECT_EQ(S(items[0].NewAccessedDate), c.newAccessed) << c.method;
    EXPECT_EQ(S(items[0].NewModifiedDate), c.newModified) << c.method;
    // Created and modified also have a text form on the item. It must follow the new date, or a
    // list would show an old time beside a changed one.
    EXPECT_EQ(items[0].NewCreatedText(), c.newCreated);
    EXPECT_EQ(items[0].NewModifiedText(), c.newModified);
    EXPECT_EQ(items[0].ErrorCode, c.status) << c.method;
    // names never change
    EXPECT_EQ(items[0].NewName, std::string(items[0].Name()).append(items[0].isFile ? items[0].Extension() : std::string_view()));
}

// Each row runs once per zone. A shift is applied step by step: with 1 for all six parts,
// 2019-12-31 23:59:59 goes to 2020-12-31, then 2021-01-31, then one day on to 2021-02-01 23:59:59,
// and the last 1:01:01 gives 2021-02-02 01:01:00. When a later step leaves the valid years, the
// item gets an error but keeps the result of the steps before it.
INSTANTIATE_TEST_SUITE_P(
    Table, TimestampApplyTest,
    ::testing::Combine(
        ::testing::ValuesIn(kZones),
        ::testing::Values(
            // no time chosen: nothing changes
            TimestampCase{"a.jpg", R"("applyto":"","change":"absolute","year":2000,"month":1,"day":1)", C0, A0, M0,
                          C0, A0, M0, stOk},
            // another of the item's times as read from disk
            TimestampCase{"a.jpg", R"("applyto":"modified","change":"created")", C0, A0, M0, C0, A0, C0, stOk},
            TimestampCase{"a.jpg", R"("applyto":"created, modified","change":"accessed")", C0, A0, M0, A0, A0, A0,
                          stOk},
            TimestampCase{"a.jpg", R"("applyto":"Accessed","change":"MODIFIED")", C0, A0, M0, C0, M0, M0, stOk},
            // absolute
            TimestampCase{"a.jpg",
                          R"("applyto":"created,accessed,modified","change":"absolute",)"
                          R"("year":2021,"month":2,"day":28,"hour":12,"minute":30,"second":0)",
                          C0, A0, M0, "2021-02-28 12:30:00", "2021-02-28 12:30:00", "2021-02-28 12:30:00", stOk},
            TimestampCase{"a.jpg",
                          R"("applyto":"modified","change":"absolute","year":2021,"month":2,"day":30)", C0, A0, M0,
                          C0, A0, M0, stInvalidTimestamp},
            // each part is taken modulo 65536: -1 is 65535 (no valid year), 67557 is 2021
            TimestampCase{"a.jpg", R"("applyto":"modified","change":"absolute","year":-1,"month":1,"day":1)", C0,
                          A0, M0, C0, A0, M0, stInvalidTimestamp},
            TimestampCase{"a.jpg", R"("applyto":"modified","change":"absolute","year":67557,"month":1,"day":1)", C0,
                          A0, M0, C0, A0, "2021-01-01 00:00:00", stOk},
            // relative: years, then months (the day cut to the month's end), then the rest
            TimestampCase{"a.jpg", R"("applyto":"modified","change":"relative","month":1)", C0, A0, M0, C0, A0,
                          "2021-02-28 10:00:00", stOk},
            TimestampCase{"a.jpg", R"("applyto":"created","change":"relative","year":1)", "2020-02-29 07:00:00", A0,
                          M0, "2021-02-28 07:00:00", A0, M0, stOk},
            TimestampCase{"a.jpg", R"("applyto":"created","change":"relative","hour":-25)", "2021-03-01 00:30:00",
                          A0, M0, "2021-02-27 23:30:00", A0, M0, stOk},
            TimestampCase{"a.jpg",
                          R"("applyto":"created","change":"relative",)"
                          R"("year":1,"month":1,"day":1,"hour":1,"minute":1,"second":1)",
                          "2019-12-31 23:59:59", A0, M0, "2021-02-02 01:01:00", A0, M0, stOk},
            TimestampCase{"a.jpg", R"("applyto":"created","change":"relative","month":-13)", "2021-01-15 00:00:00",
                          A0, M0, "2019-12-15 00:00:00", A0, M0, stOk},
            TimestampCase{"a.jpg", R"("applyto":"created","change":"relative","month":-1)", "2021-03-31 00:00:00",
                          A0, M0, "2021-02-28 00:00:00", A0, M0, stOk},
            // summer time does not move a shift of wall-clock time
            TimestampCase{"a.jpg", R"("applyto":"created","change":"relative","hour":24)", "2021-03-27 12:00:00",
                          A0, M0, "2021-03-28 12:00:00", A0, M0, stOk},
            // leaving the years 1 to 9999
            TimestampCase{"a.jpg", R"("applyto":"created","change":"relative","year":8000)", C0, A0, M0, C0, A0, M0,
                          stInvalidTimestamp},
            TimestampCase{"a.jpg", R"("applyto":"created","change":"relative","month":-30000)", C0, A0, M0, C0, A0,
                          M0, stInvalidTimestamp},
            TimestampCase{"a.jpg", R"("applyto":"created","change":"relative","second":-1)", "0001-01-01 00:00:00",
                          A0, M0, "0001-01-01 00:00:00", A0, M0, stInvalidTimestamp},
            TimestampCase{"a.jpg", R"("applyto":"created","change":"relative","day":3000000)", C0, A0, M0, C0, A0,
                          M0, stInvalidTimestamp},
            // the steps made before the range was left are kept
            TimestampCase{"a.jpg", R"("applyto":"created","change":"relative","year":1,"month":-100000)", C0, A0,
                          M0, "2021-01-02 03:04:05", A0, M0, stInvalidTimestamp},
            // a date read from the name; the pattern lacks the time, so that stays
            TimestampCase{"IMG_2019-7-4_beach.jpg", R"("applyto":"modified","change":"filenamepattern")", C0, A0,
                          M0, C0, A0, "2019-07-04 10:00:00", stOk},
            TimestampCase{"20190704_153000.jpg",
                          R"("applyto":"modified","change":"filenamepattern","pattern":"<Year><Month><Day>_<Hour><Min><Sec>")",
                          C0, A0, M0, C0, A0, "2019-07-04 15:30:00", stOk},
            TimestampCase{"holiday.jpg",
                          R"("applyto":"created,modified","change":"filenamepattern","pattern":"<Year><Month><Day>_<Hour><Min><Sec>")",
                          C0, A0, M0, C0, A0, M0, stPatternNotFound},
            TimestampCase{"2019-13-04.jpg", R"("applyto":"modified","change":"filenamepattern")", C0, A0, M0, C0, A0,
                          M0, stInvalidTimestamp},
            TimestampCase{"2019-07-04.jpg", R"("applyto":"modified","change":"filenamepattern","pattern":"<Year")",
                          C0, A0, M0, C0, A0, M0, stInvalidTag},
            // the pattern's own text is literal ('.' is no wildcard) and found without regard to case
            TimestampCase{"04x07x2019.jpg",
                          R"("applyto":"modified","change":"filenamepattern","pattern":"<Day>.<Month>.<Year>")", C0, A0,
                          M0, C0, A0, M0, stPatternNotFound},
            TimestampCase{"x 04.07.2019 y.jpg",
                          R"("applyto":"modified","change":"filenamepattern","pattern":"<Day>.<Month>.<Year>")", C0, A0,
                          M0, C0, A0, "2019-07-04 10:00:00", stOk},
            TimestampCase{"SHOT(1999).jpg",
                          R"x("applyto":"modified","change":"filenamepattern","pattern":"shot(<YEAR>)")x", C0, A0, M0,
                          C0, A0, "1999-01-31 10:00:00", stOk},
            // another name stands for itself; a part given twice takes its last group
            TimestampCase{"foo2019.jpg", R"("applyto":"modified","change":"filenamepattern","pattern":"<Foo><Year>")",
                          C0, A0, M0, C0, A0, "2019-01-31 10:00:00", stOk},
            TimestampCase{"2018-2019.jpg",
                          R"("applyto":"modified","change":"filenamepattern","pattern":"<Year>-<Year>")", C0, A0, M0,
                          C0, A0, "2019-01-31 10:00:00", stOk},
            // a folder's own name is read whole; the extension of a file is not
            TimestampCase{"2019-07-04.2020-01-01/", R"("applyto":"modified","change":"filenamepattern")", C0, A0, M0,
                          C0, A0, "2019-07-04 10:00:00", stOk},
            TimestampCase{"photo.2019-07-04", R"("applyto":"modified","change":"filenamepattern")", C0, A0, M0, C0,
                          A0, M0, stPatternNotFound},
            // the name of the folder that holds the item
            TimestampCase{"trip 2019-07-04/photo.jpg", R"("applyto":"created","change":"dirnamepattern")", C0, A0, M0,
                          "2019-07-04 03:04:05", A0, M0, stOk},
            TimestampCase{"trip/2019-07-04.jpg", R"("applyto":"created","change":"dirnamepattern")", C0, A0, M0, C0,
                          A0, M0, stPatternNotFound},
            // a tag that survives the preparation brings its value into the expression
            TimestampCase{"x(y.jpg", R"("applyto":"created","change":"filenamepattern","pattern":"<<Name>>")", C0, A0,
                          M0, C0, A0, M0, stInvalidRegex},
            // the metadata source without a field changes nothing
            TimestampCase{"a.jpg", R"("applyto":"created","change":"metadata","metadatafield":"")", C0, A0, M0, C0,
                          A0, M0, stOk},
            TimestampCase{"a.jpg", R"("applyto":"created","change":"metadata","metadatafield":"DateTaken")", C0, A0,
                          M0, C0, A0, M0, stOk},
            // an item without an image date keeps its time
            TimestampCase{"a.jpg", R"("applyto":"created","change":"image")", C0, A0, M0, C0, A0, M0, stOk},
            // the condition is not consulted
            TimestampCase{"a.jpg",
                          R"("applyto":"created","change":"modified",)"
                          R"("condition":{"pattern":"zzz","field":"name","match":"contains","active":true})",
                          C0, A0, M0, M0, A0, M0, stOk})));

class TimestampZoneTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        morvtest::SetTimeZone(GetParam());
        ClearPreparedTagsCache();
    }
    // Ends the run after each test, so a start time set by one test cannot serve as "now" in the
    // next.
    void TearDown() override { RunContext().EndRun(); }
};

// One day after 9999-12-31 lies outside the valid years, so only the second item fails. The third
// already has an error; it is shifted all the same, and the success does not reset its status.
TEST_P(TimestampZoneTest, RangeFailureStaysOnItsItem) {
    TItems items({"a.jpg", "b.jpg", "c.jpg"});
    SetTimes(items[0], "2021-05-05 00:00:00", A0, M0);
    SetTimes(items[1], "9999-12-31 00:00:00", A0, M0);
    SetTimes(items[2], "2021-05-05 00:00:00", A0, M0);
    items[2].SetErrorCode(stPossibleDuplicate);
    auto m = MethodFromJSON(R"({"methodname":"timestamp","applyto":"created","change":"relative","day":1})");
    m->Execute(items.List(), false);
    EXPECT_EQ(S(items[0].NewCreatedDate), "2021-05-06 00:00:00");
    EXPECT_EQ(items[0].ErrorCode, stOk);
    EXPECT_EQ(S(items[1].NewCreatedDate), "9999-12-31 00:00:00");
    EXPECT_EQ(items[1].ErrorCode, stInvalidTimestamp);
    // later items are still changed; an earlier error stays
    EXPECT_EQ(S(items[2].NewCreatedDate), "2021-05-06 00:00:00");
    EXPECT_EQ(items[2].ErrorCode, stPossibleDuplicate);
}

// 30 February is wrong whatever the item, so even the unchecked third item gets the error. The
// second item keeps its own code because only a status of stOk is replaced. No time changes on any
// of them.
TEST_P(TimestampZoneTest, FixedDateFailureMarksOnlyItemsAt100) {
    TItems items({"a.jpg", "b.jpg", "c.jpg"});
    for (int i = 0; i < 3; ++i) SetTimes(items[i], C0, A0, M0);
    items[1].SetErrorCode(stPatternNotFound);
    items[2].Checked = false;
    auto m = MethodFromJSON(
        R"({"methodname":"timestamp","applyto":"modified","change":"absolute","year":2021,"month":2,"day":30})");
    m->Execute(items.List(), false);
    EXPECT_EQ(items[0].ErrorCode, stInvalidTimestamp);
    EXPECT_EQ(items[1].ErrorCode, stPatternNotFound);
    EXPECT_EQ(items[2].ErrorCode, stInvalidTimestamp);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(S(items[i].NewModifiedDate), M0);
}

// A valid fixed date is written only to checked items. The settings give the hour but no minute or
// second, and these count as 0, hence 03:00:00.
TEST_P(TimestampZoneTest, UncheckedItemsKeepTheirTimes) {
    TItems items({"a.jpg", "b.jpg"});
    for (int i = 0; i < 2; ++i) SetTimes(items[i], C0, A0, M0);
    items[0].Checked = false;
    items[1].SetErrorCode(stPossibleDuplicate);  // an error does not stop the change
    auto m = MethodFromJSON(
        R"({"methodname":"timestamp","applyto":"accessed","change":"absolute","year":2000,"month":1,"day":2,"hour":3})");
    m->Execute(items.List(), false);
    EXPECT_EQ(S(items[0].NewAccessedDate), A0);
    EXPECT_EQ(items[0].ErrorCode, stOk);
    EXPECT_EQ(S(items[1].NewAccessedDate), "2000-01-02 03:00:00");
    EXPECT_EQ(items[1].ErrorCode, stPossibleDuplicate);
}

// In Berlin the clock shows 02:30 twice on this night, as it goes back from 3 to 2. The start time
// must still come out as it went in, and the same for both items. The accessed time is not chosen
// and stays.
TEST_P(TimestampZoneTest, NowIsTheRunStartForEveryItem) {
    TItems items({"a.jpg", "b.jpg"});
    for (int i = 0; i < 2; ++i) SetTimes(items[i], C0, A0, M0);
    // The method takes "now" from the run context, not from the clock, so the run has to begin
    // before Execute.
    RunContext().BeginRun(&items.List(), 2, D("2024-10-27 02:30:00"));
    auto m = MethodFromJSON(R"({"methodname":"timestamp","applyto":"created,modified","change":"now"})");
    m->Execute(items.List(), false);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(S(items[i].NewCreatedDate), "2024-10-27 02:30:00");
        EXPECT_EQ(S(items[i].NewModifiedDate), "2024-10-27 02:30:00");
        EXPECT_EQ(S(items[i].NewAccessedDate), A0);
    }
}

// Only the first item has a media date. The second has none and keeps its time instead of getting
// an empty one.
TEST_P(TimestampZoneTest, ImageDate) {
    TItems items({"a.jpg", "b.jpg"});
    for (int i = 0; i < 2; ++i) SetTimes(items[i], C0, A0, M0);
    items[0].SetMediaDate(D("2018-08-08 18:08:08"));
    auto m = MethodFromJSON(R"({"methodname":"timestamp","applyto":"modified","change":"image"})");
    m->Execute(items.List(), false);
    EXPECT_EQ(S(items[0].NewModifiedDate), "2018-08-08 18:08:08");
    EXPECT_EQ(S(items[1].NewModifiedDate), M0);
}

// An offset such as +02:00 is ignored and the wall-clock time kept, so 15:30 stays 15:30 in both
// zones. Only the UTC prefix, in either case, causes a conversion: in Berlin it adds two hours in
// July and one in January. Values that hold no usable date leave the time alone and are not an
// error.
TEST_P(TimestampZoneTest, MetadataDates) {
    const bool berlin = std::string(GetParam()) == "Europe/Berlin";
    struct {
        const char* value;
        const char* expected;
    } cases[] = {
        {"2019:07:04 15:30:00", "2019-07-04 15:30:00"},
        {"2019-07-04T15:30:00+02:00", "2019-07-04 15:30:00"},
        // a UTC mark is turned into local time, with summer time where it applies
        {"UTC2023-07-14 16:30:05", berlin ? "2023-07-14 18:30:05" : "2023-07-14 16:30:05"},
        {"utc2023-01-14 16:30:05", berlin ? "2023-01-14 17:30:05" : "2023-01-14 16:30:05"},
        // no date: the time stays
        {"hello", M0},
        {"0000:00:00 00:00:00", M0},
    };
    for (const auto& c : cases) {
        TItems items({"a.jpg"});
        SetTimes(items[0], C0, A0, M0);
        // The item owns its reader. The value is stored under DateTimeOriginal while the method
        // asks for the same name in lower case, so the lookup must ignore case.
        items[0].MetaReader = std::make_unique<TMetaData>();
        items[0].MetaReader->AddValue("DateTimeOriginal", c.value);
        auto m = MethodFromJSON(
            R"({"methodname":"timestamp","applyto":"modified","change":"metadata","metadatafield":"datetimeoriginal"})");
        m->Execute(items.List(), false);
        EXPECT_EQ(S(items[0].NewModifiedDate), c.expected) << c.value;
        EXPECT_EQ(items[0].ErrorCode, stOk);
    }
}

TEST_P(TimestampZoneTest, NamePatternStopsAtTheFirstFailingTime) {
    // 118 on the created time; the modified time then is not searched and stays
    TItems items({"nodate.jpg", "2019-07-04.jpg"});
    for (int i = 0; i < 2; ++i) SetTimes(items[i], C0, A0, M0);
    // A pattern is not given, so the default year-month-day search is used for both times.
    auto m = MethodFromJSON(R"({"methodname":"timestamp","applyto":"created,modified","change":"filenamepattern"})");
    m->Execute(items.List(), false);
    EXPECT_EQ(items[0].ErrorCode, stPatternNotFound);
    EXPECT_EQ(S(items[0].NewCreatedDate), C0);
    EXPECT_EQ(S(items[0].NewModifiedDate), M0);
    EXPECT_EQ(items[1].ErrorCode, stOk);
    // The name supplies only the date. Each time keeps its own clock part, so the same date gives
    // 03:04:05 for created and 10:00:00 for modified.
    EXPECT_EQ(S(items[1].NewCreatedDate), "2019-07-04 03:04:05");
    EXPECT_EQ(S(items[1].NewModifiedDate), "2019-07-04 10:00:00");
}

// The first method copies the created time from disk, 2020-01-02, to the new modified time, and
// the second adds a day to that. Had the second started from the disk value, the result would be
// 2021-02-01. The disk value itself must not change.
TEST_P(TimestampZoneTest, SecondMethodStartsFromTheFirstOnesValues) {
    TItems items({"a.jpg"});
    SetTimes(items[0], C0, A0, M0);
    auto first = MethodFromJSON(R"({"methodname":"timestamp","applyto":"modified","change":"created"})");
    auto second = MethodFromJSON(R"({"methodname":"timestamp","applyto":"modified","change":"relative","day":1})");
    first->Execute(items.List(), false);
    second->Execute(items.List(), false);
    EXPECT_EQ(S(items[0].NewModifiedDate), "2020-01-03 03:04:05");
    EXPECT_EQ(S(items[0].ModifiedDate), M0);
}

TEST_P(TimestampZoneTest, MillisecondsOfTheCurrentValueStay) {
    TItems items({"2019-07-04.jpg"});
    SetTimes(items[0], C0, A0, M0);
    // Set after SetTimes, which would otherwise overwrite the 250 milliseconds.
    items[0].SetNewModifiedDate(EncodeDateTime(2021, 1, 31, 10, 0, 0, 250));
    auto m = MethodFromJSON(R"({"methodname":"timestamp","applyto":"modified","change":"filenamepattern"})");
    m->Execute(items.List(), false);
    int y, mo, d, h, mi, s, ms;
    // The formatted text would look the same with or without the milliseconds, so the value is
    // taken apart to see that a date from the name replaces only the parts it contains.
    DecodeDateTime(items[0].NewModifiedDate, y, mo, d, h, mi, s, ms);
    EXPECT_EQ(S(items[0].NewModifiedDate), "2019-07-04 10:00:00");
    EXPECT_EQ(ms, 250);
}

// Runs each test of the fixture once per zone; GetParam() returns the zone's name.
INSTANTIATE_TEST_SUITE_P(Zones, TimestampZoneTest, ::testing::ValuesIn(kZones));

// ---- the search pattern ----

TEST(TimestampPatternTest, Preparation) {
    // Each known part becomes a capture group, and its position among the groups, counted from 0,
    // is noted; -1 means the part is absent. In <Sec><MIN><hour> the second is therefore 0 and the
    // hour 2. When <Day> occurs twice, the later group wins. Other names lose their brackets, all
    // remaining text is put in lower case, and regex characters are escaped.
    struct {
        const char* pattern;
        const char* expression;
        int groups[6];  // year, month, day, hour, minute, second
    } cases[] = {
        {"<Year>-<Month>-<Day>", R"((\d{1,4})-(\d{1,2})-(\d{1,2}))", {0, 1, 2, -1, -1, -1}},
        {"<Sec><MIN><hour>", R"((\d{1,2})(\d{1,2})(\d{1,2}))", {-1, -1, -1, 2, 1, 0}},
        {"a.b(<Day>)$", R"(a\.b\((\d{1,2})\)\$)", {-1, -1, 0, -1, -1, -1}},
        {"<Day>_<Foo>_<Day>", R"((\d{1,2})_foo_(\d{1,2}))", {-1, -1, 1, -1, -1, -1}},
        {"[x]*+?^{1}|\\", R"(\[x\]\*\+\?\^\{1\}\|\\)", {-1, -1, -1, -1, -1, -1}},
        {"<Year", "<year", {-1, -1, -1, -1, -1, -1}},
    };
    for (const auto& c : cases) {
        // A new method for each pattern, so no group number is left over from the one before.
        TBatchMethodTimestamp m;
        m.Pattern = c.pattern;
        // Building the expression also sets the group numbers, so it has to come before they are
        // read.
        EXPECT_EQ(m.BuildSearchExpression(), c.expression) << c.pattern;
        const int got[6] = {m.YearGroup, m.MonthGroup, m.DayGroup, m.HourGroup, m.MinuteGroup, m.SecondGroup};
        for (int k = 0; k < 6; ++k) EXPECT_EQ(got[k], c.groups[k]) << c.pattern << " part " << k;
    }
}

// ---- stored forms ----

TEST(TimestampStoredTest, JSONKeys) {
    TBatchMethodTimestamp m;
    // The set keeps no order: given as modified, created, accessed, it is saved as created,
    // accessed, modified. Year is set too, but a change that copies another time does not use the
    // date parts, so none of them are saved.
    m.ApplyTo = StrToTimestampApplyTo("modified,created,accessed");
    m.Change = TTimestampChange::created;
    m.Year = 5;
    m.Pattern = "<Year>";
    m.MetadataField = "DateTaken";
    EXPECT_EQ(m.SaveToJSON().dump(),
              R"({"methodname":"timestamp","active":true,"applyto":"created,accessed,modified","change":"created",)"
              R"("pattern":"<Year>","metadatafield":"DateTaken"})");
    m.ApplyTo = StrToTimestampApplyTo("modified");
    m.Change = TTimestampChange::relative;
    // A relative change saves all six parts, including those that are 0.
    EXPECT_EQ(m.SaveToJSON().dump(),
              R"({"methodname":"timestamp","active":true,"applyto":"modified","change":"relative",)"
              R"("year":5,"month":0,"day":0,"hour":0,"minute":0,"second":0,"pattern":"<Year>","metadatafield":"DateTaken"})");
    m.ApplyTo = TTimestampApplyTo{};
    EXPECT_EQ(m.SaveToJSON()["applyto"], "");
}

TEST(TimestampStoredTest, RoundTripsEveryChangeInBothForms) {
    // Goes through all the change values, 0 to 9. The remainder by 8 gives each combination of the
    // three times at least once, including none at all.
    for (int c = 0; c <= 9; ++c) {
        TBatchMethodTimestamp a;
        a.ApplyTo.Bits = static_cast<std::uint8_t>(c % 8);
        a.Change = static_cast<TTimestampChange>(c);
        a.Year = -1;
        a.Month = 2;
        a.Day = 3;
        a.Hour = 4;
        a.Minute = 5;
        a.Second = 6;
        a.Pattern = "<Day>.<Month>";
        a.MetadataField = "CreateDate";
        auto b = MethodFromJSON(a.SaveToJSON().dump());
        ASSERT_TRUE(b);
        // Compares the saved forms, not the fields: parts that a change does not save come back as
        // 0 and would differ from the values set above.
        EXPECT_EQ(b->SaveToJSON(), a.SaveToJSON());

        TMethodValues values;
        a.SaveToStrings(values);
        TBatchMethodTimestamp l;
        l.LoadFromStrings(values);
        EXPECT_EQ(l.ApplyTo, a.ApplyTo);
        EXPECT_EQ(l.Change, a.Change);
        // Changes 4 and 5 are the ones that store the date parts. With the others, the -1 and the
        // 6 are not saved and load as 0.
        const bool parts = c == 4 || c == 5;
        EXPECT_EQ(l.Year, parts ? -1 : 0);
        EXPECT_EQ(l.Second, parts ? 6 : 0);
        EXPECT_EQ(l.Pattern, a.Pattern);
        EXPECT_EQ(l.MetadataField, "");  // the older form keeps none
    }
}

// The two forms read numbers differently. In JSON "7" in quotes is a text and gives 0, while the
// older form holds only texts, so "2001" is read as 2001 and just "x" gives 0. An empty pattern
// gives the default in both, and a missing applyto leaves no time chosen.
TEST(TimestampStoredTest, LoadDefaults) {
    auto m = MethodFromJSON(R"({"methodname":"timestamp","change":"Relative","pattern":"","year":"7"})");
    auto* t = dynamic_cast<TBatchMethodTimestamp*>(m.get());
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->ApplyTo.Empty());
    EXPECT_EQ(t->Change, TTimestampChange::relative);
    EXPECT_EQ(t->Year, 0);  // a text is no integer
    EXPECT_EQ(t->Pattern, "<Year>-<Month>-<Day>");

    TBatchMethodTimestamp l;
    l.LoadFromLegacyValues(
        R"(methodname:"timestamp";applyto:"created,modified";change:"absolute";year:"2001";month:"x";pattern:"";)");
    EXPECT_TRUE(l.ApplyTo.Has(TTimestampApplyToMember::created));
    EXPECT_FALSE(l.ApplyTo.Has(TTimestampApplyToMember::accessed));
    EXPECT_TRUE(l.ApplyTo.Has(TTimestampApplyToMember::modified));
    EXPECT_EQ(l.Year, 2001);
    EXPECT_EQ(l.Month, 0);
    EXPECT_EQ(l.Pattern, "<Year>-<Month>-<Day>");
}

// A change is required: without one, loading fails with an empty word in the message. Words are
// put in lower case before they are looked up, so "Later" is reported as "later". One unknown word
// in applyto is enough to fail, even after a valid one.
TEST(TimestampStoredTest, WordErrors) {
    struct {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"methodname":"timestamp","applyto":"modified"})", "TimestanmpChnage not recognized ()"},
        {R"({"methodname":"timestamp","change":"Later"})", "TimestanmpChnage not recognized (later)"},
        {R"({"methodname":"timestamp","change":"now","applyto":"created,Changed"})",
         "TimestanmpApplyTo not recognized (changed)"},
    };
    for (const auto& c : cases) {
        // Names the JSON text in a failure message, since the rows share the same check.
        SCOPED_TRACE(c.json);
        ExpectError([&] { MethodFromJSON(c.json); }, c.message);
    }
    // 10 and 3 are the first values past the last change and the last time. No word exists for
    // them, so the message gives the number.
    ExpectError([&] { TimestampChangeToStr(static_cast<TTimestampChange>(10)); }, "Unknown TimestanmpChange (10)");
    ExpectError([&] { TimestampApplyToMemberToStr(static_cast<TTimestampApplyToMember>(3)); },
                "Unknown TimestanmpApplyTo (3)");
}

}  // namespace
