// The main window's method panels and method-list files, with scripted prompts.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <sys/stat.h>

#include <algorithm>
#include <sstream>

#include "BatchList.h"
#include "BatchMethod.h"
#include "BatchMethodPersist.h"
#include "BatchMethodRegistry.h"
#include "GuiTestUtil.h"
#include "JsonUtil.h"
#include "MainU.h"
#include "MethodHeaderFrameU.h"
#include "MethodList.h"
#include "NameCollisionRule.h"
#include "QtText.h"
#include "RenInfo.h"
#include "uConfig.h"

using namespace morv;
using morvtest::ReadFile;
using morvtest::RunCommand;
using morvtest::TGuiSandbox;
using morvtest::WriteFile;

namespace {

// Drives a TMorvMain window inside a TGuiSandbox and checks the list of method panels, the files
// it is saved to and loaded from, and the menus around it. Answers to dialogs are queued in
// box.Prompts before the call that opens them, and the recorded titles and texts are read back
// afterwards. Window and tests share their settings through Config(), so StartConfig runs before
// the window is built. Small helpers build list files, type into panel frames and read back the
// order of methods. Two tests also run morvc on saved lists to check that window and console
// rename alike.
std::vector<std::string> Kinds(const TMorvMain& w) {
    std::vector<std::string> out;
    for (TBatchMethod* m : w.MethodPanels->Methods()) out.push_back(m->GetMethodId());
    return out;
}

// The objects are pasted in as raw JSON, so callers supply valid text themselves. With "A" and "B"
// and no extra the result is {"type": "preset", "methods": [A, B]}; a non-empty extra goes in
// before "methods" with its own comma.
std::string MethodFile(const std::vector<std::string>& methodObjects, const std::string& extra = "") {
    std::string s = "{\"type\": \"preset\", " + extra + (extra.empty() ? "" : ", ") + "\"methods\": [";
    for (size_t i = 0; i < methodObjects.size(); ++i) s += (i ? ", " : "") + methodObjects[i];
    return s + "]}";
}

// ASSERT_NE returns from this helper only, so after a wrong widget name the calling test records
// the failure and runs on.
void SetEdit(TMethodUI* ui, const char* name, const std::string& text) {
    auto* e = ui->Frame->findChild<QLineEdit*>(QString::fromLatin1(name));
    ASSERT_NE(e, nullptr) << name;
    // setText emits textChanged but not textEdited, so what follows from an edit here depends on
    // the former signal.
    e->setText(ToQ(text));
}

// The load-script question answered with a choice and OK.
void AnswerLoadScript(TGuiSandbox& box, const char* choice) {
    // The lambda runs later, when the dialog opens, so it takes the pointer by value; the callers
    // pass string literals, which live long enough.
    box.Prompts.AnswerModal([choice](QDialog& d) {
        EXPECT_EQ(d.objectName(), QStringLiteral("frmLoadScript"));
        if (auto* rb = d.findChild<QRadioButton*>(QString::fromLatin1(choice))) rb->setChecked(true);
        if (auto* ok = d.findChild<QPushButton*>(QStringLiteral("btnOK"))) ok->click();
        return mrNone;
    });
}

// The settings as the program reads them at start, with the first choices made.
void StartConfig(TGuiSandbox& box) {
    // The file has to be there before Load reads it.
    box.WriteChosenConfig();
    Config().Load();
}

}  // namespace

// One long chain on one window: each step starts from the list and the selection the step before
// left, so steps cannot be reordered without working out the later indexes again.
TEST(MethodPanels, AddSelectMoveDuplicateChangeAndDelete) {
    TGuiSandbox box;
    StartConfig(box);
    TMorvMain w;
    w.AddMethod("replace");
    w.AddMethod("add");
    w.AddMethod("trim");
    EXPECT_EQ(Kinds(w), (std::vector<std::string>{"replace", "add", "trim"}));
    // A new method is opened as it is added, here the third at index 2. Being last, it can move up
    // but not down.
    EXPECT_EQ(w.MethodPanels->SelectedIndex(), 2);
    EXPECT_TRUE(w.mniBatchMethodsUp->isEnabled());
    EXPECT_FALSE(w.mniBatchMethodsDown->isEnabled());
    // Accordion: opening the first closes the third.
    w.ToggleMethodPanel((*w.MethodPanels)[0]);
    EXPECT_EQ(w.MethodPanels->SelectedIndex(), 0);
    EXPECT_TRUE((*w.MethodPanels)[2]->IsCollapsed());
    // Toggling the panel that is already open closes it, which leaves nothing selected (-1) and so
    // nothing for the delete command to act on.
    w.ToggleMethodPanel((*w.MethodPanels)[0]);
    EXPECT_EQ(w.MethodPanels->SelectedIndex(), -1);
    EXPECT_FALSE(w.mniDeleteBatchMethod->isEnabled());
    // Duplicating the first puts the copy at 1, the last at the end.
    w.ToggleMethodPanel((*w.MethodPanels)[0]);
    // The command copies the selected panel, so the one to copy has to be opened first.
    w.mniDuplicateMethodClick();
    EXPECT_EQ(Kinds(w), (std::vector<std::string>{"replace", "replace", "add", "trim"}));
    w.ToggleMethodPanel((*w.MethodPanels)[3]);
    w.mniDuplicateMethodClick();
    EXPECT_EQ(Kinds(w), (std::vector<std::string>{"replace", "replace", "add", "trim", "trim"}));
    // Changing the kind of the method at 2 leaves the new one there.
    w.ToggleMethodPanel((*w.MethodPanels)[2]);
    // Acts on the selected panel: "add" at index 2 gives way to "swap", which is then the open one
    // and is what the moves below carry along.
    w.ChangeMethodKind("swap");
    EXPECT_EQ(Kinds(w), (std::vector<std::string>{"replace", "replace", "swap", "trim", "trim"}));
    EXPECT_EQ(w.MethodPanels->SelectedIndex(), 2);
    // Moving: the panel order follows the list, titles are renumbered.
    w.mniBatchMethodsTopClick();
    // Swap goes from 2 to 0 and the two replaces each slide down one place; it stays selected,
    // which is why the later move to the bottom takes it again.
    EXPECT_EQ(Kinds(w), (std::vector<std::string>{"swap", "replace", "replace", "trim", "trim"}));
    // rfind with start 0 is a prefix test. The number is the index plus one, and the rest of the
    // title is left open because a summary may follow.
    EXPECT_EQ((*w.MethodPanels)[0]->Header->Title.rfind("1: Swap", 0), 0u);
    // The widgets are compared by pointer, since a list reordered without its layout would still
    // give the right kinds.
    auto* layout = w.pnlMethodList->layout();
    for (int i = 0; i < w.MethodPanels->Count(); ++i)
        EXPECT_EQ(layout->itemAt(i)->widget(), (*w.MethodPanels)[i]->Panel);
    w.mniBatchMethodsBottomClick();
    EXPECT_EQ(Kinds(w).back(), "swap");
    // The target 9 lies beyond the five methods. Had the call moved the first replace, the order
    // checked after the deletion would differ.
    w.MoveMethod(0, 9);  // out of range: nothing
    // Deleting opens the method now at that index, or the last.
    w.mniDeleteBatchMethodClick();
    // Swap was selected at 4, the last index. With four methods left there is no index 4, so the
    // selection falls back to 3.
    EXPECT_EQ(Kinds(w), (std::vector<std::string>{"replace", "replace", "trim", "trim"}));
    EXPECT_EQ(w.MethodPanels->SelectedIndex(), 3);
    // This one takes the panel to delete as an argument, so it can remove the first while another
    // is open.
    w.DeleteMethodPanel((*w.MethodPanels)[0]);
    EXPECT_EQ(w.MethodPanels->Count(), 3);
    // None of these steps may have asked a question; the message prints the first one if it did.
    EXPECT_TRUE(box.Prompts.Unexpected.empty()) << (box.Prompts.Unexpected.empty() ? "" : box.Prompts.Unexpected[0]);
}

TEST(MethodPanels, DescriptionTitleAndCheckAll) {
    TGuiSandbox box;
    StartConfig(box);
    TMorvMain w;
    w.AddMethod("replace");
    SetEdit((*w.MethodPanels)[0], "edtReplace", "foo");
    // With a single Replace the title leaves out the summary, although the search text is already
    // filled in.
    EXPECT_EQ((*w.MethodPanels)[0]->Header->Title, "1: Replace");
    w.AddMethod("replace");
    // Adding a second method of the same kind changes the title of the first, so titles of the
    // existing panels have to be rebuilt on every add.
    EXPECT_EQ((*w.MethodPanels)[0]->Header->Title, "1: Replace: foo");
    box.Prompts.AnswerInput(true, "mine");
    w.mniChangeDescriptionClick();
    EXPECT_EQ(box.Prompts.Records.back().Title, "Description");
    EXPECT_EQ(box.Prompts.Records.back().Text, "Change method description");
    // The description goes to the selected panel, the one added last, and takes the place of the
    // summary.
    EXPECT_EQ((*w.MethodPanels)[1]->Header->Title, "2: Replace: mine");
    w.SetAllMethodsActive(false);
    EXPECT_EQ(w.MethodPanels->ActiveCount(), 0);
    // isHidden reads the button's own state; isVisible would also be false whenever a parent
    // window is not shown.
    EXPECT_TRUE((*w.MethodPanels)[0]->Header->btnChecked->isHidden());
    // Taken as a baseline because earlier steps may have raised the counter. One edit must give
    // exactly one restart, even with all methods inactive.
    const int restarts = w.AutoTestRestarts;
    SetEdit((*w.MethodPanels)[1], "edtReplace", "x");
    EXPECT_EQ(w.AutoTestRestarts, restarts + 1);
}

// Follows the settings of a method into "methods.defaults" of the config file, where they are kept
// by kind. They are written when another method is added, when the method is deleted and when the
// list is cleared.
TEST(MethodPanels, DefaultsStoredWithoutActiveDescriptionOrCondition) {
    TGuiSandbox box;
    StartConfig(box);
    TMorvMain w;
    // Saving first gives a file in the program's own layout, so that the comparison of the whole
    // text shows only writes made by the clearing.
    Config().Save();
    const std::string before = ReadFile(box.ConfigFile());
    w.ClearMethodList();  // an empty list: nothing written
    EXPECT_EQ(ReadFile(box.ConfigFile()), before);

    w.AddMethod("replace");
    TMethodUI* ui = (*w.MethodPanels)[0];
    SetEdit(ui, "edtReplace", "one");
    // These three are set so that their absence from the stored settings means something; they
    // belong to one method and not to the defaults of its kind.
    ui->Method->Description = "d";
    ui->Method->Condition.SetPattern("x");
    ui->Method->Condition.SetActive(true);
    w.AddMethod("add");  // added while the Replace is selected: its settings are stored
    // Reads the file again on each call, so the checks see what reached the disk and not only what
    // Config() holds in memory.
    auto stored = [&](const char* kind) { return LoadJSONFile(box.ConfigFile())["methods.defaults"][kind]; };
    EXPECT_EQ(stored("replace")["replace"], "one");
    for (const char* key : {"active", "description", "condition"}) EXPECT_FALSE(stored("replace").contains(key));

    SetEdit((*w.MethodPanels)[1], "edtAdd", "two");
    // The text "two" has not been stored by an add yet, so it can only reach the file through the
    // deletion itself.
    w.DeleteMethod(1);
    EXPECT_EQ(stored("add")["add"], "two");
    EXPECT_FALSE(stored("add").contains("active"));

    // "lastused" takes the stored settings, "blank" the built-in ones.
    w.AddMethod("add");
    // The new Add starts with the text of the one just deleted, taken from the stored settings.
    EXPECT_EQ(w.MethodPanels->Methods().back()->SaveToJSON()["add"], "two");
    Config().MainMethodDefaultConfig = mdcBlank;
    w.AddMethod("add");
    // "two" is still stored at this point, so the empty text shows that the setting is obeyed.
    EXPECT_EQ(w.MethodPanels->Methods().back()->SaveToJSON()["add"], "");

    // The first panel is not the selected one here, since two methods were added after it;
    // clearing has to store its edit all the same.
    SetEdit((*w.MethodPanels)[0], "edtReplace", "three");
    box.Prompts.AnswerMessage(mrYes);
    w.mniClearBatchMethodsClick();
    EXPECT_EQ(box.Prompts.Texts("message").back(), "Clear method list?");
    EXPECT_EQ(w.MethodPanels->Count(), 0);
    EXPECT_EQ(stored("replace")["replace"], "three");
    // The description and the condition from above are still set on this method, so storing on
    // clear has to leave them out too.
    for (const char* key : {"active", "description", "condition"}) EXPECT_FALSE(stored("replace").contains(key));
}

TEST(MethodPanels, TooManyMethodsAreCutAtFiveHundred) {
    TGuiSandbox box;
    StartConfig(box);
    // One more than the limit, the smallest list that brings the message.
    std::vector<std::string> methods(501, R"({"methodname": "replace", "replace": "a"})");
    const std::string file = box.Dir / "many.morv";
    WriteFile(file, MethodFile(methods));
    TMorvMain w;
    box.Prompts.AnswerMessage(mrOK);
    w.LoadMethodList(file, true);
    // Exactly one message for the whole load, not one for each method cut off.
    ASSERT_EQ(box.Prompts.Texts("message").size(), 1u);
    EXPECT_EQ(box.Prompts.Texts("message")[0], "The list contains 501 methods. Only the first 500 will me loaded.");
    EXPECT_EQ(w.MethodPanels->Count(), 500);
    // The last method kept is the one left open: 500 methods, index 499.
    EXPECT_EQ(w.MethodPanels->SelectedIndex(), 499);
    EXPECT_EQ(w.pnlMethodList->layout()->count(), 500);
    EXPECT_EQ(Config().MethodsRecent.front(), file);
    // The label shows the file name without folder and extension.
    EXPECT_EQ(w.lblRenamingMethods->text(), "Renaming methods: many");
}

TEST(MethodPanels, ScriptQuestionOnLoadAndAppend) {
    TGuiSandbox box;
    StartConfig(box);
    const std::string file = box.Dir / "three.morv";
    // The script stands in the middle and is marked active, so the checks can tell whether it was
    // dropped, switched off or kept and whether its neighbours held their order.
    WriteFile(file, MethodFile({R"({"methodname": "replace"})", R"({"methodname": "script", "active": true})",
                                R"({"methodname": "add"})"}));
    TMorvMain w;
    w.AddMethod("trim");
    AnswerLoadScript(box, "rbSkip");
    // The second argument is the place to insert: 0 puts the file's methods before trim, -1
    // further down puts them at the end.
    w.AppendMethodList(file, 0);
    EXPECT_EQ(Kinds(w), (std::vector<std::string>{"replace", "add", "trim"}));
    AnswerLoadScript(box, "rbInactive");
    w.AppendMethodList(file, -1);
    EXPECT_EQ(Kinds(w), (std::vector<std::string>{"replace", "add", "trim", "replace", "script", "add"}));
    // Index 4 is the script: three methods were there before, and it is the second of the three
    // appended. The file says active, so the dialog's choice has won.
    EXPECT_FALSE(w.MethodPanels->Methods()[4]->Active);
    EXPECT_TRUE(Config().MethodsRecent.empty());  // appending names no file
    AnswerLoadScript(box, "rbSkip");
    // Loading replaces the list where appending added to it, and with true it asks about the
    // script again.
    w.LoadMethodList(file, true);
    EXPECT_EQ(Kinds(w), (std::vector<std::string>{"replace", "add"}));
    // The stored list asks nothing.
    w.LoadMethodList(file, false);
    // No answer was queued for this load, so a question would end up in Unexpected below.
    EXPECT_EQ(Kinds(w), (std::vector<std::string>{"replace", "script", "add"}));
    EXPECT_TRUE(box.Prompts.Unexpected.empty()) << (box.Prompts.Unexpected.empty() ? "" : box.Prompts.Unexpected[0]);
}

// A load that fails has to change nothing, so the window is first given methods, rule and mode
// from a good file and then compared with them after each bad one.
TEST(MethodPanels, DamagedFileLeavesMethodsRuleAndModeAsTheyWere) {
    TGuiSandbox box;
    StartConfig(box);
    const std::string good = box.Dir / "good.morv";
    WriteFile(good, MethodFile({R"({"methodname": "replace"})"},
                               R"("batchmode": "copy", "namecollision.rule": "append_number", "namecollision.separator": "_")"));
    TMorvMain w;
    w.LoadMethodList(good, false);
    const TBatchMode mode = w.BatchMode;
    ASSERT_EQ(w.BatchMode, TBatchMode::bmCopy);
    const std::string rule = w.CollisionRule->Id;
    ASSERT_EQ(rule, "append_number");
    // Three kinds of damage: a list whose first method is fine and whose second is a number, so
    // the failure comes after part of it was readable; text that is no JSON; and valid JSON with
    // an array where the object should be.
    for (const std::string& bad : {std::string("{\"methods\": [{\"methodname\": \"replace\"}, 7]}"),
                                   std::string("not json"), std::string("[1, 2]")}) {
        const std::string file = box.Dir / "bad.morv";
        WriteFile(file, bad);
        Config().MethodsRecent = {file};
        box.Prompts.AnswerMessage(mrOK);
        w.Guarded([&] { w.LoadRecentMethodList(file); });
        const auto texts = box.Prompts.Texts("message");
        // back() on an empty vector is undefined, so the loop stops here if no message came.
        ASSERT_FALSE(texts.empty()) << bad;
        EXPECT_EQ(texts.back().rfind("Error\r\r", 0), 0u) << texts.back();
        EXPECT_EQ(Kinds(w), (std::vector<std::string>{"replace"})) << bad;
        EXPECT_EQ(w.BatchMode, mode);
        EXPECT_EQ(w.CollisionRule->Id, rule);
    }
    // A file that cannot be read.
    const std::string locked = box.Dir / "locked.morv";
    WriteFile(locked, MethodFile({R"({"methodname": "add"})"}));
    ::chmod(locked.c_str(), 0);
    // Root reads a file whatever its mode bits say, so mode 0 proves nothing there.
    if (::geteuid() != 0) {
        box.Prompts.AnswerMessage(mrOK);
        w.Guarded([&] { w.LoadRecentMethodList(locked); });
        EXPECT_EQ(box.Prompts.Texts("message").back().rfind("Error\r\r", 0), 0u);
        EXPECT_EQ(Kinds(w), (std::vector<std::string>{"replace"}));
    }
    // A vanished recent file, also under a name that is no UTF-8: message and the entry dropped.
    const std::string odd = box.Dir / "gone\xff.morv";
    // The byte 0xff occurs in no valid UTF-8 text. The message has to carry the path unchanged,
    // byte for byte.
    Config().MethodsRecent = {odd};
    box.Prompts.AnswerMessage(mrOK);
    // Called without Guarded, unlike the damaged files: a missing file is handled by the load
    // itself, with its own message.
    w.LoadRecentMethodList(odd);
    EXPECT_EQ(box.Prompts.Texts("message").back(), "File not found: " + odd);
    EXPECT_TRUE(Config().MethodsRecent.empty());
    const std::string gone = box.Dir / "gone.morv";
    Config().MethodsRecent = {gone, good};
    box.Prompts.AnswerMessage(mrOK);
    w.LoadRecentMethodList(gone);
    EXPECT_EQ(box.Prompts.Texts("message").back(), "File not found: " + gone);
    // Only the missing entry goes; the other recent file stays.
    EXPECT_EQ(Config().MethodsRecent, (std::vector<std::string>{good}));
    EXPECT_TRUE(box.Prompts.Unexpected.empty()) << (box.Prompts.Unexpected.empty() ? "" : box.Prompts.Unexpected[0]);
}

TEST(MethodPanels, SaveKeepsOldFileAndRecentListWhenItFails) {
    TGuiSandbox box;
    StartConfig(box);
    TMorvMain w;
    w.AddMethod("replace");
    // A known entry, so that both an added and a lost path would show.
    Config().MethodsRecent = {"/x/a.morv"};
    // Queues the target and the answer to the error message, then saves. Afterwards the recent
    // list is as before and the window has not taken the target as its own file.
    auto failedSave = [&](const std::string& target) {
        box.Prompts.AnswerSaveFile(target);
        box.Prompts.AnswerMessage(mrOK);
        w.Guarded([&] { w.mniBatchMethodsSaveClick(); });
        const auto texts = box.Prompts.Texts("message");
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back().rfind("Error\r\r", 0), 0u);
        EXPECT_EQ(Config().MethodsRecent, (std::vector<std::string>{"/x/a.morv"}));
        EXPECT_TRUE(w.MethodListFile.empty());
    };
    // A folder that is not there fails for every user.
    failedSave(box.Dir / "missing/list.morv");
    // A read-only folder (not for root, who may write there).
    if (::geteuid() != 0) {
        const std::string ro = box.Dir / "ro";
        std::filesystem::create_directories(ro);
        const std::string target = ro + "/list.morv";
        // The old content is written while the folder still allows it.
        WriteFile(target, "old");
        ::chmod(ro.c_str(), 0555);
        // The folder loses its write bit but list.morv itself does not. The save therefore fails
        // only if it has to create a file in the folder; writing straight into the old file would
        // succeed and lose "old".
        failedSave(target);
        ::chmod(ro.c_str(), 0755);
        EXPECT_EQ(ReadFile(target), "old");
    }
    EXPECT_TRUE(box.Prompts.Unexpected.empty());
}

TEST(MethodPanels, RecentMenuShowsSixThenAll) {
    TGuiSandbox box;
    StartConfig(box);
    TMorvMain w;
    // Seven entries, one more than the short menu shows.
    for (int i = 0; i < 7; ++i) Config().MethodsRecent.push_back("/m/list" + std::to_string(i) + ".morv");
    // Counts only the actions whose data ends in ".morv", which leaves the menu's fixed commands
    // out.
    auto files = [&] {
        int n = 0;
        for (QAction* a : w.findChild<QMenu*>(QStringLiteral("PopupMethodsLoad"))->actions())
            if (a->data().toString().endsWith(".morv")) ++n;
        return n;
    };
    w.mniBatchMethodsLoadMouseDown();
    // Called directly instead of opening the menu; it brings the entries up to date, so it is
    // repeated after each change before counting.
    w.PopupMethodsLoadPopup();
    EXPECT_EQ(files(), 6);
    auto* more = w.findChild<QAction*>(QStringLiteral("mniMethodsListMoreRecent"));
    auto* clear = w.findChild<QAction*>(QStringLiteral("mniMethodsClearRecent"));
    ASSERT_NE(more, nullptr);
    ASSERT_NE(clear, nullptr);
    EXPECT_TRUE(more->isVisible());
    // The command to clear the list stays hidden until the full list is shown.
    EXPECT_FALSE(clear->isVisible());
    w.mniMethodsListMoreRecentClick();
    w.PopupMethodsLoadPopup();
    EXPECT_EQ(files(), 7);
    EXPECT_TRUE(clear->isVisible());
    box.Prompts.AnswerMessage(mrYes);
    w.mniMethodsClearRecentClick();
    EXPECT_TRUE(Config().MethodsRecent.empty());
    w.PopupMethodsLoadPopup();
    EXPECT_EQ(files(), 0);
    // The separator above the recent files.
    EXPECT_FALSE(w.findChild<QMenu*>(QStringLiteral("PopupMethodsLoad"))->actions()[3]->isVisible());
}

// Builds the same three methods twice, once by typing into the frames and once from JSON, and lets
// morvc run both lists on the same files. A frame that passes on a wrong value shows up as a
// different result.
TEST(MethodPanels, FramesBuildWhatMorvcRuns) {
    TGuiSandbox box;
    StartConfig(box);
    const std::string folder = box.Dir / "items";
    std::filesystem::create_directories(folder);
    for (const char* f : {"Holiday photo 01.jpg", "holiday_photo_2.JPG", "notes 7.txt"}) WriteFile(folder + "/" + f, "x");

    // Through the frames, saved by the window.
    TMorvMain w;
    w.AddMethod("replace");
    SetEdit((*w.MethodPanels)[0], "edtReplace", "photo");
    SetEdit((*w.MethodPanels)[0], "edtReplaceWith", "pic");
    w.AddMethod("newcase");
    (*w.MethodPanels)[1]->Frame->findChild<QComboBox*>("cbNewCase")->setCurrentIndex(1);
    w.AddMethod("add");
    SetEdit((*w.MethodPanels)[2], "edtAdd", "_<Name>");
    // Pairs with "position": "0" in the JSON below, as choice 1 of cbNewCase pairs with "upper".
    SetEdit((*w.MethodPanels)[2], "edtIndex", "0");
    const std::string fromWindow = box.Dir / "window.morv";
    box.Prompts.AnswerSaveFile(fromWindow);
    w.mniBatchMethodsSaveClick();
    EXPECT_EQ(Config().MethodsRecent.front(), fromWindow);
    EXPECT_EQ(w.lblRenamingMethods->text(), "Renaming methods: window");

    // The same methods made in code.
    TBatchMethodOwnedList made;
    for (const char* j : {R"({"methodname": "replace", "replace": "photo", "replacewith": "pic"})",
                          R"({"methodname": "newcase", "newcasetype": "upper"})",
                          R"({"methodname": "add", "add": "_<Name>", "position": "0"})"}) {
        const TJSON obj = TJSON::parse(j);
        auto m = CreateBatchMethod(obj["methodname"]);
        m->LoadFromJSON(obj);
        made.push_back(std::move(m));
    }
    // Plain pointers for the save call; made keeps ownership and has to outlive them.
    std::vector<TBatchMethod*> raw;
    for (auto& m : made) raw.push_back(m.get());
    const std::string fromCode = box.Dir / "code.morv";
    TBatchMethodPersist::SaveToFile(fromCode, raw, TNameCollisionRuleFail(), TBatchMode::bmRename, "", true);

    const std::string morvc = std::string(MORV_BIN_DIR) + "/morvc";
    // The quotes keep paths with spaces whole, and stderr is merged in so that a failed run shows
    // its reason. The folder is not refilled between the two runs, so the first must leave the
    // names as they are.
    auto run = [&](const std::string& list) {
        return RunCommand("cd '" + folder + "' && '" + morvc + "' -v -e '" + list + "' -p '" + folder + "' 2>&1");
    };
    const std::string a = run(fromWindow);
    const std::string b = run(fromCode);
    // No source name contains "PIC": it appears only if "photo" became "pic" and was then put in
    // upper case. Without this check two runs that both did nothing would compare equal.
    EXPECT_NE(a.find("PIC"), std::string::npos) << a;
    EXPECT_EQ(morvtest::ResultLines(a), morvtest::ResultLines(b));
}

TEST(MethodPanels, LoadFromTheDialogRemembersTheFolder) {
    TGuiSandbox box;
    StartConfig(box);
    const std::string folder = box.Dir / "lists";
    std::filesystem::create_directories(folder);
    const std::string file = folder + "/one.morv";
    WriteFile(file, MethodFile({R"({"methodname": "swap", "separator": "-"})"}));
    TMorvMain w;
    box.Prompts.AnswerFiles({file});
    w.mniMethodListLoadClick();
    EXPECT_EQ(box.Prompts.Records.back().Title, "Open batch method");
    // The folder comes from the chosen file, not from a setting made beforehand.
    EXPECT_EQ(Config().MainMethodsFolder, folder);
    EXPECT_EQ(Kinds(w), (std::vector<std::string>{"swap"}));
    // The save dialog starts at the list's own file; Overwrite names it.
    box.Prompts.AnswerSaveFile("");
    w.mniBatchMethodsSaveClick();
    EXPECT_EQ(box.Prompts.Records.back().Text, folder);
    auto* overwrite = w.findChild<QAction*>(QStringLiteral("mniMethodListSaveOverwrite"));
    ASSERT_NE(overwrite, nullptr);
    // Text and visibility of the entry are set as the menu pops up, so this has to run before they
    // are looked at.
    w.PopupMethodsSavePopup();
    EXPECT_TRUE(overwrite->isVisible());
    EXPECT_EQ(overwrite->text(), "Overwrite one.morv...");
    box.Prompts.AnswerMessage(mrYes);
    w.mniMethodListSaveOverwriteClick();
    // The separator has gone from the file into the panel and back into the same file.
    EXPECT_EQ(LoadJSONFile(file)["methods"][0]["separator"], "-");
    // Deleting forgets the file.
    w.DeleteMethod(0);
    // The list is empty now, and with no file of its own there is nothing to overwrite.
    w.PopupMethodsSavePopup();
    EXPECT_FALSE(overwrite->isVisible());
    EXPECT_EQ(w.lblRenamingMethods->text(), "Renaming methods");
    EXPECT_TRUE(box.Prompts.Unexpected.empty());
}

// The same cut as with 501 methods, at a size where building a panel for each entry before cutting
// would be far too slow.
TEST(MethodPanels, HundredThousandMethodsGiveTheWarningAndFiveHundred) {
    TGuiSandbox box;
    StartConfig(box);
    std::vector<std::string> methods(100000, R"({"methodname": "trim"})");
    const std::string file = box.Dir / "huge.morv";
    WriteFile(file, MethodFile(methods));
    TMorvMain w;
    box.Prompts.AnswerMessage(mrOK);
    w.LoadMethodList(file, true);
    // at() throws when no message was shown, which fails the test instead of reading past the end.
    EXPECT_EQ(box.Prompts.Texts("message").at(0),
              "The list contains 100000 methods. Only the first 500 will me loaded.");
    EXPECT_EQ(w.MethodPanels->Count(), 500);
}

namespace {

// "old" -> "new" of every item after the window's test run.
std::vector<std::string> WindowResults(TMorvMain& w) {
    // The new names are read from the items, so the run has to come first.
    w.RunBatch(true);
    std::vector<std::string> out;
    for (int i = 0; i < w.CurrentItems->Count(); ++i) {
        const TRenInfo* item = w.CurrentItems->GetItem(i);
        std::string line = "\"" + item->Filename + "\" -> \"";
        item->AppendNewFilename(line);
        out.push_back(line + "\"");
    }
    // Window and console may list the files in different orders; both sides are sorted so that
    // only the names count.
    std::sort(out.begin(), out.end());
    return out;
}

// The same from morvc's result lines.
std::vector<std::string> ConsoleResults(const std::string& output) {
    std::vector<std::string> out;
    std::istringstream in(morvtest::ResultLines(output));
    for (std::string line; std::getline(in, line);) {
        // Looks for a comma, a space and a quoted absolute path. In 'x, "/d/a" -> "b"' the match
        // is at 1, and skipping two characters leaves '"/d/a" -> "b"', the form WindowResults
        // gives. Lines without such a path are dropped.
        const size_t at = line.find(", \"/");
        if (at != std::string::npos) out.push_back(line.substr(at + 2));
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// A new method of every kind, as added from its button, renames alike in the window, in the
// list the window saves when morvc runs it, in the window after loading that list, and as a
// duplicate.
TEST(MethodPanels, NewMethodsOfEveryKindRenameAlikeSavedLoadedAndDuplicated) {
    TGuiSandbox box;
    StartConfig(box);
    // Otherwise a new method could start from settings stored by an earlier window.
    Config().MainMethodDefaultConfig = mdcBlank;
    const std::string folder = box.Dir / "items";
    std::filesystem::create_directories(folder);
    std::vector<std::string> files;
    // Commas, underscores, digits, spaces before the extension and mixed case give methods of
    // different kinds something to change.
    for (const char* f : {"a doe,+john_1_js0.txt", "b_ x.y_ .txt", "c12 Ab.JPG"}) {
        WriteFile(folder + "/" + f, "x");
        files.push_back(folder + "/" + f);
    }
    const std::string morvc = std::string(MORV_BIN_DIR) + "/morvc";
    for (const TBatchMethodKind& kind : BatchMethodKinds()) {
        SCOPED_TRACE(kind.Id);
        const std::string list = box.Dir / (kind.Id + ".morv");
        std::vector<std::string> shown, duplicated;
        {
            TMorvMain w;
            w.AddFilesAndFolders(files, {});
            w.AddMethod(kind.Id);
            shown = WindowResults(w);
            // Saved before the duplicate is made and the original switched off, so the list holds
            // the one active method that gave the names in shown.
            w.SaveMethodList(list, false);
            w.mniDuplicateMethodClick();
            (*w.MethodPanels)[0]->Method->Active = false;  // only the copy works
            // With both active the method would work twice, and an inserting one, for instance,
            // would insert its text twice.
            duplicated = WindowResults(w);
        }
        // Stops empty results from comparing equal all the way down.
        ASSERT_EQ(shown.size(), files.size());
        EXPECT_EQ(duplicated, shown);
        const std::string out =
            RunCommand("cd '" + folder + "' && '" + morvc + "' -v -e '" + list + "' -p '" + folder + "' 2>&1");
        EXPECT_EQ(ConsoleResults(out), shown) << out;
        // A fresh window, so nothing but the file can carry the method over.
        TMorvMain loaded;
        loaded.AddFilesAndFolders(files, {});
        loaded.LoadMethodList(list, false);
        EXPECT_EQ(WindowResults(loaded), shown);
    }
    EXPECT_TRUE(box.Prompts.Unexpected.empty()) << (box.Prompts.Unexpected.empty() ? "" : box.Prompts.Unexpected[0]);
}

// Under the theme the program sets on a bare X server, every method kind's command shows an
// image: its add action (menu and button bar) and its "Change Method to" entry.
TEST(MethodPanels, EveryMethodKindHasAThemeIcon) {
    TGuiSandbox box;
    StartConfig(box);
    // The icon theme belongs to the whole process, so the old values are kept here and put back at
    // the end for the tests that follow.
    const QString theme = QIcon::themeName(), fallback = QIcon::fallbackThemeName();
    const QStringList paths = QIcon::themeSearchPaths();
    QIcon::setThemeSearchPaths(paths + QStringList{QStringLiteral("/usr/share/icons")});
    QIcon::setThemeName(QStringLiteral("breeze"));
    QIcon::setFallbackThemeName(QStringLiteral("breeze"));
    std::vector<std::string> missing;
    size_t kinds = 0;
    {
        // The window is built after the theme is set and is gone again before the theme is
        // restored.
        TMorvMain w;
        auto* popup = w.findChild<QMenu*>(QStringLiteral("AddMethodPopup"));
        auto* addMethod = w.findChild<QMenu*>(QStringLiteral("AddMethod1"));
        auto* changeMenu = w.findChild<QMenu*>(QStringLiteral("Changeto1"));
        // EXPECT and not ASSERT, since an early return would skip restoring the theme; the loop
        // checks the pointers itself.
        EXPECT_TRUE(popup && addMethod && changeMenu);
        for (const TMethodIndexEntry& m : TMethodList::MethodIndex()) {
            if (m.MethodId.empty() || !popup || !addMethod || !changeMenu) continue;
            ++kinds;
            const QString id = ToQ(m.MethodId);
            auto* add = popup->findChild<QAction*>(QStringLiteral("mniAddMethod_") + id);
            auto* button = w.findChild<QPushButton*>(QStringLiteral("btnMethod_") + id);
            // Gaps are collected, so one failing run names every missing image and where it is
            // missing.
            if (!add || add->icon().isNull()) missing.push_back("action " + m.MethodId);
            if (!button || button->icon().isNull()) missing.push_back("button " + m.MethodId);
            // The Add Method menu has to hold the very same action object, not merely one that
            // looks alike.
            if (add && !addMethod->actions().contains(add)) missing.push_back("Add Method " + m.MethodId);
            // Stays false both when no entry carries the id and when the entry has no image.
            bool changeTo = false;
            for (QAction* c : changeMenu->actions())
                if (c->data().toString() == id) changeTo = !c->icon().isNull();
            if (!changeTo) missing.push_back("Change Method to " + m.MethodId);
        }
    }
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(theme);
    QIcon::setFallbackThemeName(fallback);
    // An empty index or a menu not found would leave missing empty too; the count keeps that from
    // passing.
    EXPECT_EQ(kinds, 14u);
    EXPECT_EQ(missing, std::vector<std::string>{});
}
