/*
 * Checks the method that cuts a name at one occurrence of a separator and puts the two halves back
 * in reverse order, with the separator between them. A table covers the text rules, and the other
 * tests run the method on item lists to check which items it touches and how it corrects its own
 * Occurrence. The last test saves and reloads it in both stored forms.
 */
#include "BatchMethod_Swap.h"

#include <gtest/gtest.h>

#include "ItemStatus.h"
#include "MethodTestUtil.h"

using namespace morv;
using namespace morvtest;

namespace {

MORV_METHOD_TABLE_TEST(SwapApplyTest)

std::string S(const char* keys) { return Stored("swap", keys); }

// For a-b-c, occurrence 2 cuts at the second dash into "a-b" and "c", giving c-a-b; a third dash
// does not exist, so the name stays. An empty half is allowed: -ab becomes ab-. The folder in the
// last row has no extension, so ".d" moves with the name.
INSTANTIATE_TEST_SUITE_P(
    Table, SwapApplyTest,
    ::testing::Values(
        MethodCase{"Doe, John.txt", S(R"j("separator":", ")j"), "John, Doe.txt"},
        MethodCase{"a-b-c", S(R"j("separator":"-","occurrence":2)j"), "c-a-b"},
        MethodCase{"a-b-c", S(R"j("separator":"-","occurrence":3)j"), "a-b-c"},
        MethodCase{"a-b-c", S(R"j("separator":"-","occurrence":11)j"), "b-c-a"},  // read as 1
        MethodCase{"-ab", S(R"j("separator":"-")j"), "ab-"},
        MethodCase{"aaa", S(R"j("separator":"aa","occurrence":2)j"), "aaa"},  // no overlaps
        MethodCase{"xay", S(R"j("separator":"A")j"), "xay"},                  // exact case
        MethodCase{"ä – ö", S(R"j("separator":" – ")j"), "ö – ä"},
        MethodCase{"a-b", S(R"j("separator":"")j"), "a-b"},
        MethodCase{"a.x-y", S(R"j("separator":"-","applyto":"extension")j"), "a.y-x"},
        MethodCase{"a-b.c", S(R"j("separator":"-","applyto":"nameandextension")j"), "b.c-a"},
        MethodCase{"Doe, John.d/", S(R"j("separator":", ")j"), "John.d, Doe"}));

// The second item's status counts as OK elsewhere, but the method compares with stOk itself and
// leaves the item alone.
TEST(SwapTest, OnlyItemsWithStatusExactlyOk) {
    TItems items({"a-b", "c-d", "e-f"});
    items[1].SetErrorCode(stNoGps);  // an OK code, but not 100
    items[2].SetErrorCode(stInvalidTag);
    TBatchMethodSwap m;
    m.Separator = "-";
    m.Execute(items.List(), false);
    EXPECT_EQ(items[0].NewName, "b-a");
    EXPECT_EQ(items[1].NewName, "c-d");
    EXPECT_EQ(items[2].NewName, "e-f");
}

TEST(SwapTest, OccurrenceBelowOneBecomesOneInTheMethod) {
    TItems items({"a-b-c"});
    TBatchMethodSwap m;
    m.Separator = "-";
    m.Occurrence = -3;
    m.Execute(items.List(), false);
    // The corrected value is written back to the field, so saving the method after a run would
    // store 1, not -3.
    EXPECT_EQ(m.Occurrence, 1);
    EXPECT_EQ(items[0].NewName, "b-c-a");
    // without a separator nothing happens at all, not even that
    TBatchMethodSwap empty;
    empty.Execute(items.List(), false);
    EXPECT_EQ(empty.Occurrence, 0);
}

TEST(SwapStoredTest, JSONAndOlderForm) {
    TBatchMethodSwap m;
    m.Separator = ", ";
    m.ApplyTo = TApplyTo::nameandextension;
    m.Occurrence = 4;
    const TJSON obj = m.SaveToJSON();
    EXPECT_EQ(obj.dump(), R"j({"methodname":"swap","active":true,"separator":", ","applyto":"nameandextension",)j"
                          R"j("occurrence":4})j");
    auto back = MethodFromJSON(obj.dump());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->SaveToJSON(), obj);
    EXPECT_EQ(back->GetTypeBit(), 1024u);
    EXPECT_EQ(back->GetDisplayName(), "Swap");
    // A stored method without an occurrence loads as 1, while a newly constructed one holds 0.
    EXPECT_EQ(dynamic_cast<TBatchMethodSwap&>(*MethodFromJSON(R"({"methodname":"swap"})")).Occurrence, 1);

    TMethodValues values;
    m.SaveToStrings(values);
    TBatchMethodSwap older;
    older.LoadFromStrings(values);
    EXPECT_EQ(older.SaveToJSON(), obj);
    // The same object is loaded again and again, so each load must replace the previous
    // occurrence. A text that is no number and 11 both give 1, while 10 is still accepted.
    for (const char* text : {R"j(separator:"-";occurrence:"x";)j", R"j(separator:"-";occurrence:"11";)j"}) {
        older.LoadFromLegacyValues(text);
        EXPECT_EQ(older.Occurrence, 1) << text;
    }
    older.LoadFromLegacyValues(R"j(separator:"-";occurrence:"10";)j");
    EXPECT_EQ(older.Occurrence, 10);
}

}  // namespace
