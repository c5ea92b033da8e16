/*
 * Checks the remove method for its kinds of removal: by position, by search pattern, by character
 * class, by case, by accent and by listed characters. Three tables feed one parameterised test,
 * which compares the result and then runs the method again to test the encoding of the new name.
 * Further tests look at how errors are marked on items, at the regular expression built for a
 * kind, and at the stored forms. Expected names depend on counting whole characters rather than
 * bytes.
 */
#include "BatchMethod_Remove.h"

#include <gtest/gtest.h>

#include "ItemStatus.h"
#include "MethodTestUtil.h"
#include "Utf8.h"

using namespace morv;
using namespace morvtest;

namespace {

class RemoveApplyTest : public ::testing::TestWithParam<MethodCase> {};

// All three tables run through this body. The second run starts from a new item and a newly loaded
// method, so nothing is carried over from the first check. Cutting a multi-byte character in half
// would show up here even in a row whose author did not think of it.
TEST_P(RemoveApplyTest, Apply) {
    CheckMethodCase(GetParam());
    // whatever the kind, the result stays valid UTF-8
    TItems items({GetParam().item});
    // The loaded method is a temporary that lives until the end of this statement, which is long
    // enough for Execute to finish.
    MethodFromJSON(GetParam().method)->Execute(items.List(), true);
    EXPECT_TRUE(IsValidUtf8(items[0].NewName)) << GetParam();
}

std::string M(const char* keys) { return Stored("remove", keys); }

// Positions count from 1, so start 2 and count 2 take bc out of abcdefg. Backwards counts from the
// end and removes towards the front: start 2 is f, and e and f go. A count that runs past the edge
// is cut short, while a start of 0 or beyond the name removes nothing. In IMG_0042, the start "_"
// means the 0 after it, and the count "_" stops just before it. A folder is counted as one whole
// name, dot included.
INSTANTIATE_TEST_SUITE_P(
    Position, RemoveApplyTest,
    ::testing::Values(
        MethodCase{"abcdefg", M(R"j("start":"2","count":"2")j"), "adefg"},
        MethodCase{"abcdefg", M(R"j("start":"2","count":"2","backwards":true)j"), "abcdg"},
        MethodCase{"abcdef", M(R"j("start":"5","count":"9","backwards":true)j"), "cdef"},
        MethodCase{"abcdef", M(R"j("start":"4","count":"9")j"), "abc"},
        MethodCase{"abc", M(R"j("start":"0","count":"1")j"), "abc"},
        MethodCase{"abc", M(R"j("start":"5","count":"1")j"), "abc"},
        MethodCase{"día.txt", M(R"j("start":"2","count":"1")j"), "da.txt"},
        MethodCase{"día.txt", M(R"j("removetype":"position")j"), "ía.txt"},  // start and count default to 1
        MethodCase{"abc", M(R"j("removetype":"nonsense")j"), "bc"},           // an unknown kind is position
        // texts as positions: after the found text; as a count, up to it
        MethodCase{"IMG_0042", M(R"j("start":"\"_\"","count":"4")j"), "IMG_"},
        MethodCase{"IMG_0042", M(R"j("start":"1","count":"\"_\"")j"), "_0042"},
        MethodCase{"ab1cd", M(R"j("start":"\\d","count":"1","regularexpressions":true)j"), "ab1d"},
        MethodCase{"ab1cd", M(R"j("start":"(","count":"1","regularexpressions":true)j"), "ab1cd", stInvalidRegex},
        MethodCase{"abc", M(R"j("start":"<","count":"1")j"), "abc", stInvalidTag},
        MethodCase{"ab.cde", M(R"j("start":"2","count":"1","applyto":"extension")j"), "ab.ce"},
        MethodCase{"ab.cde/", M(R"j("start":"2","count":"2")j"), "acde"}));

// A slash separates search texts, which are applied in turn: at the start of xyz, x goes first,
// and y is then at the start and goes too. A plain text at the start or end is removed once, so
// a__ becomes a_, whereas a regular expression takes the whole run and leaves a. Case is ignored
// unless casesensitive is set, and an unknown location means anywhere.
INSTANTIATE_TEST_SUITE_P(
    Pattern, RemoveApplyTest,
    ::testing::Values(
        MethodCase{"axbyc", M(R"j("removetype":"pattern","pattern":"x/y")j"), "abc"},
        MethodCase{"xyz", M(R"j("removetype":"pattern","pattern":"x/y","location":"start")j"), "z"},
        MethodCase{"XYz", M(R"j("removetype":"pattern","pattern":"x","location":"start")j"), "Yz"},
        MethodCase{"XYz", M(R"j("removetype":"pattern","pattern":"x","location":"start","casesensitive":true)j"),
                   "XYz"},
        MethodCase{"a__", M(R"j("removetype":"pattern","pattern":"_","location":"end")j"), "a_"},
        MethodCase{"a__", M(R"j("removetype":"pattern","pattern":"_","location":"end","regularexpressions":true)j"),
                   "a"},
        MethodCase{"aab", M(R"j("removetype":"pattern","pattern":"a","location":"start","regularexpressions":true)j"),
                   "b"},
        MethodCase{"cafÉ", M(R"j("removetype":"pattern","pattern":"é","location":"end")j"), "caf"},
        MethodCase{"a_b", M(R"j("removetype":"pattern","pattern":"_","location":"elsewhere")j"), "ab"},
        // a '*' in one search text leaves the others plain texts
        MethodCase{"a-b[x]c", M(R"j("removetype":"pattern","pattern":"-/[*]")j"), "abc"},
        MethodCase{"a1b22", M(R"j("removetype":"pattern","pattern":"\\d","regularexpressions":true)j"), "ab"},
        MethodCase{"abc", M(R"j("removetype":"pattern","pattern":"(","regularexpressions":true)j"), "abc",
                   stInvalidRegex},
        // an empty expression is an error; an empty plain pattern removes nothing
        MethodCase{"abc", M(R"j("removetype":"pattern","pattern":"","regularexpressions":true)j"), "abc",
                   stInvalidRegex},
        MethodCase{"abc", M(R"j("removetype":"pattern","pattern":"")j"), "abc"},
        MethodCase{"abc", M(R"j("removetype":"pattern","pattern":"a</b")j"), "abc", stInvalidTag}));

// Exceptions are characters to keep, so numbers with exception 5 turns a1b5c9 into ab5c. The word
// class covers ASCII letters, digits and the underscore, which is why é counts as a non-word
// character. A lone backslash as exception escapes the closing bracket of the class and makes the
// expression invalid. In a character list, a plain e also removes e with a combining accent, but a
// listed accent removes just the mark and keeps its letter.
INSTANTIATE_TEST_SUITE_P(
    Classes, RemoveApplyTest,
    ::testing::Values(
        MethodCase{"a1b5c9", M(R"j("removetype":"numbers","charexceptions":"5")j"), "ab5c"},
        MethodCase{"abc123", M(R"j("removetype":"numbers","location":"end")j"), "abc"},
        MethodCase{"12ab3", M(R"j("removetype":"numbers","location":"start")j"), "ab3"},
        MethodCase{"a1b2", M(R"j("removetype":"notnumbers")j"), "12"},
        MethodCase{"a1b2", M(R"j("removetype":"notnumbers","charexceptions":"b")j"), "1b2"},
        MethodCase{"ab-c_d é", M(R"j("removetype":"wordchars")j"), "- é"},
        MethodCase{"Aab-", M(R"j("removetype":"wordchars","charexceptions":"a")j"), "Aa-"},
        MethodCase{"Aab-", M(R"j("removetype":"wordchars","charexceptions":"a","casesensitive":true)j"), "a-"},
        MethodCase{"café-1", M(R"j("removetype":"nonwordchars")j"), "caf1"},
        // exceptions and removals work on whole characters
        MethodCase{"café-1", M(R"j("removetype":"nonwordchars","charexceptions":"é")j"), "café1"},
        MethodCase{"cafè-é", M(R"j("removetype":"nonwordchars","charexceptions":"é")j"), "café"},
        MethodCase{"ab-", M(R"j("removetype":"nonwordchars","charexceptions":"\\")j"), "ab-", stInvalidRegex},
        // case
        MethodCase{"AbC", M(R"j("removetype":"uppercase")j"), "b"},
        MethodCase{"AbC", M(R"j("removetype":"lowercase")j"), "AC"},
        MethodCase{"ÀbÇ1", M(R"j("removetype":"uppercase")j"), "b1"},
        MethodCase{"E\u0301e\u0301", M(R"j("removetype":"uppercase")j"), "e\u0301"},  // marks go with their letter
        MethodCase{"\u0301Ab", M(R"j("removetype":"uppercase")j"), "\u0301b"},        // a leading mark stays
        // accents
        MethodCase{"Crème", M(R"j("removetype":"diacritics")j"), "Creme"},
        MethodCase{"e\u0300Ça", M(R"j("removetype":"diacritics")j"), "eCa"},
        // listed characters
        MethodCase{"AxB", M(R"j("removetype":"charlist","charlist":"ab")j"), "x"},
        MethodCase{"AxB", M(R"j("removetype":"charlist","charlist":"ab","casesensitive":true)j"), "AxB"},
        MethodCase{"éèe", M(R"j("removetype":"charlist","charlist":"é")j"), "èe"},
        MethodCase{"ÉèE", M(R"j("removetype":"charlist","charlist":"é")j"), "èE"},
        MethodCase{"e\u0301xe", M(R"j("removetype":"charlist","charlist":"e")j"), "x"},
        MethodCase{"a\u0301x", M(R"j("removetype":"charlist","charlist":"\u0301")j"), "ax"}));

// The ) in the pattern has no opening partner, so the expression is rejected. Item 1 starts with
// another status and is still expected to end as stInvalidRegex, unlike an invalid tag, which
// leaves earlier statuses alone.
TEST(RemoveTest, RejectedExpressionMarksEveryMatchingItem) {
    TItems items({"a1", "b2", "c3"});
    items[1].SetErrorCode(stExtensionChanged);
    TBatchMethodRemove m;
    m.RemoveType = TRemoveType::pattern;
    m.RegularExpressions = true;
    m.Pattern = "a)";
    m.Execute(items.List(), false);
    ExpectInvalidRegexOnEveryItem(items);
    EXPECT_EQ(items[0].NewName, "a1");
}

// Start is valid and Count is not. One bad pattern is enough to leave the name untouched.
TEST(RemoveTest, InvalidPositionPatternMarksOnlyItemsStillOk) {
    TItems items({"abc", "abd"});
    TBatchMethodRemove m;
    m.Start = "1";
    m.Count = "<x";
    CheckInvalidTagMarksOnlyItemsAt100(m, items, {stOk, stNoGps});
    EXPECT_EQ(items[0].NewName, "abc");
}

// The classes are written as negations so that exceptions can simply be added inside the brackets:
// [^\D-] matches a character that is neither a non-digit nor a hyphen, in other words a digit. A
// location adds the ^ or $ anchor and a + to take the whole run. A pattern that already ends in *
// or + gets no second quantifier, and one that starts with ^ gets no second anchor.
TEST(RemoveTest, BuildsTheExpressionOfTheKind) {
    struct Case {
        TRemoveType type;
        TRemoveLocation location;
        const char* pattern;
        const char* exceptions;
        const char* expected;
    };
    const Case cases[] = {
        {TRemoveType::wordchars, TRemoveLocation::anywhere, "", "", "[^\\W]"},
        {TRemoveType::nonwordchars, TRemoveLocation::start, "", "-", "^[^\\w-]+"},
        {TRemoveType::numbers, TRemoveLocation::end, "", "-", "[^\\D-]+$"},
        {TRemoveType::pattern, TRemoveLocation::end, "a*", "", "a*$"},
        {TRemoveType::pattern, TRemoveLocation::end, "a+", "", "a+$"},
        {TRemoveType::pattern, TRemoveLocation::end, "a$", "", "a$+$"},
        {TRemoveType::pattern, TRemoveLocation::start, "^x", "", "^x+"},
        {TRemoveType::pattern, TRemoveLocation::start, "", "", ""},
        {TRemoveType::charlist, TRemoveLocation::start, "x", "", ""},
    };
    for (const auto& c : cases) {
        TBatchMethodRemove m;
        m.RemoveType = c.type;
        m.Location = c.location;
        m.RegularExpressions = true;
        m.Pattern = c.pattern;
        m.CharExceptions = c.exceptions;
        EXPECT_EQ(m.BuildExpression(), c.expected) << c.pattern;
    }
}

// The dump is compared as text, so key order matters as well as values. Start and Count are stored
// as strings because they may hold tags or quoted texts instead of numbers.
TEST(RemoveStoredTest, JSONKeysAndRoundTrip) {
    TBatchMethodRemove m;
    m.RemoveType = TRemoveType::notnumbers;
    m.Start = "3";
    m.Count = "<Name:substr:1:1>";
    m.Pattern = "a/b";
    m.CharList = "xy";
    m.CharExceptions = "_";
    m.Backwards = true;
    m.CaseSensitive = true;
    m.RegularExpressions = true;
    m.ApplyTo = TApplyTo::extension;
    m.Location = TRemoveLocation::end;
    const TJSON obj = m.SaveToJSON();
    EXPECT_EQ(obj.dump(),
              R"j({"methodname":"remove","active":true,"removetype":"notnumbers","start":"3",)j"
              R"j("count":"<Name:substr:1:1>","pattern":"a/b","backwards":true,"applyto":"extension",)j"
              R"j("regularexpressions":true,"casesensitive":true,"charlist":"xy","charexceptions":"_",)j"
              R"j("location":"end"})j");
    auto back = MethodFromJSON(obj.dump());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->SaveToJSON(), obj);
    EXPECT_EQ(back->GetTypeBit(), 8u);
    EXPECT_EQ(back->GetDisplayName(), "Remove");
    // every kind's word reads back as itself
    for (int t = 0; t <= 9; ++t)
        EXPECT_EQ(static_cast<int>(StrToRemoveType(RemoveTypeToStr(static_cast<TRemoveType>(t)))), t);
    // Unknown words for kind and location fall back to a default, and a different case is enough
    // to make a word unknown. ApplyTo behaves the other way round: it ignores case and throws on
    // an unknown word.
    EXPECT_EQ(StrToRemoveType("Pattern"), TRemoveType::position);  // matched exactly
    EXPECT_EQ(StrToRemoveLocation("End"), TRemoveLocation::anywhere);
}

// A flag in this form is set by "1"; "yes" leaves it off. The values read are then passed through
// the string form and compared as JSON, which covers the saved fields in one step.
TEST(RemoveStoredTest, OlderFormKnowsPositionsOnly) {
    TBatchMethodRemove m;
    m.LoadFromLegacyValues(R"j(start:"";count:"3";backwards:"1";regularexpressions:"yes";applyto:"Extension";)j");
    EXPECT_EQ(m.RemoveType, TRemoveType::position);
    EXPECT_EQ(m.Start, "1");
    EXPECT_EQ(m.Count, "3");
    EXPECT_TRUE(m.Backwards);
    EXPECT_FALSE(m.RegularExpressions);
    EXPECT_EQ(m.ApplyTo, TApplyTo::extension);
    TMethodValues values;
    m.SaveToStrings(values);
    TBatchMethodRemove back;
    back.LoadFromStrings(values);
    EXPECT_EQ(back.SaveToJSON(), m.SaveToJSON());
    EXPECT_THROW(back.LoadFromJSON(TJSON::parse(R"({"applyto":"ext"})")), Exception);
}

}  // namespace
