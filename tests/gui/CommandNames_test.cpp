// The names of the window's commands, their default keys and whether they work only in the
// item list are what stored files rely on ("keyboard.shortcuts", "commandpalette.recent"):
// this table is the list as the window has always gathered it, in the palette's order.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QToolButton>

#include <string>
#include <vector>

#include "CommandActions.h"
#include "CommandPalette.h"
#include "GuiTestUtil.h"
#include "MainLayoutU.h"
#include "MainU.h"
#include "WindowRun.h"

using namespace morv;
using morvtest::RunWindow;
using morvtest::TGuiSandbox;

namespace {

// Name | default shortcut code | "list" for a command that works only in the item list.
const char* const kCommands[] = {
    "Add > Add|0",
    "Add > Add files|0",
    "Add > Add folders|0",
    "Add > List|0",
    "Add > List replace|0",
    "Add > Move|0",
    "Add > New Case|0",
    "Add > New Name|0",
    "Add > Remove|0",
    "Add > Remove pattern|0",
    "Add > Renumber|0",
    "Add > Replace|0",
    "Add > Script|0",
    "Add > Swap|0",
    "Add > Timestamp|0",
    "Add > Trim|0",
    "Help > About|0",
    "Help > Check for new version|0",
    "Help > User guide|0",
    "Help > Visit the online forum|0",
    "Import > Data from CSV|0",
    "Import > Files from CSV|0",
    "Import > Load List|0",
    "List > Clear|0|list",
    "List > Copy > Column|0|list",
    "List > Copy > Selected rows|0|list",
    "List > Copy > Table|0|list",
    "List > Copy > Value|0|list",
    "List > Export|0|list",
    "List > Files|0",
    "List > Find|16454|list",
    "List > Folders|0",
    "List > Inverse marks|0|list",
    "List > Mark all|0|list",
    "List > Mark by condition|0|list",
    "List > Mark by pattern|0|list",
    "List > Mark none|0|list",
    "List > Mark not matching pattern|0|list",
    "List > Mark selected|0|list",
    "List > Move Bottom|0|list",
    "List > Move Bottom|0|list",
    "List > Move Down|0|list",
    "List > Move Down|0|list",
    "List > Move Top|0|list",
    "List > Move Top|0|list",
    "List > Move Up|0|list",
    "List > Move Up|0|list",
    "List > Open containing folder|0|list",
    "List > Override new filename|113|list",
    "List > Refresh|0|list",
    "List > Remove|46|list",
    "List > Remove special > Remove by condition|0|list",
    "List > Remove special > Remove by pattern|0|list",
    "List > Remove special > Remove items with errors|0|list",
    "List > Remove special > Remove unchanged items|0|list",
    "List > Remove special > Remove unmarked items|0|list",
    "List > Run|0|list",
    "List > Select all|16449|list",
    "List > Select none|0|list",
    "List > Sort by > Pattern|0|list",
    "List > Sort by > Random|0|list",
    "List > Unmark by condition|0|list",
    "List > Unmark by pattern|0|list",
    "List > Unmark items with errors|0|list",
    "List > Unmark selected|0|list",
    "Load > Append at bottom|0",
    "Load > Append at top|0",
    "Load > Clear recently opened|0",
    "Load > Load|0",
    "Load > Recent > 0|0",
    "Load > Recent > 1|0",
    "Load > Recent > 2|0",
    "Load > Recent > 3|0",
    "Load > Recent > 4|0",
    "Load > Recent > 5|0",
    "Load > Recent > 6|0",
    "Load > Recent > 7|0",
    "Load > Recent > 8|0",
    "Load > Recent > 9|0",
    "Methods > Bottom|0",
    "Methods > Clear|0",
    "Methods > Delete|0",
    "Methods > Down|0",
    "Methods > Top|0",
    "Methods > Up|0",
    "Name collision rule|0",
    "Options > Settings|0",
    "Options > Test names|0",
    "Options > Toggle auto test|0",
    "Options > Toggle pair renaming|0",
    "Save > Overwrite|0",
    "Save > Save as|0",
    "Show > Details|0",
    "Show > Folders|0",
    "Show > Methods|0",
    "Show > Preview|0",
    "Show > Watch|0",
    "Start batch|120",
    "Tools > Command line configuration|0",
    "Tools > GPS Values|0",
    "Tools > Metadata|0",
    "Tools > Undo batch|0",
};

// The rows keep the order of Palette->Commands, without sorting or merging, so the caller's
// comparison also sees a moved, doubled or lost command. The code is written in decimal: Ctrl+F is
// 0x4000 + 0x46 = 16454, giving the row "List > Find|16454|list".
std::vector<std::string> CommandTable(TMorvMain& w) {
    std::vector<std::string> rows;
    // The third part stands for any non-null Context. It does not tell which widget the context
    // is, so a command moved to another context would still give the same row.
    for (const auto& c : w.Palette->Commands)
        rows.push_back(c->Name + "|" + std::to_string(c->DefaultShortcut) + (c->Context ? "|list" : ""));
    return rows;
}

}  // namespace

// Vector equality covers count, order and repeats: "List > Move Up" and its three siblings stand
// twice in the table and must be gathered twice. A deliberate new command therefore needs its row
// at the exact place where the window gathers it.
TEST(CommandNames, NamesKeysAndContextsStayTheSameInEverySizing) {
    const std::vector<std::string> expected(std::begin(kCommands), std::end(kCommands));
    for (const char* sizing : {"compact", "normal", "supercompact"}) {
        // A new sandbox per pass keeps the settings of one sizing from reaching the next. The
        // sizing has to be on disk before RunWindow, as the window is built from the stored
        // configuration.
        TGuiSandbox box;
        box.WriteChosenConfig(std::string("\"main.menu.sizing\": \"") + sizing + "\"");
        // The rows are plain strings declared outside the callback, so they can still be compared
        // after the window run has ended.
        std::vector<std::string> rows;
        ASSERT_EQ(RunWindow([&](TMorvMain& w) { rows = CommandTable(w); }), 0);
        // A differing table is reported with its sizing and the loop goes on, while a failed run
        // above ends the test, since its rows would mean nothing.
        EXPECT_EQ(rows, expected) << sizing;
    }
}

// A command is one action: the toolbar button follows the action its compact menu holds and
// the palette runs, so a disabled command is disabled on the button, in the menu and in the
// palette alike, and a toggle shows its state in the compact menu.
TEST(CommandNames, OneActionServesButtonCompactMenuAndPalette) {
    TGuiSandbox box;
    box.WriteChosenConfig("\"main.menu.sizing\": \"supercompact\"");
    // The flags start as false because an ASSERT inside the callback returns from the callback
    // alone, not from the test. A lookup that fails early thus leaves later flags false, and the
    // checks at the end fail too.
    bool sameAction = false, buttonFollows = false, paletteRespects = false, toggleShown = false;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  QAction* refresh = BoundAction(w.TBItem6);
                  ASSERT_NE(refresh, nullptr);
                  // The menu is searched for the very same pointer. A second action with equal
                  // text would not do, since disabling one would leave the other enabled.
                  sameAction = w.Layout->PopupSmallMenuList->actions().contains(refresh);
                  TCommand* c = nullptr;
                  // The palette owns its commands, so a plain pointer is taken for use while the
                  // window lives. The loop keeps the last match; "List > Refresh" stands once in
                  // the table, so the choice is clear here, unlike for "List > Move Up".
                  for (const auto& own : w.Palette->Commands)
                      if (own->Name == "List > Refresh") c = own.get();
                  ASSERT_NE(c, nullptr);
                  // The cast has no runtime check: it relies on this command having been added as
                  // a TControlCommand. Owner must be the action found through the button, which
                  // closes the chain from button to menu to palette.
                  sameAction = sameAction && static_cast<TControlCommand*>(c)->Owner == refresh;
                  int runs = 0;
                  // Runs are counted at the action's signal, so a palette command that reaches the
                  // action in any way that triggers it is seen.
                  QObject::connect(refresh, &QAction::triggered, [&runs] { ++runs; });
                  // The action alone is disabled. The button and the palette command are not
                  // touched, so whatever they show next comes from the action.
                  refresh->setEnabled(false);
                  buttonFollows = !w.TBItem6->isEnabled();
                  // Execute is called directly, as the palette would do. With the action disabled
                  // it must return without a trigger, leaving the counter at 0.
                  c->Execute();
                  paletteRespects = runs == 0;
                  refresh->setEnabled(true);
                  // Pair renaming toggled from the palette: the compact menu's item shows it.
                  QAction* pair = nullptr;
                  // The compact menu's item is found by its object name, which is the name of the
                  // main menu's item too, so a renamed object would end the test at the check
                  // below.
                  for (QAction* a : w.Layout->tbSmallMenuOptions->menu()->actions())
                      if (a->objectName() == QLatin1String("mniPairRenaming")) pair = a;
                  ASSERT_NE(pair, nullptr);
                  // The state is read first and compared inverted later, so the test does not
                  // depend on whether pair renaming starts on or off.
                  const bool before = w.mniPairRenaming->isChecked();
                  for (const auto& own : w.Palette->Commands)
                      if (own->Name == "Options > Toggle pair renaming") own->Execute();
                  // Both items must have flipped: from false to true, or the reverse. The
                  // checkable test is needed for the reverse case, where a plain item that can
                  // show no mark would also read as unchecked.
                  toggleShown = pair->isCheckable() && pair->isChecked() == !before &&
                                w.mniPairRenaming->isChecked() == !before;
              }),
              0);
    EXPECT_TRUE(sameAction);
    EXPECT_TRUE(buttonFollows);
    EXPECT_TRUE(paletteRespects);
    EXPECT_TRUE(toggleShown);
}
