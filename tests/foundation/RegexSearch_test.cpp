#include "RegexSearch.h"

#include <gtest/gtest.h>

using namespace morv;

namespace {

// The options every expression of the system is compiled with.
TEST(CompiledRegexTest, Options) {
    struct Case {
        const char* expr;
        bool caseless;
        std::string subject;
        bool match;
    };
    const Case cases[] = {
        {"^.$", false, "\n", true},         // '.' matches every character
        {"^.$", false, "é", true},          // one character, two bytes
        {"^\\w$", false, "é", false},       // \w is ASCII only
        {"^\\d$", false, "\xd9\xa3", false},  // and so is \d (Arabic-Indic three)
        {"^b", false, "a\nb", false},       // '^' only at the start
        {"ABC", false, "abc", false},
        {"ABC", true, "abc", true},
        {"ÄB", true, "äb", true},           // caseless beyond ASCII too
        {"b", false, "a\xff" "b", true},    // invalid UTF-8 in the subject is searched, not refused
    };
    for (const auto& c : cases) {
        TCompiledRegex r(c.expr, c.caseless);
        EXPECT_EQ(r.Match(c.subject), c.match) << c.expr << " on " << c.subject;
        EXPECT_EQ(r.MatchError(), "") << c.expr;
    }
}

TEST(CompiledRegexTest, RejectedExpressionNamesTheEngineMessageAndOffset) {
    try {
        TCompiledRegex r("ab(c", false);
        FAIL() << "compiled";
    } catch (const ERegexCompileError& e) {
        EXPECT_EQ(e.EngineMessage(), "missing closing parenthesis");
        EXPECT_EQ(e.Offset(), 4u);
        EXPECT_STREQ(e.what(), "missing closing parenthesis at offset 4");
        EXPECT_STREQ(e.ClassName(), "ERegexCompileError");
    }
    // A message made elsewhere carries no offset.
    const ERegexCompileError plain("empty regular expression");
    EXPECT_EQ(plain.Offset(), std::string::npos);
    EXPECT_EQ(plain.EngineMessage(), "empty regular expression");
}

TEST(CompiledRegexTest, GroupsOfTheLastMatch) {
    TCompiledRegex r("(?<word>[a-z]+)(\\d)?", false);
    EXPECT_EQ(r.GroupCount(), 2);
    EXPECT_EQ(r.GroupNumber("word"), 1);
    EXPECT_EQ(r.GroupNumber("none"), -1);

    const std::string subject = "12 ab c3";
    ASSERT_TRUE(r.Match(subject));
    EXPECT_EQ(r.GroupOffset(0), 3u);
    EXPECT_EQ(r.GroupLength(0), 2u);
    EXPECT_FALSE(r.GroupMatched(2));  // the optional digit took no part
    EXPECT_EQ(r.GroupOffset(2), 0u);
    EXPECT_FALSE(r.GroupMatched(3));  // past the expression's groups
    EXPECT_FALSE(r.GroupMatched(-1));

    // From an offset: the search starts there and offsets stay those of the subject.
    ASSERT_TRUE(r.Match(subject, 5));
    EXPECT_EQ(r.GroupOffset(1), 6u);
    EXPECT_EQ(r.GroupOffset(2), 7u);
    EXPECT_EQ(r.GroupEnd(0), 8u);

    // A failed match leaves no groups behind.
    EXPECT_FALSE(r.Match(subject, 8));
    EXPECT_FALSE(r.GroupMatched(0));
    EXPECT_EQ(r.GroupLength(0), 0u);
}

TEST(CompiledRegexTest, NonEmptyHereTakesOnlyANonEmptyMatchAtTheStart) {
    TCompiledRegex r("x*", false);
    ASSERT_TRUE(r.Match("axx", 1));  // an empty match is a match
    EXPECT_EQ(r.GroupLength(0), 2u);
    ASSERT_TRUE(r.Match("axx", 0));
    EXPECT_EQ(r.GroupLength(0), 0u);
    EXPECT_FALSE(r.Match("axx", 0, true));  // not anchored here: the x's later do not count
    ASSERT_TRUE(r.Match("axx", 1, true));
    EXPECT_EQ(r.GroupEnd(0), 3u);
}

TEST(CompiledRegexTest, EngineFailureIsNoMatchWithAMessage) {
    TCompiledRegex r("(*LIMIT_MATCH=50)(a+)+$", false);
    EXPECT_FALSE(r.Match(std::string(30, 'a') + "b"));
    EXPECT_EQ(r.MatchError(), "match limit exceeded");
    EXPECT_FALSE(r.GroupMatched(0));
    // The next match starts clean.
    EXPECT_TRUE(r.Match("aa"));
    EXPECT_EQ(r.MatchError(), "");
}

TEST(RegexSearchTest, GroupsAndCaseFlag) {
    std::vector<TRegexGroup> g;
    ASSERT_TRUE(RegexSearch("(B)(x)?(C)", "abc", true, g));
    ASSERT_EQ(g.size(), 4u);
    EXPECT_TRUE(g[0].matched);
    EXPECT_EQ(g[0].offset, 1u);
    EXPECT_EQ(g[0].length, 2u);
    EXPECT_FALSE(g[2].matched);
    EXPECT_EQ(g[3].offset, 2u);
    // The same pattern without the case flag is another compiled expression.
    EXPECT_FALSE(RegexSearch("(B)(x)?(C)", "abc", false, g));
    EXPECT_TRUE(g.empty());
    EXPECT_THROW(RegexSearch("(B", "abc", true, g), ERegexCompileError);
}

}  // namespace
