/*
 * Runs small batches in real temporary folders and compares the lines the console runner logs. The
 * fixture collects each line through OnLog, and the tests then look at fixed positions: start
 * line, run mode, blank line, items, methods, batch mode, blank line, results and footer. Adding
 * or moving a line in the header therefore breaks several tests at once. Some tests also look at
 * the disk, to see that a test run changes nothing and a real one does.
 */
#include "BatchRunnerConsole.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "BatchMethodRegistry.h"
#include "RunnerTestUtil.h"

using namespace morv;
using morvtest::TRunnerEnv;

namespace {

// Gathers the log of one runner. The callback holds a pointer to this object, so it must not be
// copied or moved once built.
class TConsoleFixture : public morvtest::TBatchFixture<TBatchRunnerConsole> {
public:
    TConsoleFixture() {
        runner.OnLog = [this](const std::string& line) { Lines.push_back(line); };
        // Starts with no methods, so the methods line shows just what a test puts in.
        runner.Methods.clear();
    }
    std::vector<std::string> Lines;
};

class BatchRunnerConsoleTest : public ::testing::Test {
protected:
    // Built before the test body and destroyed after it, so it outlives every fixture made there.
    TRunnerEnv env;
};

TEST_F(BatchRunnerConsoleTest, TestRunOfTwoFiles) {
    TConsoleFixture f;
    f.AddFile("a.txt");
    f.AddFile("b.txt");
    auto newName = CreateBatchMethod("newname");
    newName->LoadFromJSON(TJSON::parse(R"({"methodname":"newname","mask":"<Name>_x"})"));
    // The list holds plain pointers; newName keeps ownership and has to live until the run is
    // over.
    f.runner.Methods = {newName.get()};
    f.runner.Run(true);

    // One start line plus the 13 compared below. The assertion stops the test here, before a short
    // log could be read past its end.
    ASSERT_EQ(f.Lines.size(), 14u);
    // Matched by pattern because the line holds the current time; the rest can be compared
    // exactly.
    EXPECT_TRUE(std::regex_match(f.Lines[0], std::regex(R"(Morvane 4\.25 - \d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")))
        << f.Lines[0];
    const std::vector<std::string> rest(f.Lines.begin() + 1, f.Lines.end());
    EXPECT_EQ(rest, (std::vector<std::string>{
                        "Running batch in test mode",
                        "",
                        "Items: 2 files",
                        "Methods: 1 - newname",
                        "Batch mode: Rename",
                        "",
                        "Result: OK, \"" + f.Path("a.txt") + "\" -> \"" + f.Path("a_x.txt") + "\"",
                        "Result: OK, \"" + f.Path("b.txt") + "\" -> \"" + f.Path("b_x.txt") + "\"",
                        "",
                        "Test batch ended",
                        "OK: 2",
                        "Failed: 0",
                        "",
                    }));
    EXPECT_TRUE(f.Has("a.txt"));
}

TEST_F(BatchRunnerConsoleTest, MethodLine) {
    auto a = CreateBatchMethod("newname");
    auto b = CreateBatchMethod("replace");
    auto c = CreateBatchMethod("add");
    c->Active = false;  // inactive methods are listed too
    struct Case {
        TBatchMethodList methods;
        const char* line;
    };
    // Without methods the line still ends in the dash and a space.
    const Case cases[] = {{{a.get(), b.get(), c.get()}, "Methods: 3 - newname, replace, add"},
                          {{}, "Methods: 0 - "}};
    for (const Case& k : cases) {
        TConsoleFixture f;
        f.runner.Methods = k.methods;
        f.runner.Run(true);
        ASSERT_GE(f.Lines.size(), 5u);
        EXPECT_EQ(f.Lines[4], k.line);
    }
}

TEST_F(BatchRunnerConsoleTest, RealMoveOfFoldersWithAFailure) {
    TConsoleFixture f;
    for (int i = 1; i <= 5; ++i) f.AddFolder("d" + std::to_string(i));
    // Items count from 0, so this is d2, which must stay where it is.
    f.Item(1).Checked = false;
    std::filesystem::remove(f.Path("d3"));  // gone since it was added: it cannot be found
    f.runner.BatchMode = TBatchMode::bmMove;
    // A relative output folder is taken from the folder of the items, so d1 goes to moved/d1.
    f.outputFolder.OutputFolder = "moved";
    f.runner.Run(false);

    EXPECT_EQ(f.Lines[1], "Running batch");
    EXPECT_EQ(f.Lines[3], "Items: 5 folders");
    EXPECT_EQ(f.Lines[5], "Batch mode: Move");
    std::vector<std::string> results;
    for (const auto& line : f.Lines)
        if (line.rfind("Result: ", 0) == 0) results.push_back(line);
    // Five folders less the unchecked d2 give four results, three OK and one failed, while the
    // items line still counts all five.
    ASSERT_EQ(results.size(), 4u);  // the unchecked item has no line
    EXPECT_EQ(results[0], "Result: OK, \"" + f.Path("d1") + "\" -> \"" + f.Path("moved/d1") + "\"");
    EXPECT_EQ(results[1], "Result: Cannot find source file, \"" + f.Path("d3") + "\" -> \"" + f.Path("moved/d3") + "\"");
    const std::vector<std::string> tail(f.Lines.end() - 5, f.Lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"", "Batch ended", "OK: 3", "Failed: 1", ""}));
    EXPECT_TRUE(std::filesystem::is_directory(f.Path("moved/d5")));
    EXPECT_TRUE(std::filesystem::is_directory(f.Path("d2")));
}

TEST_F(BatchRunnerConsoleTest, ExceptionLeavesNoFooter) {
    // Raises from inside the run, after the header has been logged.
    struct TThrowing : morvtest::TMapMethod {
        void Apply(TBatchList&, bool) override { throw Exception("broken"); }
    } throwing;
    TConsoleFixture f;
    f.AddFile("a.txt");
    f.runner.Methods = {&throwing};
    EXPECT_THROW(f.runner.Run(false), Exception);
    // Only the seven header lines, ending in the blank one: no result, no end line and no counts.
    ASSERT_EQ(f.Lines.size(), 7u);
    EXPECT_EQ(f.Lines[4], "Methods: 1 - map");
    EXPECT_EQ(f.Lines[6], "");
}

}  // namespace

TEST_F(BatchRunnerConsoleTest, CopyIntoAFolderClearsWhatKilledCopiesLeftAndSaysSo) {
    TConsoleFixture f;
    f.AddFile("a.txt", "A");
    f.AddFile("b.txt", "B");
    morvtest::TempDir out;
    // A child that ends at once provides a process id that belongs to no running process.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // _exit skips the exit handlers and buffered output that the child inherited from the test
    // program.
    if (child == 0) ::_exit(0);
    // Until it is waited for, an ended child still holds its process id and could pass for a
    // living process.
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    // The file name carries the id of the ended process, which marks the file as a leftover.
    const std::string stale = out.path() + "/.morv-copy-" + std::to_string(child) + "-3";
    morvtest::WriteFile(stale, "half a copy");
    f.runner.BatchMode = TBatchMode::bmCopy;
    f.outputFolder.OutputFolder = out.path();
    f.runner.Run(false);
    EXPECT_FALSE(morvtest::Exists(stale));
    EXPECT_EQ(morvtest::ReadFile(out.path() + "/b.txt"), "B");
    const std::string note = "Removed \"" + stale + "\", left by a copy that was ended before it was done";
    // The note must appear exactly once; its place in the log is left open.
    EXPECT_EQ(std::count(f.Lines.begin(), f.Lines.end(), note), 1) << ::testing::PrintToString(f.Lines);
}
