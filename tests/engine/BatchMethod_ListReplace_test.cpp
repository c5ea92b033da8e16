#include "BatchMethod_ListReplace.h"

#include <gtest/gtest.h>

#include "ItemStatus.h"
#include "MethodTestUtil.h"

using namespace morv;
using namespace morvtest;

namespace {

// The cases hold the method's own keys.
using ListReplaceCase = MethodCase;

class ListReplaceApplyTest : public ::testing::TestWithParam<ListReplaceCase> {};

TEST_P(ListReplaceApplyTest, Apply) { CheckMethodCase(GetParam(), "listreplace"); }

INSTANTIATE_TEST_SUITE_P(
    Table, ListReplaceApplyTest,
    ::testing::Values(
        // each pair works on the result of the one before
        ListReplaceCase{"ab.txt", R"("replace":["a","b"],"replacewith":["b","c"])", "cc.txt", stOk},
        // a missing replacement removes the found text
        ListReplaceCase{"xay.txt", R"("replace":["x","y"],"replacewith":["z"])", "za.txt", stOk},
        ListReplaceCase{"xay.txt", R"("replace":["x","y"])", "a.txt", stOk},
        // plain texts: every occurrence, without regard to case unless asked
        ListReplaceCase{"aAa.txt", R"("replace":["A"],"replacewith":["x"])", "xxx.txt", stOk},
        ListReplaceCase{"aAa.txt", R"("replace":["A"],"replacewith":["x"],"casesensitive":true)", "axa.txt", stOk},
        // wildcard ranges
        ListReplaceCase{"IMG0042_x.jpg", R"("replace":["IMG*_"],"replacewith":["P"])", "Px.jpg", stOk},
        ListReplaceCase{"img0042_x.jpg", R"("replace":["IMG*_"],"replacewith":["P"],"casesensitive":true)",
                        "img0042_x.jpg", stOk},
        // a line with '*' is split at '\' and blanks; each part keeps the line's replacement
        ListReplaceCase{"a1b2c.txt", R"("replace":["*1\\*2"],"replacewith":["-"])", "-c.txt", stOk},
        ListReplaceCase{"old old name here.txt", R"("replace":["old name*"],"replacewith":["X"])", "X X X.txt", stOk},
        // only a text that holds '*' itself is a range; the other lines stay plain texts
        ListReplaceCase{"aab-bx.txt", R"("replace":["a","b*"],"replacewith":["1","2"])", "112.txt", stOk},
        // quotes keep a blank inside one part
        ListReplaceCase{"xa byz.txt", R"("replace":["\"a b*\""],"replacewith":["-"])", "x-.txt", stOk},
        // regular expressions: every match, '\1' as '$1', case ignored unless asked
        ListReplaceCase{"a1.txt", R"~("replace":["(\\d+)"],"replacewith":["[\\1]"],"regularexpressions":true)~",
                        "a[1].txt", stOk},
        ListReplaceCase{"a12b3.txt", R"~("replace":["(\\d+)"],"replacewith":["[$1]"],"regularexpressions":true)~",
                        "a[12]b[3].txt", stOk},
        ListReplaceCase{"aA.txt", R"("replace":["A"],"replacewith":["x"],"regularexpressions":true)", "xx.txt", stOk},
        ListReplaceCase{"aA.txt",
                        R"("replace":["A"],"replacewith":["x"],"regularexpressions":true,"casesensitive":true)",
                        "ax.txt", stOk},
        // a '*' in an expression is no wildcard and splits nothing
        ListReplaceCase{"a b.txt", R"("replace":["a b*"],"replacewith":["-"],"regularexpressions":true)", "-.txt",
                        stOk},
        // tags in both lists are evaluated for the item first
        ListReplaceCase{"a1.txt",
                        R"~("replace":["(\\d+)"],"replacewith":["[<Name:substr:1:1>\\1]"],"regularexpressions":true)~",
                        "a[a1].txt", stOk},
        ListReplaceCase{"abca.txt", R"("replace":["<Name:substr:1:1>"],"replacewith":["<Ext:upper>"])",
                        "TXTbcTXT.txt", stOk},
        // a rejected expression: 117, that line is skipped, the next one applies
        ListReplaceCase{"ab.txt", R"~("replace":["(","b"],"replacewith":["x","y"],"regularexpressions":true)~", "ay.txt",
                        stInvalidRegex},
        // unbalanced brackets in the replacements (or in expressions): 116, no change
        ListReplaceCase{"ab.txt", R"("replace":["a"],"replacewith":["x<"])", "ab.txt", stInvalidTag},
        ListReplaceCase{"ab.txt", R"("replace":["a<"],"replacewith":["x"],"regularexpressions":true)", "ab.txt",
                        stInvalidTag},
        // a plain search text that does not compile evaluates to nothing and is skipped
        ListReplaceCase{"ab.txt", R"("replace":["a<","b"],"replacewith":["x","y"])", "ay.txt", stOk},
        ListReplaceCase{"ab.txt", R"("replace":["","a"],"replacewith":["x","y"])", "yb.txt", stOk},
        // the part worked on
        ListReplaceCase{"a.jpeg", R"("replace":["jpeg"],"replacewith":["jpg"],"applyto":"extension")", "a.jpg", stOk},
        ListReplaceCase{"a.jpeg", R"("replace":["a.j"],"replacewith":["b_"],"applyto":"nameandextension")", "b_peg",
                        stOk},
        ListReplaceCase{"a.jpeg", R"("replace":["a.j"],"replacewith":["b_"])", "a.jpeg", stOk},
        ListReplaceCase{"my.folder/", R"("replace":["."],"replacewith":["_"])", "my_folder", stOk},
        // a condition that matches nothing leaves the name
        ListReplaceCase{"ab.txt",
                        R"("replace":["a"],"replacewith":["x"],)"
                        R"("condition":{"pattern":"zzz","field":"name","match":"contains","active":true})",
                        "ab.txt", stOk},
        ListReplaceCase{"ab.txt", R"("replace":[],"replacewith":["x"])", "ab.txt", stOk}));

TEST(ListReplaceTest, InvalidReplacementMarksOnlyItemsAt100) {
    TItems items({"a.txt", "b.txt"});
    items[1].SetErrorCode(stPatternNotFound);
    auto m = MethodFromJSON(R"({"methodname":"listreplace","replace":["a","b"],"replacewith":["<x","y"]})");
    m->Execute(items.List(), false);
    EXPECT_EQ(items[0].ErrorCode, stInvalidTag);
    EXPECT_EQ(items[1].ErrorCode, stPatternNotFound);
    EXPECT_EQ(items[1].NewName, "b.txt");
}

TEST(ListReplaceTest, RejectedExpressionKeepsTheEngineMessageAndOtherItemsGoOn) {
    TItems items({"a(.txt", "b.txt"});
    // the expression is the item's own name: only the first one is rejected
    auto m = MethodFromJSON(
        R"({"methodname":"listreplace","replace":["<Name>"],"replacewith":["x"],"regularexpressions":true})");
    m->Execute(items.List(), false);
    EXPECT_EQ(items[0].ErrorCode, stInvalidRegex);
    EXPECT_FALSE(items[0].ErrorMessage().empty());
    EXPECT_EQ(items[0].NewName, "a(.txt");
    EXPECT_EQ(items[1].ErrorCode, stOk);
    EXPECT_EQ(items[1].NewName, "x.txt");
}

TEST(ListReplaceTest, SplitWildcardLine) {
    struct {
        const char* line;
        std::vector<std::string> parts;
    } cases[] = {
        {R"(x*\y*)", {"x*", "y*"}},
        {"old name*", {"old", "name*"}},
        {"  a  \t b* ", {"a", "b*"}},
        {R"("a b"*)", {"a b", "*"}},
        {R"("a b*")", {"a b*"}},
        {R"("a""b"*)", {"a\"b", "*"}},
        {R"("open *)", {"open *"}},
        {R"(a*\)", {"a*", ""}},
        {R"(a*\\b)", {"a*", "", "b"}},
        {R"(a* \ b)", {"a*", "b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(TBatchMethodListReplace::SplitWildcardLine(c.line), c.parts) << c.line;
}

// ---- stored forms ----

TEST(ListReplaceStoredTest, JSONKeysAndTypeErrors) {
    TBatchMethodListReplace m;
    m.Replace = {"a", "b"};
    m.ReplaceWith = {"c"};
    m.RegularExpressions = true;
    EXPECT_EQ(m.SaveToJSON().dump(),
              R"({"methodname":"listreplace","active":true,"replace":["a","b"],"replacewith":["c"],)"
              R"("casesensitive":false,"regularexpressions":true,"applyto":"name"})");

    auto empty = MethodFromJSON(R"({"methodname":"listreplace"})");
    auto* e = dynamic_cast<TBatchMethodListReplace*>(empty.get());
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->Replace.empty());
    EXPECT_TRUE(e->ReplaceWith.empty());

    for (const char* json : {R"({"methodname":"listreplace","replace":"a"})",
                             R"({"methodname":"listreplace","replacewith":{"a":1}})"}) {
        SCOPED_TRACE(json);
        ExpectError([&] { MethodFromJSON(json); }, "Invalid type cast");
    }
    EXPECT_THROW(MethodFromJSON(R"({"methodname":"listreplace","applyto":"path"})"), Exception);
}

TEST(ListReplaceStoredTest, RoundTripsInBothForms) {
    for (int a = 0; a <= 2; ++a)
        for (int flags = 0; flags < 4; ++flags) {
            TBatchMethodListReplace m;
            m.Replace = {"x*\\y", "", "<Name>"};
            m.ReplaceWith = {"1", "a;\"b\""};
            m.ApplyTo = static_cast<TApplyTo>(a);
            m.CaseSensitive = flags & 1;
            m.RegularExpressions = flags & 2;
            auto back = MethodFromJSON(m.SaveToJSON().dump());
            ASSERT_TRUE(back);
            EXPECT_EQ(back->SaveToJSON(), m.SaveToJSON());

            TMethodValues values;
            m.SaveToStrings(values);
            TBatchMethodListReplace l;
            l.LoadFromStrings(values);
            EXPECT_EQ(l.Replace, m.Replace);
            EXPECT_EQ(l.ReplaceWith, m.ReplaceWith);
            EXPECT_EQ(l.ApplyTo, m.ApplyTo);
            EXPECT_EQ(l.CaseSensitive, m.CaseSensitive);
            EXPECT_EQ(l.RegularExpressions, m.RegularExpressions);
        }
}

TEST(ListReplaceStoredTest, OlderForm) {
    TBatchMethodListReplace m;
    m.LoadFromLegacyValues(
        R"(methodname:"listreplace";replace:"a$?$13$:$$?$10$:$b";replacewith:"c";casesensitive:"1";)"
        R"(regularexpressions:"true";applyto:"extension";)");
    EXPECT_EQ(m.Replace, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(m.ReplaceWith, (std::vector<std::string>{"c"}));
    EXPECT_TRUE(m.CaseSensitive);
    EXPECT_FALSE(m.RegularExpressions);  // only "1" is true
    EXPECT_EQ(m.ApplyTo, TApplyTo::extension);
}

}  // namespace
