// The command palette's model and the key table, without a window.
#include <gtest/gtest.h>

#include "CommandPalette.h"
#include "GuiTestUtil.h"
#include "KeyTable.h"
#include "uConfig.h"

using namespace morv;

namespace {

// A palette of named commands that count their runs.
struct TCountingPalette {
    // The palette holds the commands; Add hands out plain pointers that are valid while the
    // palette keeps them.
    TCommandPalette Palette;
    std::map<std::string, int> Runs;
    // The command's function captures this, so the struct must stay where it is once something was
    // added. The name is captured by value because the local string ends with the call. A refused
    // command gives nullptr, which callers that use the result have to expect.
    TControlCommand* Add(const std::string& prefix, const std::string& caption, uint16_t shortcut = 0) {
        const std::string name = TCommandPalette::MakeName(prefix, caption);
        return Palette.AddControlCommand(prefix, caption, [this, name] { ++Runs[name]; }, shortcut);
    }
};

// Captions come in display order, and the line between recent and other commands is included as
// "--", so tests can compare the whole list at once.
std::vector<std::string> Captions(const std::vector<TPaletteLine>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(l.Caption);
    return out;
}

}  // namespace

TEST(KeyTable, CodesAreTheWindowsVirtualKeysWithModifierBits) {
    // One row is used in both directions: key and modifiers to code, then code to text.
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        uint16_t code;
        const char* text;
    };
    // The low byte is the key and the high bits are the modifiers: 0x1000 Meta, 0x2000 Shift,
    // 0x4000 Ctrl, 0x8000 Alt. Ctrl+F5 is 0x4000 + 0x74 = 16500. The keypad modifier sets no bit
    // but picks another key: 3 becomes 0x63 there instead of 0x33.
    const Case cases[] = {
        {Qt::Key_F5, Qt::ControlModifier, 16500, "Ctrl+F5"},
        {Qt::Key_F5, Qt::NoModifier, 116, "F5"},
        {Qt::Key_P, Qt::ControlModifier, 0x4050, "Ctrl+P"},
        {Qt::Key_F24, Qt::NoModifier, 0x87, "F24"},
        {Qt::Key_A, Qt::ShiftModifier | Qt::AltModifier, 0xA041, "Alt+Shift+A"},
        {Qt::Key_7, Qt::MetaModifier, 0x1037, "Meta+7"},
        {Qt::Key_Delete, Qt::NoModifier, 0x2E, "Del"},
        {Qt::Key_PageDown, Qt::NoModifier, 0x22, "PgDown"},
        {Qt::Key_Return, Qt::NoModifier, 0x0D, "Return"},
        {Qt::Key_3, Qt::KeypadModifier, 0x63, "Num+3"},
        {Qt::Key_Asterisk, Qt::KeypadModifier, 0x6A, "Num+*"},
        // Punctuation by its key on the US layout; the shifted character is the same key.
        {Qt::Key_Semicolon, Qt::NoModifier, 0xBA, ";"},
        {Qt::Key_Colon, Qt::ShiftModifier, 0x20BA, "Shift+;"},
        {Qt::Key_Exclam, Qt::ShiftModifier, 0x2031, "Shift+1"},
        {Qt::Key_BracketRight, Qt::NoModifier, 0xDD, "]"},
    };
    for (const Case& c : cases) {
        // Shift+! and Shift+1 must meet in one code, 0x2031, or a stored shortcut would depend on
        // which character the keyboard layout reports.
        EXPECT_EQ(ShortcutOfKey(c.key, c.mods), c.code) << c.text;
        EXPECT_EQ(ShortcutText(c.code), c.text);
    }
    // Keys the table does not know have no code; code 0 has no text.
    EXPECT_EQ(ShortcutOfKey(Qt::Key_VolumeUp, Qt::NoModifier), 0);
    // A modifier pressed alone must give 0 and not a bare 0x4000, or holding Ctrl would already
    // count as a shortcut.
    EXPECT_EQ(ShortcutOfKey(Qt::Key_Control, Qt::ControlModifier), 0);
    EXPECT_EQ(ShortcutText(0), "");
    // The Ctrl bit is valid but the key byte is unknown. The whole text is then empty, not a half
    // text such as "Ctrl+".
    EXPECT_EQ(ShortcutText(0x4000 | 0xFF), "");
}

TEST(CommandPalette, NamesDropAmpersandsAndDotsAndSkipEmptyCommands) {
    morvtest::TGuiSandbox box;
    TCountingPalette p;
    // The prefix is joined with " > " when there is one; an empty prefix adds no separator. Two
    // trailing dots are dropped just like three.
    EXPECT_EQ(TCommandPalette::MakeName("List", "Mark by pattern..."), "List > Mark by pattern");
    EXPECT_EQ(TCommandPalette::MakeName("", "&User guide..."), "User guide");
    EXPECT_EQ(TCommandPalette::MakeName("", "Open folder.."), "Open folder");
    // Separators and captions that are empty, or empty once the dots are gone, are refused with
    // nullptr, and so is "More". A command without a function is refused as well.
    EXPECT_EQ(p.Add("", ""), nullptr);
    EXPECT_EQ(p.Add("", "-"), nullptr);
    EXPECT_EQ(p.Add("", "More"), nullptr);
    EXPECT_EQ(p.Add("", "..."), nullptr);
    EXPECT_EQ(p.Palette.AddControlCommand("", "Run", {}), nullptr);
    ASSERT_NE(p.Add("", "Start batch", 120), nullptr);
    // Index 0 holds the first accepted command, which shows that the refused ones left no empty
    // place in the list.
    EXPECT_EQ(p.Palette.Commands[0]->DefaultShortcut, 120);
}

// The letters must occur in order but need not be adjacent. For "rmun", "Remove unmarked" gives r,
// m, u, n. "List > Run" has no m, and in "List > Mark all" no m follows the r.
TEST(CommandPalette, FilterIsASubsequenceInSortedOrder) {
    morvtest::TGuiSandbox box;
    TCountingPalette p;
    p.Add("List > Remove special", "Remove unmarked items");
    p.Add("List", "Mark all");
    p.Add("", "add files");
    p.Add("List", "Run");
    // All commands are added before FinishBuild, whose argument is the list of recent names. It is
    // empty here, so no recent block or "--" line precedes the results.
    p.Palette.FinishBuild({});
    EXPECT_EQ(Captions(p.Palette.Filter("rmun")), std::vector<std::string>{"List > Remove special > Remove unmarked items"});
    EXPECT_EQ(Captions(p.Palette.Filter("RMUN")), Captions(p.Palette.Filter("rmun")));
    EXPECT_TRUE(p.Palette.Filter("xq").empty());
    // Sorted without regard to case.
    EXPECT_EQ(Captions(p.Palette.Filter("")),
              (std::vector<std::string>{"add files", "List > Mark all", "List > Remove special > Remove unmarked items",
                                        "List > Run"}));
}

TEST(CommandPalette, RecentCommandsComeFirstAndKeepFive) {
    morvtest::TGuiSandbox box;
    TCountingPalette p;
    for (const char* c : {"A", "B", "C", "D", "E", "F"}) p.Add("", c);
    p.Palette.FinishBuild({"D", "B"});
    // Loaded in gathering order, not the stored order.
    EXPECT_EQ(p.Palette.SaveRecent(), (std::vector<std::string>{"B", "D"}));
    // Recent commands are repeated above the full list, not moved out of it, so B and D appear
    // twice.
    EXPECT_EQ(Captions(p.Palette.Filter("")),
              (std::vector<std::string>{"B", "D", "--", "A", "B", "C", "D", "E", "F"}));
    // The separator line carries no command, so code that runs a chosen line must check for null
    // first.
    EXPECT_EQ(p.Palette.Filter("")[2].Command, nullptr);
    // Each use goes to the front: A, B, D, then C, A, B, D, then E, C, A, B, D. F makes six, and
    // the oldest, D, falls off the end.
    for (const char* c : {"A", "C", "E", "F"}) p.Palette.NoteUse(p.Palette.FindByCaption(c));
    EXPECT_EQ(p.Palette.SaveRecent(), (std::vector<std::string>{"F", "E", "C", "A", "B"}));
    // A command already in the list moves to the front without a second entry, so nothing drops
    // out.
    p.Palette.NoteUse(p.Palette.FindByCaption("C"));
    EXPECT_EQ(p.Palette.SaveRecent(), (std::vector<std::string>{"C", "F", "E", "A", "B"}));
}

TEST(CommandPalette, ShortcutsAreStoredOnlyWhenTheyDifferFromTheDefault) {
    morvtest::TGuiSandbox box;
    TCountingPalette p;
    TControlCommand* start = p.Add("", "Start batch", 120);
    TControlCommand* mark = p.Add("List", "Mark all");
    std::vector<uint16_t> shown;
    // The callback records each code handed out, which shows both that a value was applied and
    // that nothing was applied when the setting is absent.
    mark->OnShortcutApplied = [&shown](uint16_t code) { shown.push_back(code); };
    p.Palette.FinishBuild({});
    // Absent: nothing applied.
    p.Palette.ApplyShortcuts(std::nullopt);
    EXPECT_TRUE(shown.empty());
    // Not an integer in 0-65535 counts as missing; unknown names are kept.
    std::optional<TJSON> stored = TJSON::parse(
        R"({"List > Mark all": 16500, "Start batch": "F9", "Gone > Command": 77, "x": 70000})");
    // Only the entry for "Mark all" is usable. "F9" is text, so "Start batch" keeps its default of
    // 120, and the two unknown names must not disturb the rest.
    p.Palette.ApplyShortcuts(stored);
    EXPECT_EQ(mark->Shortcut, 16500);
    EXPECT_EQ(start->Shortcut, 120);
    EXPECT_EQ(shown, std::vector<uint16_t>{16500});
    stored = TJSON::parse(R"({"Start batch": -1})");
    p.Palette.ApplyShortcuts(stored);
    EXPECT_EQ(start->Shortcut, 120);
    mark->Shortcut = 0x4044;
    start->Shortcut = 120;
    stored = TJSON::parse(R"({"Start batch": 5, "Gone > Command": 77})");
    // Saving merges into the stored object: "Start batch" is back at its default, so its old 5 is
    // removed; "Mark all" is written as 0x4044 = 16452; the entry of the unknown command stays.
    p.Palette.SaveShortcuts(stored);
    EXPECT_EQ(stored->dump(), R"({"Gone > Command":77,"List > Mark all":16452})");
    std::optional<TJSON> none;
    // With no stored object yet, saving creates one.
    p.Palette.SaveShortcuts(none);
    EXPECT_EQ(none->dump(), R"({"List > Mark all":16452})");
}

TEST(CommandPalette, AKeyRunsTheFirstCommandWhoseContextHasTheFocus) {
    morvtest::TGuiSandbox box;
    TCountingPalette p;
    int list = 0;
    TControlCommand* a = p.Add("List", "Mark all", 0x4044);
    // A context is compared by address alone, so the address of any local variable will do.
    a->Context = &list;
    p.Add("", "Refresh", 0x74);
    p.Palette.FinishBuild({});
    // The predicate stands for the focus check: it says yes for the one wanted context. Wanting
    // nullptr means that no special context has the focus.
    auto focusOn = [](const void* want) { return [want](const void* c) { return c == want; }; };
    EXPECT_EQ(p.Palette.FindByShortcut(0x4044, focusOn(nullptr)), nullptr);
    EXPECT_EQ(p.Palette.FindByShortcut(0x4044, focusOn(&list)), a);
    ASSERT_NE(p.Palette.FindByShortcut(0x74, focusOn(nullptr)), nullptr);
    // Add gives 0 to commands without a key, and ShortcutOfKey gives 0 for unknown keys. The two
    // must not be taken for a match.
    EXPECT_EQ(p.Palette.FindByShortcut(0, focusOn(nullptr)), nullptr);
}

TEST(CommandPalette, RecentMethodListCommandsShowOnlyExistingEntries) {
    morvtest::TGuiSandbox box;
    // Index counts from 0 into this global list. The caption takes the file name without its
    // folder, and an empty caption tells that there is no entry to show.
    Config().MethodsRecent = {"/lists/a.morv", "/lists/"};
    TRecentMethodListCommand c;
    c.LoadCaption = "Load Method List";
    c.Index = 0;
    EXPECT_EQ(c.GetCaption(), "Load Method List > Recent > a.morv");
    c.Index = 1;  // no file name
    EXPECT_EQ(c.GetCaption(), "");
    // Two entries are stored, so 2 is the first index past the end; it and a negative index must
    // give an empty caption without reading the list.
    c.Index = 2;
    EXPECT_EQ(c.GetCaption(), "");
    c.Index = -1;
    EXPECT_EQ(c.GetCaption(), "");
}
