/*
 * Checks how a condition decides whether a method applies to an item, from its stored JSON object
 * to the renamed item. A table sends conditions through LoadFromJSON into Matches, and smaller
 * tests cover the setters, reading and writing JSON, and expressions that fail. The last group
 * runs whole methods through Execute, where a failing expression ends as an error code and message
 * on the item, while MatchesText called directly throws. A new condition is inactive and then
 * matches everything, so tests of real matching have to switch it on.
 */
#include "BatchMethodCondition.h"

#include <gtest/gtest.h>

#include "ItemStatus.h"
#include "MethodTestUtil.h"

using namespace morv;
using morvtest::ExpectError;
using morvtest::TItems;

namespace {

// One row of the table. The condition is kept as JSON text, so each row also passes through the
// loader.
struct MatchCase {
    const char* item;      // old name; a trailing '/' makes a folder
    const char* newName;   // new name, or null to keep the old one
    const char* condition; // the condition object as stored
    // The final answer, after notmatching has inverted the raw result: "Holiday" contains "day",
    // so the inverted row expects false.
    bool expected;
};

// Has no members of its own; it ties the row type to the suite so that GetParam returns a
// MatchCase.
class ConditionMatchTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(ConditionMatchTest, Matches) {
    const MatchCase& c = GetParam();
    TItems items({c.item});
    // The new name is set directly, so a row can try any new name without a method that would
    // produce it.
    if (c.newName) items[0].NewName = c.newName;
    TBatchMethodCondition cond;
    // Backslashes are decoded here, not by the compiler, because the rows are raw strings: ^\\w$
    // in a row reaches the condition as ^\w$.
    cond.LoadFromJSON(TJSON::parse(c.condition));
    EXPECT_EQ(cond.Matches(items[0]), c.expected) << c.item << " " << c.condition;
}

// "ääb" is 2 + 2 + 1 = 5 bytes, so it is not shorter than 5 although it has three characters;
// "abcdefghij" has exactly 10 and is not longer than 10. A limit of 0 fails even for lengthlonger,
// where 1 > 0 would hold. The path field ends with a slash, and pathandname keeps the old name
// when a new one is set. The folder "Holiday.2020" has its full name in the name field, with no
// extension split off.
INSTANTIATE_TEST_SUITE_P(
    Table, ConditionMatchTest,
    ::testing::Values(
        // equals folds ASCII case only
        MatchCase{"photo.jpg", nullptr, R"({"pattern":"JPG","field":"ext","match":"equals","active":true})", true},
        MatchCase{"photo.Jpg", nullptr, R"({"pattern":"JPG","field":"ext","match":"equals","active":true})", true},
        MatchCase{"photo.jpeg", nullptr, R"({"pattern":"JPG","field":"ext","match":"equals","active":true})", false},
        MatchCase{"Ä.txt", nullptr, R"({"pattern":"ä","field":"name","match":"equals","active":true})", false},
        // contains, starts, ends: Unicode case folded
        MatchCase{"Ärger.txt", nullptr, R"({"pattern":"äRG","field":"name","match":"contains","active":true})", true},
        MatchCase{"Holiday.txt", nullptr, R"({"pattern":"HOL","field":"name","match":"startswith","active":true})", true},
        MatchCase{"Holiday.txt", nullptr, R"({"pattern":"day","field":"name","match":"startswith","active":true})", false},
        MatchCase{"Holiday.txt", nullptr, R"({"pattern":"DAY","field":"name","match":"endswith","active":true})", true},
        MatchCase{"day.txt", nullptr, R"({"pattern":"holiday","field":"name","match":"endswith","active":true})", false},
        MatchCase{"Holiday.txt", nullptr,
                  R"({"pattern":"day","field":"name","match":"contains","notmatching":true,"active":true})", false},
        // lengths are bytes of the UTF-8 text; the limit is trimmed
        MatchCase{"abcdefghijk.txt", nullptr, R"({"pattern":" 10 ","field":"name","match":"lengthlonger","active":true})", true},
        MatchCase{"abcdefghij.txt", nullptr, R"({"pattern":" 10 ","field":"name","match":"lengthlonger","active":true})", false},
        MatchCase{"abcd.txt", nullptr, R"({"pattern":"5","field":"name","match":"lengthshorter","active":true})", true},
        MatchCase{"ääb.txt", nullptr, R"({"pattern":"5","field":"name","match":"lengthshorter","active":true})", false},
        // a limit that is no number is 0: both length types fail, and pass when inverted
        MatchCase{"a.txt", nullptr, R"({"pattern":"abc","field":"name","match":"lengthshorter","active":true})", false},
        MatchCase{"a.txt", nullptr,
                  R"({"pattern":"abc","field":"name","match":"lengthshorter","notmatching":true,"active":true})", true},
        MatchCase{"a.txt", nullptr, R"({"pattern":"0","field":"name","match":"lengthlonger","active":true})", false},
        // an empty pattern matches before the inversion
        MatchCase{"a.txt", nullptr,
                  R"({"pattern":"","field":"name","match":"lengthshorter","notmatching":true,"active":true})", true},
        // an inactive condition matches every item
        MatchCase{"a.txt", nullptr, R"({"pattern":"zzz","field":"name","match":"equals","notmatching":false,"active":false})", true},
        // regular expressions: case-insensitive, anywhere, \w ASCII only
        MatchCase{"x.jpg", "img_001.jpg", R"({"pattern":"^IMG","field":"newname","match":"regex","active":true})", true},
        MatchCase{"x.jpg", "x_img.jpg", R"({"pattern":"^IMG","field":"newname","match":"regex","active":true})", false},
        MatchCase{"x.jpg", "a_IMG.jpg", R"({"pattern":"img","field":"newname","match":"regex","active":true})", true},
        MatchCase{"é.txt", nullptr, R"({"pattern":"^\\w$","field":"name","match":"regex","active":true})", false},
        MatchCase{"é.txt", nullptr, R"({"pattern":"^.$","field":"name","match":"regex","active":true})", true},
        // new extension; a name whose only dot is its first character has none
        MatchCase{"a.txt", "a.tar.GZ", R"({"pattern":"gz","field":"newext","match":"equals","active":true})", true},
        MatchCase{"a.txt", ".bashrc", R"({"pattern":"bashrc","field":"newext","match":"equals","active":true})", false},
        MatchCase{".bashrc", nullptr, R"({"pattern":"bashrc","field":"ext","match":"contains","active":true})", false},
        MatchCase{".bashrc", nullptr, R"({"pattern":".bashrc","field":"name","match":"equals","active":true})", true},
        // folders and paths
        MatchCase{"Holiday.2020/", nullptr, R"({"pattern":"Holiday.2020","field":"name","match":"equals","active":true})", true},
        MatchCase{"sub/a.txt", nullptr, R"({"pattern":"/sub/","field":"path","match":"endswith","active":true})", true},
        MatchCase{"sub/a.txt", nullptr, R"({"pattern":"/sub/a.txt","field":"pathandname","match":"endswith","active":true})", true},
        MatchCase{"sub/a.txt", "b.txt", R"({"pattern":"/sub/b.txt","field":"newpathandname","match":"endswith","active":true})", true},
        MatchCase{"sub/a.txt", "b.txt", R"({"pattern":"a.txt","field":"pathandname","match":"endswith","active":true})", true}));

TEST(ConditionTest, NewPathAndNameUsesTheNewFolder) {
    TItems items({"a.txt"});
    // Only the folder changes. The name part still comes from the item, and the slash between the
    // two is added when the field is built.
    items[0].SetNewPath("/elsewhere");
    TBatchMethodCondition cond;
    cond.LoadFromJSON(TJSON::parse(R"({"pattern":"/elsewhere/a.txt","field":"newpathandname","match":"equals","active":true})"));
    EXPECT_TRUE(cond.Matches(items[0]));
}

TEST(ConditionTest, SettersPrepareTheLengthLimit) {
    TBatchMethodCondition cond;
    // The type is set before the pattern here, and further down a type is set while the pattern
    // stays. The numeric limit must be right in both orders.
    cond.SetMatchType(TConditionMatchType::lengthshorter);
    cond.SetPattern("3");
    EXPECT_TRUE(cond.MatchesText("abcdef"));  // inactive: matches everything
    cond.SetActive(true);
    EXPECT_TRUE(cond.MatchesText("ab"));
    // Three bytes are not shorter than 3; the comparison is strict.
    EXPECT_FALSE(cond.MatchesText("abc"));
    cond.SetPattern("4");  // a new pattern takes effect at once
    EXPECT_TRUE(cond.MatchesText("abc"));
    // The pattern is still "4", so the five bytes of "abcde" are longer.
    cond.SetMatchType(TConditionMatchType::lengthlonger);
    EXPECT_TRUE(cond.MatchesText("abcde"));
}

TEST(ConditionTest, RegexCompileErrorRaisesTheEnginesMessage) {
    TBatchMethodCondition cond;
    // Loading stands outside the try block: a pattern that does not compile is accepted here, and
    // the error comes with the first match.
    cond.LoadFromJSON(TJSON::parse(R"({"pattern":"(abc","field":"name","match":"regex","active":true})"));
    try {
        cond.MatchesText("abc");
        FAIL() << "no exception";
    } catch (const EConditionRegexException& e) {
        // Only one word is looked for, which leaves the rest of the wording to the regex engine.
        EXPECT_NE(std::string(e.what()).find("parenthesis"), std::string::npos) << e.what();
    }
}

TEST(ConditionJSONTest, SavesKeysInOrder) {
    TBatchMethodCondition cond;
    cond.SetPattern("x");
    cond.Field = TConditionField::newpathandname;
    cond.SetMatchType(TConditionMatchType::lengthlonger);
    cond.NotMatching = true;
    cond.SetActive(true);
    // The dumped text is compared, not the parsed object, because the order of the keys is part of
    // the check.
    EXPECT_EQ(cond.SaveToJSON().dump(),
              R"({"pattern":"x","field":"newpathandname","match":"lengthlonger","notmatching":true,"active":true})");
}

TEST(ConditionJSONTest, RoundTripsEveryFieldAndMatchWord) {
    // The loops run over the numeric values of both enums, 7 x 7 = 49 pairs. ConditionFieldToStr
    // refuses 7, as tested below, so 6 is the last field. An added enum value needs a higher bound
    // here.
    for (int f = 0; f <= 6; ++f)
        for (int m = 0; m <= 6; ++m) {
            TBatchMethodCondition a;
            a.SetPattern("p");
            a.Field = static_cast<TConditionField>(f);
            a.SetMatchType(static_cast<TConditionMatchType>(m));
            // The sum alternates between even and odd, so each field and each match type meets
            // both settings of the inversion.
            a.NotMatching = (f + m) % 2 == 0;
            a.SetActive(true);
            TBatchMethodCondition b;
            b.LoadFromJSON(a.SaveToJSON());
            // Comparing the saved forms covers all stored keys at once. A word that was written
            // one way and read another would show up here.
            EXPECT_EQ(b.SaveToJSON(), a.SaveToJSON());
        }
}

TEST(ConditionJSONTest, LoadingDefaultsAndWordsInAnyCase) {
    TBatchMethodCondition cond;
    // The keys field, match and notmatching are absent, so the checks below show their defaults.
    cond.LoadFromJSON(TJSON::parse(R"({"pattern":"abc","active":true})"));
    EXPECT_EQ(cond.Field, TConditionField::name);
    EXPECT_EQ(cond.GetMatchType(), TConditionMatchType::contains);
    EXPECT_FALSE(cond.NotMatching);
    EXPECT_TRUE(cond.GetActive());

    // The same object is loaded a second time. It was active before, so the false below shows that
    // loading puts the default in place of the earlier value.
    cond.LoadFromJSON(TJSON::parse(R"({"pattern":"abc","field":"NewExt","match":"StartsWith","active":"true"})"));
    EXPECT_EQ(cond.Field, TConditionField::newext);
    EXPECT_EQ(cond.GetMatchType(), TConditionMatchType::startswith);
    EXPECT_FALSE(cond.GetActive());  // a text is not a Boolean: default false
}

TEST(ConditionJSONTest, UnknownWordsAndValuesRaise) {
    TBatchMethodCondition cond;
    // The message shows the word in lower case: "Size" is reported as (size).
    ExpectError([&] { cond.LoadFromJSON(TJSON::parse(R"({"pattern":"a","field":"Size","active":true})")); },
                "Unknown ConditionField (size)");
    ExpectError([&] { cond.LoadFromJSON(TJSON::parse(R"({"pattern":"a","match":"Like","active":true})")); },
                "Unknown ConditionMatchType (like)");
    // The casts make values just outside the enums, 7 after the last field and -1 before the first
    // match type. There is no word for them, so the message carries the number.
    ExpectError([&] { ConditionFieldToStr(static_cast<TConditionField>(7)); }, "Unknown ConditionField (7)");
    ExpectError([&] { ConditionMatchTypeToStr(static_cast<TConditionMatchType>(-1)); },
                "Unknown ConditionMatchType (-1)");
}

// A method whose condition expression does not compile gives every item status 117
// with the engine's message and leaves the names alone.
TEST(ConditionInMethodTest, BadRegexGivesStatus117PerItem) {
    TItems items({"a.txt", "b.txt"});
    // The second item starts with another error code, so the check below also covers an item that
    // had already failed.
    items[1].SetErrorCode(stPatternNotFound);
    auto method = morvtest::MethodFromJSON(
        R"({"methodname":"newname","active":true,"mask":"x",
            "condition":{"pattern":"[a","field":"name","match":"regex","active":true}})");
    ASSERT_TRUE(method);
    method->Execute(items.List(), true);
    morvtest::ExpectInvalidRegexOnEveryItem(items);
    EXPECT_EQ(items[0].NewName, "a.txt");
    EXPECT_EQ(items[1].NewName, "b.txt");
}

// A match the engine cannot finish is a failure, not a silent "no match" that the
// inversion would turn into a match.
TEST(ConditionInMethodTest, EngineFailuresGiveStatus117WithTheMessage) {
    struct Case {
        const char* condition;
        const char* message;
    };
    // In the first case offset 3 is the end of the three characters "x[a", where the engine gave
    // up looking for the bracket. In the second, LIMIT_MATCH caps the work of the match at 50. The
    // nested repeats in (a+)+ can split a run of "a" in very many ways, and the final "b" makes
    // each of them fail at $, so the cap is reached before a plain "no match".
    const Case cases[] = {
        {R"({"pattern":"x[a","field":"name","match":"regex","active":true})",
         "missing terminating ] for character class at offset 3"},
        {R"({"pattern":"(*LIMIT_MATCH=50)(a+)+$","field":"name","match":"regex","notmatching":true,"active":true})",
         "match limit exceeded"},
    };
    for (const auto& c : cases) {
        TItems items({"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab.txt"});
        // The condition text is spliced in as a complete object, so each case must be valid JSON
        // by itself.
        auto method = morvtest::MethodFromJSON(std::string(R"({"methodname":"newname","mask":"x","condition":)") +
                                               c.condition + "}");
        ASSERT_TRUE(method);
        method->Execute(items.List(), false);
        EXPECT_EQ(items[0].ErrorCode, stInvalidRegex) << c.condition;
        EXPECT_EQ(items[0].ErrorMessage(), c.message);
        // With notmatching set, a plain "no match" would have renamed the item to "x.txt"; the
        // unchanged name shows that the method was not applied.
        EXPECT_EQ(items[0].NewName, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaab.txt");
    }
}

TEST(ConditionInMethodTest, OnlyMatchingItemsChange) {
    TItems items({"photo.jpg", "notes.txt", "PIC.JPG"});
    // The method text has no active key and the method still runs, so an absent key means active.
    auto method = morvtest::MethodFromJSON(
        R"({"methodname":"newname","mask":"x",
            "condition":{"pattern":"jpg","field":"ext","match":"equals","active":true}})");
    method->Execute(items.List(), false);
    EXPECT_EQ(items[0].NewName, "x.jpg");
    EXPECT_EQ(items[1].NewName, "notes.txt");
    // "JPG" equals "jpg" without regard to ASCII case, and the mask replaces only the name, so the
    // extension keeps its own spelling.
    EXPECT_EQ(items[2].NewName, "x.JPG");
}

}  // namespace
