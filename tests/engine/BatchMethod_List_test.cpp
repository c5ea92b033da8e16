#include "BatchMethod_List.h"

#include <gtest/gtest.h>

#include "ItemStatus.h"
#include "MethodTestUtil.h"
#include "uPreparedTags.h"

using namespace morv;
using namespace morvtest;

namespace {

using ListCase = MethodListCase;

class ListApplyTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListApplyTest, Apply) { CheckMethodListCase(GetParam()); }

#define L(json) R"({"methodname":"list",)" json "}"

INSTANTIATE_TEST_SUITE_P(
    Table, ListApplyTest,
    ::testing::Values(
        // more items than lines: the rest keep their names
        ListCase{{"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"}, L(R"("newnames":"a\r\nb\r\nc\r\n")"),
                 {"a.jpg", "b.jpg", "c.jpg", "4.jpg", "5.jpg"}, {}},
        // more lines than items
        ListCase{{"1.jpg", "2.jpg", "3.jpg"}, L(R"("newnames":"a\r\nb\r\nc\r\nd\r\ne\r\n")"),
                 {"a.jpg", "b.jpg", "c.jpg"}, {}},
        // every kind of line break; a last line without a break still counts
        ListCase{{"1", "2", "3", "4"}, L(R"("newnames":"a\rb\nc\r\nd")"), {"a", "b", "c", "d"}, {}},
        // an empty line inside the list gives an empty part
        ListCase{{"x.jpg", "y.jpg"}, L(R"("newnames":"\r\nb")"), {".jpg", "b.jpg"}, {}},
        ListCase{{"x.jpg", "y.png"}, L(R"("newnames":"a\r\nb","applyto":"name")"), {"a.jpg", "b.png"}, {}},
        ListCase{{"x.jpg", "y.jpg", "z"}, L(R"("newnames":"png\r\n.gif\r\ntxt","applyto":"extension")"),
                 {"x.png", "y.gif", "z.txt"}, {}},
        ListCase{{"x.jpg"}, L(R"("newnames":"new.txt","applyto":"nameandextension")"), {"new.txt"}, {}},
        ListCase{{"Trip.2020/"}, L(R"("newnames":"Holiday","applyto":"name")"), {"Holiday"}, {}},
        ListCase{{".bashrc"}, L(R"("newnames":"profile")"), {"profile"}, {}},
        // one line with a tag makes every line a pattern; the plain lines give their own text
        ListCase{{"a.jpg", "b.jpg"}, L(R"("newnames":"<Name>_x\r\nplain")"), {"a_x.jpg", "plain.jpg"}, {}},
        // a line that does not compile: 116 on that item only
        ListCase{{"a.jpg", "b.jpg"}, L(R"("newnames":"x<y\r\n<Name>2")"), {"a.jpg", "b2.jpg"},
                 {stInvalidTag, stOk}},
        // a condition that matches nothing is not consulted
        ListCase{{"a.jpg", "b.jpg"},
                 L(R"("newnames":"c\r\nd","condition":{"pattern":"zzz","field":"name","match":"contains","active":true})"),
                 {"c.jpg", "d.jpg"}, {}},
        // an empty list changes nothing
        ListCase{{"a.jpg"}, L(R"("newnames":"")"), {"a.jpg"}, {}},
        ListCase{{"a.jpg"}, L(R"("newnames":5)"), {"a.jpg"}, {}}));

TEST(ListTest, OnlyItemsStillAt100AreRenamed) {
    TItems items({"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
    items[1].SetErrorCode(stNoGps);            // OK, but not 100
    items[2].SetErrorCode(stPatternNotFound);  // an earlier error
    items[3].SetErrorCode(stPatternNotFound);
    auto m = MethodFromJSON(L(R"("newnames":"w\r\nx\r\ny\r\nz<")"));
    m->Execute(items.List(), false);
    EXPECT_EQ(items[0].NewName, "w.jpg");
    EXPECT_EQ(items[1].NewName, "b.jpg");
    EXPECT_EQ(items[1].ErrorCode, stNoGps);
    EXPECT_EQ(items[2].NewName, "c.jpg");
    EXPECT_EQ(items[2].ErrorCode, stPatternNotFound);
    // a line that does not compile marks its item even over an earlier error
    EXPECT_EQ(items[3].ErrorCode, stInvalidTag);
    EXPECT_EQ(items[3].NewName, "d.jpg");
}

TEST(ListTest, TagsSeeTheItemIndex) {
    ClearPreparedTagsCache();
    TItems items({"a.jpg", "b.jpg"});
    auto m = MethodFromJSON(L(R"("newnames":"<Inc Nr:5>\r\n<Inc Nr:5>")"));
    m->Execute(items.List(), false);
    EXPECT_EQ(items[0].NewName, "5.jpg");
    EXPECT_EQ(items[1].NewName, "6.jpg");
}

// ---- stored forms ----

TEST(ListStoredTest, JSONEndsEveryLineWithCRLF) {
    TBatchMethodList m;
    m.NewNames = {"first", "sec\"ond"};
    m.ApplyTo = TApplyTo::extension;
    EXPECT_EQ(m.SaveToJSON().dump(),
              R"({"methodname":"list","active":true,"applyto":"extension","newnames":"first\r\nsec\"ond\r\n"})");
    auto back = MethodFromJSON(m.SaveToJSON().dump());
    auto* list = dynamic_cast<TBatchMethodList*>(back.get());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->NewNames, m.NewNames);
    EXPECT_EQ(list->ApplyTo, TApplyTo::extension);
}

TEST(ListStoredTest, RoundTripsInBothForms) {
    const std::vector<std::vector<std::string>> lists = {{}, {"one"}, {"a", "", "c"}, {"<Name>", "x:y;\"z\""}};
    for (const auto& lines : lists) {
        for (int a = 0; a <= 2; ++a) {
            TBatchMethodList m;
            m.NewNames = lines;
            m.ApplyTo = static_cast<TApplyTo>(a);
            auto json = MethodFromJSON(m.SaveToJSON().dump());
            ASSERT_TRUE(json);
            EXPECT_EQ(json->SaveToJSON(), m.SaveToJSON());

            TMethodValues values;
            m.SaveToStrings(values);
            EXPECT_EQ(values.Value("newnames").find('\n'), std::string::npos);
            TBatchMethodList legacy;
            legacy.LoadFromStrings(values);
            EXPECT_EQ(legacy.NewNames, lines);
            EXPECT_EQ(legacy.ApplyTo, m.ApplyTo);
        }
    }
}

TEST(ListStoredTest, OlderFormUnescapesLineBreaks) {
    TBatchMethodList m;
    m.LoadFromLegacyValues(R"(methodname:"list";newnames:"a$?$13$:$$?$10$:$b$?$10$:$c";applyto:"nameandextension";)");
    EXPECT_EQ(m.NewNames, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(m.ApplyTo, TApplyTo::nameandextension);
}

TEST(ListStoredTest, UnknownApplyToFailsTheLoad) {
    ExpectError([&] { MethodFromJSON(L(R"("applyto":"both")")); }, "ApplyTo not recognized (both)");
}

}  // namespace
