/*
 * Checks how a pattern becomes a character position in a text. A plain number stands for itself,
 * other text is searched for, and a tag is evaluated against the item first, so <Name> of 2023.jpg
 * looks for 2023.
 */
#include <gtest/gtest.h>

#include "StuffPositions.h"
#include "TagPositions.h"
#include "TagTestUtil.h"
#include "uPreparedTags.h"

using namespace morv;

namespace {

class TagPositionsTest : public ::testing::Test {
protected:
    void SetUp() override { morvtest::ResetTagState(); }
    int Find(const std::string& text, const std::string& pattern, int start, bool count, bool fromEnd, bool regex) {
        TPreparedTags* p = GetPreparedTags(pattern);
        EXPECT_NE(p, nullptr) << pattern;
        return FindTextPosition(text, *p, 0, start, item_, count, fromEnd, regex);
    }
    TRenInfo item_{"/p/2023.jpg", true};
};

TEST_F(TagPositionsTest, PatternValuesResolveAgainstTheText) {
    const std::string text = "holiday photo";
    // The match covers characters 9 to 13. Without count the result is the position after it, 14;
    // with count it is the 8 characters before it.
    EXPECT_EQ(Find(text, "photo", 1, false, false, false), 14);
    EXPECT_EQ(Find(text, "photo", 1, true, false, false), 8);
    EXPECT_EQ(Find(text, "5", 1, false, false, false), 5);
    EXPECT_EQ(Find(text, "PHOTO", 1, false, false, false), 14);
    // A number produced by a tag is looked for as text, not taken as a position.
    EXPECT_EQ(Find("trip 2023 x", "<Name>", 1, false, false, false), 10);
    EXPECT_EQ(Find("trip x", "<Name>", 1, false, false, false), 0);
    EXPECT_EQ(Find("trip 2023 x", "2023", 1, false, false, false), 2023);
    // From the end: digits count back from the start position.
    EXPECT_EQ(Find(text, "3", 1, false, true, false), 11);
    // From the end the result is where the last match starts, 7, not the position after it.
    EXPECT_EQ(Find("a2023b2023", "<Name>", 1, false, true, false), 7);
    // Regular expressions.
    EXPECT_EQ(Find("ab12cd", "[0-9]+", 1, false, false, true), 5);
    EXPECT_THROW(Find("ab12cd", "(", 1, false, false, true), ERegexCompileError);
}

}  // namespace
