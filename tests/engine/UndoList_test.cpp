/*
 * Tests the undo journal from writing to reverting. The first tests write a TUndoList to JSON,
 * whole or pair by pair while the journal is open, and read it back with a second list, so that
 * the checks see what is on disk. The job list tests then check which journals of a folder are
 * offered and which are deleted. The revert tests mostly run a real batch on temporary files,
 * disturb some of them, load the journal the batch left and call RevertUndoList. They check the
 * files, the messages and the pairs left in the journal, because a pair that could not go back has
 * to stay there.
 */
#include "UndoList.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <csignal>
#include <cmath>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "JsonUtil.h"
#include "RunnerTestUtil.h"
#include "StuffDates.h"

using namespace morv;
using morvtest::TempDir;

namespace {

// Returns the message instead of letting the exception out, so that a test can compare it or
// search in it. The marker in brackets stands for a call that did not throw.
std::string ErrorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no exception)";
}

TEST(UndoListTest, JournalFileForm) {
    TempDir dir;
    TUndoList list;
    // A new list has the type for files, so reading folders back further down proves that the
    // value came from the journal.
    list.UndoType = TUndoType::utFolders;
    list.BatchMode = TBatchMode::bmCopy;
    list.Add("/a/old one", "/b/new \"one\"");
    list.Add("/a/\xC3\xA4", "/b/\xC3\xB6");
    const std::string path = dir / "1.json";
    list.SaveToFile(path);
    EXPECT_EQ(list.FileName, path);

    const std::string text = morvtest::ReadFile(path);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text[0], '\xEF');  // no byte-order mark
    // Searching backwards from position 0 can match only at the very start, so this pins the first
    // keys and the two-space indentation. The time itself is left open.
    EXPECT_EQ(text.rfind("{\n  \"type\": \"undo\",\n  \"datetime\": \"", 0), 0u) << text;
    EXPECT_NE(text.find("\n    {\n      \"oldfilename\": \"/a/\xC3\xA4\""), std::string::npos) << text;

    // Parsed again to check the order of the keys as well. This relies on TJSON keeping the keys
    // in the order of the text instead of sorting them.
    const TJSON j = TJSON::parse(text);
    std::vector<std::string> keys;
    for (const auto& [k, v] : j.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"type", "datetime", "program", "version", "undotype", "batchmode",
                                              "files"}));
    EXPECT_EQ(j["type"], "undo");
    EXPECT_EQ(j["program"], "Morvane 4.25");
    EXPECT_EQ(j["version"], 4250000);
    EXPECT_EQ(j["undotype"], "folders");
    EXPECT_EQ(j["batchmode"], "Copy");
    const std::string when = j["datetime"];
    EXPECT_TRUE(std::regex_match(when, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"))) << when;
    // Date values count in days, so the difference times 86400 is in seconds. Five seconds leave
    // room for a slow machine.
    EXPECT_LT(std::fabs(ParseLogDateTime(when) - NowLocal()) * 86400, 5.0);
    ASSERT_EQ(j["files"].size(), 2u);
    std::vector<std::string> pairKeys;
    for (const auto& [k, v] : j["files"][0].items()) pairKeys.push_back(k);
    EXPECT_EQ(pairKeys, (std::vector<std::string>{"oldfilename", "newfilename"}));
    EXPECT_EQ(j["files"][0]["newfilename"], "/b/new \"one\"");

    TUndoList back;
    back.LoadFromFile(path);
    EXPECT_EQ(back.UndoType, TUndoType::utFolders);
    EXPECT_EQ(back.BatchMode, TBatchMode::bmCopy);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.GetItem(1).OldFileName, "/a/\xC3\xA4");
    EXPECT_EQ(back.GetItem(1).NewFileName, "/b/\xC3\xB6");
    EXPECT_EQ(back.FileName, path);
    EXPECT_EQ(TUndoList::ReadDateTime(path), ParseLogDateTime(when));
}

// The journal text has to equal, byte for byte, what the general JSON formatter makes of the same
// data. No pairs, one pair and several are tried, because an empty array and the commas between
// entries are laid out differently.
TEST(UndoListTest, JournalTextIsTheJSONFormattersLayout) {
    for (int pairs : {0, 1, 3}) {
        TUndoList list;
        list.BatchMode = TBatchMode::bmMove;
        // Names that are hard to escape: quotes and backslashes, control characters, characters of
        // two to four bytes, and bytes that are not valid UTF-8.
        const std::vector<std::string> names = {"/a/quote\" back\\slash", std::string("/tab\tnl\ncr\r\x01\x1f\x7f"),
                                                "/\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", "/bad\xFF\xFE"};
        TJSON files = TJSON::array();
        for (int i = 0; i < pairs; ++i) {
            const std::string& a = names[static_cast<size_t>(i)];
            // Neighbouring pairs share a name: three pairs use names 0-1, 1-2 and 2-3, so four
            // names are enough and the middle ones appear on both sides.
            const std::string& b = names[static_cast<size_t>(i + 1)];
            list.Add(a, b);
            files.push_back(TJSON{{"oldfilename", a}, {"newfilename", b}});
        }
        TJSON expected = TJSON::object();
        expected["type"] = "undo";
        expected["datetime"] = "2024-01-02 03:04:05";
        expected["program"] = "Morvane 4.25";
        expected["version"] = 4250000;
        expected["undotype"] = "files";
        expected["batchmode"] = "Move";
        expected["files"] = files;
        // The date is handed in as text, so the comparison does not depend on the clock.
        EXPECT_EQ(list.FormatJournal("2024-01-02 03:04:05"), FormatJSON(expected, jfoNone, 2)) << pairs;
    }
}

// The pairs of the journal file as it is now.
int32_t PairsInFile(const std::string& path) {
    // A list of its own reads the file, so the count comes from the disk and not from the list
    // that is still writing. It also fails the test when the file cannot be loaded as a journal.
    TUndoList now;
    now.LoadFromFile(path);
    return now.Count();
}

// Reads the journal again and again while another list still has it open. The file may lag behind
// the list when pairs come fast, but it has to load at each of these moments, since a batch can be
// killed at any time.
TEST(UndoListTest, OpenJournalIsAWholeJournalAtEveryMoment) {
    TempDir dir;
    TUndoList list;
    list.BatchMode = TBatchMode::bmMove;
    const std::string path = dir / "1.json";
    ASSERT_TRUE(list.OpenJournal(path));
    EXPECT_TRUE(list.JournalOpen());
    EXPECT_FALSE(TUndoList().OpenJournal(path));  // never over another journal
    EXPECT_EQ(PairsInFile(path), 0);
    // A pair that comes a millisecond after the last write is written at once.
    for (int i = 0; i < 3; ++i) {
        // The pause puts each pair more than a millisecond after the write before it, so none may
        // be held back and the count must match exactly.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        list.Append("/old/" + std::to_string(i), "/new/\"" + std::to_string(i) + "\"");
        EXPECT_EQ(PairsInFile(path), i + 1);
    }
    // Pairs that come fast share writes, long ones (one of more than a page) and many of them
    // (more than the room the file keeps for them) included; the file stays a whole journal.
    for (int i = 3; i < 3000; ++i) {
        // Multiples of 97 get 5000 letters, the others 0 to 299. For example, 388 is 4 times 97
        // and gets 5000, while 389 gets 89.
        const std::string name = "/old/" + std::string(i % 97 == 0 ? 5000 : i % 300, 'x') + std::to_string(i);
        list.Append(name, "/new/" + std::to_string(i));
        if (i % 250 == 0) {
            const int32_t now = PairsInFile(path);
            // The file can hold at most the i + 1 pairs appended so far. It holds at least the
            // three that were written one by one above.
            EXPECT_LE(now, i + 1);
            EXPECT_GE(now, 3);
        }
    }
    // Closing has to write the pairs still held back, otherwise the 3000 expected below would not
    // all be there.
    list.CloseJournal();
    EXPECT_FALSE(list.JournalOpen());
    // Closed, it has the form of a journal written whole.
    const std::string text = morvtest::ReadFile(path);
    // The date is taken from the file itself, so the whole text can be compared. Any spare room
    // left in the file by the open journal would show up as a difference.
    EXPECT_EQ(text, list.FormatJournal(TJSON::parse(text)["datetime"]));
    TUndoList back;
    back.LoadFromFile(path);
    ASSERT_EQ(back.Count(), 3000);
    EXPECT_EQ(back.GetItem(2).NewFileName, "/new/\"2\"");
    EXPECT_EQ(back.GetItem(2999).NewFileName, "/new/2999");
}

TEST(UndoListTest, JournalThatCannotTakeAPairSaysSo) {
    // A file size limit stands for a full disk: the pairs fill the room the journal keeps
    // for them, and then it cannot grow.
    TempDir dir;
    const std::string path = dir / "1.json";
    TUndoList list;
    ASSERT_TRUE(list.OpenJournal(path));
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the size limit raises SIGXFSZ, which ends the process by default. Ignored, it
    // lets the write fail with an error that the journal can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // The limit is the size the file has now, so pairs still fit into room that already exists but
    // the file cannot get longer.
    small.rlim_cur = static_cast<rlim_t>(std::filesystem::file_size(path));
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    const std::string longName(2000, 'n');
    for (int i = 0; i < 1000 && error.empty(); ++i) {
        // A pause before every twentieth pair makes a write due, so the loop does not only collect
        // pairs in memory.
        if (i % 20 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        error = ErrorOf([&] { list.Append("/old/" + longName + std::to_string(i), "/new/" + std::to_string(i)); });
        // The marker means that the pair was taken. Clearing it keeps the loop going until the
        // first real error, or for at most 1000 pairs.
        if (error == "(no exception)") error.clear();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Limit and handler apply to the whole process, so both are put back before the checks, which
    // read files and may have to print.
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_NE(error.find("File too large"), std::string::npos) << error;
    EXPECT_TRUE(list.JournalFailed());
    EXPECT_FALSE(list.JournalOpen());
    // The pairs that could not be written are still in the list, for a journal elsewhere;
    // the file holds a whole journal of the others.
    EXPECT_GT(list.Count(), 1);
    // Each new name ends in the index of its pair. The last item having the number Count() - 1
    // shows that the pair whose write failed is in the list too.
    EXPECT_EQ(list.GetItem(list.Count() - 1).NewFileName, "/new/" + std::to_string(list.Count() - 1));
    EXPECT_LT(PairsInFile(path), list.Count());
}

// Loads small hand-written journals, each with one thing missing, odd or of the wrong type, and
// compares the exact message or the result.
TEST(UndoListTest, ReadingJournals) {
    TempDir dir;
    struct Case {
        const char* json;
        const char* error;  // empty: loads
        int pairs;
        TBatchMode mode;
    };
    // The batch mode is read without regard to case and falls back to renaming when missing, while
    // the undo type must be present and match exactly. No files entry means no pairs, but one that
    // is not an array of objects is an error. A missing new name counts as blank.
    const Case cases[] = {
        {R"({"undotype":"files","batchmode":"copy","files":[{"oldfilename":"/a","newfilename":"/b"}]})", "", 1,
         TBatchMode::bmCopy},
        {R"({"undotype":"files","batchmode":"MOVE"})", "", 0, TBatchMode::bmMove},
        {R"({"undotype":"files"})", "", 0, TBatchMode::bmRename},
        {R"({"undotype":"files","files":[]})", "", 0, TBatchMode::bmRename},
        {R"({"undotype":"Files"})", "Unkown undotype: Files", 0, TBatchMode::bmRename},
        {R"({"batchmode":"rename"})", "Unkown undotype: ", 0, TBatchMode::bmRename},
        {R"({"undotype":"files","batchmode":"moving"})", "Batch mode not recognized (moving)", 0, TBatchMode::bmRename},
        {R"({"undotype":"files","files":[{"oldfilename":"","newfilename":"/b"}]})", "Old filename cannot be blank", 0,
         TBatchMode::bmRename},
        {R"({"undotype":"files","files":[{"oldfilename":"/a"}]})", "New filename cannot be blank", 0,
         TBatchMode::bmRename},
        {R"({"undotype":"files","files":{}})", "Invalid type cast", 0, TBatchMode::bmRename},
        {R"({"undotype":"files","files":["x"]})", "Invalid type cast", 0, TBatchMode::bmRename},
        {R"([1])", "Invalid type cast", 0, TBatchMode::bmRename},
    };
    for (const Case& c : cases) {
        const std::string path = dir / "j.json";
        morvtest::WriteFile(path, c.json);
        TUndoList list;
        const std::string error = ErrorOf([&] { list.LoadFromFile(path); });
        if (*c.error) {
            EXPECT_EQ(error, c.error) << c.json;
        } else {
            EXPECT_EQ(error, "(no exception)") << c.json;
            EXPECT_EQ(list.Count(), c.pairs) << c.json;
            EXPECT_EQ(list.BatchMode, c.mode) << c.json;
        }
    }
    // Only the start of the message is compared; what follows it is left open.
    EXPECT_EQ(ErrorOf([] { TUndoList().LoadFromFile("/nonexistent/j.json"); }).rfind("Unable to open file", 0), 0u);
    EXPECT_EQ(ErrorOf([] { TUndoItem("", "/x"); }), "Old filename cannot be blank");
    // The cast makes a value outside the enumeration, to reach the branch for unknown types.
    EXPECT_EQ(ErrorOf([] { TUndoList::UndoTypeToStr(static_cast<TUndoType>(5)); }), "Unknown undotype");
    morvtest::WriteFile(dir / "d.json", R"({"datetime":"2024-0x-01 00:00:00"})");
    // A letter inside a date of full length raises an exception. The date without a time, written
    // next, gives 0 instead.
    EXPECT_THROW(TUndoList::ReadDateTime(dir / "d.json"), Exception);
    morvtest::WriteFile(dir / "d.json", R"({"datetime":"2024-01-01"})");
    EXPECT_EQ(TUndoList::ReadDateTime(dir / "d.json"), 0);
}

// Refresh does more than list: it deletes journals that are too old or have no date. The test
// therefore checks the folder as well as the list.
TEST(UndoJobListTest, RefreshKeepsThirtyDaysAndSkipsDamagedJournals) {
    TempDir dir;
    // Start early in a second, so that "one second later" is later than the limit.
    while (std::fmod(NowLocal() * 86400.0, 1.0) > 0.5) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const TDateTime now = NowLocal();
    // One second as a fraction of a day, the unit of TDateTime.
    const double second = 1.0 / 86400.0;
    // Writes the least a journal needs, with a chosen date. The text holds whole seconds only, so
    // a fraction of a second is lost.
    auto journal = [&](const std::string& name, TDateTime when) {
        morvtest::WriteFile(dir / name, R"({"type":"undo","datetime":")" + FormatLogDateTime(when) +
                                            R"(","undotype":"files","files":[]})");
    };
    journal("100.json", now - 30.0);               // exactly 30 days ago: goes
    journal("200.json", now - 30.0 + second);      // a second later: stays
    journal("1000.json", now - 1.0);               // stays, listed first (largest number)
    morvtest::WriteFile(dir / "300.json", R"({"type":"undo"})");  // no date: goes
    morvtest::WriteFile(dir / "400.json", "{ damaged");          // skipped, left alone
    morvtest::WriteFile(dir / "notes.txt", "not a journal");

    TUndoJobList jobs;
    jobs.Refresh(dir.path());
    ASSERT_EQ(jobs.Count(), 2);
    // The order follows the number in the name, largest first: 1000 comes before 200, although as
    // text "200" is the greater.
    EXPECT_EQ(jobs.GetItem(0).FileName, dir / "1000.json");
    EXPECT_EQ(jobs.GetItem(1).FileName, dir / "200.json");
    EXPECT_NEAR(jobs.GetItem(0).DateTime, now - 1.0, 2 * second);
    EXPECT_FALSE(morvtest::Exists(dir / "100.json"));
    EXPECT_FALSE(morvtest::Exists(dir / "300.json"));
    EXPECT_TRUE(morvtest::Exists(dir / "400.json"));
    EXPECT_TRUE(morvtest::Exists(dir / "notes.txt"));
    // Only the journal that could not be read is reported. The text file is not taken for a
    // journal at all, and the deleted ones are not mentioned.
    EXPECT_EQ(jobs.Skipped, (std::vector<std::string>{dir / "400.json"}));
}

TEST(UndoJobListTest, RefreshReadsTheDataFoldersUndoFolder) {
    morvtest::TRunnerEnv env;
    TUndoList list;
    list.Add("/a", "/b");
    // The environment only sets the paths, so the undo folder has to be made before a journal can
    // be saved there.
    std::filesystem::create_directories(env.UndoFolder());
    list.SaveToFile(env.UndoFolder() + "17.json");
    TUndoJobList jobs;
    jobs.Refresh();
    ASSERT_EQ(jobs.Count(), 1);
    EXPECT_EQ(jobs.GetItem(0).FileName, env.UndoFolder() + "17.json");
}

// ---- Reverting ---------------------------------------------------------------------

class UndoRevertTest : public ::testing::Test {
protected:
    // Being a member, it is set up before the test body and outlives the batch fixture in it. Each
    // test gets a new object, so its undo folder starts without journals.
    morvtest::TRunnerEnv env;
};

// The batch contains a name that passes from one file to another and a change of case only. The
// first makes the order of the revert matter.
TEST_F(UndoRevertTest, RevertRestoresEveryNameOfARealBatch) {
    morvtest::TBatchFixture<> f;
    f.AddFile("b", "B");
    f.AddFile("a", "A");
    f.AddFile("c.txt", "C");
    f.Rename("b", "bb");
    f.Rename("a", "b");        // into the name b frees
    f.Rename("c.txt", "C.TXT");
    f.runner.Run(false);
    ASSERT_EQ(f.runner.ErrorCount, 0);
    EXPECT_EQ(f.Content("b"), "A");

    TUndoJobList jobs;
    jobs.Refresh();
    ASSERT_EQ(jobs.Count(), 1);
    TUndoList undo;
    undo.LoadFromFile(jobs.GetItem(0).FileName);
    ASSERT_EQ(undo.Count(), 3);
    const TUndoRevertResult r = RevertUndoList(undo);
    // After the batch, b holds A and bb holds B. The file b has to go back to a before bb can
    // become b again, so the pairs must be undone from the last to the first.
    EXPECT_EQ(r.Reverted, 3);
    EXPECT_EQ(r.Failed, 0);
    EXPECT_TRUE(r.JournalDeleted);
    EXPECT_EQ(f.Content("a"), "A");
    EXPECT_EQ(f.Content("b"), "B");
    EXPECT_EQ(f.Content("c.txt"), "C");
    EXPECT_FALSE(f.Has("bb"));
    EXPECT_FALSE(f.Has("C.TXT"));
    EXPECT_FALSE(morvtest::Exists(jobs.GetItem(0).FileName));
}

TEST_F(UndoRevertTest, RevertNeverReplacesAFile) {
    morvtest::TBatchFixture<> f;
    f.AddFile("a", "A");
    f.AddFile("b", "B");
    f.Rename("a", "x");
    f.Rename("b", "y");
    f.runner.Run(false);
    // The batch freed the name a by renaming it to x. A new file now takes that name, so putting x
    // back would overwrite it.
    morvtest::WriteFile(f.Path("a"), "new file under the old name");

    TUndoList undo;
    undo.LoadFromFile(f.runner.JournalFileName);
    const TUndoRevertResult r = RevertUndoList(undo);
    // One pair that fails does not stop the others: y still goes back to b.
    EXPECT_EQ(r.Reverted, 1);
    EXPECT_EQ(r.Failed, 1);
    ASSERT_EQ(r.Errors.size(), 1u);
    EXPECT_NE(r.Errors[0].find("taken by another file"), std::string::npos) << r.Errors[0];
    EXPECT_NE(r.Errors[0].find(f.Path("x")), std::string::npos);
    EXPECT_EQ(f.Content("a"), "new file under the old name");
    EXPECT_EQ(f.Content("x"), "A");
    EXPECT_EQ(f.Content("b"), "B");
    // the journal keeps the pair that could not go back
    TUndoList left;
    left.LoadFromFile(f.runner.JournalFileName);
    ASSERT_EQ(left.Count(), 1);
    EXPECT_EQ(left.GetItem(0).NewFileName, f.Path("x"));
}

TEST_F(UndoRevertTest, ChosenPairsOnlyAndMissingFiles) {
    morvtest::TBatchFixture<> f;
    for (const char* n : {"a", "b", "c"}) {
        f.AddFile(n, n);
        f.Rename(n, std::string(n) + "2");
    }
    f.runner.Run(false);
    std::filesystem::remove(f.Path("c2"));
    TUndoList undo;
    undo.LoadFromFile(f.runner.JournalFileName);
    // The numbers are indexes into the journal, so b and c are chosen and a is not. The pair of c
    // fails because its renamed file was deleted above.
    const TUndoRevertResult r = RevertUndoList(undo, {1, 2});
    EXPECT_EQ(r.Reverted, 1);
    EXPECT_EQ(r.Failed, 1);
    EXPECT_NE(r.Errors[0].find("no longer there"), std::string::npos) << r.Errors[0];
    EXPECT_EQ(f.Content("b"), "b");
    EXPECT_EQ(f.Content("a2"), "a");
    // The pair that was not chosen and the one that failed both remain, and so the journal is
    // kept.
    EXPECT_EQ(undo.Count(), 2);
    EXPECT_FALSE(r.JournalDeleted);
}

TEST_F(UndoRevertTest, PairOfABatchKilledBeforeItsRenameIsSkippedWithAMessage) {
    // The journal names a pair before its rename: a batch killed between the two leaves a
    // pair whose file never moved.
    TempDir dir;
    for (const char* n : {"a", "b"}) morvtest::WriteFile(dir / n, n);
    TUndoList batch;
    ASSERT_TRUE(batch.OpenJournal(dir / "open.json"));
    // The steps of a batch done by hand: name the pair, move the file, report the outcome. The
    // second pair is named but its file is not moved.
    batch.BeginPair(dir / "a", dir / "a2");
    ASSERT_TRUE(TPlatformUtils::MoveFile(dir / "a", dir / "a2"));
    batch.EndPair(true);
    batch.BeginPair(dir / "b", dir / "b2");
    // What the disk holds at the kill.
    morvtest::WriteFile(dir / "killed.json", morvtest::ReadFile(dir / "open.json"));

    TUndoList undo;
    undo.LoadFromFile(dir / "killed.json");
    // The pair of b is already on disk although EndPair was not called for it.
    ASSERT_EQ(undo.Count(), 2);
    const TUndoRevertResult r = RevertUndoList(undo);
    EXPECT_EQ(r.Reverted, 1);
    ASSERT_EQ(r.Errors.size(), 1u);
    EXPECT_EQ(r.Errors[0], "Skipped \"" + (dir / "b") + "\": it was not renamed to \"" + (dir / "b2") +
                               "\" (the batch ended before), so there is nothing to revert");
    EXPECT_EQ(morvtest::ReadFile(dir / "a"), "a");
    EXPECT_EQ(morvtest::ReadFile(dir / "b"), "b");
    EXPECT_FALSE(morvtest::Exists(dir / "b2"));

    // Not done after all: the pair leaves the journal again.
    batch.EndPair(false);
    TUndoList open;
    open.LoadFromFile(dir / "open.json");
    ASSERT_EQ(open.Count(), 1);
    EXPECT_EQ(open.GetItem(0).NewFileName, dir / "a2");
}

// Undoing a copy means deleting it, which is right only as long as the original exists. Otherwise
// the copy could be the last one of its content.
TEST_F(UndoRevertTest, CopyRevertDeletesCopiesWhileTheOriginalIsThere) {
    morvtest::TBatchFixture<> f;
    f.AddFile("a", "A");
    f.AddFile("b", "B");
    f.runner.BatchMode = TBatchMode::bmCopy;
    f.outputFolder.OutputFolder = "copies";
    f.runner.Run(false);
    ASSERT_EQ(f.runner.ErrorCount, 0);
    // With the original gone, copies/b is the only file left with this content.
    std::filesystem::remove(f.Path("b"));
    TUndoList undo;
    undo.LoadFromFile(f.runner.JournalFileName);
    EXPECT_EQ(undo.BatchMode, TBatchMode::bmCopy);
    const TUndoRevertResult r = RevertUndoList(undo);
    EXPECT_EQ(r.Reverted, 1);
    EXPECT_EQ(r.Failed, 1);
    EXPECT_NE(r.Errors[0].find("the copy is kept"), std::string::npos) << r.Errors[0];
    EXPECT_FALSE(f.Has("copies/a"));
    EXPECT_EQ(f.Content("copies/b"), "B");
    EXPECT_EQ(f.Content("a"), "A");
}

// A file at the new name is not proof enough that it is the one the batch renamed. The revert also
// has to notice a change of kind and a file created later.
TEST_F(UndoRevertTest, RevertLeavesAloneWhatTheBatchDidNotMake) {
    // After the batch, x was replaced by a folder and y by a new file: neither is what the
    // batch renamed, so neither is moved back; z still is and goes back.
    morvtest::TBatchFixture<> f;
    for (const char* n : {"a", "b", "c"}) f.AddFile(n, n);
    f.Rename("a", "x");
    f.Rename("b", "y");
    f.Rename("c", "z");
    f.runner.Run(false);
    ASSERT_EQ(f.runner.ErrorCount, 0);
    std::filesystem::remove(f.Path("x"));
    std::filesystem::create_directory(f.Path("x"));
    std::filesystem::remove(f.Path("y"));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // past the clock step of the journal
    morvtest::WriteFile(f.Path("y"), "a new file");

    TUndoList undo;
    undo.LoadFromFile(f.runner.JournalFileName);
    const TUndoRevertResult r = RevertUndoList(undo);
    EXPECT_EQ(r.Reverted, 1);
    EXPECT_EQ(r.Failed, 2);
    // The errors follow the order of the pairs, x before y, although the pairs are undone from the
    // last one.
    ASSERT_EQ(r.Errors.size(), 2u);
    EXPECT_NE(r.Errors[0].find(f.Path("x")), std::string::npos) << r.Errors[0];
    EXPECT_NE(r.Errors[0].find("folder"), std::string::npos) << r.Errors[0];
    EXPECT_NE(r.Errors[1].find(f.Path("y")), std::string::npos) << r.Errors[1];
    EXPECT_NE(r.Errors[1].find("created after the batch"), std::string::npos) << r.Errors[1];
    EXPECT_TRUE(std::filesystem::is_directory(f.Path("x")));
    EXPECT_EQ(f.Content("y"), "a new file");
    EXPECT_FALSE(f.Has("a"));
    EXPECT_FALSE(f.Has("b"));
    EXPECT_EQ(f.Content("c"), "c");
    EXPECT_EQ(undo.Count(), 2);
}

TEST_F(UndoRevertTest, CopyRevertKeepsACopyThatWasEdited) {
    morvtest::TBatchFixture<> f;
    f.AddFile("a", "A");
    f.AddFile("b", "B");
    f.runner.BatchMode = TBatchMode::bmCopy;
    f.outputFolder.OutputFolder = "copies";
    f.runner.Run(false);
    ASSERT_EQ(f.runner.ErrorCount, 0);
    // Deleting this copy would lose the edit, even though its original is still there. The
    // untouched copy of b can go.
    morvtest::WriteFile(f.Path("copies/a"), "A, edited in the copy");
    TUndoList undo;
    undo.LoadFromFile(f.runner.JournalFileName);
    const TUndoRevertResult r = RevertUndoList(undo);
    EXPECT_EQ(r.Reverted, 1);
    EXPECT_EQ(r.Failed, 1);
    ASSERT_EQ(r.Errors.size(), 1u);
    EXPECT_NE(r.Errors[0].find(f.Path("copies/a")), std::string::npos) << r.Errors[0];
    EXPECT_NE(r.Errors[0].find("the copy is kept"), std::string::npos) << r.Errors[0];
    EXPECT_EQ(f.Content("copies/a"), "A, edited in the copy");
    EXPECT_FALSE(f.Has("copies/b"));
}

TEST_F(UndoRevertTest, JournalThatCannotBeRewrittenKeepsItsPairs) {
    // The journal is rewritten after a revert; when that write fails half-way (here: a file
    // size limit), the journal on disk must still hold every pair.
    const std::string folder = env.UndoFolder();
    std::filesystem::create_directories(folder);
    TUndoList list;
    // None of these files exist, so no pair can go back and all 200 have to stay in the journal.
    // Their names alone take more than 6800 bytes, far over the limit of 2000 set below.
    for (int i = 0; i < 200; ++i) list.Add("/nonexistent/old" + std::to_string(i), "/nonexistent/new" + std::to_string(i));
    list.SaveToFile(folder + "1.json");
    TUndoList undo;
    undo.LoadFromFile(folder + "1.json");

    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 2000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The limit is active only around the revert. The journal was saved and loaded before it and
    // is read again after it is lifted.
    const std::string error = ErrorOf([&] { RevertUndoList(undo); });
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_NE(error, "(no exception)");

    TUndoList back;
    back.LoadFromFile(folder + "1.json");
    EXPECT_EQ(back.Count(), 200);
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1);  // no half-written file left beside it
}

TEST_F(UndoRevertTest, EachPairsOutcomeAndThePairsLeftKeepTheirBatchsDate) {
    // A chain the batch made (c to d, b to c, a to b) unwinds from the last pair; the pair
    // whose file was renamed again fails and is the only one left in the journal, which
    // keeps the date and the file time of its batch.
    morvtest::TBatchFixture<> f;
    for (const char* n : {"c", "b", "a", "x"}) f.AddFile(n, n);
    f.Rename("c", "d");
    f.Rename("b", "c");
    f.Rename("a", "b");
    f.Rename("x", "y");
    f.runner.Run(false);
    ASSERT_EQ(f.runner.ErrorCount, 0);
    // Moves the file on behind the back of the journal, so the last pair finds nothing at its new
    // name.
    std::filesystem::rename(f.Path("y"), f.Path("y2"));
    const std::string journal = f.runner.JournalFileName;
    const std::string date = JSONGetStr(LoadJSONFile(journal), "datetime", "");
    struct stat before {};
    ASSERT_EQ(::stat(journal.c_str(), &before), 0);
    // Lets the clock move on, so that a journal written again without restoring its time would
    // have a different one.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

    TUndoList undo;
    undo.LoadFromFile(journal);
    ASSERT_EQ(undo.Count(), 4);
    // The indexes are out of order and 3 is given twice. The result still has each pair once,
    // sorted by index.
    const TUndoRevertResult r = RevertUndoList(undo, {3, 0, 1, 2, 3});
    ASSERT_EQ(r.Pairs.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r.Pairs[static_cast<size_t>(i)].Index, i);
    // The chain runs backwards: b goes back to a, then c to b, then d to c. Each step frees the
    // name the next one needs.
    EXPECT_TRUE(r.Pairs[0].Reverted && r.Pairs[1].Reverted && r.Pairs[2].Reverted);
    EXPECT_FALSE(r.Pairs[3].Reverted);
    EXPECT_NE(r.Pairs[3].Error.find(f.Path("y")), std::string::npos) << r.Pairs[3].Error;
    EXPECT_EQ(r.Errors, std::vector<std::string>{r.Pairs[3].Error});
    EXPECT_TRUE(r.JournalError.empty());
    EXPECT_EQ(f.Content("a"), "a");
    EXPECT_EQ(f.Content("b"), "b");
    EXPECT_EQ(f.Content("c"), "c");
    EXPECT_FALSE(f.Has("d"));

    TUndoList left;
    left.LoadFromFile(journal);
    ASSERT_EQ(left.Count(), 1);
    EXPECT_EQ(left.GetItem(0).OldFileName, f.Path("x"));
    EXPECT_EQ(left.DateTimeText, date);
    struct stat after {};
    ASSERT_EQ(::stat(journal.c_str(), &after), 0);
    // Seconds and nanoseconds are both compared, since the pause above is only 20 milliseconds and
    // could fall within one second.
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

// The revert has to find out that the journal cannot be replaced before it moves the first file.
// Otherwise the files would be back while the journal still listed them as renamed.
TEST_F(UndoRevertTest, AJournalThatCannotBeWrittenAgainRevertsNothing) {
    morvtest::TBatchFixture<> f;
    f.AddFile("a", "A");
    f.Rename("a", "b");
    f.runner.Run(false);
    ASSERT_EQ(f.runner.ErrorCount, 0);
    const std::string journal = f.runner.JournalFileName;
    const std::string text = morvtest::ReadFile(journal);
    TUndoList undo;
    undo.LoadFromFile(journal);
    {
        // Read-only just inside this block, so the checks after it run on a normal folder. Where
        // the folder cannot be made read-only, the skip leaves the test here.
        morvtest::TReadOnlyFolder readOnly(env.UndoFolder());
        if (!readOnly.Active()) GTEST_SKIP() << "no read-only folder on this file system";
        const std::string error = ErrorOf([&] { RevertUndoList(undo); });
        EXPECT_NE(error.find(env.UndoFolder()), std::string::npos) << error;
    }
    EXPECT_EQ(f.Content("b"), "A");
    EXPECT_FALSE(f.Has("a"));
    // The list in memory keeps its pair as well, so the same revert can be tried again later.
    EXPECT_EQ(undo.Count(), 1);
    EXPECT_EQ(morvtest::ReadFile(journal), text);
    // The journal is also the only file in the folder, so the attempt left nothing half-written
    // beside it.
    EXPECT_EQ(env.Journals(), std::vector<std::string>{journal});
}

}  // namespace
