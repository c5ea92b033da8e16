/*
 * Gives several list items the same new name, or one that a file on disk already has, and checks
 * how the collision rule in force settles it. A test sets the rule, adds files, requests their new
 * names and then runs the batch; the rule and names must be in place before the run. Items are
 * numbered in the order they were added, and files written with distinct contents show which
 * source ended up under which name. The closing tests need no batch: they check how the rule
 * manager lists, finds and creates rules.
 */
#include "NameCollisionRule.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "ItemStatus.h"
#include "RunnerTestUtil.h"

using namespace morv;
using morvtest::TBatchFixture;
using morvtest::TRunnerEnv;

namespace {

// N items that all get the new name photo.jpg in one folder; real run.
struct SuffixCase {
    std::string rule;
    std::string startValue;
    std::string separator;
    std::vector<std::string> names;  // expected new names in list order
};

// The environment is a member, so it is built before the test body and destroyed after it; the
// batch fixture local to the body lives wholly within that time.
class SuffixRuleTest : public ::testing::TestWithParam<SuffixCase> {
protected:
    TRunnerEnv env;
};

// The number of expected names sets the number of items, so a table row cannot ask for one and
// check another.
TEST_P(SuffixRuleTest, RenamesEveryClashingItemInListOrder) {
    const SuffixCase& c = GetParam();
    TBatchFixture<> f;
    // The arguments are rule id, start value, pattern and separator; the pattern stays empty
    // because suffix rules take their text from the counter.
    f.SetRule(c.rule, c.startValue, "", c.separator);
    for (size_t i = 0; i < c.names.size(); ++i) {
        const std::string name = "f" + std::to_string(i) + ".jpg";
        f.AddFile(name, "content " + std::to_string(i));
        f.Rename(name, "photo.jpg");
    }
    f.runner.Run(false);
    for (size_t i = 0; i < c.names.size(); ++i) {
        EXPECT_EQ(f.Item(static_cast<int>(i)).NewName, c.names[i]) << c.rule << " " << c.startValue;
        EXPECT_EQ(f.Item(static_cast<int>(i)).ErrorCode, stOkCollisionRule);
        // Each file's content carries its index, so this proves that the right source got the
        // name, not merely that a file of that name exists.
        EXPECT_EQ(f.Content(c.names[i]), "content " + std::to_string(i));
    }
    // The last item is renamed too, although the name would be free for it once the others had
    // moved away.
    EXPECT_FALSE(f.Has("photo.jpg"));
}

// Numbers are padded to the length of the start text and grow past it when needed: "0099" goes on
// to 0100, "7" runs through 9 to 10, and "x", being no number, counts from 1 with width one. An
// empty start gives 001 or A. Letters carry like digits, so "zy" is followed by zz and then aaa.
// In "a-B" the hyphen is dropped and the suffix comes out in lower case, as ab.
INSTANTIATE_TEST_SUITE_P(
    Table, SuffixRuleTest,
    ::testing::Values(
        SuffixCase{"append_number", "", "_", {"photo_001.jpg", "photo_002.jpg", "photo_003.jpg"}},
        SuffixCase{"append_number", "7", "_", {"photo_7.jpg", "photo_8.jpg", "photo_9.jpg", "photo_10.jpg"}},
        SuffixCase{"append_number", "0099", "_", {"photo_0099.jpg", "photo_0100.jpg"}},
        SuffixCase{"append_number", "x", "_", {"photo_1.jpg", "photo_2.jpg"}},
        SuffixCase{"append_number", "001", "-", {"photo-001.jpg", "photo-002.jpg"}},
        SuffixCase{"append_number", "1", "", {"photo1.jpg", "photo2.jpg"}},
        SuffixCase{"append_character", "", "_", {"photo_A.jpg", "photo_B.jpg"}},
        SuffixCase{"append_character", "a", "_", {"photo_a.jpg", "photo_b.jpg"}},
        SuffixCase{"append_character", "z", "_", {"photo_z.jpg", "photo_aa.jpg"}},
        SuffixCase{"append_character", "Y", "_", {"photo_Y.jpg", "photo_Z.jpg", "photo_AA.jpg"}},
        // Past 32 bits, and letters that carry over however many there are.
        SuffixCase{"append_number", "2147483647", "_", {"photo_2147483647.jpg", "photo_2147483648.jpg"}},
        SuffixCase{"append_number", "9223372036854775806", "_",
                   {"photo_9223372036854775806.jpg", "photo_9223372036854775807.jpg"}},
        SuffixCase{"append_character", "zy", "_", {"photo_zy.jpg", "photo_zz.jpg", "photo_aaa.jpg"}},
        SuffixCase{"append_character", std::string(20, 'Z'), "_",
                   {"photo_" + std::string(20, 'Z') + ".jpg", "photo_" + std::string(21, 'A') + ".jpg"}},
        SuffixCase{"append_character", "a-B", "_", {"photo_ab.jpg", "photo_ac.jpg"}}));

TEST(CollisionRuleLimits, StartValueTooLargeOrCounterAtItsEndLeavesTheClash) {
    TRunnerEnv env;
    struct Case {
        std::string start;
        std::vector<ItemStatus> statuses;
        std::vector<std::string> names;
    };
    // Twenty-two digits do not fit a signed 64-bit integer, whose largest value has nineteen; the
    // same digits with a minus sign are out of range at the other end.
    const std::string big = "1234567890123456789012";
    const Case cases[] = {
        {big, {stPossibleDuplicate, stPossibleDuplicate}, {"photo.jpg", "photo.jpg"}},
        {"-" + big, {stPossibleDuplicate, stPossibleDuplicate}, {"photo.jpg", "photo.jpg"}},
        // The last number there is, then no more: the second keeps its name, unique now.
        {"9223372036854775807", {stOkCollisionRule, stOk}, {"photo_9223372036854775807.jpg", "photo.jpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        TBatchFixture<> f;
        f.SetRule("append_number", c.start, "", "_");
        f.AddFile("a.jpg", "A");
        f.AddFile("b.jpg", "B");
        f.Rename("a.jpg", "photo.jpg");
        f.Rename("b.jpg", "photo.jpg");
        f.runner.Run(true);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(f.Item(i).ErrorCode, c.statuses[static_cast<size_t>(i)]) << i;
            EXPECT_EQ(f.Item(i).NewName, c.names[static_cast<size_t>(i)]) << i;
            // Only an item left in the clash must have a message naming the collision rule; in the
            // last case both items end well, so nothing is checked there.
            if (c.statuses[static_cast<size_t>(i)] == stPossibleDuplicate) {
                EXPECT_NE(f.Item(i).ErrorMessage().find("collision rule"), std::string::npos) << f.Item(i).ErrorMessage();
            }
        }
    }
    // A text that is no number still starts at 1.
    TBatchFixture<> f;
    // The text has four characters, so counting from 1 gives 0001 and 0002: its length still sets
    // the width though its value is not used.
    f.SetRule("append_number", "12ab", "", "_");
    f.AddFile("a.jpg", "A");
    f.Rename("a.jpg", "photo.jpg");
    f.AddFile("b.jpg", "B");
    f.Rename("b.jpg", "photo.jpg");
    f.runner.Run(true);
    EXPECT_EQ(f.Item(0).NewName, "photo_0001.jpg");
    EXPECT_EQ(f.Item(1).NewName, "photo_0002.jpg");
}

class CollisionRuleTest : public ::testing::Test {
protected:
    TRunnerEnv env;
};

// Two clashes are interleaved in the list. The a group takes 001 and 002, and the b group starts
// again at 001; a counter kept between clashes would have given it 003 and 004.
TEST_F(CollisionRuleTest, EveryCallStartsAtTheStartValue) {
    TBatchFixture<> f;
    f.SetRule("append_number");
    f.AddFile("1.jpg");
    f.AddFile("2.jpg");
    f.AddFile("3.jpg");
    f.AddFile("4.jpg");
    f.Rename("1.jpg", "a.jpg");
    f.Rename("2.jpg", "b.jpg");
    f.Rename("3.jpg", "a.jpg");
    f.Rename("4.jpg", "b.jpg");
    f.runner.Run(false);
    EXPECT_EQ(f.Item(0).NewName, "a_001.jpg");
    EXPECT_EQ(f.Item(1).NewName, "b_001.jpg");
    EXPECT_EQ(f.Item(2).NewName, "a_002.jpg");
    EXPECT_EQ(f.Item(3).NewName, "b_002.jpg");
    // An item renamed by a collision rule does not count as an error.
    EXPECT_EQ(f.runner.ErrorCount, 0);
}

TEST_F(CollisionRuleTest, ClashWithAFileOnDisk) {
    {
        TBatchFixture<> f;  // fail: the item keeps its name
        // No rule is set here, so this also shows that a batch behaves as "fail" by default.
        f.AddFile("a.jpg", "A");
        f.AddOutsider("photo.jpg", "outside");
        f.Rename("a.jpg", "photo.jpg");
        f.runner.Run(false);
        EXPECT_EQ(f.Item(0).ErrorCode, stFileExists);
    }
    {
        TBatchFixture<> f;
        f.SetRule("append_number");
        f.AddFile("a.jpg", "A");
        f.AddOutsider("photo.jpg", "outside");
        f.AddOutsider("photo_001.jpg", "outside too");  // the suffix does not look for a free name
        // Outsiders exist on disk but not in the list, so this file is item 1.
        f.AddFile("b.jpg", "B");
        f.Rename("a.jpg", "photo.jpg");
        f.Rename("b.jpg", "photo.jpg");
        f.runner.Run(false);
        // The rule turns photo.jpg into photo_001.jpg, which an outsider already holds. The item
        // fails on that and keeps the attempted name, while the counter moves on and the second
        // item succeeds with 002.
        EXPECT_EQ(f.Item(0).ErrorCode, stFileExists);
        EXPECT_EQ(f.Item(0).NewName, "photo_001.jpg");
        EXPECT_EQ(f.Item(1).ErrorCode, stOkCollisionRule);
        EXPECT_EQ(f.Content("photo_002.jpg"), "B");
        EXPECT_EQ(f.Content("photo.jpg"), "outside");
        EXPECT_EQ(f.Content("photo_001.jpg"), "outside too");
    }
}

// Here <Name> stands for the item's old name, a, not for the contested one. The "newname" rule
// replaces the whole name before the extension, giving a_copy.txt; "append_pattern" keeps taken
// and adds the separator and the result, giving taken_a.txt.
TEST_F(CollisionRuleTest, PatternRules) {
    struct Case {
        const char* rule;
        const char* pattern;
        const char* newName;
        ItemStatus status;
    };
    const Case cases[] = {
        {"newname", "<Name>_copy", "a_copy.txt", stOkCollisionRule},
        {"append_pattern", "<Name>", "taken_a.txt", stOkCollisionRule},
        {"append_pattern", "v2", "taken_v2.txt", stOkCollisionRule},
        // a pattern that does not compile changes nothing
        {"newname", "<Name", "taken.txt", stFileExists},
        {"append_pattern", "x>", "taken.txt", stFileExists},
    };
    for (const Case& c : cases) {
        TBatchFixture<> f;
        f.SetRule(c.rule, "", c.pattern);
        f.AddFile("a.txt", "A");
        f.AddOutsider("taken.txt", "outside");
        f.Rename("a.txt", "taken.txt");
        f.runner.Run(false);
        EXPECT_EQ(f.Item(0).NewName, c.newName) << c.rule << " " << c.pattern;
        EXPECT_EQ(f.Item(0).ErrorCode, c.status) << c.rule << " " << c.pattern;
        // Whatever the rule did, the file that held the name first must not be overwritten.
        EXPECT_EQ(f.Content("taken.txt"), "outside");
    }
}

// Unlike the counting rules, this one changes only the item whose turn it is. Once a.txt becomes
// x_a.txt, x.txt is free, so the second item takes it with the plain OK status.
TEST_F(CollisionRuleTest, PatternRuleRenamesOnlyTheResolvedItem) {
    TBatchFixture<> f;
    f.SetRule("append_pattern", "", "<Name>");
    f.AddFile("a.txt", "A");
    f.AddFile("b.txt", "B");
    f.Rename("a.txt", "x.txt");
    f.Rename("b.txt", "x.txt");
    f.runner.Run(false);
    EXPECT_EQ(f.Item(0).NewName, "x_a.txt");
    EXPECT_EQ(f.Item(1).NewName, "x.txt");
    EXPECT_EQ(f.Item(1).ErrorCode, stOk);
    EXPECT_EQ(f.Content("x_a.txt"), "A");
    EXPECT_EQ(f.Content("x.txt"), "B");
}

TEST_F(CollisionRuleTest, ImageSubsecond) {
    TBatchFixture<> f;
    f.SetRule("append_imgsubsec");
    // The files hold only their own names as text, not image data, so the sub-second value is set
    // by hand.
    f.AddFile("1.jpg").SetSubsecond("12");
    f.AddFile("2.jpg").SetSubsecond("34");
    f.AddFile("3.jpg").SetSubsecond("34");
    for (const char* n : {"1.jpg", "2.jpg", "3.jpg"}) f.Rename(n, "photo.jpg");
    f.runner.Run(false);
    EXPECT_EQ(f.Item(0).NewName, "photo_12.jpg");
    EXPECT_EQ(f.Item(0).ErrorCode, stOkCollisionRule);
    // equal sub-second values keep clashing: the second is resolved again at its own turn
    // and still meets the third, which then gets the suffix once more on its own
    EXPECT_EQ(f.Item(1).NewName, "photo_34_34.jpg");
    // At the first item's turn the three become photo_12, photo_34 and photo_34; at the second's
    // turn the last two both become photo_34_34 and still clash, which leaves this status. The
    // third then moves on alone to photo_34_34_34.
    EXPECT_EQ(f.Item(1).ErrorCode, stPossibleDuplicate);
    EXPECT_EQ(f.Item(2).NewName, "photo_34_34_34.jpg");
    // An item marked as a possible duplicate is not renamed on disk, even though its new name has
    // changed.
    EXPECT_EQ(f.Content("2.jpg"), "2.jpg");
    EXPECT_EQ(f.Content("photo_34_34_34.jpg"), "3.jpg");
}

TEST_F(CollisionRuleTest, IgnoreKeepsTheFirstAndMarksTheRest) {
    TBatchFixture<> f;
    f.SetRule("ignore");
    for (const char* n : {"1.jpg", "2.jpg", "3.jpg"}) {
        f.AddFile(n);
        f.Rename(n, "photo.jpg");
    }
    f.runner.Run(false);
    EXPECT_EQ(f.Item(0).ErrorCode, stOk);
    EXPECT_EQ(f.Item(1).ErrorCode, stIgnoreOnDuplicate);
    // Ignoring sets the new name back to the old one, so the file stays where it was.
    EXPECT_EQ(f.Item(1).NewName, "2.jpg");
    EXPECT_EQ(f.Item(2).ErrorCode, stIgnoreOnDuplicate);
    EXPECT_EQ(f.Content("photo.jpg"), "1.jpg");
    EXPECT_EQ(f.Content("2.jpg"), "2.jpg");
    // Ignored items count as OK along with the one that was renamed.
    EXPECT_EQ(f.runner.OkCount, 3);
}

TEST(NameCollisionRuleManagerTest, Rows) {
    TNameCollisionRuleManager m;
    const std::vector<std::string> ids = {"fail", "ignore", "append_number", "append_character",
                                          "append_imgsubsec", "append_pattern", "newname"};
    // The row order matters: a rule's number is its row index plus one, so moving a row changes
    // the numbers.
    ASSERT_EQ(m.Count(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(m.GetRuleInfo(i).Id, ids[static_cast<size_t>(i)]);
        auto rule = m.CreateRule(m.GetRuleInfo(i));
        EXPECT_EQ(rule->GetRuleNumber(), i + 1);
        EXPECT_EQ(rule->Id, ids[static_cast<size_t>(i)]);
        EXPECT_EQ(m.IndexOfRule(*rule), i);
        // Addresses are compared, so the lookup must return the manager's own row and not a copy.
        EXPECT_EQ(&m.FindByRule(*rule), &m.GetRuleInfo(i));
    }
    EXPECT_EQ(m.GetCaptions(), (std::vector<std::string>{"Fail", "Ignore", "Append number", "Append character",
                                                          "Append image sub second", "Append pattern", "New name"}));
    // Valid indexes run from 0 to 6; the count itself is already out of range.
    EXPECT_THROW(m.GetRuleInfo(7), Exception);
}

TEST(NameCollisionRuleManagerTest, LookupAndCreation) {
    TNameCollisionRuleManager m;
    EXPECT_EQ(m.FindById("APPEND_Number").Id, "append_number");
    // An unknown or empty id falls back to "fail" instead of raising an error.
    EXPECT_EQ(m.FindById("no such rule").Id, "fail");
    EXPECT_EQ(m.FindById("").Id, "fail");

    // a fresh rule has "_"; the manager's texts (empty after construction) are copied in
    TNameCollisionRuleAppendNumber plain;
    EXPECT_EQ(plain.Separator, "_");
    auto rule = m.CreateRule(m.FindById("newname"));
    EXPECT_EQ(rule->Separator, "");
    // The manager's texts are taken when a rule is created, so they must be set before that call.
    m.Separator = "-";
    m.Pattern = "<Name>";
    m.StartValue = "5";
    rule = m.CreateRule(m.FindById("append_pattern"));
    EXPECT_EQ(typeid(*rule), typeid(TNameCollisionRuleAppendPattern));
    EXPECT_EQ(rule->Separator, "-");
    EXPECT_EQ(rule->Pattern, "<Name>");
    EXPECT_EQ(rule->StartValue, "5");

    // a subclass of a rule kind is not that kind
    struct TOwnRule : TNameCollisionRuleIgnore {};
    TOwnRule own;
    // The match is on the exact type. The base kind is row 1, yet the result is 0, the row of
    // "fail", which therefore also serves as the answer for an unknown rule.
    EXPECT_EQ(m.IndexOfRule(own), 0);
}

}  // namespace
