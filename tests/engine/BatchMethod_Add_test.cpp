/*
 * Runs a method that inserts text into item names, and checks how its settings are stored. The
 * table cases go through JSON: A() builds the stored form, and the resulting name is compared
 * along with the error code where a row gives one. Two further tests set the fields directly and
 * call Execute on two items, to see how one bad pattern affects the whole list. The last test
 * saves one object in both stored forms and loads each into another object.
 */
#include "BatchMethod_Add.h"

#include <gtest/gtest.h>

#include "ItemStatus.h"
#include "MethodTestUtil.h"

using namespace morv;
using namespace morvtest;

namespace {

// The suite named here is the one INSTANTIATE_TEST_SUITE_P fills below, so both names have to
// change together.
MORV_METHOD_TABLE_TEST(AddApplyTest)

std::string A(const char* keys) { return Stored("add", keys); }

// Forward, the text goes before the character with that number: 3 in "abc" gives "abXc", 4 is the
// end, and 9 is cut back to the end. Backwards, the number says how many characters stay behind
// the insertion: 1 gives "abXc" and 0 gives "abcX".
INSTANTIATE_TEST_SUITE_P(
    Table, AddApplyTest,
    ::testing::Values(
        MethodCase{"abc", A(R"j("add":"X","position":"1")j"), "Xabc"},
        MethodCase{"abc", A(R"j("add":"X","position":"3")j"), "abXc"},
        MethodCase{"abc", A(R"j("add":"X","position":"4")j"), "abcX"},
        MethodCase{"abc", A(R"j("add":"X","position":"9")j"), "abcX"},
        MethodCase{"abc", A(R"j("add":"X","position":"0")j"), "abc"},
        MethodCase{"abc", A(R"j("add":"X")j"), "Xabc"},  // the position defaults to 1
        MethodCase{"día", A(R"j("add":"X","position":"3")j"), "díXa"},
        // counted from the end
        MethodCase{"abc", A(R"j("add":"X","position":"1","backwards":true)j"), "abXc"},
        MethodCase{"abc", A(R"j("add":"X","position":"0","backwards":true)j"), "abcX"},
        MethodCase{"abc", A(R"j("add":"X","position":"3","backwards":true)j"), "Xabc"},
        MethodCase{"abc", A(R"j("add":"X","position":"9","backwards":true)j"), "Xabc"},
        // after a searched text; nothing when it is absent
        MethodCase{"a_b", A(R"j("add":"X","position":"\"_\"")j"), "a_Xb"},
        MethodCase{"ab", A(R"j("add":"X","position":"\"_\"")j"), "ab"},
        MethodCase{"A_B_C", A(R"j("add":"X","position":"\"_\"","backwards":true)j"), "A_BX_C"},
        // a tag value made of digits is looked for as text
        MethodCase{"12345.3", A(R"j("add":"X","position":"<Ext>")j"), "123X45.3"},
        MethodCase{"ab.txt", A(R"j("add":"<Name>-","position":"1")j"), "ab-ab.txt"},
        // regular expressions: after the first match; without a match at the front
        MethodCase{"ab1c", A(R"j("add":"X","position":"\\d","regularexpressions":true)j"), "ab1Xc"},
        MethodCase{"abc", A(R"j("add":"X","position":"\\d","regularexpressions":true)j"), "Xabc"},
        MethodCase{"abc", A(R"j("add":"X","position":"(","regularexpressions":true)j"), "abc", stInvalidRegex},
        // apply to: the extension always gets a dot of its own
        MethodCase{"a.jpg", A(R"j("add":"2","position":"4","applyto":"extension")j"), "a.jpg2"},
        MethodCase{"a.jpg", A(R"j("add":".","position":"1","applyto":"extension")j"), "a..jpg"},
        MethodCase{"abc", A(R"j("add":"x","position":"1","applyto":"extension")j"), "abc.x"},
        MethodCase{"a.jpg", A(R"j("add":"_","position":"2","applyto":"nameandextension")j"), "a_.jpg"},
        MethodCase{"Photos.2020/", A(R"j("add":"_","position":"7")j"), "Photos_.2020"},
        // empty and invalid patterns
        MethodCase{"abc.txt", A(R"j("add":"","position":"2")j"), "abc.txt"},
        MethodCase{"abc", A(R"j("add":"a<b","position":"1")j"), "abc", stInvalidTag},
        MethodCase{"abc", A(R"j("add":"X","position":"<1")j"), "abc", stInvalidTag}));

TEST(AddTest, RejectedExpressionMarksEveryItem) {
    TItems items({"a", "b"});
    TBatchMethodAdd m;
    m.Add = "x";
    // An unclosed bracket is rejected only as a regular expression, hence the flag below; Add is
    // valid, so the position alone causes the error.
    m.Position = "[";
    m.RegularExpressions = true;
    m.Execute(items.List(), false);
    ExpectInvalidRegexOnEveryItem(items);
    EXPECT_EQ(items[1].NewName, "b");
}

TEST(AddTest, InvalidPatternMarksOnlyItemsStillOk) {
    TItems items({"a", "b"});
    TBatchMethodAdd m;
    // An unclosed '<' does not compile as a tag pattern.
    m.Add = "<";
    m.Position = "1";
    CheckInvalidTagMarksOnlyItemsAt100(m, items, {stOk, stNoGps});
}

TEST(AddStoredTest, JSONAndOlderForm) {
    TBatchMethodAdd m;
    m.Position = "\"_\"";
    m.Add = "<Name>";
    m.Backwards = true;
    m.ApplyTo = TApplyTo::nameandextension;
    m.RegularExpressions = true;
    const TJSON obj = m.SaveToJSON();
    // Comparing the dumped text also fixes the order of the keys, not just their values.
    EXPECT_EQ(obj.dump(), R"j({"methodname":"add","active":true,"position":"\"_\"","add":"<Name>",)j"
                          R"j("backwards":true,"applyto":"nameandextension","regularexpressions":true})j");
    auto back = MethodFromJSON(obj.dump());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->SaveToJSON(), obj);
    EXPECT_EQ(back->GetTypeBit(), 128u);
    EXPECT_EQ(back->GetDisplayName(), "Add");

    TMethodValues values;
    m.SaveToStrings(values);
    TBatchMethodAdd older;
    older.LoadFromStrings(values);
    EXPECT_EQ(older.SaveToJSON(), obj);
    // The object still holds the values loaded above, so this also shows what a load resets: the
    // empty position becomes "1", and the absent applyto goes from nameandextension back to name.
    older.LoadFromLegacyValues(R"j(position:"";add:"x";backwards:"0";regularexpressions:"1";)j");
    EXPECT_EQ(older.Position, "1");
    EXPECT_FALSE(older.Backwards);
    EXPECT_TRUE(older.RegularExpressions);
    EXPECT_EQ(older.ApplyTo, TApplyTo::name);
}

}  // namespace
