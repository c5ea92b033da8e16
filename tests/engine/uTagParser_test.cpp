/*
 * Tests the parts of the tag engine that the single tags share: the registry of definitions,
 * modifiers, number padding, the replacement of illegal characters and the lookup of names without
 * a definition. Modifiers work from left to right on the tag's value, and padding comes after
 * them. An empty value passes modifiers by until default or alt fills it. Replacement affects
 * values but not the pattern's own text and follows settings in Config(), which tests change and
 * the fixture's reset covers.
 */
#include <gtest/gtest.h>

#include "TagTestUtil.h"
#include "uPreparedTags.h"
#include "uTagParser.h"

using namespace morv;
using morvtest::SetMeta;

namespace {

class TagParserTest : public ::testing::Test {
protected:
    void SetUp() override { morvtest::ResetTagState(); }
};

// The value of a pattern for a file named name + ".txt".
std::string EvalOnName(const std::string& pattern, const std::string& name) {
    // A path with control characters is refused, so such a name is set after the item is made.
    TRenInfo item("/t/name.txt", true);
    item.SetName(name);
    return EvaluateTagPattern(pattern, item, 0);
}

TEST_F(TagParserTest, RegistryHoldsEveryTagAndItsAliases) {
    const TTagParser& p = TagParser();
    // Both counts have to be adjusted when a tag is added or removed.
    EXPECT_EQ(p.TagCount(), 150u);
    EXPECT_EQ(p.TagList().size(), 150u);
    for (const char* alias : {"numfiles", "numdirs", "dirname", "foldername", "numitems", "incnr", "decnr",
                              "incalpha", "inchex", "incroman", "filecontent", "fileline", "randstr", "incnrdir"})
        EXPECT_NE(p.FindTag(alias), nullptr) << alias;
    // Not every tag has a spelling without its blank; the image year is found only with it.
    EXPECT_EQ(p.FindTag("imgyear"), nullptr);
    EXPECT_EQ(p.FindTag("Name"), nullptr);  // lookups are by lower-case text
    // Fixed is how many leading parameters belong to the tag itself; what follows them can be a
    // modifier. With 1 for csv, upper in <Csv:upper> is a column and in <Csv:2:upper> a modifier.
    // The large value for switch keeps its texts from being taken for modifiers. Numeric marks the
    // tags that read a parameter as a padding width, which inc nr does not, since its parameters
    // are start and step.
    struct {
        const char* Name;
        int32_t Fixed;
        bool Numeric;
    } const rows[] = {{"switch", 32767, false}, {"file content", 3, false}, {"substr", 3, false},
                      {"rsubstr", 3, false},   {"csv", 1, false},          {"exiftool", 1, false},
                      {"num files", 0, true},  {"inc nr", 0, false},       {"gps lat", 0, true},
                      {"gps lng", 0, false},   {"img month", 0, true},     {"date", 0, false}};
    for (const auto& r : rows) {
        const TTagMethodDefinition* d = p.FindTag(r.Name);
        ASSERT_NE(d, nullptr) << r.Name;
        EXPECT_EQ(d->FixedParams, r.Fixed) << r.Name;
        EXPECT_EQ(d->Numeric, r.Numeric) << r.Name;
    }
    EXPECT_EQ(p.FindTag("inc nr")->ParamNames, (std::vector<std::string>{"start", "step"}));
    EXPECT_EQ(TagModifierDefinitions().size(), 22u);
}

TEST_F(TagParserTest, Modifiers) {
    // Positions count from 1. In substr:c:2 the c ends at position 3, so two characters from 4
    // give de. In substr:1:2:3 counting begins at the third argument, 3 + 1 - 1 = 3, which gives
    // cd. The start of rsubstr counts from the end: 2:3 takes three characters ending at e, cde. A
    // word start of 0 or less than the needed arguments is covered too, and runs of separators
    // count as one, so word:2 of x__y z is y.
    struct {
        const char* Pattern;
        const char* Name;
        const char* Expected;
    } const cases[] = {
        {"<Name:substr:2>", "abcdef", ""},  // both arguments are needed
        {"<Name:substr:2:3>", "abcdef", "bcd"},
        {"<Name:substr:5:9>", "abcdef", "ef"},
        {"<Name:substr:0:3>", "abcdef", ""},
        {"<Name:substr:c:2>", "abcdef", "de"},  // a text stands for the position after it
        {"<Name:substr:1:2:3>", "abcdef", "cd"},  // resolved from the third argument
        {"<Name:rsubstr:1:3>", "abcdef", "def"},
        {"<Name:rsubstr:2:3>", "abcdef", "cde"},
        {"<Name:rsubstr:5:9>", "abcdef", "ab"},
        {"<Name:remove:1:1>", "abc", "bc"},
        {"<Name:remove:2>", "abc", "a"},
        {"<Name:remove:4:1>", "abc", "abc"},
        {"<Name:remove:2:9>", "abc", "a"},
        {"<Name:remove:0:1>", "abc", "abc"},
        {"<Name:replace:A:x>", "banana", "bxnxnx"},
        {"<Name:replace:an>", "banana", "ba"},
        {"<Name:replace::x>", "banana", "banana"},
        {"<Name:upper>", "abc def", "ABC DEF"},
        {"<Name:upper:2:3>", "abcdef", "aBCDef"},
        {"<Name:upper:4>", "abcdef", "abcDEF"},
        {"<Name:upper:0:2>", "abcdef", "ABcdef"},
        {"<Name:lower:c>", "ABCDEF", "ABCdef"},
        {"<Name:titlecase>", "the lord of the rings", "The Lord of the Rings"},
        {"<Name:titlecase>", "\xC3\xBC" "ber alles", "\xC3\x9C" "ber Alles"},
        {"<Name:word:2>", "a b c", "b"},
        {"<Name:word:4>", "a b c", ""},
        {"<Name:word:2:5>", "a b c", "b c"},
        {"<Name:word:0:2>", "a b c", "a b"},
        {"<Name:rword:1>", "a b c", "c"},
        {"<Name:rword:2:5>", "a b c", "b c"},
        {"<Name:rword:4>", "a b c", ""},
        {"<Name:word:2:1:x>", "axbxc", "b"},
        {"<Name:word:2>", "x__y z", "y"},
        {"<Name:append:_x>", "ab", "ab_x"},
        {"<Name:prepend:x_>", "ab", "x_ab"},
        {"<Name:prefix:IMG_>", "img_001", "img_001"},
        {"<Name:prefix:IMG_>", "001", "IMG_001"},
        {"<Name:suffix:_B>", "a_b", "a_b"},
        {"<Name:suffix:_B>", "a", "a_B"},
        {"<Name:pad:5:x>", "ab", "xxxab"},
        {"<Name:pad:abc>", "a", "00a"},
        {"<Name:pad>", "ab", "ab"},
        {"<Name:pad:3>", "abcd", "abcd"},
        {"<Name:pad:4:\xE2\x82\xAC>", "ab", "\xE2\x82\xAC\xE2\x82\xAC" "ab"},
        {"<Name:add:5>", "12", "17"},
        {"<Name:add:5>", "12a", "12a"},
        {"<Name:add:1>", "007", "8"},
        {"<Name:add:x>", "12", "12"},
        {"<Name:subtract:20>", "12", "-8"},
        {"<Name:multiply:3>", "-4", "-12"},
        {"<Name:divide:0>", "12", "12"},
        {"<Name:divide:5>", "-12", "-2"},
        {"<Name:add:1>", "9223372036854775807", "-9223372036854775808"},
        {"<Name:trim>", " \x01 ab c \x1f", "ab c"},
        {"<Name:insert:X:99>", "abc", "abcX"},
        {"<Name:insert:X:0>", "abc", "Xabc"},
        {"<Name:insert:X:2>", "abc", "aXbc"},
        {"<Name:insert:X>", "abc", "Xabc"},
        {"<Name:default:none>", "abc", "abc"},
        {"<Name:trim:upper:append:_x>", " ab ", "AB_x"},
    };
    // Arithmetic works on whole 64-bit numbers: -12 / 5 is cut to -2, and the largest value plus 1
    // wraps to the smallest. A value or argument that is no number, or a divisor of 0, leaves the
    // value as it is. The width for pad counts characters, not bytes, so two euro signs fill ab to
    // 4, and a width that is no number counts by its length, abc as 3. prefix and suffix add their
    // text only if it is not there yet in any case; append and prepend do not look.
    for (const auto& c : cases) EXPECT_EQ(EvalOnName(c.Pattern, c.Name), c.Expected) << c.Pattern << " on " << c.Name;
}

TEST_F(TagParserTest, EmptyValuesOnlyTakeDefaultAndAlt) {
    // A path without a dot leaves <Ext> empty, so the results show only what each modifier makes
    // of an empty value.
    const std::string noExt = "/t/photo";
    TRenInfo item(noExt, true);
    SetMeta(item, "Title", "The Title");
    auto eval = [&](const char* p) { return EvaluateTagPattern(p, item, 3); };
    EXPECT_EQ(eval("<Ext:upper>"), "");
    EXPECT_EQ(eval("<Ext:append:x>"), "");
    EXPECT_EQ(eval("<Ext:pad:3>"), "");
    EXPECT_EQ(eval("<Ext:default:none>"), "none");
    EXPECT_EQ(eval("<Ext:default>"), "");
    // Once default has filled the value, the modifiers after it work again.
    EXPECT_EQ(eval("<Ext:default:none:upper>"), "NONE");
    EXPECT_EQ(eval("<Album:alt:Title>"), "The Title");
    EXPECT_EQ(eval("<Album:alt>"), "");
    EXPECT_EQ(eval("<Album:alt:Name:upper>"), "PHOTO");  // the alternative pattern is <Name> followed by upper
    // The built pattern runs for the same index.
    morvtest::TTagRun run(morvtest::TTagRun::Files(3));
    // The arguments of alt become the pattern <Inc Nr:5>. If the index were not passed on, each of
    // the three items would get 5.
    EXPECT_EQ(run.Eval("<Album:alt:Inc Nr:5>"), (std::vector<std::string>{"5", "6", "7"}));
    EXPECT_NE(GetPreparedTags("<Inc Nr:5>"), nullptr);
}

TEST_F(TagParserTest, NumericPadding) {
    // A single digit is a width, and a row of zeros counts by its length, up to ten; other texts
    // such as 10 leave the number alone.
    EXPECT_EQ(PadTagNumber("7", "3"), "007");
    EXPECT_EQ(PadTagNumber("7", "000"), "007");
    EXPECT_EQ(PadTagNumber("7", "10"), "7");
    EXPECT_EQ(PadTagNumber("7", "0"), "7");
    EXPECT_EQ(PadTagNumber("7", "0000000000"), "0000000007");
    EXPECT_EQ(PadTagNumber("7", "00000000000"), "7");
    EXPECT_EQ(PadTagNumber("2024", "2"), "2024");
    // Zeros are put in front of the whole text, so the sign counts as a character and ends up
    // behind them. Longer numbers, like 2024 above, are not cut.
    EXPECT_EQ(PadTagNumber("-5", "3"), "0-5");
    EXPECT_EQ(PadTagNumber("ab", "4"), "00ab");

    TRenInfo item("/t/a.txt", true);
    item.FilesInDir = 7;
    auto eval = [&](const char* p) { return EvaluateTagPattern(p, item, 0); };
    EXPECT_EQ(eval("<Num Files>"), "7");
    EXPECT_EQ(eval("<Num Files:3>"), "007");
    EXPECT_EQ(eval("<Num Files:000>"), "007");
    // Unlike PadTagNumber with the same 10 above, the tag goes by the length of the parameter here
    // and pads to two digits.
    EXPECT_EQ(eval("<Num Files:10>"), "07");
    // Padding comes after the modifiers and also pads a fallback's value.
    EXPECT_EQ(eval("<Num Files:3:append:1>"), "071");
    // The image year is empty, so the 5 after the bar is used and then padded to three digits.
    EXPECT_EQ(eval("<Img Year|5:3>"), "005");
    // A name without a definition is never padded.
    SetMeta(item, "Rating", "4");
    EXPECT_EQ(eval("<Rating:3>"), "4");
}

TEST_F(TagParserTest, IllegalCharactersInValuesAreReplaced) {
    TRenInfo item("/t/a.txt", true);
    // By default each illegal character turns into a hyphen, here the slash, the colon and the
    // question mark.
    SetMeta(item, "Title", "A/B:C?");
    SetMeta(item, "Shot", "2024:05:01");
    EXPECT_EQ(EvaluateTagPattern("<Title>", item, 0), "A-B-C-");
    EXPECT_EQ(EvaluateTagPattern("<Shot>", item, 0), "2024-05-01");
    // The pattern's own text is never touched.
    EXPECT_EQ(EvaluateTagPattern("x:y<Title>", item, 0), "x:yA-B-C-");
    Config().RenameReplaceChar = "";
    EXPECT_EQ(EvaluateTagPattern("<Title>", item, 0), "ABC");
    Config().RenameReplaceChar = "_";
    EXPECT_EQ(TagParser().ReplaceIllegalChars("<>:\"/\\|*?"), "_________");
    // One pass: a replacement text that itself holds such a character is not
    // replaced again by the characters that come later in the list.
    Config().RenameReplaceChar = "[:]";
    EXPECT_EQ(TagParser().ReplaceIllegalChars("a<b:c"), "a[:]b[:]c");
    // The switch wins over the replacement text set just before, so values pass through unchanged.
    Config().RenameReplaceCharDisabled = true;
    EXPECT_EQ(EvaluateTagPattern("<Title>", item, 0), "A/B:C?");
}

TEST_F(TagParserTest, UnregisteredNamesReadMetadataAndFormatDates) {
    TRenInfo item("/t/a.txt", true);
    SetMeta(item, "Date Taken", "2024:05:01 07:08:09");
    SetMeta(item, "ShutterTime", "2024:05:01 07:08:09");
    SetMeta(item, "Date Note", "not a date");
    auto eval = [&](const char* p) { return EvaluateTagPattern(p, item, 0); };
    Config().RenameReplaceCharDisabled = true;
    // Without a parameter the value comes out as stored; only a format makes the tag read it as a
    // date.
    EXPECT_EQ(eval("<Date Taken>"), "2024:05:01 07:08:09");
    EXPECT_EQ(eval("<Date Taken:yyyy>"), "2024");
    EXPECT_EQ(eval("<Date Taken: >"), "2024-05-01");
    // A format without any date letters comes out as its own text.
    EXPECT_EQ(eval("<ShutterTime:x>"), "x");
    // A blank as format stands for a default form. Both fields hold the same moment, yet Date
    // Taken gives the date and ShutterTime the time, so the field's name decides.
    EXPECT_EQ(eval("<ShutterTime: >"), "07-08-09");
    // After its first blank a name may still find a registered tag.
    EXPECT_EQ(eval("<Shutter Time:x>"), "");  // the batch time, 0 outside a run
    // The value cannot be read as a date, so the format is ignored and the text is kept.
    EXPECT_EQ(eval("<Date Note:yyyy>"), "not a date");
    EXPECT_EQ(eval("<Missing Field>"), "");
    // Neither the missing field nor the unreadable date counts as an error.
    EXPECT_EQ(item.ErrorCode, 100);
}

}  // namespace
