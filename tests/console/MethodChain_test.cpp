// End-to-end runs of morvc with several text methods in a row: each method works on what
// the one before it left, in the order of the method list.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ConsoleTestUtil.h"

using namespace morvtest;
using Lines = std::vector<std::string>;

namespace {

// Each test fills the folder In, writes a method list to List and starts morvc on both. It then
// compares two independent outcomes: the result lines morvc prints and the names that are really
// on disk. SetUp creates In but not the list, so a test has to call WriteMethodList before Run.
class MethodChain : public TConsoleTest {
protected:
    void SetUp() override {
        In = Path("in");
        List = Path("list.morv");
        std::filesystem::create_directories(In);
    }
    // The sorted result lines of one run.
    static Lines Results(const TMorvcResult& r) {
        // Sorting makes the comparison independent of the order in which morvc handles the items,
        // so expected lines must be given in byte order: "Doe" before "IMG" before "__draft".
        Lines lines = r.ResultLines();
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    std::string Res(const std::string& status, const std::string& from, const std::string& to) const {
        return "Result: " + status + ", \"" + In + "/" + from + "\" -> \"" + In + "/" + to + "\"";
    }
    std::string In;
    std::string List;
};

// The keys are laid over the two defaults, so a key named "active" would replace the default true.
// Passing {} gives a null JSON value, over which the loop runs zero times.
ordered_json Method(const std::string& id, ordered_json keys) {
    ordered_json m{{"methodname", id}, {"active", true}};
    for (auto it = keys.begin(); it != keys.end(); ++it) m[it.key()] = it.value();
    return m;
}

TEST_F(MethodChain, TestRunShowsTheChainedNamesAndLeavesTheDisk) {
    Touch(In, {"IMG_0042 (1).JPG", "Doe, John.txt", "__draft v2-.md"});
    WriteMethodList(
        List, {Method("removepattern", {{"pattern", " (1)"}}),
               Method("replace", {{"replace", "img_"}, {"replacewith", "photo-"}}),
               Method("trim", {{"characters", "_-"}}),
               Method("swap", {{"separator", ", "}}),
               Method("replace", {{"replace", "(\\w+) v(\\d)"}, {"replacewith", "\\u$1 $2"},
                                  {"regularexpressions", true}}),
               Method("newcase", {{"newcasetype", "lower"}, {"newcaselocation", "all"}, {"applyto", "extension"}})});
    const TMorvcResult r = Run({"-v", "-e", List, "-p", In});
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    EXPECT_EQ(Results(r), (Lines{Res("OK", "Doe, John.txt", "John, Doe.txt"),
                                 Res("OK", "IMG_0042 (1).JPG", "photo-0042.jpg"),
                                 Res("OK", "__draft v2-.md", "Draft 2.md")}));
    EXPECT_EQ(ListFolder(In), (Lines{"Doe, John.txt", "IMG_0042 (1).JPG", "__draft v2-.md"}));
}

TEST_F(MethodChain, RealRunRenamesThroughRemoveAddAndMove) {
    Touch(In, {"2021 trip día 1.jpg", "2022 trip noche 2.jpg"});
    // For the first file: "2021 trip día 1" becomes "trip día 1", then "día 1trip ", "día 1 - trip
    // ", and at last "dia 1 - trip". The move count of 9 exceeds the 5 characters behind "trip ",
    // so it takes what is there. The last trim removes the space that the move left at the end.
    WriteMethodList(List, {Method("remove", {{"removetype", "numbers"}, {"location", "start"}}),
                           Method("trim", {}),
                           Method("move", {{"movefrom", "\"trip \""}, {"movecount", "9"}, {"moveto", "1"}}),
                           Method("add", {{"add", " - "}, {"position", "\"trip\""}, {"backwards", true}}),
                           Method("remove", {{"removetype", "diacritics"}}),
                           Method("trim", {{"location", "end"}})});
    const TMorvcResult r = Run({"-e", List, "-p", In});
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    EXPECT_EQ(ListFolder(In), (Lines{"dia 1 - trip.jpg", "noche 2 - trip.jpg"}));
}

// An expression the engine rejects fails every item it would change, so none of them is
// renamed by the methods around it as if it were not there.
TEST_F(MethodChain, RejectedExpressionFailsEveryItemAndRenamesNothing) {
    Touch(In, {"a1.txt", "b2.txt"});
    // The add method alone would turn a1 into x_a1; the unclosed group in the second method has to
    // prevent that.
    WriteMethodList(List, {Method("add", {{"add", "x_"}}),
                           Method("replace", {{"replace", "(\\d"}, {"replacewith", "n"}, {"regularexpressions", true}})});
    const TMorvcResult r = Run({"-e", List, "-p", In});
    EXPECT_EQ(r.ExitCode, 3) << r.Out << r.Err;
    const Lines results = Results(r);
    // Without this count the loop below would pass on an empty list.
    ASSERT_EQ(results.size(), 2u) << r.Out;
    // rfind with position 0 tests for a prefix only, which leaves the engine's own wording after
    // it open.
    for (const std::string& line : results)
        EXPECT_EQ(line.rfind("Result: Invalid regular expression: ", 0), 0u) << line;
    EXPECT_EQ(ListFolder(In), (Lines{"a1.txt", "b2.txt"}));
}

}  // namespace
