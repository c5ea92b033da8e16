/*
 * Changes the case of letters in names: the whole part, first letters, text found by a pattern, or
 * a range of positions. The tests start with the static functions ChangeCase and TitleCase, which
 * work on plain text without items. The table and the NewCaseTest cases then load the method from
 * JSON and run it on items, checking new names, error codes and messages. The remaining tests
 * cover storage: JSON writes only the keys its location uses, while the older form joins type and
 * location into one case word.
 */
#include "BatchMethod_NewCase.h"

#include <gtest/gtest.h>

#include "ItemStatus.h"
#include "MethodTestUtil.h"

using namespace morv;
using namespace morvtest;

namespace {

// ---- ChangeCase ----

struct CaseCase {
    const char* text;
    // The number of the type is printed when a row fails, since the same text may appear under
    // several types.
    TNewCaseType type;
    const char* expected;
};

// Title case raises the first letter of a word and leaves the others alone, so "mcDONALD" becomes
// "McDONALD" and not "Mcdonald". The first word is raised even if it is an exception: "the" at the
// start becomes "The", the later one stays. For inverse, "Straße" and "STRASSE" both take 7 bytes
// in UTF-8, as "ß" needs two, which is why that row can be handled byte by byte.
TEST(ChangeCaseTest, Table) {
    const CaseCase cases[] = {
        {"Hello World", TNewCaseType::lower, "hello world"},
        {"ÄÖÜ Straße", TNewCaseType::lower, "äöü straße"},
        {"hello", TNewCaseType::upper, "HELLO"},
        {"straße", TNewCaseType::upper, "STRASSE"},
        {"élan", TNewCaseType::upper, "ÉLAN"},
        {"Hello", TNewCaseType::inverse, "hELLO"},
        {"ÄbC", TNewCaseType::inverse, "äBc"},
        {"Straße", TNewCaseType::inverse, "sTRASSE"},  // same byte length: byte by byte
        {"İx", TNewCaseType::inverse, "İx"},           // the lower form is longer: unchanged
        {"", TNewCaseType::upper, ""},
        // title case with the default separators and exception list
        {"the lord of the rings", TNewCaseType::title, "The Lord of the Rings"},
        {"a tale", TNewCaseType::title, "A Tale"},
        {"mcDONALD", TNewCaseType::title, "McDONALD"},
        {"hELLO", TNewCaseType::title, "HELLO"},
        {"x of-", TNewCaseType::title, "X Of-"},  // the separator ending the text sets the flag
        {"x of", TNewCaseType::title, "X of"},
        {"x OF y", TNewCaseType::title, "X OF Y"},  // an exception word keeps its letters as they are
        {"über alles", TNewCaseType::title, "Über Alles"},
        {"one_two.three(four)[five]", TNewCaseType::title, "One_Two.Three(Four)[Five]"},
        {"  lead", TNewCaseType::title, "  Lead"},
        {"ébc émile", TNewCaseType::title, "Ébc Émile"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TBatchMethodNewCase::ChangeCase(c.text, c.type), c.expected)
            << c.text << " type " << static_cast<int>(c.type);
}

TEST(ChangeCaseTest, UnknownTypeLeavesText) {
    // 9 lies outside the values 0 to 3 used for the types; the text comes back unchanged instead
    // of an exception, unlike NewCaseTypeToStr, which throws for such a value.
    EXPECT_EQ(TBatchMethodNewCase::ChangeCase("MiXed", static_cast<TNewCaseType>(9)), "MiXed");
}

TEST(TitleCaseTest, ExplicitSeparatorsAndExceptions) {
    const std::set<std::string> exceptions{"und", "ärger"};
    // Exceptions are compared with whole words: "hund" ends in "und" but is still raised, and only
    // the separate "und" stays small.
    EXPECT_EQ(TBatchMethodNewCase::TitleCase("hund und katze", StrToCharSet(" "), exceptions), "Hund und Katze");
    EXPECT_EQ(TBatchMethodNewCase::TitleCase("x ÄRGER", StrToCharSet(" "), exceptions), "X ÄRGER");
    // With '-' as the only separator, a blank does not start a new word, so "c" keeps its small
    // letter.
    EXPECT_EQ(TBatchMethodNewCase::TitleCase("a-b c", StrToCharSet("-"), exceptions), "A-B c");
}

// ---- Apply ----

using NewCaseCase = MethodCase;

// In the table below, a start given as text counts from behind the match: "C" is found at
// character 3 of "abcdef" without regard to case, so a count of 2 changes "DE". Positions count
// characters, not bytes, as the row of "é" shows. In the group row, "a)(b" becomes "(a)(b)", which
// matches all of "ab" while group 1 holds only "a", so the name shrinks to "A".
MORV_METHOD_TABLE_TEST(NewCaseApplyTest)

#define NC(json) R"({"methodname":"newcase",)" json "}"

INSTANTIATE_TEST_SUITE_P(
    Table, NewCaseApplyTest,
    ::testing::Values(
        // defaults: lower, all, name
        NewCaseCase{"PHOTO.JPG", R"({"methodname":"newcase"})", "photo.JPG", stOk},
        NewCaseCase{"photo.jpg", NC(R"("newcasetype":"upper")"), "PHOTO.jpg", stOk},
        NewCaseCase{"photo.jpg", NC(R"("newcasetype":"Upper","applyto":"extension")"), "photo.JPG", stOk},
        NewCaseCase{"PHOTO.JPG", NC(R"("newcasetype":"lower","applyto":"nameandextension")"), "photo.jpg", stOk},
        NewCaseCase{"Hello.Txt", NC(R"("newcasetype":"inverse")"), "hELLO.Txt", stOk},
        NewCaseCase{"the lord of the rings.mkv", NC(R"("newcasetype":"title")"), "The Lord of the Rings.mkv", stOk},
        NewCaseCase{"my.folder/", NC(R"("newcasetype":"upper","applyto":"name")"), "MY.FOLDER", stOk},
        NewCaseCase{".txt", NC(R"("newcasetype":"upper")"), ".TXT", stOk},
        // an empty part stays as it is
        NewCaseCase{"a", NC(R"("newcasetype":"upper","applyto":"extension")"), "a", stOk},
        // first letter: one whole UTF-8 character
        NewCaseCase{"élan.txt", NC(R"("newcasetype":"upper","newcaselocation":"firstletter")"), "Élan.txt", stOk},
        NewCaseCase{"ABC.txt", NC(R"("newcasetype":"lower","newcaselocation":"firstletter")"), "aBC.txt", stOk},
        // first letter of every word
        NewCaseCase{"hello wORLD-foo (bar).txt", NC(R"("newcasetype":"upper","newcaselocation":"firstletter_word")"),
                    "Hello WORLD-Foo (Bar).txt", stOk},
        NewCaseCase{"Hello World.txt", NC(R"("newcasetype":"lower","newcaselocation":"firstletter_word")"),
                    "hello world.txt", stOk},
        NewCaseCase{"émile über.txt", NC(R"("newcasetype":"upper","newcaselocation":"firstletter_word")"),
                    "Émile Über.txt", stOk},
        NewCaseCase{"war and peace.txt", NC(R"("newcasetype":"title","newcaselocation":"firstletter_word")"),
                    "War and Peace.txt", stOk},
        // pattern: occurrences found without regard to case become the changed pattern text
        NewCaseCase{"xAbCx abc.txt", NC(R"("newcasetype":"upper","newcaselocation":"pattern","pattern":"abc")"),
                    "xABCx ABC.txt", stOk},
        NewCaseCase{"xAbCx abc.txt", NC(R"("newcasetype":"upper","newcaselocation":"pattern","pattern":"")"),
                    "xAbCx abc.txt", stOk},
        NewCaseCase{"ÄRGER ärger.txt", NC(R"("newcasetype":"lower","newcaselocation":"pattern","pattern":"äRGER")"),
                    "ärger ärger.txt", stOk},
        // pattern as a regular expression
        NewCaseCase{"aBBc.txt",
                    NC(R"("newcasetype":"lower","newcaselocation":"pattern","pattern":"b+","regularexpressions":true)"),
                    "abbc.txt", stOk},
        NewCaseCase{"img_001_img.txt",
                    NC(R"("newcasetype":"upper","newcaselocation":"pattern","pattern":"img","regularexpressions":true)"),
                    "IMG_001_IMG.txt", stOk},
        NewCaseCase{"abCd.txt",
                    NC(R"("newcasetype":"inverse","newcaselocation":"pattern","pattern":"b.","regularexpressions":true)"),
                    "aBcd.txt", stOk},
        NewCaseCase{"éa.txt",
                    NC(R"("newcasetype":"upper","newcaselocation":"pattern","pattern":"^.","regularexpressions":true)"),
                    "Éa.txt", stOk},
        NewCaseCase{"abc.txt",
                    NC(R"("newcasetype":"upper","newcaselocation":"pattern","pattern":"x*","regularexpressions":true)"),
                    "abc.txt", stOk},
        // group 1 is what "\U$1" takes: the whole match unless the expression closes it early
        NewCaseCase{"ab.txt",
                    NC(R"("newcasetype":"upper","newcaselocation":"pattern","pattern":"a)(b","regularexpressions":true)"),
                    "A.txt", stOk},
        // position
        NewCaseCase{"abcdef.txt",
                    NC(R"("newcasetype":"upper","newcaselocation":"position","posstart":"2","poscount":"3")"),
                    "aBCDef.txt", stOk},
        NewCaseCase{"abcdef.txt",
                    NC(R"("newcasetype":"upper","newcaselocation":"position","posstart":"0","poscount":"3")"),
                    "abcdef.txt", stOk},
        NewCaseCase{"abcdef.txt",
                    NC(R"("newcasetype":"upper","newcaselocation":"position","posstart":"2","poscount":"0")"),
                    "abcdef.txt", stOk},
        NewCaseCase{"abcdef.txt",
                    NC(R"("newcasetype":"upper","newcaselocation":"position","posstart":"5","poscount":"10")"),
                    "abcdEF.txt", stOk},
        // positions as large as the numbers go, without overflow
        NewCaseCase{"abcdef.txt",
                    NC(R"("newcasetype":"upper","newcaselocation":"position","posstart":"2","poscount":"2147483647")"),
                    "aBCDEF.txt", stOk},
        NewCaseCase{"abcdef.txt",
                    NC(R"("newcasetype":"upper","newcaselocation":"position","posstart":"99999999999999999999","poscount":"99999999999999999999")"),
                    "abcdef.txt", stOk},
        NewCaseCase{"abcdef.txt",
                    NC(R"("newcasetype":"upper","newcaselocation":"position","posstart":"C","poscount":"2")"),
                    "abcDEf.txt", stOk},
        NewCaseCase{"ééééé.txt",
                    NC(R"("newcasetype":"upper","newcaselocation":"position","posstart":"2","poscount":"2")"),
                    "éÉÉéé.txt", stOk},
        // older case word overrides the two new options
        NewCaseCase{"abc def.txt", NC(R"("newcasetype":"lower","casetype":"uppercase_firstletter_word")"),
                    "Abc Def.txt", stOk},
        NewCaseCase{"AbC.txt", NC(R"("casetype":"invert")"), "aBc.txt", stOk},
        // an inactive method is skipped
        NewCaseCase{"abc.txt", NC(R"("newcasetype":"upper","active":false)"), "abc.txt", stOk}));

// Codes that count as OK are overwritten by the tag error, but a real error set earlier survives.
// The Move method differs here: its test expects the earlier error to be replaced.
TEST(NewCaseTest, InvalidPatternMarksOkItems) {
    TItems items({"a.txt", "b.txt", "c.txt"});
    items[1].SetErrorCode(stExtensionChanged);  // in the OK set
    items[2].SetErrorCode(stPatternNotFound);   // an error stays
    // The '<' is never closed, so the pattern fails to compile before a name is touched.
    auto m = MethodFromJSON(NC(R"("newcasetype":"upper","newcaselocation":"pattern","pattern":"a<b")"));
    m->Execute(items.List(), false);
    EXPECT_EQ(items[0].ErrorCode, stInvalidTag);
    EXPECT_EQ(items[1].ErrorCode, stInvalidTag);
    EXPECT_EQ(items[2].ErrorCode, stPatternNotFound);
    EXPECT_EQ(items[0].NewName, "a.txt");
}

TEST(NewCaseTest, BadRegexGives117AndGoesOn) {
    TItems items({"abc.txt", "def.txt"});
    // Gives the second item an earlier error, which the rejected expression is expected to
    // replace; an invalid tag pattern, in the test above, leaves the same code in place.
    items[1].SetErrorCode(stPatternNotFound);
    auto m = MethodFromJSON(
        NC(R"("newcasetype":"upper","newcaselocation":"pattern","pattern":"[b","regularexpressions":true)"));
    m->Execute(items.List(), false);
    ExpectInvalidRegexOnEveryItem(items);
    // A rejected expression leaves the names as they were.
    EXPECT_EQ(items[0].NewName, "abc.txt");
    EXPECT_EQ(items[1].NewName, "def.txt");
}

// The expression is the pattern in a group; the offset of a rejection still counts in the
// pattern as the user wrote it.
TEST(NewCaseTest, BadRegexMessageCountsOffsetsInThePattern) {
    struct Case {
        // Pasted into the JSON text below without further escaping, so it must already be escaped
        // for JSON: the two backslashes that C++ leaves in the second row are read as a single
        // one.
        const char* pattern;
        const char* message;
    };
    // The expected offsets equal the length of the pattern as written, 3 and 2, although the
    // grouped expressions "(a[b)" and "(a\)" are 5 and 4 characters long. An offset counted in the
    // grouped form would point past what the user typed.
    const Case cases[] = {
        {"a[b", "missing terminating ] for character class at offset 3"},
        {"a\\\\", "missing closing parenthesis at offset 2"},  // a final '\' escapes the group's ')'
    };
    for (const auto& c : cases) {
        TItems items({"abc.txt"});
        auto m = MethodFromJSON(std::string(R"({"methodname":"newcase","newcasetype":"upper",)") +
                                R"("newcaselocation":"pattern","regularexpressions":true,"pattern":")" + c.pattern +
                                "\"}");
        m->Execute(items.List(), false);
        EXPECT_EQ(items[0].ErrorCode, stInvalidRegex) << c.pattern;
        EXPECT_EQ(items[0].ErrorMessage(), c.message);
    }
}

TEST(NewCaseTest, ConditionRestrictsItems) {
    TItems items({"abc.txt", "abc.jpg"});
    // The condition selects the extension "txt" and notmatching turns it round, so "abc.txt" is
    // left out and "abc.jpg" is changed. With no applyto key the change covers the name only,
    // which is why ".jpg" stays small.
    auto m = MethodFromJSON(NC(R"("newcasetype":"upper",
        "condition":{"pattern":"txt","field":"ext","match":"equals","notmatching":true,"active":true})"));
    m->Execute(items.List(), false);
    EXPECT_EQ(items[0].NewName, "abc.txt");
    EXPECT_EQ(items[1].NewName, "ABC.jpg");
}

// ---- stored forms ----

TEST(NewCaseJSONTest, KeysByLocation) {
    // One row for each group of keys: "all" stores neither pattern nor positions, "pattern" adds
    // the pattern and its flag, and "position" adds start and count.
    struct {
        TNewCaseLocation location;
        const char* json;
    } cases[] = {
        {TNewCaseLocation::all,
         R"({"methodname":"newcase","active":true,"newcasetype":"title","newcaselocation":"all","applyto":"extension"})"},
        {TNewCaseLocation::pattern,
         R"({"methodname":"newcase","active":true,"newcasetype":"title","newcaselocation":"pattern",)"
         R"("applyto":"extension","pattern":"p","regularexpressions":true})"},
        {TNewCaseLocation::position,
         R"({"methodname":"newcase","active":true,"newcasetype":"title","newcaselocation":"position",)"
         R"("applyto":"extension","posstart":"1","poscount":"2"})"},
    };
    for (const auto& c : cases) {
        TBatchMethodNewCase m;
        m.NewCaseType = TNewCaseType::title;
        m.NewCaseLocation = c.location;
        m.ApplyTo = TApplyTo::extension;
        // The pattern and position fields are filled for each location, even where they are not
        // used, so that a key written for the wrong location would show up in the dump.
        m.Pattern = "p";
        m.RegularExpressions = true;
        m.PosStart = "1";
        m.PosCount = "2";
        // Compared as text, so a changed key order fails here too.
        EXPECT_EQ(m.SaveToJSON().dump(), c.json);
    }
}

TEST(NewCaseJSONTest, RoundTripsEveryTypeAndLocation) {
    // Four types and five locations give 20 combinations. A new enum value needs a higher bound
    // here to be covered.
    for (int t = 0; t <= 3; ++t)
        for (int l = 0; l <= 4; ++l) {
            TBatchMethodNewCase a;
            a.NewCaseType = static_cast<TNewCaseType>(t);
            a.NewCaseLocation = static_cast<TNewCaseLocation>(l);
            // Cycles through the three values without a third loop; type 3 with location 4, for
            // example, gives 7 % 3 = 1.
            a.ApplyTo = static_cast<TApplyTo>((t + l) % 3);
            // The quote inside the pattern has to be escaped on saving and restored on loading.
            a.Pattern = "x\"y";
            a.PosStart = "'a'";
            a.PosCount = "3";
            auto b = MethodFromJSON(a.SaveToJSON().dump());
            ASSERT_TRUE(b);
            // The saved forms are compared, not the fields: with a location other than pattern,
            // the pattern is not written, so the loaded object cannot have it.
            EXPECT_EQ(b->SaveToJSON(), a.SaveToJSON());
        }
}

TEST(NewCaseJSONTest, WordErrors) {
    // Words are put in lower case before they are looked up, so the messages show "sentence" for
    // "Sentence". The same folding lets "Upper" load in the table of the Apply tests.
    struct {
        const char* json;
        const char* message;
    } cases[] = {
        {NC(R"("newcasetype":"Sentence")"), "NewCaseType not recognized (sentence)"},
        {NC(R"("newcaselocation":"Last")"), "NewCaseLocation not recognized (last)"},
        {NC(R"("casetype":"Weird")"), "CaseType not recognized (weird)"},
        {NC(R"("applyto":"all")"), "ApplyTo not recognized (all)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        ExpectError([&] { MethodFromJSON(c.json); }, c.message);
    }
    // Saving has its own check: 4 and 5 are the first numbers behind the last type and the last
    // location, and their messages carry the number because there is no word for it.
    ExpectError([&] { NewCaseTypeToStr(static_cast<TNewCaseType>(4)); }, "Unknown NewCaseType (4)");
    ExpectError([&] { NewCaseLocationToStr(static_cast<TNewCaseLocation>(5)); }, "Unknown NewCaseLocation (5)");
}

TEST(NewCaseLegacyTest, OlderCaseWords) {
    // Each older word stands for a type and a location together. An empty word means lower and
    // all, and capitals in the word make no difference. No word here leads to title or position.
    struct {
        const char* word;
        TNewCaseType type;
        TNewCaseLocation location;
    } cases[] = {
        {"", TNewCaseType::lower, TNewCaseLocation::all},
        {"lowercase", TNewCaseType::lower, TNewCaseLocation::all},
        {"UPPERCASE", TNewCaseType::upper, TNewCaseLocation::all},
        {"lowercase_firstletter", TNewCaseType::lower, TNewCaseLocation::firstletter},
        {"uppercase_firstletter", TNewCaseType::upper, TNewCaseLocation::firstletter},
        {"lowercase_firstletter_word", TNewCaseType::lower, TNewCaseLocation::firstletter_word},
        {"uppercase_firstletter_word", TNewCaseType::upper, TNewCaseLocation::firstletter_word},
        {"lowercase_pattern", TNewCaseType::lower, TNewCaseLocation::pattern},
        {"uppercase_pattern", TNewCaseType::upper, TNewCaseLocation::pattern},
        {"invert", TNewCaseType::inverse, TNewCaseLocation::all},
    };
    for (const auto& c : cases) {
        TBatchMethodNewCase m;
        // Both fields start with values that no row expects, so a load that failed to set one of
        // them would be noticed, also for the empty word.
        m.NewCaseType = TNewCaseType::title;
        m.NewCaseLocation = TNewCaseLocation::position;
        // The older form is a run of key:"value"; entries, and here the flag is written as "1",
        // not as true.
        const std::string text = std::string(R"(methodname:"newcase";casetype:")") + c.word +
                                 R"(";applyto:"extension";pattern:"ab";regularexpressions:"1";)";
        m.LoadFromLegacyValues(text);
        EXPECT_EQ(m.NewCaseType, c.type) << c.word;
        EXPECT_EQ(m.NewCaseLocation, c.location) << c.word;
        EXPECT_EQ(m.ApplyTo, TApplyTo::extension);
        EXPECT_EQ(m.Pattern, "ab");
        EXPECT_TRUE(m.RegularExpressions);
    }
    TBatchMethodNewCase m;
    m.LoadFromLegacyValues(R"(methodname:"newcase";regularexpressions:"true";)");
    EXPECT_FALSE(m.RegularExpressions);  // only "1" is true
}

TEST(NewCaseLegacyTest, StringsRoundTripForWhatTheOlderFormHolds) {
    // The bounds stop short of the last type and the last location, which the older words cannot
    // express. With the skip below, nine combinations remain: two types with four locations each,
    // and inverse with all.
    for (int t = 0; t <= 2; ++t)
        for (int l = 0; l <= 3; ++l) {
            if (t == 2 && l != 0) continue;  // the older form only knows inverse of all
            TBatchMethodNewCase a;
            a.NewCaseType = static_cast<TNewCaseType>(t);
            a.NewCaseLocation = static_cast<TNewCaseLocation>(l);
            a.ApplyTo = TApplyTo::nameandextension;
            a.Pattern = "pat";
            a.RegularExpressions = true;
            TMethodValues values;
            a.SaveToStrings(values);
            TBatchMethodNewCase b;
            b.LoadFromStrings(values);
            // Here the fields can be compared directly: the older form keeps the pattern and its
            // flag whatever the location is, while JSON drops them unless the location is pattern.
            EXPECT_EQ(b.NewCaseType, a.NewCaseType);
            EXPECT_EQ(b.NewCaseLocation, a.NewCaseLocation);
            EXPECT_EQ(b.ApplyTo, a.ApplyTo);
            EXPECT_EQ(b.Pattern, "pat");
            EXPECT_TRUE(b.RegularExpressions);
        }
}

}  // namespace

namespace {

// The location pattern is a tag pattern evaluated for each item.
TEST(NewCaseTest, LocationPatternIsEvaluatedPerItem) {
    TItems items({"ab ab.ab", "cd cd.cd"});
    // The tag gives the first two characters of the item's own name, "ab" for the first and "cd"
    // for the second. If the pattern were evaluated once and reused, "cd cd" would contain no
    // match and stay small.
    auto n = MethodFromJSON(NC(R"("newcasetype":"upper","newcaselocation":"pattern","pattern":"<Name:substr:1:2>")"));
    n->Execute(items.List(), false);
    // Both occurrences in the name are raised; the extension "ab" also fits the pattern but lies
    // outside the part worked on.
    EXPECT_EQ(items[0].NewName, "AB AB.ab");
    EXPECT_EQ(items[1].NewName, "CD CD.cd");
}

}  // namespace
