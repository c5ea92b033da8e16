// The method-panel rules that need no widgets: titles, colours, accordion, recent files.
#include <gtest/gtest.h>

#include "MethodTitle.h"

using namespace morv;

// Checks plain functions that take values and return titles, colours, names and texts, or change a
// vector passed in. No state is shared between the tests, so each stands alone; within the
// accordion and recent-list tests every call builds on the vector the call before left.
TEST(MethodTitle, DescriptionSummaryAndSetting) {
    struct TCase {
        int Index;
        std::string Description;
        bool HasFrame;
        std::string Summary;
        // How many methods of this kind the list holds. Under mdAuto the summary appears from two
        // on, as the first two rows show; a description of its own appears under any setting.
        int KindCount;
        TMethodDescription Setting;
        std::string Text;
        std::string Hint;
    } cases[] = {
        {0, "", true, "foo", 1, mdAuto, "1: Replace", ""},
        {0, "", true, "foo", 2, mdAuto, "1: Replace: foo", "foo"},
        {2, "", true, "foo", 1, mdAlways, "3: Replace: foo", "foo"},
        {0, "", true, "foo", 2, mdNever, "1: Replace", ""},
        {0, "mine", true, "foo", 2, mdNever, "1: Replace: mine", "mine"},
        {0, "mine", false, "", 0, mdAuto, "1: Replace: mine", "mine"},
        {0, "", true, "", 3, mdAlways, "1: Replace", ""},  // an empty summary adds no ": "
        {0, "", false, "foo", 3, mdAlways, "1: Replace", ""},
    };
    for (const TCase& c : cases) {
        const TMethodTitle t = BuildMethodTitle(c.Index, "Replace", c.Description, c.HasFrame, c.Summary, c.KindCount,
                                                c.Setting);
        // The hint repeats what follows the number and the kind, and is empty when nothing does.
        EXPECT_EQ(t.Text, c.Text) << c.Text;
        EXPECT_EQ(t.Hint, c.Hint) << c.Text;
    }
}

TEST(MethodTitle, HeaderColoursByActiveDarkAndExpanded) {
    EXPECT_EQ(MethodHeaderColors(true, false, true).Fill, 0xB8E2FFu);
    EXPECT_EQ(MethodHeaderColors(true, false, false).Fill, 0xCBECFFu);
    EXPECT_EQ(MethodHeaderColors(true, false, false).Text, 0x0B2242u);
    EXPECT_EQ(MethodHeaderColors(true, true, true).Edge, 0x415873u);
    EXPECT_EQ(MethodHeaderColors(false, true, false).Fill, 0x58504Du);
    EXPECT_EQ(MethodHeaderColors(false, false, true).Fill, 0xD2D2D2u);
    EXPECT_EQ(MethodHeaderColors(false, false, false).Text, 0x757575u);
}

TEST(MethodTitle, AccordionKeepsAtMostOneOpen) {
    std::vector<bool> e = {false, true, false};
    // Opening 2 closes 1; the same call again closes 2 and leaves none open.
    ToggleAccordion(e, 2);
    EXPECT_EQ(e, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(LastExpandedIndex(e), 2);
    ToggleAccordion(e, 2);
    EXPECT_EQ(e, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(LastExpandedIndex(e), -1);
    std::vector<bool> two = {true, false, true};  // after an expanded insert
    // Two open panels are allowed as a starting state, and one toggle brings them back to one.
    ToggleAccordion(two, 1);
    EXPECT_EQ(two, (std::vector<bool>{false, true, false}));
    ToggleAccordion(two, 7);  // out of range: nothing
    EXPECT_EQ(two, (std::vector<bool>{false, true, false}));
}

TEST(MethodTitle, RecentListKeepsTwentyNewestFirstWithoutRepeats) {
    std::vector<std::string> recent;
    // Paths 0 to 20 make 21, so the first one added drops out.
    for (int i = 0; i < 21; ++i) AddRecentPath(recent, "/m/" + std::to_string(i) + ".morv");
    ASSERT_EQ(recent.size(), 20u);
    EXPECT_EQ(recent.front(), "/m/20.morv");
    EXPECT_EQ(recent.back(), "/m/1.morv");  // the oldest was pushed out
    // A path already in the list moves to the front, so nothing is pushed out.
    AddRecentPath(recent, "/m/5.morv");
    EXPECT_EQ(recent.size(), 20u);
    EXPECT_EQ(recent.front(), "/m/5.morv");
    EXPECT_EQ(std::count(recent.begin(), recent.end(), "/m/5.morv"), 1);
}

TEST(MethodTitle, DisplayNameAndCounts) {
    EXPECT_EQ(MethodListDisplayName("/a/b/My list.morv"), "My list");
    // Cutting the extension here would leave an empty name, so it is kept.
    EXPECT_EQ(MethodListDisplayName("/a/.morv"), ".morv");
    EXPECT_EQ(MethodListDisplayName("plain"), "plain");
    // The numbers fill the %d places from left to right.
    EXPECT_EQ(FormatCounts("The list contains %d methods. Only the first %d will me loaded.", {501, 500}),
              "The list contains 501 methods. Only the first 500 will me loaded.");
}
