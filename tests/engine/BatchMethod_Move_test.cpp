/*
 * Takes a run of characters out of a name and puts it back elsewhere, with start, count and target
 * each given as a pattern. The table cases load the method from JSON through M() and compare the
 * new name and, where given, the error code. A separate test calls Execute on two items to see
 * what an invalid pattern does to their codes. The last one passes the settings through both
 * stored forms.
 */
#include "BatchMethod_Move.h"

#include <gtest/gtest.h>

#include "ItemStatus.h"
#include "MethodTestUtil.h"

using namespace morv;
using namespace morvtest;

namespace {

MORV_METHOD_TABLE_TEST(MoveApplyTest)

std::string M(const char* keys) { return Stored("move", keys); }

// Start 5 with count 2 takes "ef" to the front, and count 9 gives the same because the run stops
// at the end of the name. A target past the end appends: "b" taken from "abcdef" with target 9
// gives "acdefb". Backwards, start 3 with count 2 takes "cd", counting from the last character,
// and target 1 is then the end. A 0 in one of the three values leaves the name as it is.
INSTANTIATE_TEST_SUITE_P(
    Table, MoveApplyTest,
    ::testing::Values(
        MethodCase{"abcdef", M(R"j("movefrom":"1","movecount":"2","moveto":"4")j"), "cdabef"},
        MethodCase{"abcdef", M(R"j("movefrom":"1","movecount":"2","moveto":"5")j"), "cdefab"},
        MethodCase{"abcdef", M(R"j("movefrom":"5","movecount":"2","moveto":"1")j"), "efabcd"},
        MethodCase{"abcdef", M(R"j("movefrom":"5","movecount":"9","moveto":"1")j"), "efabcd"},
        MethodCase{"abcdef", M(R"j("movefrom":"2","movecount":"1","moveto":"9")j"), "acdefb"},
        MethodCase{"abcdef", M(R"j("movefrom":"0","movecount":"2","moveto":"4")j"), "abcdef"},
        MethodCase{"abcdef", M(R"j("movefrom":"1","movecount":"0","moveto":"4")j"), "abcdef"},
        MethodCase{"abcdef", M(R"j("movefrom":"1","movecount":"2","moveto":"0")j"), "abcdef"},
        MethodCase{"abcdef", M(R"j("movefrom":"9","movecount":"2","moveto":"1")j"), "abcdef"},
        MethodCase{"abcdef", M(""), "abcdef"},  // the defaults of 1 put the first character back
        MethodCase{"abcdef", M(R"j("movefrom":"2","movecount":"1","moveto":"3","relative":true)j"), "acdbef"},
        MethodCase{"abcdef", M(R"j("movefrom":"1","movecount":"2","moveto":"6","backwards":true)j"), "efabcd"},
        MethodCase{"abcdef", M(R"j("movefrom":"3","movecount":"2","moveto":"1","backwards":true)j"), "abefcd"},
        MethodCase{"äbc.txt", M(R"j("movefrom":"1","movecount":"1","moveto":"3")j"), "bcä.txt"},
        // positions and counts as large as the numbers go, without overflow
        MethodCase{"abcdef", M(R"j("movefrom":"2","movecount":"2147483647","moveto":"2147483647")j"), "abcdef"},
        MethodCase{"abcdef", M(R"j("movefrom":"1","movecount":"99999999999999999999","moveto":"3")j"), "abcdef"},
        MethodCase{"abcdef",
                   M(R"j("movefrom":"2147483647","movecount":"2147483647","moveto":"2147483647","backwards":true)j"),
                   "abcdef"},
        // positions from texts and expressions
        MethodCase{"ab_cd", M(R"j("movefrom":"\"_\"","movecount":"2","moveto":"1")j"), "cdab_"},
        MethodCase{"ab1cd", M(R"j("movefrom":"\\d","movecount":"1","moveto":"1","regularexpressions":true)j"), "cab1d"},
        MethodCase{"abcd", M(R"j("movefrom":"(","movecount":"1","moveto":"1","regularexpressions":true)j"), "abcd",
                   stInvalidRegex},
        MethodCase{"abcd", M(R"j("movefrom":"1","movecount":"<","moveto":"1")j"), "abcd", stInvalidTag},
        // apply to
        MethodCase{"a.xyz", M(R"j("movefrom":"1","movecount":"1","moveto":"9","applyto":"extension")j"), "a.yzx"},
        MethodCase{"ab.c", M(R"j("movefrom":"1","movecount":"1","moveto":"9","applyto":"nameandextension")j"),
                   "b.ca"},
        MethodCase{"ab.c/", M(R"j("movefrom":"1","movecount":"1","moveto":"9")j"), "b.ca"}));

TEST(MoveTest, InvalidPatternMarksEveryMatchingItem) {
    TItems items({"ab", "cd"});
    // The second item starts with a different error, so that replacing it can be told from leaving
    // it alone.
    items[1].SetErrorCode(stInvalidRegex);
    TBatchMethodMove m;
    // Only this field is invalid; the count and the target would compile, so one bad pattern out
    // of three is enough to stop the move.
    m.MoveFrom = "<";
    m.MoveCount = "1";
    m.MoveTo = "2";
    m.Execute(items.List(), false);
    EXPECT_EQ(items[0].ErrorCode, stInvalidTag);
    EXPECT_EQ(items[1].ErrorCode, stInvalidTag);  // also over an earlier error
    EXPECT_EQ(items[0].NewName, "ab");
}

TEST(MoveStoredTest, JSONAndOlderForm) {
    TBatchMethodMove m;
    m.MoveFrom = "2";
    m.MoveCount = "3";
    m.MoveTo = "\"x\"";
    m.Relative = true;
    m.Backwards = true;
    m.ApplyTo = TApplyTo::extension;
    m.RegularExpressions = true;
    const TJSON obj = m.SaveToJSON();
    // The text comparison pins the key order as well, and the quotes inside moveto show that they
    // are escaped.
    EXPECT_EQ(obj.dump(), R"j({"methodname":"move","active":true,"movefrom":"2","movecount":"3","moveto":"\"x\"",)j"
                          R"j("relative":true,"backwards":true,"applyto":"extension","regularexpressions":true})j");
    auto back = MethodFromJSON(obj.dump());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->SaveToJSON(), obj);
    EXPECT_EQ(back->GetTypeBit(), 4u);
    EXPECT_EQ(back->GetDisplayName(), "Move");

    TMethodValues values;
    m.SaveToStrings(values);
    TBatchMethodMove older;
    older.LoadFromStrings(values);
    EXPECT_EQ(older.SaveToJSON(), obj);
    // Loaded over an object whose fields are already filled: empty numbers turn into "1" instead
    // of keeping 2, 3 and "x", and the absent backwards key turns a true flag to false.
    older.LoadFromLegacyValues(R"j(movefrom:"";movecount:"";moveto:"";relative:"1";)j");
    EXPECT_EQ(older.MoveFrom, "1");
    EXPECT_EQ(older.MoveCount, "1");
    EXPECT_EQ(older.MoveTo, "1");
    EXPECT_TRUE(older.Relative);
    EXPECT_FALSE(older.Backwards);
}

}  // namespace
