#include "Regex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Utf8.h"

using namespace morv;

namespace {

// ---- matching ----

TEST(RegexTest, PositionsAreCharactersAndOffsetsBytes) {
    TRegex r("(\\d+)-(?<tail>\\w)");
    ASSERT_TRUE(r.Exec("día 12-x"));
    EXPECT_EQ(r.MatchPos(), 5);
    EXPECT_EQ(r.MatchLen(), 4);
    EXPECT_EQ(r.MatchOffset(), 5u);  // 'í' takes two bytes
    EXPECT_EQ(r.MatchByteLength(), 4u);
    EXPECT_EQ(r.Match(1), "12");
    EXPECT_EQ(r.MatchPos(2), 8);
    EXPECT_EQ(r.GroupNumber("tail"), 2);
    EXPECT_EQ(r.GroupNumber("none"), -1);
    EXPECT_EQ(r.GroupCount(), 2);
    // groups past the count give nothing
    EXPECT_EQ(r.Match(7), "");
    EXPECT_EQ(r.MatchPos(7), 0);
}

TEST(RegexTest, EngineOptions) {
    struct Case {
        const char* expr;
        bool caseless;
        const char* text;
        bool matches;
    };
    const Case cases[] = {
        {"\\w", false, "é", false},       // word characters are ASCII only
        {"\\d", false, "\xd9\xa3", false},  // an Arabic-Indic digit is no digit
        {"^.$", false, "é", true},        // '.' is one whole character
        {"a.b", false, "a\nb", true},     // ... also a line break
        {"^b", false, "a\nb", false},     // '^' and '$' only at the ends of the text
        {"ÉTÉ", true, "été", true},       // case-insensitive beyond ASCII
        {"ÉTÉ", false, "été", false},
        {"x", false, "a\xff" "x", true},  // invalid UTF-8 in the text is allowed
        {"(?>a+)b", false, "aab", true},  // atomic groups
        {"a++a", false, "aaa", false},    // possessive quantifiers
        {"(?<=a)b", false, "ab", true},   // look-behind
        {"\\p{Lu}", false, "aÄ", true},   // Unicode categories
    };
    for (const auto& c : cases) {
        TRegex r(c.expr, c.caseless);
        EXPECT_EQ(r.Exec(c.text), c.matches) << c.expr << " on " << c.text;
    }
}

TEST(RegexTest, ExecNextVisitsEveryMatchWithoutStalling) {
    struct Case {
        const char* expr;
        const char* text;
        std::vector<std::string> matches;
    };
    const Case cases[] = {
        {"\\d+", "a1b22c333", {"1", "22", "333"}},
        {"x*", "éa", {"", "", ""}},  // empty matches step over whole characters
        {"a*", "baaa", {"", "aaa", ""}},
        {"x*|b", "b", {"", "b", ""}},  // after an empty match a longer one at the same place
    };
    for (const auto& c : cases) {
        TRegex r(c.expr);
        std::vector<std::string> found;
        for (bool ok = r.Exec(c.text); ok && found.size() < 10; ok = r.ExecNext()) found.push_back(r.Match());
        EXPECT_EQ(found, c.matches) << c.expr << " on " << c.text;
    }
}

TEST(RegexTest, RejectedExpressionsRaiseTheEngineMessage) {
    for (const char* expr : {"(", "[a", "a{2,1}", "(?<n>a)(?<n>b)"}) {
        TRegex r(expr);
        try {
            r.Exec("abc");
            FAIL() << expr;
        } catch (const ERegexCompileError& e) {
            EXPECT_NE(std::string(e.what()).find(" at offset "), std::string::npos) << e.what();
        }
        // the same error again, without the expression being compiled afresh
        EXPECT_THROW(r.Exec("x"), ERegexCompileError);
    }
    TRegex empty("");
    EXPECT_THROW(empty.Exec("abc"), ERegexCompileError);
    // another expression clears the error
    empty.SetExpression("b");
    EXPECT_TRUE(empty.Exec("abc"));
}

TEST(RegexTest, ChangingTheCaseFlagRecompiles) {
    TRegex r("A");
    EXPECT_FALSE(r.Exec("a"));
    r.SetCaseInsensitive(true);
    EXPECT_TRUE(r.Exec("a"));
}

// ---- replacement templates ----

TEST(RegexTest, SubstituteTemplates) {
    struct Case {
        const char* templ;
        const char* expected;
    };
    // matched against "Name-part éclat" by "(?<word>\w+)-(\w+) (\S+)"
    const Case cases[] = {
        {"$1", "Name"},
        {"[$2]", "[part]"},
        {"${1}0", "Name0"},
        {"$10", ""},  // all digits form the number: group 10 does not exist
        {"${word}", "Name"},
        {"${nope}x", "x"},
        {"$&", "Name-part éclat"},
        {"$0", "Name-part éclat"},
        {"$", "$"},
        {"a$b", "a$b"},
        {"${", "${"},
        {"\\$1", "$1"},  // '\' makes the next character plain
        {"\\\\", "\\"},
        {"x\\", "x\\"},
        {"\\U$1-$3", "NAME-ÉCLAT"},
        {"\\L$1 \\U$2", "name PART"},
        {"\\u$3", "Éclat"},
        {"\\l$1", "name"},
        {"\\u\\L$1$2", "Namepart"},
        {"\\L\\u$2", "Part"},
        {"\\uéx", "Éx"},  // literal text changes too
        {"\\E", "E"},
    };
    TRegex r("(?<word>\\w+)-(\\w+) (\\S+)");
    ASSERT_TRUE(r.Exec("Name-part éclat"));
    for (const auto& c : cases) EXPECT_EQ(r.Substitute(c.templ), c.expected) << c.templ;
}

TEST(RegexTest, UnsetGroupsGiveNothing) {
    TRegex r("(a)|(b)");
    ASSERT_TRUE(r.Exec("b"));
    EXPECT_EQ(r.Substitute("[$1|$2]"), "[|b]");
}

// ---- replace operations ----

struct ReplaceCase {
    const char* expr;
    bool caseless;
    const char* input;
    const char* replacement;
    bool subst;
    int occurrence;
    const char* expected;
};

TEST(RegexTest, ReplaceOccurrence) {
    const ReplaceCase cases[] = {
        {"(\\d+)", false, "a12b3", "[$1]", true, 0, "a[12]b[3]"},
        {"(\\d+)", false, "a12b3", "[$1]", true, 2, "a12b[3]"},
        {"(\\d+)", false, "a12b3", "[$1]", true, 3, "a12b3"},
        {"(\\d+)", false, "a12b3", "[$1]", true, -1, "a12b3"},
        {"(\\d+)", false, "a12b3", "[$1]", false, 1, "a[$1]b3"},  // without substitution as it is
        {"a", true, "bAnana", "x", true, 0, "bxnxnx"},
        {"a", false, "bAnana", "x", true, 0, "bAnxnx"},
        {"x", false, "abc", "y", true, 0, "abc"},
        // an expansion that gives exactly "$" removes the match; "$" itself inserts it
        {"\\d", false, "a1b", "\\$", true, 0, "ab"},
        {"\\d", false, "a1b", "$", true, 0, "a$b"},
        {"\\d", false, "a1b", "\\$", false, 0, "a\\$b"},
        // empty matches never cut a character apart
        {"x*", false, "éa", "-", true, 0, "-é-a-"},
        {"(?=a)", false, "aa", "^", true, 0, "^a^a"},
        {"(\\w)(\\w*)", false, "hello world", "\\u$1$2", true, 0, "Hello World"},
        {"é", true, "ÉtÉ", "e", true, 2, "Éte"},
    };
    for (const auto& c : cases) {
        TRegex r(c.expr, c.caseless);
        const std::string out = r.ReplaceOccurrence(c.input, c.replacement, c.subst, c.occurrence);
        EXPECT_EQ(out, c.expected) << c.expr << " on " << c.input << " with " << c.replacement << " #"
                                   << c.occurrence;
        EXPECT_TRUE(IsValidUtf8(out));
    }
}

TEST(RegexTest, ReplaceMatchByIndex) {
    TRegex r("(\\d+)");
    EXPECT_EQ(r.ReplaceMatch("a1b22c333", "<$1>", 1, true), "a1b<22>c333");
    EXPECT_EQ(r.ReplaceMatch("a1b22c333", "X", 0, false), "aXb22c333");
    EXPECT_EQ(r.ReplaceMatch("a1b22c333", "X", 3, true), "a1b22c333");
    EXPECT_EQ(r.ReplaceMatch("abc", "X", 0, true), "abc");
    // the "$" rule of ReplaceOccurrence does not apply here
    EXPECT_EQ(r.ReplaceMatch("a1", "\\$", 0, true), "a$");
}

TEST(RegexTest, ReplaceAllWithTemplateAndFunction) {
    TRegex r("(\\d+)");
    EXPECT_EQ(r.Replace("a1b22", "#$1", true), "a#1b#22");
    EXPECT_EQ(r.Replace("a1b22", [](const TRegex& m) { return std::to_string(m.Match(1).size()); }), "a1b2");
    EXPECT_EQ(r.Replace("none", "x", true), "none");
    TRegex bad("(");
    EXPECT_THROW(bad.Replace("abc", "x", true), ERegexCompileError);
    // a negative occurrence changes nothing but still reports a rejected expression
    EXPECT_THROW(bad.ReplaceOccurrence("abc", "x", true, -1), ERegexCompileError);
}

}  // namespace
