/*
 * Checks how a pattern text is compiled into segments and how these segments are evaluated for an
 * item. A pattern must first have balanced brackets; it is then cut into literal text, tags and
 * delimiters, and each tag into name, alternatives, parameters and modifiers. Some tests look at
 * the compiled TPreparedTags, others only at the resulting text. Compiled patterns are kept in a
 * cache keyed by their exact text, and tag usage is recorded between BeginTagUsage and
 * EndTagUsage. Both outlive a single evaluation, so the tag state is reset before every test.
 */
#include <gtest/gtest.h>

#include "TagTestUtil.h"
#include "uPreparedTags.h"
#include "uTagParser.h"

using namespace morv;
using morvtest::SetMeta;

namespace {

class PreparedTagsTest : public ::testing::Test {
protected:
    void SetUp() override { morvtest::ResetTagState(); }
    // An item without extension unless the name has one.
    std::string Eval(const std::string& pattern, const std::string& path = "/photos/holiday.jpg") {
        // A new item for every call, so an error code left by one pattern cannot affect the next
        // check.
        TRenInfo item(path, true);
        return EvaluateTagPattern(pattern, item, 0);
    }
    // The index must name a segment of kind Tag: the cast itself checks nothing, and a wrong kind
    // is only reported as a failed expectation.
    static const TTagSegment& TagAt(TPreparedTags& t, size_t i) {
        EXPECT_EQ(t.Segments.at(i)->Kind, TSegmentKind::Tag);
        return static_cast<const TTagSegment&>(*t.Segments.at(i));
    }
};

TEST_F(PreparedTagsTest, UnbalancedBracketsAreInvalid) {
    try {
        TPreparedTags t("abc<def");
        FAIL() << "compiled";
    } catch (const EInvalidTagsException& e) {
        EXPECT_STREQ(e.what(), "Invalid tags");
    }
    EXPECT_FALSE(IsValidTagPattern("abc<def"));
    // Only the number of '<' and '>' has to match, not their order, so one of each is enough even
    // with the '>' first.
    EXPECT_TRUE(IsValidTagPattern("a>b<c"));
    EXPECT_EQ(GetPreparedTags("abc<def"), nullptr);
    EXPECT_EQ(PreparedTagsCache().Count(), 0u);  // nothing cached for an invalid text
    // Evaluating an invalid pattern gives an empty text and throws nothing, unlike the
    // constructor.
    EXPECT_EQ(Eval("abc<def"), "");
    // Quotes do not protect brackets from the count.
    EXPECT_FALSE(IsValidTagPattern("<Name:\"<\">"));
}

TEST_F(PreparedTagsTest, TextWithoutTagsComesBackUnchanged) {
    // Holds a tab, a control character, characters that file names often forbid, and a two-byte
    // UTF-8 letter. None of them may be touched while the text has no tag.
    const std::string text = std::string("a\tb\x01:c*?|\"d") + "\xC3\xBC";
    EXPECT_EQ(Eval(text), text);
    EXPECT_THROW(TPreparedTags(text + ">"), EInvalidTagsException);
}

TEST_F(PreparedTagsTest, LiteralTextDropsControlCharactersOnlyInPatternsWithTags) {
    // The tab disappears because the pattern holds a tag. The same literal without a tag keeps it,
    // as the plain segment below shows.
    EXPECT_EQ(Eval("a\tb<Ext>"), "abjpg");
    TPreparedTags plain("a\tb");
    ASSERT_EQ(plain.Segments.size(), 1u);
    EXPECT_EQ(plain.Segments[0]->Text, "a\tb");
    EXPECT_FALSE(plain.HasTags);
}

TEST_F(PreparedTagsTest, QuestionMarkEscapesNamedGroups) {
    TPreparedTags t("Photo (?<n>x)<Ext>");
    // The escaped group is merged with the text around it, so there is one literal segment and one
    // tag, not a segment for every bracket.
    ASSERT_EQ(t.Segments.size(), 2u);
    EXPECT_EQ(t.Segments[0]->Kind, TSegmentKind::Str);
    EXPECT_EQ(t.Segments[0]->Text, "Photo (?<n>x)");
    EXPECT_EQ(Eval("Photo (?<n>x)"), "Photo (?<n>x)");
    // Inside the escape there is no tag syntax; after the '>' tags work again.
    EXPECT_EQ(Eval("(?<a:b|c>)<Ext>"), "(?<a:b|c>)jpg");
    // "?<" at the very end is no escape (and unbalanced).
    EXPECT_FALSE(IsValidTagPattern("Photo ?<"));
    EXPECT_EQ(GetPreparedTags("Photo ?<"), nullptr);
}

TEST_F(PreparedTagsTest, NamesIgnoreCaseAndAliasesDropBlanks) {
    for (const char* p : {"<NAME>", "<Name>", "<name>"}) EXPECT_EQ(Eval(p), "holiday") << p;
    morvtest::TTagRun run(morvtest::TTagRun::Files(3));
    // The counter moves with the item index, and the spelling without a blank must reach the same
    // definition as the registered name.
    EXPECT_EQ(run.Eval("<Inc Nr>"), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(run.Eval("<IncNr>"), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(run.Eval("<INCNR>"), (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(PreparedTagsTest, Alternatives) {
    const std::string noExt = "/photos/holiday";
    // A single '|' introduces literal text, while '||' introduces another tag. The fallback is
    // used only when the values before it are empty.
    EXPECT_EQ(Eval("<Ext|unknown>", noExt), "unknown");
    EXPECT_EQ(Eval("<Ext|unknown>"), "jpg");
    EXPECT_EQ(Eval("<Ext||Name>", noExt), "holiday");   // a tag as fallback
    EXPECT_EQ(Eval("<Ext|||Name>", noExt), "holiday");  // same as ||
    EXPECT_EQ(Eval("<Album|Ext||Name>", noExt), "Ext");  // first non-empty wins
    // Album and Ext are both empty for this path, so Name supplies the value and the literal x is
    // not reached.
    EXPECT_EQ(Eval("<Album||Ext||Name|x>", noExt), "holiday");
    Config().RenameReplaceCharDisabled = true;
    EXPECT_EQ(Eval("<Ext|\"x|y\">", noExt), "x|y");  // quoted fallback keeps '|'
    Config().RenameReplaceCharDisabled = false;
    EXPECT_EQ(Eval("<Ext|\"x|y\">", noExt), "x-y");  // fallback values are tag values

    // Once a ':' has started the parameters, '|' is an ordinary character, so this gives one
    // parameter and no alternative.
    TPreparedTags t("<A:1|2>");
    const TTagSegment& tag = TagAt(t, 0);
    EXPECT_TRUE(tag.Alternatives.empty());
    EXPECT_EQ(tag.Params, (TTagParams{"1|2"}));
}

TEST_F(PreparedTagsTest, AlternativeTagsResolveTheirDefinitions) {
    TPreparedTags t("<Album||INC NR|\"lit\">");
    const TTagSegment& tag = TagAt(t, 0);
    ASSERT_EQ(tag.Alternatives.size(), 2u);
    EXPECT_TRUE(tag.Alternatives[0]->IsTag);
    // OrigText keeps the spelling of the pattern, while Text is lowered for the lookup. The
    // definition is the parser's own entry, so comparing pointers is enough.
    EXPECT_EQ(tag.Alternatives[0]->OrigText, "INC NR");
    EXPECT_EQ(tag.Alternatives[0]->Text, "inc nr");
    EXPECT_EQ(tag.Alternatives[0]->Definition, TagParser().FindTag("inc nr"));
    EXPECT_FALSE(tag.Alternatives[1]->IsTag);
    EXPECT_EQ(tag.Alternatives[1]->Text, "lit");
    EXPECT_EQ(tag.Definition, nullptr);  // album is a metadata field
}

TEST_F(PreparedTagsTest, QuotedParameters) {
    {
        TPreparedTags t("<Name:\"x:y\":z>");
        // Quotes shield the ':' inside them and are removed, which leaves two parameters instead
        // of three.
        EXPECT_EQ(TagAt(t, 0).Params, (TTagParams{"x:y", "z"}));
    }
    {
        // An opening quote never closed swallows the following parts.
        TPreparedTags t("<Name:\"a:b:c>");
        EXPECT_EQ(TagAt(t, 0).Params, (TTagParams{"a:b:c"}));
    }
    {
        // Doubled quotes stand for one; text after the closing quote is dropped.
        TPreparedTags t("<Name:\"a\"\"b\"rest:\"\">");
        // An empty pair of quotes still counts as a parameter, so the list ends with an empty
        // entry.
        EXPECT_EQ(TagAt(t, 0).Params, (TTagParams{"a\"b", ""}));
    }
    {
        // A ':' inside a quoted alternative still starts a parameter.
        TPreparedTags t("<Name|\"a:b\">");
        const TTagSegment& tag = TagAt(t, 0);
        ASSERT_EQ(tag.Alternatives.size(), 1u);
        // The cut at ':' comes first and leaves the alternative with an opening quote only, which
        // is dropped. The closing quote stays with the parameter.
        EXPECT_EQ(tag.Alternatives[0]->Text, "a");
        EXPECT_EQ(tag.Params, (TTagParams{"b\""}));
    }
}

TEST_F(PreparedTagsTest, ParametersAndModifiers) {
    {
        // The first part that names a modifier ends the parameters. Parts after it become its
        // arguments until the next modifier name, so replace takes a and b, and upper starts a new
        // entry.
        TPreparedTags t("<Name:replace:a:b:upper>");
        const TTagSegment& tag = TagAt(t, 0);
        EXPECT_TRUE(tag.Params.empty());
        ASSERT_EQ(tag.Modifiers.size(), 2u);
        EXPECT_EQ(tag.Modifiers[0]->Id, tmReplace);
        EXPECT_EQ(tag.Modifiers[0]->Args, (TTagParams{"a", "b"}));
        EXPECT_EQ(tag.Modifiers[1]->Id, tmUpper);
        EXPECT_TRUE(tag.Modifiers[1]->Args.empty());
    }
    {
        TPreparedTags t("<Name:replace:trim:x>");
        const TTagSegment& tag = TagAt(t, 0);
        ASSERT_EQ(tag.Modifiers.size(), 2u);
        // The word trim is itself a modifier name, so it cannot serve as an unquoted argument:
        // replace is left without arguments and x goes to trim.
        EXPECT_TRUE(tag.Modifiers[0]->Args.empty());
        EXPECT_EQ(tag.Modifiers[1]->Id, tmTrim);
        EXPECT_EQ(tag.Modifiers[1]->Args, (TTagParams{"x"}));
    }
    {
        // Fixed parameters are never modifiers; a quoted part never is one.
        TPreparedTags t("<Switch:upper:lower>");
        EXPECT_EQ(TagAt(t, 0).Params, (TTagParams{"upper", "lower"}));
        EXPECT_TRUE(TagAt(t, 0).Modifiers.empty());
        TPreparedTags q("<Name:\"upper\">");
        EXPECT_EQ(TagAt(q, 0).Params, (TTagParams{"upper"}));
        TPreparedTags d("<Name:2upper:UPPER>");
        // Only a whole part can name a modifier, so 2upper stays a parameter. UPPER is recognised
        // in any case and keeps its spelling in Text.
        EXPECT_EQ(TagAt(d, 0).Params, (TTagParams{"2upper"}));
        ASSERT_EQ(TagAt(d, 0).Modifiers.size(), 1u);
        EXPECT_EQ(TagAt(d, 0).Modifiers[0]->Text, "UPPER");
    }
    EXPECT_EQ(Eval("<Name:upper>"), "HOLIDAY");
    EXPECT_EQ(Eval("<Name:\"upper\">"), "holiday");
    // Quoting turns upper into an argument: the name "upper" is replaced by x and nothing is put
    // in capitals.
    EXPECT_EQ(Eval("<Name:replace:\"upper\":x>", "/p/upper.txt"), "x");
    // Modifiers are chained: holiday becomes h0liday, then H0LIDAY.
    EXPECT_EQ(Eval("<Name:replace:o:0:upper>"), "H0LIDAY");
    morvtest::TTagRun run(morvtest::TTagRun::Files(2));
    EXPECT_EQ(run.Eval("<Switch:upper:lower>"), (std::vector<std::string>{"upper", "lower"}));
}

TEST_F(PreparedTagsTest, SubNameTakesTheRegisteredNameAfterTheFirstBlank) {
    TPreparedTags t("<My Name>");
    const TTagSegment& tag = TagAt(t, 0);
    // "my name" is not a registered tag, so the part after the blank is looked up instead and
    // supplies the definition.
    EXPECT_EQ(tag.SubName, "name");
    EXPECT_EQ(tag.Definition, TagParser().FindTag("name"));
    EXPECT_EQ(Eval("<My Name>"), "holiday");
    // Without a definition the sub-name is a second metadata lookup.
    TRenInfo item("/a/b.txt", true);
    // Only Artist exists at first, so the sub-name finds it. Once the full name has a value of its
    // own, that value wins.
    SetMeta(item, "Artist", "Miles");
    EXPECT_EQ(EvaluateTagPattern("<Album Artist>", item, 0), "Miles");
    SetMeta(item, "Album Artist", "Both");
    EXPECT_EQ(EvaluateTagPattern("<Album Artist>", item, 0), "Both");
}

TEST_F(PreparedTagsTest, Delimiters) {
    // A delimiter is only remembered when it is met and is written just before the next non-empty
    // value. At the start or end of the result it therefore vanishes.
    EXPECT_EQ(Eval("<Name><-><Ext>"), "holiday - jpg");
    EXPECT_EQ(Eval("<Name><-><Ext>", "/p/holiday"), "holiday");
    EXPECT_EQ(Eval("<-><Name>"), "holiday");
    EXPECT_EQ(Eval("<Name><->"), "holiday");
    // The leading delimiter prints nothing but sets the text that a later <-> without its own text
    // reuses.
    EXPECT_EQ(Eval("<delimiter:_><Name><-><Ext>"), "holiday_jpg");
    EXPECT_EQ(Eval("<Name><-:\"\"><Ext>"), "holiday - jpg");  // empty falls back to the last
    EXPECT_EQ(Eval("<-:+><Name><-:\"\"><Ext>"), "holiday+jpg");
    // The delimiter waits over empty values; a later one replaces an unused one.
    EXPECT_EQ(Eval("<Name><-><Album><Ext>"), "holiday - jpg");
    // Only one delimiter can be waiting, so b overwrites a and a is never written.
    EXPECT_EQ(Eval("<Name><-:a><-:b><Ext>"), "holidaybjpg");
    // Literal text is a value too.
    EXPECT_EQ(Eval("x<->y"), "x - y");
    TPreparedTags t("<delimiter:_:more|alt:upper>");
    ASSERT_EQ(t.Segments.size(), 1u);
    EXPECT_EQ(t.Segments[0]->Kind, TSegmentKind::Delimiter);
    // Only the first parameter becomes the delimiter text; further parts, alternatives and
    // modifiers are ignored.
    EXPECT_EQ(t.Segments[0]->Text, "_");
}

TEST_F(PreparedTagsTest, StrayAndNestedBrackets) {
    EXPECT_EQ(Eval("a>b<Ext"), "abjpg");  // the stray '>' is dropped, the open tag still counts
    TPreparedTags t("<a<b>>");
    // The second '<' ends the tag a and opens b. The last '>' then has no open tag and is dropped,
    // so two segments remain.
    ASSERT_EQ(t.Segments.size(), 2u);
    EXPECT_EQ(TagAt(t, 0).OrigText, "a");
    EXPECT_EQ(TagAt(t, 1).OrigText, "b");
    EXPECT_EQ(Eval("<Name<Ext>>"), "holidayjpg");
}

TEST_F(PreparedTagsTest, FailingTagGives116AndTheRestGoesOn) {
    TRenInfo item("/a/photo.jpg", true);
    // x is no valid parameter for the counter, so that tag gives nothing. The delimiter before it
    // is still waiting, the second one replaces it, and "end" receives a single " - ".
    EXPECT_EQ(EvaluateTagPattern("<Name><-><Inc Nr:x><->end", item, 0), "photo - end");
    EXPECT_EQ(item.ErrorCode, 116);
}

TEST_F(PreparedTagsTest, EachPatternIsCompiledOnce) {
    ClearPreparedTagsCache();
    TPreparedTags* first = GetPreparedTags("<Name>_<Ext>");
    ASSERT_NE(first, nullptr);
    morvtest::TTagRun run(morvtest::TTagRun::Files(1000));
    run.Eval("<Name>_<Ext>");
    // The same pointer after a thousand evaluations shows that the compiled pattern was reused.
    EXPECT_EQ(GetPreparedTags("<Name>_<Ext>"), first);
    EXPECT_EQ(PreparedTagsCache().Count(), 1u);
    // Texts without tags are not compiled by the entry point.
    EXPECT_EQ(EvaluateTagPattern("plain", run[0], 0), "plain");
    EXPECT_EQ(PreparedTagsCache().Count(), 1u);
    // The cache is exact about the text.
    GetPreparedTags("<name>_<Ext>");
    // The two texts differ only in case and mean the same, yet each gets its own entry.
    EXPECT_EQ(PreparedTagsCache().Count(), 2u);
    ClearPreparedTagsCache();
    EXPECT_EQ(PreparedTagsCache().Count(), 0u);
}

TEST_F(PreparedTagsTest, UsageRecording) {
    TRenInfo item("/a/b.txt", true);
    EvaluateTagPattern("<Name><-><Album||Title>", item, 0);
    // The old content checks that GetUsedTags replaces the list and does not append to it, even
    // when nothing is recorded.
    std::vector<std::string> used{"junk"};
    GetUsedTags(used);
    EXPECT_TRUE(used.empty());  // not recording

    BeginTagUsage();
    // Two patterns evaluated for three items must still list each tag once.
    for (int i = 0; i < 3; ++i) {
        EvaluateTagPattern("<Name><-><Album||TITLE>", item, i);
        EvaluateTagPattern("x<NAME:upper>", item, i);
    }
    GetUsedTags(used);
    // Names come back lowered, sorted and without duplicates. The delimiter counts as "-", and the
    // alternative title is listed beside album.
    EXPECT_EQ(used, (std::vector<std::string>{"-", "album", "name", "title"}));
    EndTagUsage();
    GetUsedTags(used);
    EXPECT_TRUE(used.empty());

    // A new run records a pattern again although it was recorded before.
    BeginTagUsage();
    EvaluateTagPattern("x<NAME:upper>", item, 0);
    GetUsedTags(used);
    EXPECT_EQ(used, (std::vector<std::string>{"name"}));
    EndTagUsage();
}

TEST_F(PreparedTagsTest, ReadPropertyList) {
    std::vector<std::string> list{"old"};
    ReadPropertyList(list, "Text:\"x$?$34$:$y\";Mode:\"2\";Empty:\"\";Semi:\"a$?$59$:$b\";");
    // $?$34$:$ stands for the character with decimal code 34, the quote, and 59 for the semicolon,
    // so neither can end a value early. A pair with an empty value is left out.
    EXPECT_EQ(list, (std::vector<std::string>{"Text=x\"y", "Mode=2", "Semi=a;b"}));
    ReadPropertyList(list, "Ab:\"1\"; Cd:\"2\";Ab:\"3\";");
    // A repeated name overwrites the value but keeps its first position, so Ab=3 stays before Cd.
    // The blank before Cd is skipped.
    EXPECT_EQ(list, (std::vector<std::string>{"Ab=3", "Cd=2"}));
    ReadPropertyList(list, "a:\"\"");
    EXPECT_TRUE(list.empty());
    // A one-letter name at the very start ends the reading after its pair.
    ReadPropertyList(list, "a:\"1\";Bc:\"2\";");
    EXPECT_EQ(list, (std::vector<std::string>{"a=1"}));
}

}  // namespace
