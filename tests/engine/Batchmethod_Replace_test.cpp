/*
 * Tests a method that replaces plain texts, wildcard ranges or regular expression matches in item
 * names, and the helper that splits a search field into several texts. The table covers single
 * names through the stored JSON form. The tests on whole lists then separate a pattern that fails
 * for the list from one that fails only for the item whose tags were put into it. The rest checks
 * that settings survive the JSON and string forms, and what wrongly typed or unknown values turn
 * into.
 */
#include "Batchmethod_Replace.h"

#include <gtest/gtest.h>

#include "ItemStatus.h"
#include "MethodTestUtil.h"
#include "SearchTexts.h"

using namespace morv;
using namespace morvtest;

namespace {

MORV_METHOD_TABLE_TEST(ReplaceApplyTest)

std::string R(const char* keys) { return Stored("replace", keys); }

INSTANTIATE_TEST_SUITE_P(
    Table, ReplaceApplyTest,
    ::testing::Values(
        // occurrences, plain text
        MethodCase{"banana.txt", R(R"j("replace":"a","replacewith":"x","occurrence":2)j"), "banxna.txt", stOk},
        MethodCase{"banana.txt", R(R"j("replace":"a","replacewith":"x")j"), "bxnxnx.txt", stOk},
        MethodCase{"banana.txt", R(R"j("replace":"a","replacewith":"x","occurrence":4)j"), "banana.txt", stOk},
        MethodCase{"banana.txt", R(R"j("replace":"a","replacewith":"x","occurrence":-1)j"), "banana.txt", stOk},
        MethodCase{"Aa", R(R"j("replace":"A","replacewith":"x")j"), "xx", stOk},
        MethodCase{"Aa", R(R"j("replace":"A","replacewith":"x","casesensitive":true)j"), "xa", stOk},
        MethodCase{"ÉtÉ", R(R"j("replace":"é","replacewith":"e")j"), "ete", stOk},
        // several search texts, each on the result of the one before
        MethodCase{"xay", R(R"j("replace":"x/y","replacewith":"-")j"), "-a-", stOk},
        MethodCase{"xay", R(R"j("replace":"x\\y","replacewith":"-")j"), "-a-", stOk},
        MethodCase{"a", R(R"j("replace":"a/b","replacewith":"ab")j"), "aab", stOk},
        // wildcard ranges
        MethodCase{"img0042_final", R(R"j("replace":"img*_","replacewith":"p")j"), "pfinal", stOk},
        MethodCase{"img0042_final", R(R"j("replace":"img*","replacewith":"p")j"), "p", stOk},
        MethodCase{"img0042_final", R(R"j("replace":"*_","replacewith":"")j"), "final", stOk},
        MethodCase{"img0042_final", R(R"j("replace":"img*x","replacewith":"p")j"), "img0042_final", stOk},
        // a '*' in one search text leaves the others plain texts
        MethodCase{"a-b_c[old]", R(R"j("replace":"-/[*]","replacewith":"+")j"), "a+b_c+", stOk},
        MethodCase{"x-y-z", R(R"j("replace":"-/q*r","replacewith":"+")j"), "x+y+z", stOk},
        // regular expressions
        MethodCase{"a12b3", R(R"j("replace":"(\\d+)","replacewith":"[\\1]","regularexpressions":true)j"), "a[12]b[3]",
                   stOk},
        MethodCase{"a12b3",
                   R(R"j("replace":"(\\d+)","replacewith":"[\\1]","regularexpressions":true,"occurrence":2)j"),
                   "a12b[3]", stOk},
        MethodCase{"a1b", R(R"j("replace":"\\d","replacewith":"\\$","regularexpressions":true)j"), "ab", stOk},
        MethodCase{"a1b", R(R"j("replace":"\\d","replacewith":"$","regularexpressions":true)j"), "a$b", stOk},
        MethodCase{"doe john", R(R"j("replace":"(\\w+) (\\w+)","replacewith":"\\u$2 \\U$1","regularexpressions":true)j"),
                   "John DOE", stOk},
        MethodCase{"ABC", R(R"j("replace":"b","replacewith":"x","regularexpressions":true)j"), "AxC", stOk},
        MethodCase{"ABC", R(R"j("replace":"b","replacewith":"x","regularexpressions":true,"casesensitive":true)j"), "ABC",
                   stOk},
        // apply to
        MethodCase{"a.b.c", R(R"j("replace":".","replacewith":"_")j"), "a_b.c", stOk},
        MethodCase{"a.jpeg", R(R"j("replace":"jpeg","replacewith":"jpg","applyto":"extension")j"), "a.jpg", stOk},
        MethodCase{"a.b.c", R(R"j("replace":".","replacewith":"_","applyto":"nameandextension")j"), "a_b_c", stOk},
        MethodCase{"My.Folder/", R(R"j("replace":".","replacewith":" ")j"), "My Folder", stOk},
        // tags in the search and the replacement
        MethodCase{"photo.jpg", R(R"j("replace":"<Name>","replacewith":"<Ext>_x")j"), "jpg_x.jpg", stOk},
        // empty search: nothing, no status
        MethodCase{"abc", R(R"j("replace":"","replacewith":"x")j"), "abc", stOk},
        MethodCase{"abc", R(R"j("replace":"","replacewith":"x","regularexpressions":true)j"), "abc", stOk},
        // patterns that do not compile
        MethodCase{"abc", R(R"j("replace":"a","replacewith":"x<y")j"), "abc", stInvalidTag},
        MethodCase{"abc", R(R"j("replace":"a/b<","replacewith":"x")j"), "abc", stInvalidTag},
        MethodCase{"abc", R(R"j("replace":"(","replacewith":"x","regularexpressions":true)j"), "abc", stInvalidRegex}));

TEST(ReplaceTest, InvalidPatternMarksOnlyItemsStillOk) {
    TItems items({"abc", "abd"});
    // Set before the run, so the check at the end shows that an earlier status is not overwritten
    // by the tag error.
    items[1].SetErrorCode(stPatternNotFound);
    TBatchMethodReplace m;
    m.Replace = "a<";
    m.Execute(items.List(), false);
    EXPECT_EQ(items[0].ErrorCode, stInvalidTag);
    EXPECT_EQ(items[0].NewName, "abc");
    EXPECT_EQ(items[1].ErrorCode, stPatternNotFound);
}

// A rejected expression marks every item it would change, so a real batch renames none of
// them as if the method were not there.
TEST(ReplaceTest, RejectedExpressionMarksEveryItem) {
    TItems items({"a1.txt", "b2.txt", "c3.txt"});
    TBatchMethodReplace m;
    // The group is not closed, so the expression cannot compile for any item.
    m.Replace = "(\\d";
    m.ReplaceWith = "x";
    m.RegularExpressions = true;
    // With notmatching the condition is turned round: "a1.txt" and "b2.txt" have no "c" in the
    // name and take part, "c3.txt" has one and is left out.
    m.Condition.LoadFromJSON(TJSON::parse(R"j({"active":true,"field":"name","match":"contains","pattern":"c","notmatching":true})j"));
    m.Execute(items.List(), false);
    for (int i : {0, 1}) {
        EXPECT_EQ(items[i].ErrorCode, stInvalidRegex) << i;
        EXPECT_FALSE(items[i].ErrorMessage().empty());
        // The message must not carry the name of the regular expression library.
        EXPECT_EQ(items[i].ErrorMessage().find("PCRE"), std::string::npos);
    }
    EXPECT_EQ(items[0].NewName, "a1.txt");
    EXPECT_EQ(items[2].ErrorCode, stOk);  // the condition leaves it out
}

TEST(ReplaceTest, ExpressionFromTagsPerItem) {
    // the search text is evaluated per item: only the item whose value is rejected fails
    TItems items({"(ab", "xyz"});
    TBatchMethodReplace m;
    // The first character of each name becomes the expression: "(ab" gives "(", an unclosed group,
    // and "xyz" gives "x", which turns the name into "_yz". One expression compiled for the whole
    // list could not give both results.
    m.Replace = "<Name:substr:1:1>";
    m.ReplaceWith = "_";
    m.RegularExpressions = true;
    m.Execute(items.List(), false);
    EXPECT_EQ(items[0].NewName, "(ab");
    EXPECT_EQ(items[0].ErrorCode, stInvalidRegex);
    EXPECT_EQ(items[1].NewName, "_yz");
}

TEST(ReplaceJSONTest, RoundTripAndKeyOrder) {
    TBatchMethodReplace m;
    // The fields get values other than their defaults, so one that is lost on the way shows up in
    // the comparison of the objects.
    m.Replace = "a/b";
    m.ReplaceWith = "<Name>";
    m.CaseSensitive = true;
    m.RegularExpressions = true;
    m.ApplyTo = TApplyTo::extension;
    m.Occurrence = 3;
    const TJSON obj = m.SaveToJSON();
    EXPECT_EQ(obj.dump(),
              R"j({"methodname":"replace","active":true,"replace":"a/b","replacewith":"<Name>",)j"
              R"j("casesensitive":true,"regularexpressions":true,"applyto":"extension","occurrence":3})j");
    // The text alone has to lead back to the right class; the type bit and the display name below
    // confirm it.
    auto back = MethodFromJSON(obj.dump());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->SaveToJSON(), obj);
    EXPECT_EQ(back->GetTypeBit(), 64u);
    EXPECT_EQ(back->GetDisplayName(), "Replace");
}

TEST(ReplaceJSONTest, DefaultsAndErrors) {
    TBatchMethodReplace m;
    // JSON values of the wrong type are not converted: the text "2" leaves the occurrence at 0,
    // which means all matches, and the number 1 does not count as true. The missing applyto gives
    // name.
    m.LoadFromJSON(TJSON::parse(R"j({"methodname":"replace","occurrence":"2","casesensitive":1})j"));
    EXPECT_EQ(m.Occurrence, 0);
    EXPECT_FALSE(m.CaseSensitive);
    EXPECT_EQ(m.ApplyTo, TApplyTo::name);
    // A missing applyto is accepted, but an unknown word is an error.
    EXPECT_THROW(m.LoadFromJSON(TJSON::parse(R"j({"applyto":"both"})j")), Exception);
}

TEST(ReplaceLegacyTest, OlderFormRoundTrip) {
    TBatchMethodReplace m;
    // In this form every value is text, so "1" does mean true here, unlike the number 1 in JSON.
    m.LoadFromLegacyValues(
        R"j(replace:"x/y";replacewith:"-";casesensitive:"1";applyto:"nameandextension";regularexpressions:"0";occurrence:"z";)j");
    EXPECT_EQ(m.Replace, "x/y");
    EXPECT_EQ(m.ReplaceWith, "-");
    EXPECT_TRUE(m.CaseSensitive);
    EXPECT_FALSE(m.RegularExpressions);
    EXPECT_EQ(m.ApplyTo, TApplyTo::nameandextension);
    EXPECT_EQ(m.Occurrence, 0);  // no integer
    // A negative number differs from the default 0 and needs its sign kept, so the string form has
    // to carry it exactly.
    m.Occurrence = -2;
    TMethodValues values;
    m.SaveToStrings(values);
    TBatchMethodReplace back;
    // Loading into a fresh object makes sure that the equal result comes from the strings alone.
    back.LoadFromStrings(values);
    EXPECT_EQ(back.SaveToJSON(), m.SaveToJSON());
}

TEST(SplitSearchTextsTest, SlashesAndBackslashes) {
    // Both kinds of slash separate, and empty pieces are kept, so n separators give n + 1 texts:
    // two here give three. An empty field therefore gives one empty text, not an empty list, and
    // code that uses the result has to cope with empty search texts.
    EXPECT_EQ(SplitSearchTexts("a/b\\c"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(SplitSearchTexts(""), (std::vector<std::string>{""}));
    EXPECT_EQ(SplitSearchTexts("//"), (std::vector<std::string>{"", "", ""}));
}

}  // namespace
