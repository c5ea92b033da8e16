// How the settings dialog shows and stores the settings, without the dialog.
#include <gtest/gtest.h>

#include "GuiTestUtil.h"
#include "SettingsRules.h"
#include "uConfig.h"

using namespace morv;

TEST(SettingsRules, WordsBecomeIndexesAndBack) {
    morvtest::TGuiSandbox box;
    TConfig c;
    c.MainMenuPosition = "top";
    c.MainMenuSizing = "supercompact";
    c.ColorMode = "light";
    // 100 is the stored value for the "ask" entry and not an index; the dialog shows it as
    // kAddFilesAskIndex.
    c.MainAddFilesAfterBatch = 100;
    c.MainPanelLocationPreview = "right";
    c.MainPanelLocationFolder = "Right";
    c.MainMethodDefaultConfig = mdcBlank;
    TSettingsValues v = LoadSettingsValues(c);
    EXPECT_EQ(v.MenuPosition, 1);
    EXPECT_EQ(v.MenuSizing, 0);
    EXPECT_EQ(v.ColorMode, 2);
    EXPECT_EQ(v.AddFilesAtEnd, kAddFilesAskIndex);
    EXPECT_EQ(v.PanelPositions, (std::array<int, 5>{0, 0, 1, 0, 0}));
    EXPECT_EQ(v.DefaultMethodConfiguration, 1);
    // Words the dialog does not know show the first entry (sizing: "Normal").
    c.MainMenuSizing = "huge";
    // Each unknown value has its own fallback: "huge" gives index 2, "pink" gives 0, and the
    // number 9 gives 0.
    c.ColorMode = "pink";
    c.MainAddFilesAfterBatch = 9;
    v = LoadSettingsValues(c);
    EXPECT_EQ(v.MenuSizing, 2);
    EXPECT_EQ(v.ColorMode, 0);
    EXPECT_EQ(v.AddFilesAtEnd, 0);
}

TEST(SettingsRules, StoringFollowsTheDialogsConversions) {
    morvtest::TGuiSandbox box;
    TConfig c;
    // Both sizings start equal, so the checks can show which of the two changes.
    c.MainMenuSizing = "normal";
    c.MainMenuSizing2 = "normal";
    c.ImageGpsPopulationMin = 500;
    c.ScriptEditorTabSize = 4;
    TSettingsValues v = LoadSettingsValues(c);
    v.MenuSizing = 0;  // super compact keeps the last other sizing
    v.AddFilesAtEnd = kAddFilesAskIndex;
    // A text that is no number falls back in two ways: the item limit becomes 30000, while the
    // population minimum and the tab size keep the configured 500 and 4.
    v.ItemLimit = "many";
    v.GpsPopulationMinimum = "x";
    v.TabIndentSizeText = "";
    // The extensions are stored in lower case and sorted, so ".TXT;.Md" becomes ".md;.txt".
    v.ScriptReadFileExtensions = ".TXT;.Md";
    v.ColorMode = 1;
    v.LanguageCode = "de";
    const TSettingsStoreResult r = StoreSettingsValues(v, c);
    EXPECT_EQ(c.MainMenuSizing, "supercompact");
    EXPECT_EQ(c.MainMenuSizing2, "normal");
    EXPECT_EQ(c.MainAddFilesAfterBatch, 100);
    EXPECT_EQ(c.MainListLimit, 30000);
    EXPECT_EQ(c.ImageGpsPopulationMin, 500);
    EXPECT_EQ(c.ScriptEditorTabSize, 4);
    EXPECT_EQ(c.ScriptReadFileExtensions.DelimitedText(), ".md;.txt");
    EXPECT_TRUE(r.ColorModeChanged);
    EXPECT_TRUE(r.LanguageChanged);
    v.MenuSizing = 1;
    // The first store has already put the colour mode into c, so storing the same values again
    // reports no change.
    EXPECT_FALSE(StoreSettingsValues(v, c).ColorModeChanged);
    EXPECT_EQ(c.MainMenuSizing, "compact");
    // Any sizing other than super compact is also remembered as the last other one, so both fields
    // now say "compact".
    EXPECT_EQ(c.MainMenuSizing2, "compact");
    // Updates and usage data are stored only while the global settings leave them open.
    v.CheckForUpdates = false;
    // With the control disabled the unchecked box is ignored, and the setting stays true.
    v.CheckForUpdatesEnabled = false;
    StoreSettingsValues(v, c);
    EXPECT_TRUE(c.MainCheckForUpdates);
}

TEST(SettingsRules, WordSeparatorsMustBeAscii) {
    EXPECT_TRUE(ValidateWordSeparators(" .,_-()[]{}!"));
    EXPECT_TRUE(ValidateWordSeparators(""));
    // The bytes C3 A9 are one letter in UTF-8 and lie above the ASCII range.
    EXPECT_FALSE(ValidateWordSeparators(" .\xC3\xA9"));
    // The length is given because a plain literal would end at the zero byte and test only "a"; an
    // embedded zero is refused.
    EXPECT_FALSE(ValidateWordSeparators(std::string("a\0b", 3)));
}
