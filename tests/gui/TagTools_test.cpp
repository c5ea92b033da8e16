// The tag picker's catalogue, the tag builder's rows and the value editor's own rules,
// without widgets.
#include <gtest/gtest.h>

#include "TagCatalogue.h"
#include "TagConfigRows.h"
#include "TextFieldValue.h"
#include "lang.h"

using namespace morv;

namespace {

using R = TTagConfigRow;

// Joins the rows as key=value with commas, so a whole list can be compared as one string. A row
// with an empty value still shows, as in "step=", which lets the tests tell an empty argument from
// a missing row.
std::string Keys(const TTagConfigRowList& rows) {
    std::string s;
    for (const auto& r : rows) s += (s.empty() ? "" : ",") + r.Key + "=" + r.Value;
    return s;
}

}  // namespace

// Each text goes through Load and back through Build, so both directions are pinned by one table.
TEST(TagConfigRows, LoadGivesTheNamedRowsAndBuildGivesTheTagBack) {
    struct TCase {
        std::string Text;
        std::string Rows;
    };
    // Two bars start a fallback tag and one bar a fallback text. Arguments with a known meaning
    // get a name (start, pos, length), others are numbered from Param 0. A known argument that the
    // text leaves out still gets an empty row: "<Inc Nr:1>" gives start=1 and step=. Quotes turn a
    // modifier name into a plain value, so "upper" in quotes is Param 0 and no Modifier row.
    const TCase cases[] = {
        {"<Name||Ext|none:upper:1:2>",
         "Tag=Name,Fallback tag=Ext,Fallback text=none,Modifier=upper,pos=1,count=2"},
        {"<Inc Nr:1>", "Tag=Inc Nr,start=1,step="},
        {"<Album:a:b>", "Tag=Album,Param 0=a,Param 1=b"},
        {"<Name:replace:a:upper>", "Tag=Name,Modifier=replace,replace=a,with=,Modifier=upper,pos=,count="},
        {"<Name:substr::3>", "Tag=Name,Modifier=substr,pos=,count=3"},
        {"<Name|\"x|y\">", "Tag=Name,Fallback text=x|y"},
        {"<Name:\"upper\">", "Tag=Name,Param 0=upper"},
        {"<Name|\"say \"\"hi\"\"\">", "Tag=Name,Fallback text=say \"hi\""},
        {"<Name:trim:pad:5:0>", "Tag=Name,Modifier=trim,Modifier=pad,length=5,character=0"},
    };
    for (const TCase& c : cases) {
        const TTagConfigRowList rows = TTagConfigRows::Load(c.Text);
        EXPECT_EQ(Keys(rows), c.Rows) << c.Text;
        // The second argument is what Build returns when it can't make a tag. With "unchanged"
        // there, a match proves that the text was put together from the rows.
        EXPECT_EQ(TTagConfigRows::Build(rows, "unchanged"), c.Text) << c.Text;
    }
    // A parameter that needed quotes keeps them; a fallback's quotes go when nothing needs them.
    EXPECT_EQ(TTagConfigRows::Build(TTagConfigRows::Load("<Date:\"hh:nn\">"), ""), "<Date:\"hh:nn\">");
    // The word none needs no quotes in a fallback, so this text doesn't come back as it was
    // written, and it can't stand in the table above.
    EXPECT_EQ(TTagConfigRows::Build(TTagConfigRows::Load("<Name|\"none\">"), ""), "<Name|none>");
}

TEST(TagConfigRows, TextsThatAreNotOneTagGiveNoRows) {
    // The text has to be a single closed tag from its first character to its last. Text after the
    // tag, a second tag or a missing bracket gives an empty list, and so do the two dash forms,
    // although they are closed.
    for (const char* t : {"", "<->", "<-:x>", "<Name>x", "<Name><Ext>", "<Name", "plain", "a>"})
        EXPECT_TRUE(TTagConfigRows::Load(t).empty()) << t;
}

TEST(TagConfigRows, BuildLeavesOutOnlyWhatWouldChangeTheMeaning) {
    struct TCase {
        TTagConfigRowList Rows;
        std::string Built;
    };
    // Dropping empty arguments works from the end backwards. With pos empty and count 3 the result
    // is "<Substr::3>", because "<Substr:3>" would read 3 as pos. A Modifier row ends the
    // arguments before it, so the empty Param 0 ahead of substr is dropped as well.
    const TCase cases[] = {
        // The example of the builder: empty trailing modifier arguments go.
        {{{"Tag", "Name"}, {"Fallback text", "none"}, {"Param 0", "1"}, {"Modifier", "upper"}, {"pos", ""}, {"count", ""}},
         "<Name|none:1:upper>"},
        // An inner empty argument stays, so the next one keeps its place.
        {{{"Tag", "Substr"}, {"pos", ""}, {"count", "3"}}, "<Substr::3>"},
        {{{"Tag", "Substr"}, {"pos", "1"}, {"count", ""}}, "<Substr:1>"},
        {{{"Tag", "Name"}, {"Param 0", ""}, {"Modifier", "substr"}, {"pos", ""}, {"count", "2"}}, "<Name:substr::2>"},
        // Empty fallbacks are left out; a modifier without a name goes with its arguments.
        {{{"Tag", "Name"}, {"Fallback tag", ""}, {"Fallback text", ""}, {"Modifier", ""}, {"pos", "1"}}, "<Name>"},
        // Values that would read otherwise are quoted, inner quotes doubled.
        {{{"Tag", "Date"}, {"Param 0", "hh:nn"}}, "<Date:\"hh:nn\">"},
        {{{"Tag", "Name"}, {"Param 0", "upper"}}, "<Name:\"upper\">"},
        {{{"Tag", "Name"}, {"Fallback text", "a|b"}}, "<Name|\"a|b\">"},
        {{{"Tag", "Name"}, {"Fallback text", "say \"hi\""}}, "<Name|\"say \"\"hi\"\"\">"},
        {{{"Tag", "Name"}, {"Modifier", "replace"}, {"replace", "a:b"}, {"with", "c"}}, "<Name:replace:\"a:b\":c>"},
        {{{"Tag", "Name"}, {"Fallback tag", "Ext"}}, "<Name||Ext>"},
    };
    // None of the expected texts is "old", so a case in which Build gave up and returned its
    // second argument would fail here.
    for (const TCase& c : cases) EXPECT_EQ(TTagConfigRows::Build(c.Rows, "old"), c.Built) << c.Built;
    // No rows, or an empty tag row: the text stays as it was.
    EXPECT_EQ(TTagConfigRows::Build({}, "<Name>"), "<Name>");
    // An empty tag row counts as no tag even when a parameter follows it: the filled Param 0 is
    // ignored and the old text comes back.
    EXPECT_EQ(TTagConfigRows::Build({{"Tag", ""}, {"Param 0", "1"}}, "<Name:1>"), "<Name:1>");
}

TEST(TagConfigRows, QuotedValuesReadBackAsTheyWere) {
    // The values hold the characters with a meaning in a tag (colon, bar, quote) and names that
    // match a modifier, in more than one case. The lone quote checks the doubling at its shortest:
    // it is written as four quotes, two outside and two for the one inside.
    for (const char* v : {"hh:nn", "a|b", "say \"hi\"", "upper", "Lower", "\"", "x::y", "plain", "1upper"}) {
        const std::string built = TTagConfigRows::Build({{"Tag", "Album"}, {"Param 0", v}}, "");
        const TTagConfigRowList back = TTagConfigRows::Load(built);
        // Two rows mean Tag and Param 0. Without its quotes hh:nn would split into two parameters
        // and give three rows, and upper would become a Modifier row with pos and count, four in
        // all. The test stops here on a wrong size because the next line indexes the list.
        ASSERT_EQ(back.size(), 2u) << built;
        EXPECT_EQ(back[1].Value, v) << built;
    }
    EXPECT_EQ(TTagConfigRows::Quote("plain"), "plain");
    // A modifier name inside a longer word is no reason to quote; the whole value has to match.
    // The match ignores case, as UPPER in the next line shows.
    EXPECT_EQ(TTagConfigRows::Quote("1upper"), "1upper");
    EXPECT_EQ(TTagConfigRows::Quote("UPPER"), "\"UPPER\"");
    // An empty value stays empty and doesn't become a pair of quotes. Build depends on this to
    // leave out trailing empty arguments.
    EXPECT_EQ(TTagConfigRows::Quote(""), "");
}

TEST(TagConfigRows, FallbacksModifiersAndDeletion) {
    TTagConfigRowList rows = TTagConfigRows::Load("<Inc Nr:1>");
    ASSERT_TRUE(TTagConfigRows::InsertFallback(rows, "Fallback text"));
    // A fallback goes in behind the tag row and ahead of the parameters. The next one is placed
    // behind the fallback that is already there, so the order of insertion is kept.
    EXPECT_EQ(Keys(rows), "Tag=Inc Nr,Fallback text=,start=1,step=");
    ASSERT_TRUE(TTagConfigRows::InsertFallback(rows, "Fallback tag"));
    EXPECT_EQ(Keys(rows), "Tag=Inc Nr,Fallback text=,Fallback tag=,start=1,step=");
    rows[1].Value = "none";
    // The Fallback tag row at index 2 is still empty and leaves no trace in the text.
    EXPECT_EQ(TTagConfigRows::Build(rows, ""), "<Inc Nr|none:1>");  // the fallback before the parameters

    ASSERT_TRUE(TTagConfigRows::AddModifier(rows, "replace"));
    // Adding a modifier appends its name row and an empty row per argument. For replace these are
    // "replace" and "with", so "with" ends the list.
    EXPECT_EQ(rows.back(), (R{"with", ""}));
    // An unknown modifier name is refused. The listing after the deletion below shows that it left
    // no row behind.
    EXPECT_FALSE(TTagConfigRows::AddModifier(rows, "nosuch"));
    // Row 0 is the tag itself and can't be removed as a fallback.
    EXPECT_FALSE(TTagConfigRows::DeleteFallback(rows, 0));
    EXPECT_FALSE(TTagConfigRows::DeleteFallback(rows, 3));  // a parameter row
    ASSERT_TRUE(TTagConfigRows::DeleteFallback(rows, 2));
    // Index 2 was the fallback tag. The fallback text before it and the parameters and modifier
    // after it are untouched.
    EXPECT_EQ(Keys(rows), "Tag=Inc Nr,Fallback text=none,start=1,step=,Modifier=replace,replace=,with=");

    // Deleting the first of two modifiers stops at the second.
    rows = TTagConfigRows::Load("<Name:substr:1:2:upper:1:1>");
    // Row 2 is the pos argument of substr. Deletion accepts the index of a Modifier row and
    // refuses one of its arguments.
    EXPECT_FALSE(TTagConfigRows::DeleteModifier(rows, 2));
    // The rows are Tag 0, substr 1, pos 2, count 3, upper 4, pos 5 and count 6. Deleting at 1
    // takes rows 1 to 3, since the arguments belong to the modifier above them, and ends before
    // the next Modifier row.
    ASSERT_TRUE(TTagConfigRows::DeleteModifier(rows, 1));
    EXPECT_EQ(TTagConfigRows::Build(rows, ""), "<Name:upper:1:1>");

    // With no tag loaded nothing is added.
    TTagConfigRowList none;
    EXPECT_FALSE(TTagConfigRows::InsertFallback(none, "Fallback tag"));
    EXPECT_FALSE(TTagConfigRows::AddModifier(none, "upper"));
    EXPECT_TRUE(none.empty());

    // The vectors are compared in order, so a new modifier has to be put in its alphabetical place
    // here too.
    EXPECT_EQ(TTagConfigRows::ModifierNames(),
              (std::vector<std::string>{"add", "alt", "append", "default", "divide", "insert", "lower", "multiply",
                                        "pad", "prefix", "prepend", "remove", "replace", "rsubstr", "rword", "substr",
                                        "subtract", "suffix", "titlecase", "trim", "upper", "word"}));
}

TEST(TextFieldValue, TagAtTheCaret) {
    struct TCase {
        std::string Text;
        int Caret;
        TTagAtCaret Want;
    };
    // The caret is the number of characters before it, while a tag's start counts from 1. In
    // "x<Name:1>y" the tag starts at 2 and is 8 long, so carets 2 to 8 lie inside; 1 is before the
    // opening bracket and 9 behind the closing one. The accented letter takes two bytes but counts
    // once, which puts "<Ext>" at 9. In "<a<b>" the first opening bracket wins, and the inner one
    // belongs to the tag's text.
    const TCase cases[] = {
        {"x<Name:1>y", 0, {}},
        {"x<Name:1>y", 1, {}},
        {"x<Name:1>y", 2, {"<Name:1>", 2, 8}},
        {"x<Name:1>y", 5, {"<Name:1>", 2, 8}},
        {"x<Name:1>y", 8, {"<Name:1>", 2, 8}},
        {"x<Name:1>y", 9, {}},
        {"x<Name:1>y", 10, {}},
        {"<Name", 3, {}},  // unclosed
        {"\xC3\xA9<Name>\xC3\xA9<Ext>", 4, {"<Name>", 2, 6}},
        {"\xC3\xA9<Name>\xC3\xA9<Ext>", 10, {"<Ext>", 9, 5}},
        {"<a<b>", 2, {"<a<b>", 1, 5}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TTextFieldValue::FindTagAtCaret(c.Text, c.Caret), c.Want) << c.Text << " @" << c.Caret;
    // Start and length are used just as FindTagAtCaret gives them: 2 and 8 replace characters 2 to
    // 9 and leave x and y.
    EXPECT_EQ(TTextFieldValue::ReplaceTag("x<Name:1>y", 2, 8, "<Name|none:1>"), "x<Name|none:1>y");
    // The accented letter is two bytes, so cutting at byte 2 would split it. The count has to be
    // in characters here as well.
    EXPECT_EQ(TTextFieldValue::ReplaceTag("\xC3\xA9<Ext>!", 2, 5, "<Ext:upper>"), "\xC3\xA9<Ext:upper>!");
}

TEST(TextFieldValue, StatusLine) {
    const std::string invalid = "* " + lang::err_116();
    // Pins the wording itself. The cases below compare with the variable and would otherwise
    // accept whatever text the language table gives.
    EXPECT_EQ(invalid, "* Invalid tag");
    struct TCase {
        std::string Pattern;
        bool Chosen;
        bool Regex;
        std::string Want;  // a prefix
    };
    // An unclosed tag is reported with and without the regex option, while a lone parenthesis is
    // an error with the option on and plain text with it off. The pattern with two accented
    // letters is 5 bytes but 3 characters long, and the message has to say 3. A back reference
    // after a repeated group is valid and must not be reported.
    const TCase cases[] = {
        {"<Name", true, false, invalid},
        {"<Name", true, true, invalid},
        {"<Name>", true, false, ""},
        {"(", true, false, ""},
        {"(", true, true, "* Error at 1: missing closing parenthesis"},
        {"\xC3\xA9\xC3\xA9(", true, true, "* Error at 3: "},  // characters, not bytes
        {"a{2,1}", true, true, "* Error at "},
        {"(a)+\\1", true, true, ""},
        {"<Name", false, false, ""},  // the numeric choice is not checked
        {"", true, true, ""},
    };
    // A pasted megabyte: one clear message, no hang.
    const std::string deep(1 << 20, '(');
    // The 11 characters compared are the fixed start of the message. The position and the reason
    // after it are left open.
    EXPECT_EQ(TTextFieldValue::PatternStatus(deep, true, true).substr(0, 11), "* Error at ");
    EXPECT_EQ(TTextFieldValue::PatternStatus(std::string(1 << 20, '<'), true, true), invalid);
    for (const TCase& c : cases) {
        const std::string s = TTextFieldValue::PatternStatus(c.Pattern, c.Chosen, c.Regex);
        // An empty expectation is compared in full. As a prefix it has length zero and would match
        // any message, so an unwanted error would pass unseen.
        if (c.Want.empty()) EXPECT_EQ(s, "") << c.Pattern;
        else EXPECT_EQ(s.substr(0, c.Want.size()), c.Want) << c.Pattern << ": " << s;
    }
}

TEST(TextFieldValue, NumericChoiceAndSavedPatterns) {
    EXPECT_TRUE(TTextFieldValue::IsNumericValue("12"));
    EXPECT_FALSE(TTextFieldValue::IsNumericValue("1a"));
    // Digits alone make a numeric value. Empty text and a sign are refused.
    EXPECT_FALSE(TTextFieldValue::IsNumericValue(""));
    EXPECT_FALSE(TTextFieldValue::IsNumericValue("-1"));
    EXPECT_EQ(TTextFieldValue::NumericPosition("12"), 12);
    // The position is kept within 1 to 999: 0 is raised to 1, and thirty digits, far beyond the
    // range of an int, end at 999. Leading zeros don't count towards the size, so 00012 is 12.
    EXPECT_EQ(TTextFieldValue::NumericPosition("0"), 1);
    EXPECT_EQ(TTextFieldValue::NumericPosition("00012"), 12);
    EXPECT_EQ(TTextFieldValue::NumericPosition("123456789012345678901234567890"), 999);

    std::vector<std::string> p{"old"};
    EXPECT_TRUE(TTextFieldValue::AddSavedPattern(p, "<Name>"));
    // Saved patterns are compared without regard to case, and a refused one leaves the list as it
    // was. An accepted one goes to the front, which is why "old" is second below.
    EXPECT_FALSE(TTextFieldValue::AddSavedPattern(p, "<NAME>"));
    EXPECT_FALSE(TTextFieldValue::AddSavedPattern(p, ""));
    EXPECT_EQ(p, (std::vector<std::string>{"<Name>", "old"}));
    EXPECT_TRUE(TTextFieldValue::MoveSavedPattern(p, 0, 1));
    EXPECT_EQ(p, (std::vector<std::string>{"old", "<Name>"}));
    // A move to its own place reports no change. In the next line the target 2 is past the end of
    // a list of two and is refused too.
    EXPECT_FALSE(TTextFieldValue::MoveSavedPattern(p, 1, 1));
    EXPECT_FALSE(TTextFieldValue::MoveSavedPattern(p, 0, 2));
}

TEST(TagCatalogue, TabsRowsAndTexts) {
    const auto& tabs = TTagCatalogue::Tabs();
    // The test stops on a wrong count, because the loop and the fixed indexes below read the tabs
    // by position.
    ASSERT_EQ(tabs.size(), 12u);
    const char* names[] = {"Fav", "Default", "Advanced", "Time", "Image", "Video", "Doc", "Audio", "GPS", "Filesize",
                           "Checksum", "Exe"};
    const char* keywords[] = {"tags", "tags_default", "tags_advanced", "tags_datetime", "tags_image", "tags_video",
                              "tags_docs", "tags_audio", "tags_gps", "tags_filesize", "tags_checksum", "tags_exe"};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(TTagCatalogue::TabCaption(i), names[i]);
        EXPECT_EQ(tabs[static_cast<size_t>(i)].HelpKeyword, keywords[i]);
    }
    EXPECT_TRUE(tabs[0].Rows.empty());
    const TTagCatalogueRow& incNr = tabs[1].Rows[0];
    EXPECT_EQ(TTagCatalogue::Caption(incNr), "<Inc Nr> - Incrementing number");
    // The caption, the inserted text and the hint are three different texts of one row: the tag
    // with its description, the tag with a start value, and the syntax.
    EXPECT_EQ(TTagCatalogue::InsertTextOf(incNr), "<Inc Nr:1>");
    EXPECT_EQ(incNr.Hint, "<Inc Nr:Start:Step>");
    const TTagCatalogueRow& media = tabs[1].Rows.back();
    // A row without a description shows the bare tag, with no dash behind it.
    EXPECT_EQ(TTagCatalogue::Caption(media), "<MediaType>");
    EXPECT_EQ(TTagCatalogue::InsertTextOf(media), "<MediaType>");
    // The media tabs end with a "More" list of their kind; the others have none.
    for (size_t i = 0; i < tabs.size(); ++i) {
        // The test for an empty tab has to come first: the Fav tab has no rows, and back() on an
        // empty vector is undefined.
        const bool more = !tabs[i].Rows.empty() && tabs[i].Rows.back().Kind == TTagRowKind::More;
        EXPECT_EQ(more, tabs[i].HasMore) << tabs[i].Name;
    }
    EXPECT_EQ(tabs[7].MoreKind, mftAudio);
    EXPECT_EQ(tabs[6].MoreKind, mftDocument);
    // Time tab: three groups of nine with two gaps.
    EXPECT_EQ(tabs[3].Rows.size(), 29u);
    EXPECT_EQ(TTagCatalogue::InsertTextOf(tabs[3].Rows[10]), "<Date Created:yyyy-mm-dd>");
    EXPECT_EQ(TTagCatalogue::Caption(tabs[8].Rows[8]), "<GPS Lat Min> - Latitude minutes");
    EXPECT_EQ(TTagCatalogue::BuildOrder().size(), 11u);

    const std::vector<std::string> shown = TTagCatalogue::ShownNames(7);
    EXPECT_EQ(shown.front(), "Album");
    // The name in lower case stays although "Album" is among the shown names, so these names are
    // compared with their case, unlike the saved patterns and the favourites.
    EXPECT_EQ(TTagCatalogue::MoreKeys({"album", "Album", "Bitrate"}, shown),
              (std::vector<std::string>{"album", "Bitrate"}));
}

TEST(TagCatalogue, Favourites) {
    std::vector<std::string> f;
    EXPECT_TRUE(TTagCatalogue::FavAdd(f, "<Inc Nr:1>"));
    // A favourite that differs in case alone is a duplicate. New ones go to the end, so the list
    // starts as Inc Nr, Name, Ext.
    EXPECT_FALSE(TTagCatalogue::FavAdd(f, "<INC NR:1>"));
    EXPECT_TRUE(TTagCatalogue::FavAdd(f, "<Name>"));
    EXPECT_TRUE(TTagCatalogue::FavAdd(f, "<Ext>"));
    using M = TFavMove;
    struct TCase {
        std::string Entry;
        TFavMove Move;
        bool Changed;
        std::vector<std::string> After;
    };
    // The cases share one list and build on each other, so their order matters. The first four try
    // to leave the list at an end and change nothing. "<name>" then finds "<Name>" without regard
    // to case and moves it with its stored spelling, and each later case starts from the order the
    // one before it left. An entry that isn't there reports no change.
    const TCase cases[] = {
        {"<Ext>", M::Down, false, {"<Inc Nr:1>", "<Name>", "<Ext>"}},
        {"<Ext>", M::Bottom, false, {"<Inc Nr:1>", "<Name>", "<Ext>"}},
        {"<Inc Nr:1>", M::Top, false, {"<Inc Nr:1>", "<Name>", "<Ext>"}},
        {"<Inc Nr:1>", M::Up, false, {"<Inc Nr:1>", "<Name>", "<Ext>"}},
        {"<name>", M::Down, true, {"<Inc Nr:1>", "<Ext>", "<Name>"}},
        {"<Name>", M::Top, true, {"<Name>", "<Inc Nr:1>", "<Ext>"}},
        {"<Name>", M::Bottom, true, {"<Inc Nr:1>", "<Ext>", "<Name>"}},
        {"<Ext>", M::Up, true, {"<Ext>", "<Inc Nr:1>", "<Name>"}},
        {"<Missing>", M::Down, false, {"<Ext>", "<Inc Nr:1>", "<Name>"}},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(TTagCatalogue::FavMoveEntry(f, c.Entry, c.Move), c.Changed) << c.Entry;
        EXPECT_EQ(f, c.After) << c.Entry;
    }
    EXPECT_TRUE(TTagCatalogue::FavRemove(f, "<ext>"));
    // The line before has already removed the entry, so the second try finds nothing and says so.
    EXPECT_FALSE(TTagCatalogue::FavRemove(f, "<Ext>"));
    EXPECT_EQ(f.size(), 2u);
}
