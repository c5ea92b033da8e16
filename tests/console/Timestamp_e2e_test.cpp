// End-to-end runs of morvc with a Timestamp method: the new times must reach the disk,
// taken as local times of the zone in TZ.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConsoleTestUtil.h"

using namespace morvtest;

namespace {

// One row holds the expected results for one zone as fixed numbers, so the tests do no zone
// conversion of their own that could share a mistake with morvc.
struct TZoneTimes {
    const char* Zone;
    // Seconds since 1970 (UTC) of these local times in the zone.
    std::int64_t Jul01_1200;  // 2021-07-01 12:00:00
    std::int64_t Jan15_1200;  // 2021-01-15 12:00:00
    std::int64_t Mar27_1200;  // 2021-03-27 12:00:00, the day before summer time starts
    std::int64_t Mar28_1200;  // 2021-03-28 12:00:00
    std::int64_t Jul04_0830;  // 2019-07-04 08:30:00
    std::int64_t May05_0830;  // 2020-05-05 08:30:00
};

// Berlin is ahead of UTC by 3600 seconds in winter and 7200 in summer, so its values are smaller
// by that much: 1610712000 - 3600 = 1610708400 for January, 1625140800 - 7200 = 1625133600 for
// July. The order of the rows matters to the test names made at the end of the suite.
const TZoneTimes kZones[] = {
    {"UTC", 1625140800, 1610712000, 1616846400, 1616932800, 1562229000, 1588667400},
    {"Europe/Berlin", 1625133600, 1610708400, 1616842800, 1616925600, 1562221800, 1588660200},
};

void SetTimes(const std::string& path, std::int64_t accessed, std::int64_t modified) {
    // utimensat expects the access time first and the modification time second.
    timespec t[2] = {{static_cast<time_t>(accessed), 0}, {static_cast<time_t>(modified), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), t, 0), 0) << path;
}

std::int64_t ModifiedOf(const std::string& path) {
    struct stat st {};
    // A failed stat is recorded but does not end the test; the zeroed struct then makes the
    // function return 0. ASSERT_EQ cannot be used here because it needs a function that returns
    // void.
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mtim.tv_sec;
}

std::int64_t AccessedOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_atim.tv_sec;
}

// Holds the keys common to all kinds of change; callers add those that belong to their kind, such
// as "day" for a relative shift or "pattern" for a date from the name.
ordered_json TimestampMethod(const std::string& applyTo, const std::string& change) {
    return ordered_json{{"methodname", "timestamp"}, {"active", true}, {"applyto", applyTo}, {"change", change}};
}

ordered_json AbsoluteMethod(const std::string& applyTo, int y, int mo, int d, int h, int mi, int s) {
    ordered_json m = TimestampMethod(applyTo, "absolute");
    m["year"] = y;
    m["month"] = mo;
    m["day"] = d;
    m["hour"] = h;
    m["minute"] = mi;
    m["second"] = s;
    return m;
}

// Every TEST_P below runs once per row of kZones. The zone goes only into the environment of the
// started morvc, so the test process keeps its own, and times are compared as UTC seconds.
class TimestampE2E : public TConsoleTest, public ::testing::WithParamInterface<TZoneTimes> {
protected:
    void SetUp() override {
        In = Path("in");
        List = Path("list.morv");
        std::filesystem::create_directories(In);
    }
    TMorvcResult RunList(const std::vector<ordered_json>& methods, bool test = false) {
        WriteMethodList(List, methods);
        std::vector<std::string> args{"-e", List, "-p", In};
        // Unless a test asks for a test run, the times on disk are really changed.
        if (test) args.push_back("-v");
        return RunMorvc(args, DataHome(), root_.path(), {std::string("TZ=") + GetParam().Zone});
    }
    std::string In;
    std::string List;
};

TEST_P(TimestampE2E, AbsoluteTimeIsLocalTimeOfTheZone) {
    const TZoneTimes& z = GetParam();
    // One date in summer and one in winter: code that used a single fixed offset would miss one of
    // them in Berlin by 3600 seconds.
    struct {
        int month, day;
        std::int64_t expected;
    } cases[] = {{7, 1, z.Jul01_1200}, {1, 15, z.Jan15_1200}};
    for (const auto& c : cases) {
        Touch(In, {"a.txt", "b.txt"});
        // Both files start each round from a known time that differs from every expected one, so a
        // file that was not touched is noticed.
        SetTimes(In + "/a.txt", 1000000000, 1000000000);
        SetTimes(In + "/b.txt", 1000000000, 1000000000);
        const TMorvcResult r = RunList({AbsoluteMethod("accessed,modified", 2021, c.month, c.day, 12, 0, 0)});
        EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
        EXPECT_EQ(ListFolder(In), (std::vector<std::string>{"a.txt", "b.txt"}));
        for (const char* name : {"/a.txt", "/b.txt"}) {
            EXPECT_EQ(ModifiedOf(In + name), c.expected) << name << " month " << c.month;
            EXPECT_EQ(AccessedOf(In + name), c.expected) << name << " month " << c.month;
        }
    }
}

TEST_P(TimestampE2E, TestRunLeavesTheTimes) {
    Touch(In, {"a.txt"});
    // The two times differ by a second, so the check below cannot be met by the access time.
    SetTimes(In + "/a.txt", 1000000000, 1000000001);
    const TMorvcResult r = RunList({AbsoluteMethod("modified", 2021, 7, 1, 12, 0, 0)}, true);
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    EXPECT_EQ(ModifiedOf(In + "/a.txt"), 1000000001);
    EXPECT_TRUE(Journals().empty());
}

TEST_P(TimestampE2E, RelativeShiftCountsWallClockDays) {
    const TZoneTimes& z = GetParam();
    Touch(In, {"a.txt"});
    SetTimes(In + "/a.txt", z.Mar27_1200, z.Mar27_1200);
    ordered_json m = TimestampMethod("modified", "relative");
    // A day added as 86400 seconds would give 1616842800 + 86400 = 1616929200 in Berlin, which is
    // 13:00 local time. Expected is 1616925600, noon on the clock and 82800 seconds later.
    m["day"] = 1;
    const TMorvcResult r = RunList({m});
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    // across the start of summer time a day has 23 hours
    EXPECT_EQ(ModifiedOf(In + "/a.txt"), z.Mar28_1200);
}

TEST_P(TimestampE2E, DateFromTheNameAndAFailedItem) {
    const TZoneTimes& z = GetParam();
    Touch(In, {"IMG_2019-07-04.txt", "notes.txt"});
    SetTimes(In + "/IMG_2019-07-04.txt", z.May05_0830, z.May05_0830);
    SetTimes(In + "/notes.txt", z.May05_0830, z.May05_0830);
    ordered_json m = TimestampMethod("modified", "filenamepattern");
    // The pattern has to be found inside the name: "IMG_" in front of the date is not part of it.
    // In notes.txt it finds nothing.
    m["pattern"] = "<Year>-<Month>-<Day>";
    const TMorvcResult r = RunList({m});
    // the item without a date fails (118), so the run ends with exit code 3
    EXPECT_EQ(r.ExitCode, 3) << r.Out << r.Err;
    EXPECT_NE(r.Out.find("notes.txt"), std::string::npos);
    // the time of day stays, the date comes from the name
    EXPECT_EQ(ModifiedOf(In + "/IMG_2019-07-04.txt"), z.Jul04_0830);
    // The failed item must keep the time it had before the run.
    EXPECT_EQ(ModifiedOf(In + "/notes.txt"), z.May05_0830);
    EXPECT_EQ(ListFolder(In), (std::vector<std::string>{"IMG_2019-07-04.txt", "notes.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Zones, TimestampE2E, ::testing::ValuesIn(kZones),
                         [](const ::testing::TestParamInfo<TZoneTimes>& info) {
                             // The names are set by hand because gtest does not accept the slash
                             // of "Europe/Berlin" in a test name. Index 0 has to stay UTC, and a
                             // third row in kZones would need a name of its own, since names must
                             // be unique.
                             return info.index == 0 ? std::string("UTC") : std::string("Berlin");
                         });

// Years before 1900: tmpfs keeps them; ext4 keeps nothing before 1901-12-13, and what it
// stored instead is reported.
TEST(TimestampEarlyYears, AreSetOrReportedWithTheStoredDate) {
    TempDir shm("/dev/shm");
    TempDir data;
    const std::string list = shm / "list.morv";
    // Both times are set in one run by two methods, each naming the time it applies to, so neither
    // may overwrite the other's result.
    WriteMethodList(list, {AbsoluteMethod("modified", 1, 1, 1, 0, 0, 0), AbsoluteMethod("accessed", 1850, 6, 1, 12, 0, 0)});
    Touch(shm.path(), {"a.txt"});
    TMorvcResult r = RunMorvc({"-e", list, "-f", shm / "a.txt"}, data.path(), shm.path(), {"TZ=UTC"});
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    EXPECT_EQ(ModifiedOf(shm / "a.txt"), -62135596800);  // 0001-01-01 00:00:00 UTC
    EXPECT_EQ(AccessedOf(shm / "a.txt"), -3773736000);   // 1850-06-01 12:00:00 UTC

    TempDir disk;
    struct statfs fs {};
    // 0xEF53 is the magic number of the ext file systems. On others the test is reported as
    // skipped, but only after the tmpfs checks above have run.
    if (statfs(disk.path().c_str(), &fs) != 0 || fs.f_type != 0xEF53) GTEST_SKIP() << "the temporary folder is not ext4";
    Touch(disk.path(), {"b.txt"});
    // Starts from a time ext4 can store, so the early date can only come from morvc's attempt.
    SetTimes(disk / "b.txt", 1000000000, 1000000000);
    r = RunMorvc({"-e", list, "-f", disk / "b.txt"}, data.path(), disk.path(), {"TZ=UTC"});
    EXPECT_EQ(r.ExitCode, 3) << r.Out << r.Err;
    ASSERT_EQ(r.ResultLines().size(), 1u) << r.Out;
    // 1901-12-13 is where signed 32-bit seconds end: -2147483648 is 20:45:52 UTC on that day. Both
    // requested dates lie before it. The compared text stops after the date, so the time of day in
    // the message stays open.
    EXPECT_NE(r.ResultLines()[0].find("Unknown error: Could not change timestamp: the file system stored 1901-12-13 "),
              std::string::npos)
        << r.ResultLines()[0];
}

}  // namespace
