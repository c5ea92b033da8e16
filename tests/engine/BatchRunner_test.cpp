/*
 * Runs whole rename, move and copy batches on real files in temporary folders, then checks item
 * statuses, file contents and the undo journal. A test lists files in a fixture, maps old names to
 * new ones, calls Run with true for a test run or false for a real one, and reads the results
 * back. The order in which files are listed is the order in which they are handled, and many
 * expectations rest on it. A runner subclass logs the callbacks and lets a test step in between
 * two items. Later tests hook file system calls or block the journal folders to force failures at
 * a chosen moment.
 */
#include "BatchRunner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "FsHooks.h"
#include "ItemStatus.h"
#include "JsonUtil.h"
#include "PlatformUtils.h"
#include "StuffDates.h"
#include "StuffScan.h"
#include "RunnerTestUtil.h"
#include "UndoList.h"

using namespace morv;
using morvtest::TBatchFixture;
using morvtest::TRunnerEnv;

namespace {

// Records the hooks; OnItem runs inside ItemProcessed.
class TRecordingRunner : public TBatchRunner {
public:
    // Holds one entry per callback in call order, so a test can compare a whole run at once, for
    // example started, item a, ended.
    std::vector<std::string> Events;
    // Empty unless a test sets it. It runs after the item's rename and before the next item's, so
    // it can change the folder in mid-batch, and an exception thrown here leaves through Run.
    std::function<void(TRenInfo&)> OnItem;
    // Both answers default to true, so a run passes the questions unless a test declines one.
    bool AnswerContinue = true;
    bool AnswerExtension = true;

protected:
    void BatchStarted() override { Events.push_back("started"); }
    void BatchEnded() override { Events.push_back("ended"); }
    // The text uses the item's old name: a file a renamed to a2 is logged as "item a". The event
    // is stored before OnItem runs, so it is there even if OnItem throws.
    void ItemProcessed(TRenInfo& item) override {
        Events.push_back(std::string("item ").append(item.Name()).append(item.Extension()));
        if (OnItem) OnItem(item);
    }
    // The question is logged before it is answered, so Events shows it for a declined run too.
    bool ConfirmExtensionChange() override {
        Events.push_back("confirm extension");
        return AnswerExtension;
    }
    bool ConfirmContinueWithErrors() override {
        Events.push_back("confirm errors");
        return AnswerContinue;
    }
};

using TFixture = TBatchFixture<TRecordingRunner>;

class BatchRunnerTest : public ::testing::Test {
protected:
    // As a member it is built before the test body starts and destroyed after it ends, so it
    // outlives the fixtures that the body creates.
    TRunnerEnv env;
};

// ---- Checks of one new name ---------------------------------------------------------

struct NameCheckCase {
    // The whole new name for a.txt, extension included.
    std::string newName;
    ItemStatus status;
    std::string onDisk;  // the name the file has afterwards
};

class NameCheckTest : public ::testing::TestWithParam<NameCheckCase> {
protected:
    TRunnerEnv env;
};

TEST_P(NameCheckTest, RealRun) {
    const NameCheckCase& c = GetParam();
    TFixture f;
    f.AddFile("a.txt", "content");
    f.Rename("a.txt", c.newName);
    f.runner.Run(false);
    EXPECT_EQ(f.Item(0).ErrorCode, c.status) << c.newName;
    EXPECT_EQ(f.Content(c.onDisk), "content") << c.newName;
    EXPECT_EQ(f.runner.ErrorCount, IsStatusOk(c.status) ? 0 : 1);
    // Rows that rename must also leave no old entry. The row A.txt needs a file system that tells
    // case apart, since otherwise a.txt would still be found.
    if (c.onDisk != "a.txt") {
        EXPECT_FALSE(f.Has("a.txt"));
    }
}

const std::string kE = "\xC3\xA9";  // é: 2 bytes, one UTF-16 unit

// Zero or a negative n gives an empty string. The length counts bytes: 125 copies of kE are 250
// bytes.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The length rows sit on both sides of the limit. With x, 251 + 4 = 255 bytes passes and 252 + 4 =
// 256 fails. With the two-byte letter, 125 * 2 + 4 = 254 passes and 126 * 2 + 4 = 256 fails, so
// counting characters instead of bytes would let the last one through.
INSTANTIATE_TEST_SUITE_P(
    Table, NameCheckTest,
    ::testing::Values(
        NameCheckCase{"b.txt", stOk, "b.txt"},
        NameCheckCase{"", stNoFilename, "a.txt"},
        NameCheckCase{"...", stNoFilename, "a.txt"},
        NameCheckCase{"a:b.txt", stInvalidChars, "a.txt"},
        NameCheckCase{"a|b.txt", stInvalidChars, "a.txt"},
        // dots that end the name and control characters are cleaned away
        NameCheckCase{"x.txt...", stOk, "x.txt"},
        NameCheckCase{"x\t.txt", stOk, "x.txt"},
        // 255 bytes is the limit of the file system
        NameCheckCase{Repeat("x", 251) + ".txt", stOk, Repeat("x", 251) + ".txt"},
        NameCheckCase{Repeat("x", 252) + ".txt", stNameTooLong, "a.txt"},
        NameCheckCase{Repeat(kE, 125) + ".txt", stOk, Repeat(kE, 125) + ".txt"},
        // 256 bytes but only 130 UTF-16 units: still too long here
        NameCheckCase{Repeat(kE, 126) + ".txt", stNameTooLong, "a.txt"},
        // extension changes count as OK; case alone and no extension are no change
        NameCheckCase{"a.png", stExtensionChanged, "a.png"},
        NameCheckCase{"a.TXT", stOk, "a.TXT"},
        NameCheckCase{"A.txt", stOk, "A.txt"},
        NameCheckCase{"a", stOk, "a"}));

// ---- Clashes ----------------------------------------------------------------------

TEST_F(BatchRunnerTest, ChainSucceedsWhenTheFreedNameComesFirst) {
    TFixture f;
    // Items are handled in the order of the AddFile calls. The Rename calls only fill the map, so
    // their order has no effect: b moves to c first, and a then finds b free.
    f.AddFile("b", "B");
    f.AddFile("a", "A");
    f.Rename("a", "b");
    f.Rename("b", "c");
    f.runner.Run(false);
    EXPECT_EQ(f.Item(0).ErrorCode, stOk);
    EXPECT_EQ(f.Item(1).ErrorCode, stOk);
    EXPECT_EQ(f.Content("c"), "B");
    EXPECT_EQ(f.Content("b"), "A");
    EXPECT_FALSE(f.Has("a"));
}

// When a is handled, b is still on disk, so a fails. b then moves to c and its name becomes free,
// but a is not tried again, which is why no b exists at the end.
TEST_F(BatchRunnerTest, ChainInTheOtherOrderFailsTheBlockedItem) {
    TFixture f;
    f.AddFile("a", "A");
    f.AddFile("b", "B");
    f.Rename("a", "b");
    f.Rename("b", "c");
    f.runner.Run(false);
    EXPECT_EQ(f.Item(0).ErrorCode, stFileExists);
    EXPECT_EQ(f.Item(1).ErrorCode, stOk);
    EXPECT_EQ(f.Content("a"), "A");
    EXPECT_EQ(f.Content("c"), "B");
    EXPECT_FALSE(f.Has("b"));
    EXPECT_EQ(f.runner.ErrorCount, 1);
    EXPECT_EQ(f.runner.OkCount, 1);
}

// No temporary name is used to resolve a swap. a is blocked by b, and because a therefore stays, b
// is blocked by a as well.
TEST_F(BatchRunnerTest, SwapFailsBothAndKeepsBoth) {
    TFixture f;
    f.AddFile("a", "A");
    f.AddFile("b", "B");
    f.Rename("a", "b");
    f.Rename("b", "a");
    f.runner.Run(false);
    EXPECT_EQ(f.Item(0).ErrorCode, stFileExists);
    EXPECT_EQ(f.Item(1).ErrorCode, stFileExists);
    EXPECT_EQ(f.Content("a"), "A");
    EXPECT_EQ(f.Content("b"), "B");
}

// A clash between two targets fails both items instead of letting the first one win. The third
// item has no new name and still counts as OK.
TEST_F(BatchRunnerTest, TwoItemsToOneNameBothFailUnderFail) {
    TFixture f;
    f.AddFile("a", "A");
    f.AddFile("b", "B");
    f.AddFile("c", "C");
    f.Rename("a", "x");
    f.Rename("b", "x");
    f.runner.Run(false);
    EXPECT_EQ(f.Item(0).ErrorCode, stPossibleDuplicate);
    EXPECT_EQ(f.Item(1).ErrorCode, stPossibleDuplicate);
    EXPECT_EQ(f.Item(2).ErrorCode, stOk);
    EXPECT_FALSE(f.Has("x"));
    // Counts are stored at the status minus 100, so slot 0 holds the stOk items, here only c.
    EXPECT_EQ(f.runner.StatusCounts[stPossibleDuplicate - 100], 2);
    EXPECT_EQ(f.runner.StatusCounts[0], 1);
}

// Targets are compared with their case, so X.txt and x.txt do not clash. This holds only where the
// file system keeps the two apart.
TEST_F(BatchRunnerTest, NamesThatDifferInCaseAreTwoTargets) {
    TFixture f;
    f.AddFile("a.txt", "A");
    f.AddFile("b.txt", "B");
    f.Rename("a.txt", "X.txt");
    f.Rename("b.txt", "x.txt");
    f.runner.Run(false);
    EXPECT_EQ(f.Item(0).ErrorCode, stOk);
    EXPECT_EQ(f.Item(1).ErrorCode, stOk);
    EXPECT_EQ(f.Content("X.txt"), "A");
    EXPECT_EQ(f.Content("x.txt"), "B");
}

// The lookups of items by name must respect case as well: if photo.jpg and PHOTO.jpg were mixed
// up, the contents would end under each other's new names.
TEST_F(BatchRunnerTest, CaseVariantsAreTwoItems) {
    TFixture f;
    f.AddFile("photo.jpg", "lower");
    f.AddFile("PHOTO.jpg", "upper");
    f.AddFile("other.jpg", "other");
    f.Rename("photo.jpg", "photo_1.jpg");
    f.Rename("PHOTO.jpg", "PHOTO_1.jpg");
    f.Rename("other.jpg", "Photo.jpg");  // a third spelling, free on this file system
    f.runner.Run(false);
    EXPECT_EQ(f.runner.ErrorCount, 0);
    EXPECT_EQ(f.Content("photo_1.jpg"), "lower");
    EXPECT_EQ(f.Content("PHOTO_1.jpg"), "upper");
    EXPECT_EQ(f.Content("Photo.jpg"), "other");
}

// The clash is reported on both items, even on the one that does not change its name. The status
// is stPossibleDuplicate because the name's holder is in the batch; a holder outside it gives
// stFileExists.
TEST_F(BatchRunnerTest, ItemThatKeepsItsPlaceClashesWithACaseVariant) {
    TFixture f;
    f.AddFile("photo.jpg", "lower");
    f.AddFile("PHOTO.jpg", "upper");
    f.Rename("photo.jpg", "PHOTO.jpg");  // the other item keeps that name
    f.runner.Run(false);
    EXPECT_EQ(f.Item(0).ErrorCode, stPossibleDuplicate);
    EXPECT_EQ(f.Item(1).ErrorCode, stPossibleDuplicate);
    EXPECT_EQ(f.Content("photo.jpg"), "lower");
    EXPECT_EQ(f.Content("PHOTO.jpg"), "upper");
}

// An entry that is not an item can't move away during the batch, so its name stays taken whatever
// the order.
TEST_F(BatchRunnerTest, TargetThatExistsOutsideTheBatch) {
    TFixture f;
    f.AddFile("a", "A");
    f.AddOutsider("taken", "outside");
    f.Rename("a", "taken");
    f.runner.Run(false);
    EXPECT_EQ(f.Item(0).ErrorCode, stFileExists);
    EXPECT_EQ(f.Content("taken"), "outside");
    EXPECT_EQ(f.Content("a"), "A");
}

TEST_F(BatchRunnerTest, TargetThatIsAFolderCountsAsTaken) {
    TFixture f;
    f.AddFile("a", "A");
    // The folder is made on disk but not listed as an item, so only a look at the disk can find
    // it.
    std::filesystem::create_directory(f.Path("dir"));
    f.Rename("a", "dir");
    f.runner.Run(false);
    EXPECT_EQ(f.Item(0).ErrorCode, stFileExists);
    EXPECT_EQ(f.Content("a"), "A");
}

TEST_F(BatchRunnerTest, ManyTargetsInOneFolder) {
    // Enough targets in one folder that the checks read the folder once.
    TFixture f;
    // Names such as f099 need five bytes with the final zero, so 16 is ample.
    char from[16], to[16];
    for (int i = 0; i < 100; ++i) {
        std::snprintf(from, sizeof from, "f%03d", i);
        std::snprintf(to, sizeof to, "g%03d", i);
        f.AddFile(from, from);
        f.Rename(from, to);
    }
    f.AddOutsider("g010", "outside 10");
    f.AddOutsider("g020", "outside 20");
    f.AddOutsider("G030", "other spelling");
    f.AddOutsider(".g040", "hidden");  // not an item, there all the same
    // A second Rename for a file replaces the mapping from the loop, so f040 now aims at .g040 and
    // no longer at g040.
    f.Rename("f040", ".g040");
    f.Rename("f050", "f049");  // freed by the earlier item
    f.Rename("f060", "f061");  // still there when f060 is checked
    f.runner.Run(false);
    for (int i = 0; i < 100; ++i) {
        // Items 10 and 20 meet outsiders, 40 meets the hidden file, and 60 meets f061, which is
        // handled later. Item 30 passes because G030 differs in case, and item 50 passes because
        // item 49 has already left f049.
        const ItemStatus expected = (i == 10 || i == 20 || i == 40 || i == 60) ? stFileExists : stOk;
        EXPECT_EQ(f.Item(i).ErrorCode, expected) << i;
    }
    EXPECT_EQ(f.Content("g010"), "outside 10");
    EXPECT_EQ(f.Content("f010"), "f010");
    EXPECT_EQ(f.Content("g030"), "f030");
    EXPECT_EQ(f.Content("G030"), "other spelling");
    EXPECT_EQ(f.Content("f049"), "f050");
    EXPECT_EQ(f.Content("f060"), "f060");
    EXPECT_EQ(f.Content(".g040"), "hidden");
    EXPECT_EQ(f.runner.ErrorCount, 4);
}

TEST_F(BatchRunnerTest, ScanListingStandsForTheFolderOnce) {
    // What a scan of the folder saw decides the targets there: hidden entries and folders
    // count as taken. A file that came after the scan is still never replaced.
    TFixture f;
    f.AddFile("a", "A");
    f.AddFile("b", "B");
    f.AddFile("c", "C");
    f.AddFile("d", "D");
    f.AddOutsider(".a2", "hidden");
    std::filesystem::create_directory(f.Path("b2"));
    f.Rename("a", ".a2");
    f.Rename("b", "b2");
    f.Rename("c", "c2");
    f.Rename("d", "d2");
    TGatheredFiles gathered;
    // The scan must come after the entries .a2 and b2 are made and before c2 is, so the listing
    // knows the first two and not the third.
    GatherFilesInFolder(f.Folder(), false, gathered, {"*"});
    ASSERT_EQ(gathered.Listings.size(), 1u);
    EXPECT_EQ(gathered.Listings[0].Folder, f.Folder());
    f.runner.FolderListings = std::move(gathered.Listings);
    f.AddOutsider("c2", "came later");
    f.runner.Run(false);
    // Run uses the listings up, so a later run can't judge its targets by an outdated view of the
    // folder.
    EXPECT_TRUE(f.runner.FolderListings.empty());
    EXPECT_EQ(f.Item(0).ErrorCode, stFileExists);
    EXPECT_EQ(f.Item(1).ErrorCode, stFileExists);
    // The listing said c2 was free: the rename itself refused.
    EXPECT_EQ(f.Item(2).ErrorCode, stFileExists);
    // A refusal by the rename itself ends in the same plain status as one by the checks, with no
    // extra system text on the item.
    EXPECT_EQ(f.Item(2).ErrorMessage(), "");
    EXPECT_EQ(f.Item(3).ErrorCode, stOk);
    EXPECT_EQ(f.Content(".a2"), "hidden");
    EXPECT_EQ(f.Content("a"), "A");
    EXPECT_EQ(f.Content("c2"), "came later");
    EXPECT_EQ(f.Content("c"), "C");
    EXPECT_EQ(f.Content("d2"), "D");
}

// With the rule, y would get p_001, which x already has, so y fails and stays. z gets the next
// number and becomes p_002.
TEST_F(BatchRunnerTest, RuleNameMeetingAnEarlierUniqueNameIsADuplicate) {
    // p_001 is unique before the rule runs; the rule then gives the later clash the same name.
    TFixture f;
    f.SetRule("append_number");
    f.AddFile("x", "X");
    f.AddFile("y", "Y");
    f.AddFile("z", "Z");
    f.Rename("x", "p_001");
    f.Rename("y", "p");
    f.Rename("z", "p");
    f.runner.Run(false);
    EXPECT_EQ(f.Item(0).ErrorCode, stOk);
    EXPECT_EQ(f.Item(1).ErrorCode, stPossibleDuplicate);
    EXPECT_EQ(f.Item(2).ErrorCode, stOkCollisionRule);
    EXPECT_EQ(f.Content("p_001"), "X");
    EXPECT_EQ(f.Content("p_002"), "Z");
    EXPECT_EQ(f.Content("y"), "Y");
}

// Of two items with the target x, the first gets it and the second is skipped. The skipped one
// counts as OK, but nothing moved, so it must not appear in the journal.
TEST_F(BatchRunnerTest, IgnoredItemIsCountedOkAndNotTouched) {
    TFixture f;
    f.SetRule("ignore");
    f.AddFile("a", "A");
    f.AddFile("b", "B");
    f.Rename("a", "x");
    f.Rename("b", "x");
    f.runner.Run(false);
    EXPECT_EQ(f.Item(0).ErrorCode, stOk);
    EXPECT_EQ(f.Item(1).ErrorCode, stIgnoreOnDuplicate);
    EXPECT_EQ(f.runner.OkCount, 2);
    EXPECT_EQ(f.runner.ErrorCount, 0);
    EXPECT_EQ(f.Content("x"), "A");
    EXPECT_EQ(f.Content("b"), "B");
    TUndoList undo;
    undo.LoadFromFile(f.runner.JournalFileName);
    EXPECT_EQ(undo.Count(), 1);
}

// A POSIX rename between two hard links of one file does nothing and reports success. A runner
// that trusted that result would call the item done while a still stood there.
TEST_F(BatchRunnerTest, SecondHardLinkAsTargetIsTaken) {
    // b is another name of the file a: a rename onto it is a rename onto an existing entry,
    // unless b is an item renamed away before a.
    struct Case {
        const char* what;
        bool bIsItem, bFirst;
        ItemStatus a;
    };
    for (const Case& c : {Case{"b not an item", false, false, stFileExists}, Case{"b an item after a", true, false, stFileExists},
                          Case{"b an item before a", true, true, stOk}}) {
        TFixture f;
        morvtest::WriteFile(f.Path("a"), "shared");
        ASSERT_EQ(::link(f.Path("a").c_str(), f.Path("b").c_str()), 0);
        // AddFile without content lists the file as it is on disk, so the shared content survives.
        // Calling it before or after the one for a sets which item is handled first.
        if (c.bIsItem && c.bFirst) f.AddFile("b");
        // The reference is used after b may have been added behind it, so items must keep their
        // address when the list grows.
        TRenInfo& a = f.AddFile("a");
        if (c.bIsItem && !c.bFirst) f.AddFile("b");
        f.Rename("a", "b");
        // Where b is not an item, this mapping has no effect.
        f.Rename("b", "c");
        // The test run must foretell the status of the real run. It changes nothing, so the real
        // run starts from the same two links.
        f.runner.Run(true);
        EXPECT_EQ(a.ErrorCode, c.a) << c.what;
        f.runner.Run(false);
        EXPECT_EQ(a.ErrorCode, c.a) << c.what;
        EXPECT_EQ(f.Content(c.a == stOk ? "b" : "a"), "shared") << c.what;
        if (c.bIsItem) {
            EXPECT_EQ(f.Content("c"), "shared") << c.what;
        } else {
            EXPECT_EQ(f.Content("b"), "shared") << c.what;
        }
    }
}

// The check must look at the link itself and not at what it points to. Following the dangling link
// would find nothing and make the name seem free, and the rename would then replace the link.
TEST_F(BatchRunnerTest, TargetThatIsALinkCountsAsTaken) {
    TFixture f;
    f.AddFile("a", "A");
    f.AddFile("b", "B");
    f.AddFile("c", "C");
    f.AddOutsider("real", "R");
    std::filesystem::create_directory(f.Path("dir"));
    // The link texts are relative, so they are resolved from the folder that holds the links.
    ASSERT_EQ(::symlink("real", f.Path("to-file").c_str()), 0);
    ASSERT_EQ(::symlink("dir", f.Path("to-folder").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", f.Path("dangling").c_str()), 0);
    f.Rename("a", "to-file");
    f.Rename("b", "to-folder");
    f.Rename("c", "dangling");
    f.runner.Run(false);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(f.Item(i).ErrorCode, stFileExists) << i;
    EXPECT_EQ(f.Content("a"), "A");
    EXPECT_EQ(f.Content("real"), "R");
    // An empty folder shows that b was not moved into it through the link.
    EXPECT_TRUE(std::filesystem::is_empty(f.Path("dir")));
    EXPECT_TRUE(std::filesystem::is_symlink(f.Path("dangling")));
}

// ---- Items, pairs, overrides, folders -----------------------------------------------

TEST_F(BatchRunnerTest, UncheckedItemIsLeftAloneAndNotReported) {
    TFixture f;
    f.AddFile("a", "A");
    f.AddFile("b", "B").Checked = false;
    f.Rename("a", "a2");
    f.Rename("b", "b2");
    f.runner.Run(false);
    // b is missing from the events, and OkCount is 1, so an unchecked item is neither handled nor
    // counted.
    EXPECT_EQ(f.runner.Events, (std::vector<std::string>{"started", "item a", "ended"}));
    EXPECT_EQ(f.runner.OkCount, 1);
    EXPECT_EQ(f.Content("b"), "B");
    EXPECT_EQ(f.Content("a2"), "A");
}

// b stands first and has a new name, as in the chain that succeeds. Being unchecked it stays where
// it is, so a finds its target taken.
TEST_F(BatchRunnerTest, UncheckedItemDoesNotFreeItsName) {
    TFixture f;
    f.AddFile("b", "B").Checked = false;
    f.AddFile("a", "A");
    f.Rename("b", "c");
    f.Rename("a", "b");
    f.runner.Run(false);
    EXPECT_EQ(f.Item(1).ErrorCode, stFileExists);
    EXPECT_EQ(f.Content("b"), "B");
    EXPECT_EQ(f.Content("a"), "A");
}

TEST_F(BatchRunnerTest, TestRunChangesNothingAndReportsEveryCheckedItem) {
    TFixture f;
    f.AddFile("a", "A");
    f.AddFile("b", "B");
    f.Rename("a", "a.png");
    f.Rename("b", "x");
    f.runner.Run(true);
    // a.png changes the extension, yet no question is logged: a test run reports the status
    // without asking. It leaves no journal either.
    EXPECT_EQ(f.runner.Events, (std::vector<std::string>{"started", "item a", "item b", "ended"}));
    EXPECT_EQ(f.Item(0).ErrorCode, stExtensionChanged);
    EXPECT_TRUE(f.Has("a"));
    EXPECT_FALSE(f.Has("x"));
    EXPECT_TRUE(env.Journals().empty());
    EXPECT_TRUE(f.runner.JournalFileName.empty());
}

TEST_F(BatchRunnerTest, ItemWhoseFileIsGoneCannotBeFound) {
    // A test run says what the real run will meet; neither touches the other items' fate.
    for (const bool test : {true, false}) {
        SCOPED_TRACE(test ? "test run" : "real run");
        TFixture f;
        f.AddFile("a", "A");
        f.AddFile("b", "B");
        // This path was never created, while b below is removed after it was listed. Both ways of
        // missing a source must end in the same status.
        f.AddItem(f.Path("never there"), true);
        f.Rename("a", "a2");
        f.Rename("b", "b2");
        f.Rename("never there", "c2");
        std::filesystem::remove(f.Path("b"));
        f.runner.Run(test);
        EXPECT_EQ(f.Item(0).ErrorCode, stOk);
        for (int i : {1, 2}) {
            EXPECT_EQ(f.Item(i).ErrorCode, stSourceNotFound) << i;
            EXPECT_EQ(f.Item(i).GetErrorText(), "Cannot find source file") << i;
        }
        EXPECT_EQ(f.runner.ErrorCount, 2);
        // a2 exists only after the real run, so the two missing sources do not stop the healthy
        // item.
        EXPECT_EQ(f.Has("a2"), !test);
        EXPECT_FALSE(f.Has("b2"));
        EXPECT_FALSE(f.Has("c2"));
    }
}

TEST_F(BatchRunnerTest, ConfirmationsOfARealRun) {
    {
        TFixture f;
        f.AddFile("a", "A");
        f.Rename("a", "a.png");
        f.runner.AnswerExtension = false;
        f.runner.Run(false);
        // A declined question ends the run at once: no item is reported and not even "ended" is
        // logged.
        EXPECT_EQ(f.runner.Events, (std::vector<std::string>{"started", "confirm extension"}));
        EXPECT_TRUE(f.Has("a"));
    }
    {
        TFixture f;
        f.AddFile("a", "A");
        f.AddFile("b", "B");
        f.Rename("a", "x:y");
        f.Rename("b", "c");
        f.runner.AnswerContinue = false;
        f.runner.Run(false);
        EXPECT_EQ(f.runner.Events, (std::vector<std::string>{"started", "confirm errors"}));
        EXPECT_TRUE(f.Has("b"));
        // The invalid name x:y is counted before the question is asked, so the count is there
        // although nothing was renamed, not even the valid item b.
        EXPECT_EQ(f.runner.ErrorCount, 1);
    }
    // Both questions come before a journal is made, so a declined run leaves none behind.
    EXPECT_TRUE(env.Journals().empty());
}

// The follower stands first in the list, and still the mp4 is the head. The wav takes holiday from
// the head's new name and keeps its own extension.
TEST_F(BatchRunnerTest, PairFollowerTakesTheHeadsName) {
    TFixture f;
    f.AddFile("clip.wav", "audio");
    f.AddFile("clip.mp4", "video");
    f.Rename("clip.mp4", "holiday.mp4");
    f.Rename("clip.wav", "never.wav");  // the follower is not given to the methods
    f.runner.Run(false);
    EXPECT_EQ(f.Item(0).ErrorCode, stOkFilePair);
    EXPECT_EQ(f.Item(0).NewName, "holiday.wav");
    EXPECT_EQ(f.Content("holiday.wav"), "audio");
    EXPECT_EQ(f.Content("holiday.mp4"), "video");
    EXPECT_EQ(f.Item(1).PairGroup, nullptr);  // cleared at the end
}

// With this setting off, the wav keeps its name and reports plain stOk instead of stOkFilePair.
TEST_F(BatchRunnerTest, PairFollowerWithoutPairRenaming) {
    Config().RenamePairRename = false;
    TFixture f;
    f.AddFile("clip.wav", "audio");
    f.AddFile("clip.mp4", "video");
    f.Rename("clip.mp4", "holiday.mp4");
    f.runner.Run(false);
    EXPECT_EQ(f.Item(0).ErrorCode, stOk);
    EXPECT_EQ(f.Content("clip.wav"), "audio");
}

// The override beats the mapped name but is still cleaned like any other name: the dot at the end
// of "mine.txt." is dropped.
TEST_F(BatchRunnerTest, NameOverrideWins) {
    TFixture f;
    f.AddFile("a.txt", "A").SetNewNameOverride("mine.txt.");
    f.Rename("a.txt", "other.txt");
    f.runner.Run(false);
    EXPECT_EQ(f.Item(0).ErrorCode, stOkNameOverride);
    EXPECT_EQ(f.Content("mine.txt"), "A");
}

TEST_F(BatchRunnerTest, FolderItemsAreRenamed) {
    TFixture f;
    f.AddFolder("old");
    morvtest::WriteFile(f.Path("old/inside"), "in");
    f.Rename("old", "new.d");
    f.runner.Run(false);
    EXPECT_EQ(f.Item(0).ErrorCode, stOk);  // no extension check for folders
    EXPECT_EQ(f.Content("new.d/inside"), "in");
    // The journal records that its entries are folders, not files.
    TUndoList undo;
    undo.LoadFromFile(f.runner.JournalFileName);
    EXPECT_EQ(undo.UndoType, TUndoType::utFolders);
}

// Renaming album first would break the stored path album/disc. The order is therefore cd, then
// disc, then album. album-2 begins with the same letters as album but is not inside it, so a plain
// prefix comparison of the paths would wrongly treat it as nested.
TEST_F(BatchRunnerTest, NestedFoldersAreAllRenamedAndRevertInOrder) {
    // Outer folders stand first in the list; the ones inside are renamed before them.
    TFixture f;
    f.AddFolder("album");
    f.AddFolder("album/disc");
    f.AddFolder("other");
    f.AddFolder("album/disc/cd");
    f.AddFolder("album-2");
    morvtest::WriteFile(f.Path("album/disc/cd/track"), "t");
    f.Rename("album", "Album 2020");
    f.Rename("disc", "Disc 1");
    f.Rename("cd", "CD");
    f.Rename("other", "Other");
    f.Rename("album-2", "Album 2021");
    f.runner.Run(false);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(f.Item(i).ErrorCode, stOk) << f.Item(i).Filename << ": " << f.Item(i).GetErrorText();
    EXPECT_EQ(f.Content("Album 2020/Disc 1/CD/track"), "t");
    EXPECT_TRUE(f.Has("Other"));
    EXPECT_TRUE(f.Has("Album 2021"));
    TUndoList undo;
    undo.LoadFromFile(f.runner.JournalFileName);
    ASSERT_EQ(undo.Count(), 5);
    // The old path album/disc/cd exists again only if the three nested renames are all undone.
    const TUndoRevertResult back = RevertUndoList(undo);
    EXPECT_EQ(back.Reverted, 5) << (back.Errors.empty() ? std::string() : back.Errors[0]);
    EXPECT_EQ(f.Content("album/disc/cd/track"), "t");
    for (const char* name : {"other", "album-2"}) EXPECT_TRUE(f.Has(name)) << name;
}

TEST_F(BatchRunnerTest, FolderToAnotherFileSystemIsRefused) {
    struct stat shm, tmp;
    morvtest::TempDir disk;
    // The device numbers show whether the two folders are on different file systems. On a machine
    // where they are not, the test can't create its situation and is skipped.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(disk.path().c_str(), &tmp) != 0 || shm.st_dev == tmp.st_dev)
        GTEST_SKIP() << "needs /dev/shm and the temporary folder on two file systems";
    // The fixture works inside disk, so the folder to move is on the device that was just
    // compared.
    TFixture f(disk.path().c_str());
    f.AddFolder("photos");
    morvtest::TempDir target("/dev/shm");
    f.runner.BatchMode = TBatchMode::bmMove;
    f.outputFolder.OutputFolder = target.path() + "/sub";
    f.runner.Run(false);
    // A rename can't cross file systems. The folder is refused with a status of its own and stays
    // whole at its old place.
    EXPECT_EQ(f.Item(0).ErrorCode, stFolderOtherDrive);
    EXPECT_TRUE(std::filesystem::is_directory(f.Path("photos")));
}

TEST_F(BatchRunnerTest, NewDatesAreWrittenInRealRunsOnly) {
    // Declared before the fixture because the runner keeps a pointer to it in Methods.
    struct TDateMethod : morvtest::TMapMethod {
        void Apply(TBatchList& items, bool) override {
            for (int i = 0; i < items.Count(); ++i) items.GetItem(i)->SetNewModifiedDate(EncodeDateTime(2001, 2, 3, 4, 5, 6, 0));
        }
    } dates;
    TFixture f;
    f.AddFile("clip.mp4", "video");
    f.AddFile("clip.srt", "text");
    f.runner.Methods = {&dates, &f.map};
    f.Rename("clip.mp4", "film.mp4");
    // The lambda returns a value, so it can use EXPECT but not ASSERT, which needs a function
    // returning void.
    auto modified = [&](const std::string& rel) {
        TPlatformFileInfo info;
        EXPECT_TRUE(TPlatformUtils::GetFileInfo(f.Path(rel), info)) << rel;
        return info.Modified;
    };
    const TDateTime wanted = EncodeDateTime(2001, 2, 3, 4, 5, 6, 0);
    f.runner.Run(true);
    // The file was made a moment ago, so its date is far from 2001 as long as the test run writes
    // nothing. This must be checked first, since the real run takes the name clip.mp4 away.
    EXPECT_GT(std::fabs(modified("clip.mp4") - wanted), 1.0);
    f.runner.Run(false);
    ASSERT_EQ(f.runner.ErrorCount, 0);
    EXPECT_NEAR(modified("film.mp4"), wanted, 1e-6);
    EXPECT_NEAR(modified("film.srt"), wanted, 1e-6);  // the follower takes the head's new date
}

// The target would be photos/sub/photos, which lies inside the folder being moved. The test run
// already reports it, and the real run stops before creating photos/sub.
TEST_F(BatchRunnerTest, FolderIntoItselfFailsWithAMessageAndMakesNothing) {
    TFixture f;
    f.AddFolder("photos");
    morvtest::WriteFile(f.Path("photos/a.jpg"), "jpeg");
    f.runner.BatchMode = TBatchMode::bmMove;
    f.outputFolder.OutputFolder = "photos/sub";
    f.runner.Run(true);
    EXPECT_EQ(f.Item(0).ErrorCode, stUnknownError);
    EXPECT_EQ(f.Item(0).ErrorMessage(), "Cannot move a folder into itself");
    f.runner.Run(false);
    EXPECT_EQ(f.Item(0).ErrorCode, stUnknownError);
    EXPECT_EQ(f.Item(0).ErrorMessage(), "Cannot move a folder into itself");
    EXPECT_EQ(f.Content("photos/a.jpg"), "jpeg");
    EXPECT_FALSE(f.Has("photos/sub"));
}

TEST_F(BatchRunnerTest, MoveOntoItselfThroughAnotherSpelling) {
    // The output folder is the items' own folder, named through a link and with "./": the
    // files are already there.
    TFixture f;
    f.AddFile("a.txt", "A");
    morvtest::TempDir links;
    ASSERT_EQ(::symlink(f.Folder().c_str(), (links.path() + "/alias").c_str()), 0);
    f.runner.BatchMode = TBatchMode::bmMove;
    // Neither spelling equals the item's folder as text, so the runner has to find out that both
    // name the same place. Otherwise the item's own file would look like a taken target.
    for (const std::string& folder : {links.path() + "/alias", f.Folder() + "/./"}) {
        f.outputFolder.OutputFolder = folder;
        f.runner.Run(false);
        EXPECT_EQ(f.Item(0).ErrorCode, stOk) << folder << ": " << f.Item(0).ErrorMessage();
        EXPECT_EQ(f.Content("a.txt"), "A") << folder;
    }
    // A copy onto itself is refused before anything is tried.
    f.runner.BatchMode = TBatchMode::bmCopy;
    f.outputFolder.OutputFolder = links.path() + "/alias";
    f.runner.Run(false);
    EXPECT_EQ(f.Item(0).ErrorCode, stFileExists);
    EXPECT_EQ(f.Content("a.txt"), "A");
}

// ---- Move and copy ----------------------------------------------------------------

TEST_F(BatchRunnerTest, MoveIntoARelativeFolder) {
    // The relative folder starts at the item's own folder, and <Name> stands for the old name
    // without extension: a.txt goes to sorted/a/b.txt, not to sorted/b. Missing folders are made
    // on the way.
    TFixture f;
    f.AddFile("a.txt", "A");
    f.runner.BatchMode = TBatchMode::bmMove;
    f.outputFolder.OutputFolder = "sorted/<Name>";
    f.Rename("a.txt", "b.txt");
    f.runner.Run(false);
    EXPECT_EQ(f.Item(0).ErrorCode, stOk);
    EXPECT_EQ(f.Content("sorted/a/b.txt"), "A");
    EXPECT_FALSE(f.Has("a.txt"));
    TUndoList undo;
    undo.LoadFromFile(f.runner.JournalFileName);
    EXPECT_EQ(undo.BatchMode, TBatchMode::bmMove);
}

// No new names are mapped, so both files keep theirs. b.txt meets a file in the output folder and
// is refused, while a.txt is still copied.
TEST_F(BatchRunnerTest, CopyKeepsTheSourceAndNeverReplaces) {
    TFixture f;
    f.AddFile("a.txt", "A");
    f.AddFile("b.txt", "B");
    morvtest::TempDir out;
    morvtest::WriteFile(out.path() + "/b.txt", "already there");
    f.runner.BatchMode = TBatchMode::bmCopy;
    f.outputFolder.OutputFolder = out.path();
    f.runner.Run(false);
    EXPECT_EQ(f.Item(0).ErrorCode, stOk);
    EXPECT_EQ(f.Item(1).ErrorCode, stFileExists);
    EXPECT_EQ(morvtest::ReadFile(out.path() + "/a.txt"), "A");
    EXPECT_EQ(morvtest::ReadFile(out.path() + "/b.txt"), "already there");
    EXPECT_EQ(f.Content("a.txt"), "A");
}

TEST_F(BatchRunnerTest, CopyBesideItselfWithAnEmptyFolderFails) {
    TFixture f;
    f.AddFile("a.txt", "A");
    f.runner.BatchMode = TBatchMode::bmCopy;
    f.runner.Run(false);
    EXPECT_EQ(f.Item(0).ErrorCode, stFileExists);  // the copy's target is its source
    EXPECT_EQ(f.Content("a.txt"), "A");
}

TEST_F(BatchRunnerTest, CopyDoesNotFreeTheSourceName) {
    // In a copy batch the source stays, so an earlier item does not free its own name.
    TFixture f;
    f.AddFile("b", "B");
    f.AddFile("a", "A");
    f.runner.BatchMode = TBatchMode::bmCopy;
    // With a move or rename this order would succeed. Here b remains after its copy to c, so a is
    // refused, and both b and c hold the content B.
    f.Rename("b", "c");
    f.Rename("a", "b");
    f.runner.Run(false);
    EXPECT_EQ(f.Item(0).ErrorCode, stOk);
    EXPECT_EQ(f.Item(1).ErrorCode, stFileExists);
    EXPECT_EQ(f.Content("b"), "B");
    EXPECT_EQ(f.Content("c"), "B");
}

// ---- Failures in the middle of a real batch -----------------------------------------

TEST_F(BatchRunnerTest, TargetFolderThatCannotBeMadeFailsOnlyThatItem) {
    TFixture f;
    for (int i = 1; i <= 5; ++i) f.AddFile("f" + std::to_string(i) + ".txt", "c" + std::to_string(i));
    // Each item goes into a folder with its own name, such as f1/f1.txt. This plain file takes the
    // name f3, so that one folder can't be made.
    f.AddOutsider("f3", "a file where the folder of f3 should be");
    f.runner.BatchMode = TBatchMode::bmMove;
    f.outputFolder.OutputFolder = "<Name>";
    f.runner.Run(false);
    for (int i = 0; i < 5; ++i) {
        if (i == 2) continue;
        EXPECT_EQ(f.Item(i).ErrorCode, stOk);
        const std::string n = "f" + std::to_string(i + 1);
        EXPECT_EQ(f.Content(n + "/" + n + ".txt"), "c" + std::to_string(i + 1));
    }
    EXPECT_EQ(f.Item(2).ErrorCode, stUnknownError);
    EXPECT_NE(f.Item(2).ErrorMessage().find("Could not create folder"), std::string::npos);
    EXPECT_EQ(f.Content("f3.txt"), "c3");
    EXPECT_EQ(f.Content("f3"), "a file where the folder of f3 should be");
    EXPECT_EQ(f.runner.ErrorCount, 1);
    TUndoList undo;
    undo.LoadFromFile(f.runner.JournalFileName);
    // The journal lists the four files that moved; the failed one has no entry.
    EXPECT_EQ(undo.Count(), 4);
}

TEST_F(BatchRunnerTest, TargetThatAppearsDuringTheBatchIsNotReplaced) {
    // Also where the file system refuses no-replace renames (the name is then reserved
    // first): the item says what the checks would have said.
    for (const bool noReplace : {false, true}) {
        SCOPED_TRACE(noReplace ? "without no-replace renames" : "with no-replace renames");
        fshooks::TScope scope;
        // While the hook is set, a renameat2 call with the no-replace flag is refused and the
        // runner has to take its other way. The outcome must be the same in both rounds.
        if (noReplace)
            fshooks::Hooks().RefuseRenameat2 = [](const std::string&, const std::string&, unsigned flags) {
                return (flags & RENAME_NOREPLACE) != 0;
            };
        TFixture f;
        auto numbered = [](const char* prefix, int i) {  // (the sum form trips a false warning of g++ 12)
            std::string s(prefix);
            s += std::to_string(i);
            return s;
        };
        for (int i = 1; i <= 4; ++i) f.AddFile(numbered("f", i), numbered("c", i));
        for (int i = 1; i <= 4; ++i) f.Rename(numbered("f", i), numbered("g", i));
        // g3 appears once f2 is done, which is after the names were checked and before f3 is
        // renamed. Only the rename step itself can still notice it.
        f.runner.OnItem = [&](TRenInfo& item) {
            if (item.Name() == "f2") morvtest::WriteFile(f.Path("g3"), "someone else");
        };
        f.runner.Run(false);
        EXPECT_EQ(f.Item(2).ErrorCode, stFileExists);
        EXPECT_EQ(f.Item(2).GetErrorText(), "File already exists");
        EXPECT_EQ(f.Content("g3"), "someone else");
        EXPECT_EQ(f.Content("f3"), "c3");
        EXPECT_EQ(f.Content("g4"), "c4");
        TUndoList undo;
        undo.LoadFromFile(f.runner.JournalFileName);
        // f1, f2 and f4 moved. The batch went on after the failure of f3, which left no entry.
        EXPECT_EQ(undo.Count(), 3);
    }
}

TEST_F(BatchRunnerTest, JournalNamesEachFileBeforeItMoves) {
    // At the moment of every rename the journal on disk is a whole journal that names the
    // pair already, so a batch killed right after a rename leaves no file unrecorded. A
    // rename that fails takes its pair out again.
    TFixture f;
    constexpr int kCount = 40;
    for (int i = 0; i < kCount; ++i) f.AddFile("f" + std::to_string(i), "c" + std::to_string(i));
    for (int i = 0; i < kCount; ++i) f.Rename("f" + std::to_string(i), "g" + std::to_string(i));
    const std::string blocked = f.Path("g7");
    int checked = 0;
    std::vector<std::string> missing;
    fshooks::TScope scope;
    // The hook runs just before each rename and returns false to let it go ahead, so it sees the
    // journal as it would be if the process stopped there.
    fshooks::Hooks().RefuseRenameat2 = [&](const std::string& from, const std::string& to, unsigned) {
        // Only renames to names that begin with g in the items' folder are examined; others pass
        // uncounted.
        if (to.rfind(f.Path("g"), 0) != 0) return false;
        // The target is filled at the last moment, when the journal already names the pair. The
        // rename then fails, and the pair has to be removed again.
        if (to == blocked) morvtest::WriteFile(blocked, "someone else");
        ++checked;
        const auto journals = env.Journals();
        TUndoList undo;
        try {
            // Thrown and caught within the hook, so a wrong number of journals becomes an entry in
            // missing and does not disturb the batch.
            if (journals.size() != 1) throw Exception(std::to_string(journals.size()) + " journals");
            undo.LoadFromFile(journals[0]);
        } catch (const std::exception& e) {
            missing.push_back(to + ": " + e.what());
            return false;
        }
        bool found = false;
        for (int32_t i = 0; i < undo.Count(); ++i)
            found = found || (undo.GetItem(i).OldFileName == from && undo.GetItem(i).NewFileName == to);
        if (!found) missing.push_back(to);
        return false;
    };
    f.runner.Run(false);
    // A count of 40 shows that the hook really saw one rename per item; without it an empty
    // missing list would prove nothing.
    EXPECT_EQ(checked, kCount);
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
    EXPECT_EQ(f.Item(7).ErrorCode, stFileExists);
    EXPECT_EQ(morvtest::ReadFile(blocked), "someone else");
    TUndoList undo;
    undo.LoadFromFile(f.runner.JournalFileName);
    ASSERT_EQ(undo.Count(), kCount - 1);
    for (int32_t i = 0; i < undo.Count(); ++i) EXPECT_NE(undo.GetItem(i).NewFileName, blocked);
}

// The exception comes after f3 was renamed, so the journal must hold three pairs, f1 to f3. It
// must reach the caller, but not before the journal is complete.
TEST_F(BatchRunnerTest, ExceptionInTheMiddleStillWritesTheJournal) {
    TFixture f;
    for (int i = 1; i <= 5; ++i) f.AddFile("f" + std::to_string(i), "c" + std::to_string(i));
    for (int i = 1; i <= 5; ++i) f.Rename("f" + std::to_string(i), "g" + std::to_string(i));
    f.runner.OnItem = [&](TRenInfo& item) {
        if (item.Name() == "f3") throw Exception("log file full");
    };
    EXPECT_THROW(f.runner.Run(false), Exception);
    const auto journals = env.Journals();
    ASSERT_EQ(journals.size(), 1u);
    TUndoList undo;
    undo.LoadFromFile(journals[0]);
    ASSERT_EQ(undo.Count(), 3);
    EXPECT_EQ(undo.GetItem(2).NewFileName, f.Path("g3"));
    EXPECT_EQ(f.Content("f4"), "c4");
    // the items the batch did not reach say so
    EXPECT_EQ(f.Item(2).ErrorCode, stOk);
    // Indexes 3 and 4 are f4 and f5. They must not keep an OK status, since no rename was tried
    // for them.
    for (int i : {3, 4}) {
        EXPECT_EQ(f.Item(i).ErrorCode, stUnknownError) << i;
        EXPECT_NE(f.Item(i).ErrorMessage().find("nothing was done to it"), std::string::npos) << f.Item(i).ErrorMessage();
    }
    // and the journal brings every name back
    const TUndoRevertResult r = RevertUndoList(undo);
    EXPECT_EQ(r.Failed, 0);
    // Three pairs are enough to restore five names, because f4 and f5 never moved.
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(f.Content("f" + std::to_string(i)), "c" + std::to_string(i));
}

TEST_F(BatchRunnerTest, JournalThatCannotGoToTheUndoFolderGoesElsewhereAndIsReported) {
    TFixture f;
    f.AddFile("a", "A");
    f.Rename("a", "b");
    const std::string undoFolder = env.UndoFolder();
    std::filesystem::remove_all(undoFolder);
    // The last character, the slash at the end of the path, is dropped so that a plain file can
    // take the folder's name. The folder can then not be made again.
    std::string blocked = undoFolder;
    blocked.pop_back();
    morvtest::WriteFile(blocked, "not a folder");
    // The batch does its work and only then throws, to tell the user where the journal went. That
    // is why the pair and the "ended" event are checked after the catch.
    try {
        f.runner.Run(false);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("it was written to"), std::string::npos) << e.what();
    }
    EXPECT_EQ(f.runner.Events.back(), "ended");
    ASSERT_FALSE(f.runner.JournalFileName.empty());
    // rfind with position 0 returns 0 only when the path starts with the data folder.
    EXPECT_EQ(f.runner.JournalFileName.rfind(env.DataFolder(), 0), 0u);
    TUndoList undo;
    undo.LoadFromFile(f.runner.JournalFileName);
    ASSERT_EQ(undo.Count(), 1);
    EXPECT_EQ(undo.GetItem(0).OldFileName, f.Path("a"));
}

TEST_F(BatchRunnerTest, JournalOfAnotherBatchInTheSameSecondIsNotReplaced) {
    // Another program writes its journal under the name this batch picked, between the
    // look at the name and the write.
    TFixture f;
    f.AddFile("a", "A");
    f.Rename("a", "b");
    const std::string folder = env.UndoFolder();
    fshooks::TScope scope;
    std::string planted;
    fshooks::Hooks().AfterLstat = [&](const std::string& path, int r) {
        // Waits for the first failed lookup of a .json path in the undo folder, which is the
        // moment the name looks free. The size test keeps size() - 5 from wrapping around on short
        // paths.
        if (!planted.empty() || r == 0 || path.rfind(folder, 0) != 0 || path.size() < 5 ||
            path.compare(path.size() - 5, 5, ".json") != 0)
            return;
        // Set before the file is written, so the hook acts once even if the write causes another
        // lookup.
        planted = path;
        morvtest::WriteFile(path, "journal of another batch");
    };
    f.runner.Run(false);
    ASSERT_FALSE(planted.empty());
    EXPECT_EQ(morvtest::ReadFile(planted), "journal of another batch");
    // The batch has to notice that the name was taken after its look and choose another, so both
    // journals exist at the end.
    EXPECT_NE(f.runner.JournalFileName, planted);
    TUndoList undo;
    undo.LoadFromFile(f.runner.JournalFileName);
    EXPECT_EQ(undo.Count(), 1);
    EXPECT_EQ(env.Journals().size(), 2u);
}

// A real run while the data folder cannot be made (a file stands at its first part) and
// TMPDIR names `tmp`; the message of the exception the run raised, if any.
template <class Fixture>
std::string RunWithoutDataFolder(Fixture& f, const std::string& tmp) {
    const char* oldTmp = std::getenv("TMPDIR");
    // The value is copied because setenv may invalidate the pointer from getenv. From here on
    // oldTmp serves only to tell whether the variable was set at all.
    const std::string savedTmp = oldTmp ? oldTmp : "";
    setenv("TMPDIR", tmp.c_str(), 1);
    // XDG_DATA_HOME must be set, since a null pointer can't be turned into a std::string. A folder
    // already standing at this path is removed first to make room for the file.
    const std::string blocker = std::string(std::getenv("XDG_DATA_HOME")) + "/Quorbel";
    std::filesystem::remove_all(blocker);
    morvtest::WriteFile(blocker, "not a folder");
    std::string error;
    try {
        f.runner.Run(false);
    } catch (const Exception& e) {
        error = e.what();
    }
    // A variable that was not set before is removed again, because an empty TMPDIR is not the same
    // as none.
    if (oldTmp)
        setenv("TMPDIR", savedTmp.c_str(), 1);
    else
        unsetenv("TMPDIR");
    return error;
}

TEST_F(BatchRunnerTest, JournalInTheTemporaryFolderIsPrivate) {
    // Neither the undo folder nor the data folder can be made: the journal goes to the
    // temporary folder, readable by its owner only, and the run says where it is.
    TFixture f;
    f.AddFile("a", "A");
    f.Rename("a", "b");
    morvtest::TempDir tmp;
    const std::string error = RunWithoutDataFolder(f, tmp.path());
    ASSERT_EQ(f.runner.JournalFileName.rfind(tmp.path() + "/", 0), 0u) << f.runner.JournalFileName;
    EXPECT_NE(error.find(f.runner.JournalFileName), std::string::npos) << error;
    struct stat st {};
    ASSERT_EQ(::stat(f.runner.JournalFileName.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    TUndoList undo;
    undo.LoadFromFile(f.runner.JournalFileName);
    EXPECT_EQ(undo.Count(), 1);
}

TEST_F(BatchRunnerTest, NoJournalAnywhereMeansNothingIsRenamed) {
    // The undo folder, the data folder and the temporary folder all refuse the journal: the
    // batch must not begin, since nothing could record what it does.
    TFixture f;
    f.AddFile("a", "A");
    f.Rename("a", "b");
    morvtest::TempDir tmp;
    morvtest::WriteFile(tmp / "not-a-folder", "x");
    // TMPDIR names a plain file, so no journal can be created below it.
    const std::string error = RunWithoutDataFolder(f, tmp / "not-a-folder");
    EXPECT_NE(error.find("The undo journal could not be written to"), std::string::npos) << error;
    EXPECT_NE(error.find("so the batch did nothing"), std::string::npos) << error;
    EXPECT_TRUE(f.Has("a"));
    EXPECT_FALSE(f.Has("b"));
    EXPECT_TRUE(f.runner.JournalFileName.empty());
    // The untouched item must not look successful, although its new name was valid.
    EXPECT_EQ(f.Item(0).ErrorCode, stUnknownError);
}

// Methods run before any file is touched or a journal is begun, so an exception from one needs no
// undo.
TEST_F(BatchRunnerTest, MethodExceptionLeavesEverythingAsItWas) {
    struct TThrowing : morvtest::TMapMethod {
        void Apply(TBatchList&, bool) override { throw Exception("method failed"); }
    } throwing;
    TFixture f;
    f.AddFile("a", "A");
    f.runner.Methods = {&throwing};
    EXPECT_THROW(f.runner.Run(false), Exception);
    EXPECT_TRUE(f.Has("a"));
    EXPECT_TRUE(env.Journals().empty());
    EXPECT_EQ(f.Item(0).OnPlaceLookup(), nullptr);  // the clean-up ran
}

// ---- Journals of real runs ----------------------------------------------------------

TEST_F(BatchRunnerTest, RealRunWithoutItemsWritesAnEmptyJournal) {
    TFixture f;
    f.runner.Run(false);
    EXPECT_EQ(f.runner.Events, (std::vector<std::string>{"started", "ended"}));
    EXPECT_EQ(f.runner.OkCount, 0);
    EXPECT_EQ(f.runner.ErrorCount, 0);
    const TJSON j = LoadJSONFile(f.runner.JournalFileName);
    // The key must be there with an empty list, so a reader need not treat a batch without entries
    // as a special case.
    EXPECT_TRUE(j.at("files").is_array());
    EXPECT_TRUE(j.at("files").empty());
}

// The empty name fails the only item. The default answer lets the run go on, so it is a complete
// run and still leaves its journal, unlike a declined one.
TEST_F(BatchRunnerTest, EveryItemFailedStillWritesAJournal) {
    TFixture f;
    f.AddFile("a", "A");
    f.Rename("a", "");
    f.runner.Run(false);
    ASSERT_EQ(env.Journals().size(), 1u);
    EXPECT_TRUE(LoadJSONFile(env.Journals()[0]).at("files").empty());
}

TEST_F(BatchRunnerTest, TwoRunsKeepTwoJournalsNamedBySeconds) {
    TFixture f;
    f.AddFile("a", "A");
    f.Rename("a", "b");
    f.runner.Run(false);
    const std::string first = f.runner.JournalFileName;
    f.runner.Run(false);  // the item's old path is gone now; it fails, a journal is still written
    const std::string second = f.runner.JournalFileName;
    EXPECT_NE(first, second);
    EXPECT_EQ(env.Journals().size(), 2u);
    // the name is the local time in seconds, with 2 appended in the same second
    const std::string name1 = first.substr(first.rfind('/') + 1);
    const std::string name2 = second.substr(second.rfind('/') + 1);
    // stoll stops at the first character that is not a digit, so 1700000000.json gives 1700000000.
    const long long s1 = std::stoll(name1);
    // The local clock time is converted as if it were UTC, which gives the same kind of number as
    // the file name. Five seconds of difference allow for a slow run.
    const long long local = std::llround(DateTimeToUnixUtc(NowLocal()));
    EXPECT_LE(std::llabs(local - s1), 5);
    // The second name is longer only if both runs fell into one second: 1700000000.json is then
    // followed by 17000000002.json. If the clock moved on, the lengths are equal and there is no
    // suffix to check.
    if (name2.size() > name1.size()) {
        EXPECT_EQ(name2, std::to_string(s1) + "2.json");
    }
}

}  // namespace
