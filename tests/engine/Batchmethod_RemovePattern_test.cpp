/*
 * Tests a method that cuts search texts, wildcard ranges or regular expression matches out of item
 * names. The table rows go through the stored JSON form and compare the resulting name, plus a
 * status where the row gives one. The tests after the table set the fields directly and use a
 * whole item list, to see how a pattern that cannot be used marks the items. The last test takes
 * one configured method through JSON, string values and the legacy text.
 */
#include "Batchmethod_RemovePattern.h"

#include <gtest/gtest.h>

#include "ItemStatus.h"
#include "MethodTestUtil.h"

using namespace morv;
using namespace morvtest;

namespace {

MORV_METHOD_TABLE_TEST(RemovePatternApplyTest)

std::string P(const char* keys) { return Stored("removepattern", keys); }

// Plain texts lose every occurrence, so both " (1)" go from "photo (1) (1).jpg". A half-open range
// reaches the edge of the name: "[*" leaves "x" of "x[old]y" and "*]" leaves "y". The substr tag
// counts from 1, so 7:1 on "photo_x" gives "x" and the text removed is "_x". In the last row the
// trailing slash makes the item a folder without an extension, so the hyphen after the dot goes
// too.
INSTANTIATE_TEST_SUITE_P(
    Table, RemovePatternApplyTest,
    ::testing::Values(
        MethodCase{"a-b_c-d.txt", P(R"j("pattern":"-/_")j"), "abcd.txt"},
        MethodCase{"a-b_c-d.txt", P(R"j("pattern":"-\\_")j"), "abcd.txt"},
        MethodCase{"photo (1) (1).jpg", P(R"j("pattern":" (1)")j"), "photo.jpg"},
        MethodCase{"abcAbc", P(R"j("pattern":"ABC")j"), ""},
        MethodCase{"abcAbc", P(R"j("pattern":"ABC","casesensitive":true)j"), "abcAbc"},
        MethodCase{"Ärger-ärger", P(R"j("pattern":"ärger")j"), "-"},
        // wildcard ranges: only the first range goes
        MethodCase{"x[old]y[new]", P(R"j("pattern":"[*]")j"), "xy[new]"},
        MethodCase{"x[old]y", P(R"j("pattern":"[*")j"), "x"},
        MethodCase{"x[old]y", P(R"j("pattern":"*]")j"), "y"},
        MethodCase{"x[oldy", P(R"j("pattern":"[*]")j"), "x[oldy"},
        // a '*' in one search text leaves the others plain texts
        MethodCase{"a-b[old]c-d", P(R"j("pattern":"-/[*]")j"), "abcd"},
        // regular expressions: every match, case rule as set
        MethodCase{"a12b3", P(R"j("pattern":"\\d+","regularexpressions":true)j"), "ab"},
        MethodCase{"aAbB", P(R"j("pattern":"a","regularexpressions":true)j"), "bB"},
        MethodCase{"aAbB", P(R"j("pattern":"a","regularexpressions":true,"casesensitive":true)j"), "AbB"},
        MethodCase{"ab", P(R"j("pattern":"a/b","regularexpressions":true)j"), "ab"},  // one expression, no split
        MethodCase{"día1", P(R"j("pattern":"[^a-z]","regularexpressions":true)j"), "da"},
        MethodCase{"abc", P(R"j("pattern":"(","regularexpressions":true)j"), "abc", stInvalidRegex},
        // tags: unbalanced fails, a balanced expression is evaluated first
        MethodCase{"a<b>c", P(R"j("pattern":"<[^>]+>","regularexpressions":true)j"), "a<b>c", stInvalidTag},
        MethodCase{"a<b>c", P(R"j("pattern":"<.*?>","regularexpressions":true)j"), "a<b>c"},
        MethodCase{"photo_x", P(R"j("pattern":"_<Name:substr:7:1>")j"), "photo"},
        MethodCase{"abc", P(R"j("pattern":"a/<b")j"), "abc", stInvalidTag},
        // empty pattern: nothing, no status
        MethodCase{"abc", P(R"j("pattern":"")j"), "abc"},
        MethodCase{"abc", P(R"j("pattern":"","regularexpressions":true)j"), "abc"},
        // apply to
        MethodCase{"a-b.t-x", P(R"j("pattern":"-","applyto":"extension")j"), "a-b.tx"},
        MethodCase{"a-b.t-x", P(R"j("pattern":"-","applyto":"nameandextension")j"), "ab.tx"},
        MethodCase{"a-b.t-x/", P(R"j("pattern":"-")j"), "ab.tx"}));

TEST(RemovePatternTest, RejectedExpressionMarksEveryItem) {
    TItems items({"a1", "b2"});
    TBatchMethodRemovePattern m;
    // An unclosed character class does not compile, whatever the item's name is.
    m.Pattern = "[";
    m.RegularExpressions = true;
    m.Execute(items.List(), false);
    for (int i : {0, 1}) {
        EXPECT_EQ(items[i].ErrorCode, stInvalidRegex);
        EXPECT_NE(items[i].ErrorMessage().find("offset"), std::string::npos) << items[i].ErrorMessage();
    }
    EXPECT_EQ(items[1].NewName, "b2");
}

TEST(RemovePatternTest, InvalidTagsMarkOnlyItemsStillOk) {
    TItems items({"a", "b"});
    TBatchMethodRemovePattern m;
    // A '>' without a '<' before it is unbalanced as well; the plain text row in the table has the
    // opposite case.
    m.Pattern = "a>";
    CheckInvalidTagMarksOnlyItemsAt100(m, items, {stOk, stExtensionChanged});
}

TEST(RemovePatternStoredTest, JSONAndOlderForm) {
    TBatchMethodRemovePattern m;
    m.Pattern = "\\d+";
    m.CaseSensitive = true;
    m.RegularExpressions = true;
    m.ApplyTo = TApplyTo::nameandextension;
    const TJSON obj = m.SaveToJSON();
    // Comparing the dumped text fixes the key order and the escaping too, not just the values.
    EXPECT_EQ(obj.dump(), R"j({"methodname":"removepattern","active":true,"pattern":"\\d+","casesensitive":true,)j"
                          R"j("regularexpressions":true,"applyto":"nameandextension"})j");
    auto back = MethodFromJSON(obj.dump());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->SaveToJSON(), obj);
    EXPECT_EQ(back->GetTypeBit(), 16u);
    EXPECT_EQ(back->GetDisplayName(), "Remove pattern");

    TMethodValues values;
    m.SaveToStrings(values);
    TBatchMethodRemovePattern older;
    older.LoadFromStrings(values);
    EXPECT_EQ(older.SaveToJSON(), obj);
    // The object still holds true, true and nameandextension from the load above, so the results
    // below also show that a load overwrites old settings.
    older.LoadFromLegacyValues(R"j(pattern:"x";casesensitive:"true";regularexpressions:"1";applyto:"";)j");
    EXPECT_FALSE(older.CaseSensitive);  // true only for "1"
    EXPECT_TRUE(older.RegularExpressions);
    EXPECT_EQ(older.ApplyTo, TApplyTo::name);
    // An unknown word throws here, while the empty applyto in the legacy text gave name.
    EXPECT_THROW(older.LoadFromJSON(TJSON::parse(R"({"applyto":"all"})")), Exception);
}

}  // namespace
