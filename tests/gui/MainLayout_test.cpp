// The main window's layout, keys, command palette, keyboard shortcuts and settings dialog,
// run in the window as a user meets them, with scripted prompts.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>

#include "BatchList.h"
#include "CSVSettingsU.h"
#include "CommandPalette.h"
#include "GuiHelper.h"
#include "GuiTestUtil.h"
#include "ItemListCommands.h"
#include "JsonUtil.h"
#include "KeyboardShortcutU.h"
#include "MainCommandsU.h"
#include "MainLayoutU.h"
#include "MainU.h"
#include "RenInfo.h"
#include "SettingsU.h"
#include "SidePanelFrames.h"
#include "ItemsViewHelper.h"
#include "WindowRun.h"

using namespace morv;
using morvtest::ReadFile;
using morvtest::RunWindow;
using morvtest::TGuiSandbox;
using morvtest::WriteFile;

namespace {

// Loads from disk on each call, so a test can compare the stored settings at two moments of one
// run, as afterSet and afterDefault do.
TJSON ReadJSON(const std::string& path) { return LoadJSONFile(path); }

// Items for real files in the sandbox.
std::vector<std::string> MakeFiles(TGuiSandbox& box, int n) {
    std::vector<std::string> paths;
    for (int i = 0; i < n; ++i) {
        // The path goes in first, so that back() names the file to write next; n = 3 gives f0.txt,
        // f1.txt and f2.txt in that order.
        paths.push_back(box.Dir.path() + "/f" + std::to_string(i) + ".txt");
        WriteFile(paths.back(), "x");
    }
    return paths;
}

// Copies the texts in the order shown, top line first. A separator comes along as ordinary text,
// such as the "--" below the recent commands.
std::vector<std::string> ListLines(TMorvMain& w) {
    std::vector<std::string> out;
    for (int i = 0; i < w.Commands->lstCommandPalette->count(); ++i)
        out.push_back(w.Commands->lstCommandPalette->item(i)->text().toStdString());
    return out;
}

// Leaves the palette's list open whichever way it gets there. Setting the focus on a box that
// already has it sends no focus event, so when the list is still closed after the events have run,
// the enter handler is called directly.
void OpenPalette(TMorvMain& w) {
    w.activateWindow();
    w.edtCommandPalette->setFocus();
    QApplication::processEvents();
    if (!w.Commands->lstCommandPalette->isVisible()) w.Commands->edtCommandPaletteEnter();
}

// Runs a command by typing its whole caption into the palette and pressing Enter.
void RunFromPalette(TMorvMain& w, const std::string& caption) {
    OpenPalette(w);
    // setText replaces the whole content, so text left from an earlier command cannot mix with
    // this caption.
    w.edtCommandPalette->setText(QString::fromStdString(caption));
    QTest::keyClick(w.edtCommandPalette, Qt::Key_Return);
    // The exit timer closes the palette once the focus has left it.
    QTest::qWait(150);
}

// Returns null when no command bears exactly this name. The palette keeps the command, so look it
// up again after w.Palette has been rebuilt instead of holding on to the pointer.
TCommand* CommandNamed(TMorvMain& w, const std::string& name) {
    for (const auto& c : w.Palette->Commands)
        if (c->Name == name) return c.get();
    return nullptr;
}

// The settings dialog answered by a function that acts on it before OK or Cancel.
void AnswerSettings(TGuiSandbox& box, std::function<void(TSettings&)> act, bool ok) {
    // This only queues the answer; act runs later, when mniSettingsClick opens the dialog. That is
    // why act and ok are captured by value, while whatever act itself refers to must still exist
    // at that time.
    box.Prompts.AnswerModal([act, ok](QDialog& d) {
        // A cast to a reference throws std::bad_cast when another dialog turns up, so a wrong
        // dialog cannot pass for the settings.
        auto& s = dynamic_cast<TSettings&>(d);
        if (act) act(s);
        // A click on the real button takes the same way as a user, including the checks that OK
        // makes before it closes the dialog.
        QTest::mouseClick(ok ? s.btnOK : s.btnCancel, Qt::LeftButton);
        // The button clicked above ends the dialog, so no result is given here, unlike the answers
        // that return mrOK or mrCancel themselves.
        return mrNone;
    });
}

}  // namespace

// ---- Command palette ---------------------------------------------------------------------

TEST(CommandPaletteBox, TypedLettersListTheMatchingCommands) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    std::vector<std::string> rmun, xq;
    // currentRow gives -1 for no selection, so -2 marks a value that was not read at all.
    int selectedXq = -2;
    // The lambda only collects values; the checks follow once the window is gone. An ASSERT inside
    // it would leave just the lambda and not the test, and the widgets may not be touched after
    // the run.
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  OpenPalette(w);
                  // The four letters stand in the expected caption in this order but not side by
                  // side: r and m come from Remove, u and n from unmarked. A plain substring
                  // search would miss it.
                  QTest::keyClicks(w.edtCommandPalette, "rmun");
                  rmun = ListLines(w);
                  w.edtCommandPalette->clear();
                  QTest::keyClicks(w.edtCommandPalette, "xq");
                  xq = ListLines(w);
                  // With no line in the list there must be no current row either, or Enter would
                  // have something to act on.
                  selectedXq = w.Commands->lstCommandPalette->currentRow();
              }),
              0);
    EXPECT_NE(std::find(rmun.begin(), rmun.end(), "List > Remove special > Remove unmarked items"), rmun.end());
    EXPECT_TRUE(xq.empty());
    EXPECT_EQ(selectedXq, -1);
    EXPECT_TRUE(box.Prompts.Unexpected.empty());
}

TEST(CommandPaletteBox, SixCommandsLeaveTheFiveNewestInTheSettings) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    // Six different commands, one more than the settings keep, so that the oldest has to fall out.
    const std::vector<std::string> run = {"List > Mark all",   "List > Mark none",      "List > Select all",
                                          "List > Select none", "List > Inverse marks", "List > Unmark selected"};
    std::vector<std::string> firstLines;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  // The order matters: each run puts its command at the front of the recent ones,
                  // so run[0] ends up as the oldest.
                  for (const std::string& c : run) RunFromPalette(w, c);
                  OpenPalette(w);
                  firstLines = ListLines(w);
              }),
              0);
    // Newest first: run[5] down to run[1], with run[0] pushed out by the sixth command.
    const std::vector<std::string> newest = {run[5], run[4], run[3], run[2], run[1]};
    EXPECT_EQ(ReadJSON(box.ConfigFile())["commandpalette.recent"].get<std::vector<std::string>>(), newest);
    // Stops the test before begin() + 5 and firstLines[5] could reach past the end of a shorter
    // list.
    ASSERT_GE(firstLines.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(firstLines.begin(), firstLines.begin() + 5), newest);
    // The separator parts the five recent commands from the lines after them, and also shows that
    // no sixth recent one is listed.
    EXPECT_EQ(firstLines[5], "--");
    EXPECT_TRUE(box.Prompts.Unexpected.empty());
}

TEST(CommandPaletteBox, UpFromTheFirstLineSelectsNothingAndEnterDoesNothing) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    // Both values start as the opposite of what is expected, so the checks fail if the lambda does
    // not set them.
    int row = 0;
    bool recent = true;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  OpenPalette(w);
                  QTest::keyClicks(w.edtCommandPalette, "mark all");
                  // Typing has left the first match selected, row 0. Up goes one before it, to -1,
                  // and does not wrap round to the last line.
                  QTest::keyClick(w.edtCommandPalette, Qt::Key_Up);
                  row = w.Commands->lstCommandPalette->currentRow();
                  QTest::keyClick(w.edtCommandPalette, Qt::Key_Return);
                  // A command run from the palette is remembered in Recent, so an empty list shows
                  // that Enter ran nothing.
                  recent = !w.Palette->Recent.empty();
              }),
              0);
    EXPECT_EQ(row, -1);
    EXPECT_FALSE(recent);
}

// ---- Keys ----------------------------------------------------------------------------------

TEST(MainWindowKeys, OneKeyPressRunsTheCommandOnce) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    int clicks = 0;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  // Counts the button's clicks instead of looking at what a batch does. A key
                  // handled both by a shortcut and by a key handler would give 2 here.
                  QObject::connect(w.btnStartBatch, &QPushButton::clicked, [&clicks] { ++clicks; });
                  w.activateWindow();
                  w.lstItems->setFocus();
                  // F9 is the key of "Start batch", as the export test further down also expects
                  // in its CSV.
                  QTest::keyClick(w.lstItems, Qt::Key_F9);
              }),
              0);
    EXPECT_EQ(clicks, 1);
}

TEST(MainWindowKeys, AListCommandRunsOnlyWhileTheListHasTheFocus) {
    TGuiSandbox box;
    // A stored code is the key's own code plus 0x4000 for Ctrl and 0x2000 for Shift. Here 16384 +
    // 68, the code of D, makes 16452.
    box.WriteChosenConfig("\"keyboard.shortcuts\": {\"List > Mark all\": 16452}");  // Ctrl+D
    int afterEdit = -1, afterList = -1;
    const auto files = MakeFiles(box, 3);
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  w.AddItems(files, 0);
                  // Clears the marks first, so that a count of 0 means Mark all did not run and 3
                  // means it marked the three files.
                  for (int i = 0; i < w.CurrentItems->Count(); ++i) w.CurrentItems->Items()[i]->Checked = false;
                  w.activateWindow();
                  // A disabled widget cannot take the focus, so the edit has to be enabled before
                  // setFocus.
                  w.edtOutputFolder->setEnabled(true);
                  w.edtOutputFolder->setFocus();
                  QTest::keyClick(w.edtOutputFolder, Qt::Key_D, Qt::ControlModifier);
                  // Read before the focus moves on, since the second key press changes the same
                  // marks.
                  afterEdit = w.CurrentItems->CheckedCount();
                  w.lstItems->setFocus();
                  QTest::keyClick(w.lstItems, Qt::Key_D, Qt::ControlModifier);
                  afterList = w.CurrentItems->CheckedCount();
              }),
              0);
    EXPECT_EQ(afterEdit, 0);
    EXPECT_EQ(afterList, 3);
}

// A list command's key shows in the compact list menu, but works only in the list: not while
// the menu's button has the focus, and once (not twice) in the list.
TEST(MainWindowKeys, AListCommandKeyIsNotRunByTheCompactMenuButton) {
    TGuiSandbox box;
    // 117 is F6 without a modifier, one above the 116 of F5. The supercompact sizing brings up the
    // small menu whose button gets the focus below.
    box.WriteChosenConfig("\"main.menu.sizing\": \"supercompact\", \"keyboard.shortcuts\": {\"List > Mark all\": 117}");
    const auto files = MakeFiles(box, 3);
    int onButton = -1, inList = -1, runs = 0;
    QString shown;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  w.AddItems(files, 0);
                  // The compact list menu holds the list menu's action for this test.
                  QAction* markAll = w.ListCommands()->Action("mniMarkAll");
                  // addAction shares the action rather than copying it: both menus hold one
                  // object, which stays with its first owner. Its shortcut is thereby attached to
                  // a second widget, the case this test is about.
                  w.Layout->PopupSmallMenuList->addAction(markAll);
                  // Counts each trigger of the action, wherever it comes from.
                  QObject::connect(markAll, &QAction::triggered, [&runs] { ++runs; });
                  shown = markAll->shortcut().toString();
                  for (int i = 0; i < w.CurrentItems->Count(); ++i) w.CurrentItems->Items()[i]->Checked = false;
                  w.activateWindow();
                  w.Layout->tbSmallMenuList->setFocus();
                  QTest::keyClick(w.Layout->tbSmallMenuList, Qt::Key_F6);
                  // Taken before the list gets the key, to keep the two presses apart.
                  onButton = w.CurrentItems->CheckedCount();
                  w.lstItems->setFocus();
                  QTest::keyClick(w.lstItems, Qt::Key_F6);
                  inList = w.CurrentItems->CheckedCount();
              }),
              0);
    EXPECT_EQ(shown, QStringLiteral("F6"));
    EXPECT_EQ(onButton, 0);
    EXPECT_EQ(inList, 3);
    // The marks alone cannot tell one run from two, as marking everything twice also leaves 3;
    // only this counter can.
    EXPECT_EQ(runs, 1);
}

TEST(MainWindowKeys, F1OpensTheHelpOfTheFocusedControlShiftF1Nothing) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  // Gives the list a known keyword, so that the page looked for below does not
                  // depend on the one set by the window.
                  TAppGuiHelper::SetHelpKeyword(*w.lstItems, "itemlist");
                  w.activateWindow();
                  w.lstItems->setFocus();
                  // Shift+F1 comes first. If it opened a page too, OpenedUrls would hold two
                  // entries and the size check would fail.
                  QTest::keyClick(w.lstItems, Qt::Key_F1, Qt::ShiftModifier);
                  QTest::keyClick(w.lstItems, Qt::Key_F1);
              }),
              0);
    // The exact count covers both keys, and it also guards the access to the first element.
    ASSERT_EQ(box.Prompts.OpenedUrls.size(), 1u);
    EXPECT_NE(box.Prompts.OpenedUrls[0].find("/user_guide/v4/itemlist"), std::string::npos);
}

// ---- Keyboard shortcut dialog ----------------------------------------------------------------

TEST(KeyboardShortcutDialog, KeyComesFromTheKeyModifiersFromTheBoxes) {
    TGuiSandbox box;
    TfrmKeyboardShortcut d(nullptr);
    d.show();
    // Code 0 means no key and no modifiers, so each part of the test begins from a blank dialog.
    d.SetShortcut(0);
    d.chkCtrl->setChecked(true);
    QTest::keyClick(d.edtKey, Qt::Key_F5);
    // The ticked Ctrl box adds 0x4000 to the plain key: 16384 + 116 = 16500.
    EXPECT_EQ(d.Shortcut, 16500);
    d.chkCtrl->setChecked(false);
    d.SetShortcut(0);
    // Ctrl is held down while the key is pressed, but its box is off. The expected 116 shows that
    // only the boxes decide on modifiers.
    QTest::keyClick(d.edtKey, Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(d.Shortcut, 116);
    EXPECT_EQ(d.edtKey->text(), "F5");
    QTest::mouseClick(d.chkShift, Qt::LeftButton);
    // Changing a box updates Shortcut at once, without a new key press: 8192 + 116 = 8308.
    EXPECT_EQ(d.Shortcut, 0x2000 | 116);
    QTest::mouseClick(d.btnClear, Qt::LeftButton);
    EXPECT_EQ(d.Shortcut, 0);
    EXPECT_FALSE(d.chkShift->isChecked());
    EXPECT_EQ(d.edtKey->text(), "");
    // 120 is F9, four above the 116 of F5. The default is set by hand here because no command
    // stands behind the dialog.
    d.DefaultShortcut = 120;
    QTest::mouseClick(d.btnDefault, Qt::LeftButton);
    EXPECT_EQ(d.edtKey->text(), "F9");
    // isVisibleTo asks whether the box would show with its dialog, so the answer does not depend
    // on the dialog being on the screen.
    EXPECT_FALSE(d.chkOption->isVisibleTo(&d));
    // Esc cancels instead of becoming the key.
    QTest::keyClick(d.edtKey, Qt::Key_Escape);
    EXPECT_EQ(d.result(), QDialog::Rejected);
    // Cancelling does not put the old code back into Shortcut: it stays at the 120 that the
    // Default button gave. Callers must look at the result before they use the field.
    EXPECT_EQ(d.Shortcut, 120);
}

TEST(KeyboardShortcuts, SettingsOkStoresTheCodeAndDefaultRemovesIt) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    const std::string name = "List > Mark all";
    // Queues an answer within an answer: the settings dialog selects the command's row and
    // double-clicks it, which opens the shortcut dialog, and act works on that one. The act
    // parameter is captured by value because edit has returned long before either dialog opens.
    auto edit = [&](std::function<void(TfrmKeyboardShortcut&)> act) {
        AnswerSettings(box, [&, act](TSettings& s) {
            // Finds the row by its caption in column 0, as the order of the commands in the tree
            // is not fixed by this test.
            for (int i = 0; i < s.lstCommandPalette->topLevelItemCount(); ++i)
                if (s.lstCommandPalette->topLevelItem(i)->text(0).toStdString() == name)
                    s.lstCommandPalette->setCurrentItem(s.lstCommandPalette->topLevelItem(i));
            // The inner answer must be queued before the double-click, because that call does not
            // return until the shortcut dialog has closed.
            box.Prompts.AnswerModal([act](QDialog& d) {
                act(dynamic_cast<TfrmKeyboardShortcut&>(d));
                return mrOK;
            });
            // Works on the current item, so the row has to be selected first.
            s.lstCommandPaletteDblClick();
        }, true);
    };
    TJSON afterSet, afterDefault;
    std::string row;
    // The list menu's item (the command's action) shows the key the dialog gave.
    QString menuKey, menuKeyAfterDefault;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  edit([](TfrmKeyboardShortcut& d) {
                      d.chkCtrl->setChecked(true);
                      QTest::keyClick(d.edtKey, Qt::Key_F5);
                  });
                  // Returns only after the dialog has closed, so the file read next already holds
                  // what OK stored.
                  w.mniSettingsClick();
                  afterSet = ReadJSON(box.ConfigFile());
                  // A missing command gives an empty text, which fails the check against "16500"
                  // instead of reading through a null pointer.
                  row = CommandNamed(w, name) ? std::to_string(CommandNamed(w, name)->Shortcut) : "";
                  menuKey = w.ListCommands()->Action("mniMarkAll")->shortcut().toString();
                  // The second dialog starts from the stored 16500, so Default has something to
                  // take away.
                  edit([](TfrmKeyboardShortcut& d) { QTest::mouseClick(d.btnDefault, Qt::LeftButton); });
                  w.mniSettingsClick();
                  afterDefault = ReadJSON(box.ConfigFile());
                  menuKeyAfterDefault = w.ListCommands()->Action("mniMarkAll")->shortcut().toString();
              }),
              0);
    // The code is stored as a number, 16384 + 116 for Ctrl+F5, under the command's full caption.
    EXPECT_EQ(afterSet["keyboard.shortcuts"][name], 16500);
    EXPECT_EQ(row, "16500");
    EXPECT_EQ(menuKey, QStringLiteral("Ctrl+F5"));
    // An empty text, because Mark all has no key by default; the action must lose Ctrl+F5 without
    // a restart.
    EXPECT_EQ(menuKeyAfterDefault, QString());
    // A key equal to the default leaves no entry behind, rather than one holding 0.
    EXPECT_FALSE(afterDefault["keyboard.shortcuts"].contains(name));
    // The text after << is evaluated only when the check fails, and then Unexpected has a first
    // element to show.
    EXPECT_TRUE(box.Prompts.Unexpected.empty()) << box.Prompts.Unexpected[0];
}

TEST(KeyboardShortcuts, ExportWritesTheCsvBytes) {
    TGuiSandbox box;
    // The format is fixed here because the test compares exact text: a semicolon between the
    // fields, double quotes around values and a header line.
    box.WriteChosenConfig("\"csvsettings.separator\": \";\", \"csvsettings.quote\": \"\\\"\", "
                          "\"csvsettings.header\": true, \"csvsettings.encoding\": 0");
    const std::string out = box.Dir.path() + "/keys.csv";
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  // The auto-test toggle of the options group.
                  auto* toggle = new QToolButton(w.pnlMenuOptions);
                  // The name and the text must be in place before the palette is built again.
                  toggle->setObjectName(QStringLiteral("AutoRefresh"));
                  toggle->setText(QStringLiteral("Auto test"));
                  // Rebuilds the palette with the button in place. Pointers to commands of the
                  // former palette must not be used after this.
                  w.Palette = w.Commands->BuildPalette();
                  AnswerSettings(box, [&](TSettings& s) {
                      // Taken by reference so that the new key lands in the dialog's own row; a
                      // copy would leave the export unchanged.
                      for (TCommandCopy& r : s.Rows)
                          if (r.Command->Name == "Options > Toggle auto test") r.Shortcut = 0x77;  // F8
                      // The file name and the OK for the export's dialog are both queued before
                      // the click, since the whole export runs inside it.
                      box.Prompts.AnswerSaveFile(out);
                      box.Prompts.AnswerModal([](QDialog&) { return mrOK; });
                      QTest::mouseClick(s.btnCommandPaletteExport, Qt::LeftButton);
                  }, false);
                  w.mniSettingsClick();
              }),
              0);
    const std::string csv = ReadFile(out);
    // rfind with position 0 looks only at the very start, so this says that the text begins with
    // the header line.
    EXPECT_EQ(csv.rfind("Command;Shortcut\r\n", 0), 0u);
    // The line breaks on both sides pin the whole line. F8 was set in the open dialog only, so the
    // export writes the rows being edited and not the stored keys.
    EXPECT_NE(csv.find("\r\n\"Options > Toggle auto test\";F8\r\n"), std::string::npos);
    // The key of a command that nobody changed is exported too.
    EXPECT_NE(csv.find("\r\n\"Start batch\";F9\r\n"), std::string::npos);
    EXPECT_TRUE(box.Prompts.Unexpected.empty()) << box.Prompts.Unexpected[0];
    // Cancelled: the shortcut was never stored.
    EXPECT_FALSE(ReadJSON(box.ConfigFile()).contains("keyboard.shortcuts"));
}

TEST(KeyboardShortcuts, UnwritableExportFileIsNamed) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    // The folder "missing" is not created, so the file cannot be opened for writing.
    const std::string out = box.Dir.path() + "/missing/keys.csv";
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  AnswerSettings(box, [&](TSettings& s) {
                      box.Prompts.AnswerSaveFile(out);
                      box.Prompts.AnswerModal([](QDialog&) { return mrOK; });
                      // Stands ready for the error message, which comes up while the click below
                      // is still running.
                      box.Prompts.AnswerMessage(mrOK);
                      QTest::mouseClick(s.btnCommandPaletteExport, Qt::LeftButton);
                  }, false);
                  w.mniSettingsClick();
              }),
              0);
    const auto messages = box.Prompts.Texts("message");
    ASSERT_EQ(messages.size(), 1u);
    // The message has to name the full path, so that the user can see which file failed.
    EXPECT_NE(messages[0].find(out), std::string::npos);
}

// ---- Settings dialog -----------------------------------------------------------------------

TEST(SettingsDialog, InvalidWordSeparatorsKeepTheDialogOpenAndTheFileUnchanged) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    // The file's whole text is compared, so even a rewritten order or an added key would count as
    // a change.
    std::string before, after;
    bool stayedOpen = false;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  before = ReadFile(box.ConfigFile());
                  // AnswerSettings does not fit here: OK is expected to leave the dialog open, so
                  // this answer has to look at it afterwards and close it itself.
                  box.Prompts.AnswerModal([&](QDialog& d) {
                      auto& s = dynamic_cast<TSettings&>(d);
                      // A space, a dot and the letter é, whose UTF-8 form is the two bytes C3 A9.
                      s.edtWordSeparator->setText(QString::fromUtf8(" .\xC3\xA9"));
                      box.Prompts.AnswerMessage(mrOK);
                      QTest::mouseClick(s.btnOK, Qt::LeftButton);
                      // Read right after the click; once the answer below is given the dialog is
                      // closed in either case.
                      stayedOpen = s.isVisible();
                      // Ends the dialog that OK has refused to close, since the run would
                      // otherwise not go on.
                      return mrCancel;
                  });
                  w.mniSettingsClick();
                  after = ReadFile(box.ConfigFile());
              }),
              0);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(after, before);
    EXPECT_EQ(box.Prompts.Texts("message"), std::vector<std::string>{"Word separator list has invalid characters"});
}

TEST(SettingsDialog, DefaultThenCancelChangesNothing) {
    TGuiSandbox box;
    // Both settings differ from their defaults, so that the Default button has something to change
    // and a wrong store would show in the file.
    box.WriteChosenConfig("\"main.list.grid\": true, \"rename.replacechar\": \"_\"");
    std::string before, after;
    bool gridShownAfterDefault = true;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  before = ReadFile(box.ConfigFile());
                  AnswerSettings(box, [&](TSettings& s) {
                      // The Default button asks for confirmation first; the answer has to be
                      // waiting before the click.
                      box.Prompts.AnswerMessage(mrYes);
                      QTest::mouseClick(s.btnSetDefault, Qt::LeftButton);
                      // Read while the dialog is still open: it shows that the defaults have
                      // reached the controls.
                      gridShownAfterDefault = s.chkShowGrid->isChecked();
                  }, false);
                  w.mniSettingsClick();
                  after = ReadFile(box.ConfigFile());
              }),
              0);
    EXPECT_FALSE(gridShownAfterDefault);
    // Default fills only the controls. It takes OK to store them, so Cancel leaves the file as it
    // was, byte for byte.
    EXPECT_EQ(after, before);
}

TEST(SettingsDialog, AskIsStoredAs100AndShownAgain) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    QString shownAgain;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  // Index 5 is the entry "Ask". Its stored value is 100 and not the index, unlike
                  // index 2, which the table test further down expects as 2.
                  AnswerSettings(box, [](TSettings& s) { s.cbAddFilesAtEnd->setCurrentIndex(5); }, true);
                  w.mniSettingsClick();
                  // The second dialog has to turn the stored 100 back into the entry; used as an
                  // index it would point past the six entries reached here.
                  AnswerSettings(box, [&](TSettings& s) { shownAgain = s.cbAddFilesAtEnd->currentText(); }, false);
                  w.mniSettingsClick();
              }),
              0);
    EXPECT_EQ(ReadJSON(box.ConfigFile())["main.addfilesafterbatch"], 100);
    EXPECT_EQ(shownAgain, "Ask");
}

// Every tab: a control changed, then OK stores its key; the same change cancelled stores nothing.
TEST(SettingsDialog, EveryTabStoresOnOkAndNothingOnCancel) {
    struct Row {
        // Names the row in failure messages and nothing else: "cbPanelPositionPreview", for one,
        // stands for an element of an array.
        const char* control;
        std::function<void(TSettings&)> change;
        const char* key;
        // Kept as JSON so that the type counts as well. Usage statistics, for example, are stored
        // as the text "true", while the other switches are real booleans.
        TJSON value;
    };
    // A new row must move its control away from the value it has in the plain configuration, or OK
    // would prove nothing. Value is what the file holds and may differ from what was entered:
    // ".TXT;.xml" is stored in lower case, and the combo boxes store words or numbers in place of
    // their index.
    const std::vector<Row> rows = {
        {"cbLanguage", [](TSettings& s) { s.cbLanguage->setCurrentIndex(s.cbLanguage->findData("de")); }, "language",
         "de"},
        {"chkShowGrid", [](TSettings& s) { s.chkShowGrid->setChecked(true); }, "main.list.grid", true},
        {"chkShowHelpGettingStarted", [](TSettings& s) { s.chkShowHelpGettingStarted->setChecked(false); },
         "main.helpgettingstarted", false},
        {"mniCheckForUpdatesAtStart", [](TSettings& s) { s.mniCheckForUpdatesAtStart->setChecked(false); },
         "main.checkforupdates", false},
        {"chkUsageStatistics", [](TSettings& s) { s.chkUsageStatistics->setChecked(true); }, "program.analytics",
         "true"},
        {"chkShowMethodButtonBar", [](TSettings& s) { s.chkShowMethodButtonBar->setChecked(false); },
         "main.methodquickadd", false},
        {"chkStartButtonLeft", [](TSettings& s) { s.chkStartButtonLeft->setChecked(true); }, "main.startbuttonleft",
         true},
        {"chkDragDropSort", [](TSettings& s) { s.chkDragDropSort->setChecked(false); }, "main.dragdrop.sort", false},
        {"cbMenuPosition", [](TSettings& s) { s.cbMenuPosition->setCurrentIndex(1); }, "main.menu.position", "top"},
        {"cbMenuSizing", [](TSettings& s) { s.cbMenuSizing->setCurrentIndex(2); }, "main.menu.sizing", "normal"},
        {"chkMenuGroupNames", [](TSettings& s) { s.chkMenuGroupNames->setChecked(false); }, "main.menu.groupnames",
         false},
        {"cbColorMode", [](TSettings& s) { s.cbColorMode->setCurrentIndex(1); }, "colormode", "dark"},
        {"chkGridStripes", [](TSettings& s) { s.chkGridStripes->setChecked(true); }, "main.list.stripes", true},
        {"cbMethodDescription", [](TSettings& s) { s.cbMethodDescription->setCurrentIndex(2); },
         "main.methoddescription", "never"},
        {"cbDefaultMethodConfiguration", [](TSettings& s) { s.cbDefaultMethodConfiguration->setCurrentIndex(1); },
         "main.methoddefaultconfig", "blank"},
        {"cbPanelPositionPreview", [](TSettings& s) { s.cbPanelPosition[2]->setCurrentIndex(1); },
         "main.panellocation.preview", "right"},
        {"edtWordSeparator", [](TSettings& s) { s.edtWordSeparator->setText(" _"); }, "rename.wordseparator", " _"},
        {"edtReplaceWith", [](TSettings& s) { s.edtReplaceWith->setText("_"); }, "rename.replacechar", "_"},
        {"chkDisableReplaceWith", [](TSettings& s) { s.chkDisableReplaceWith->setChecked(true); },
         "rename.replacechar.disabled", true},
        {"cbAddFilesAtEnd", [](TSettings& s) { s.cbAddFilesAtEnd->setCurrentIndex(2); }, "main.addfilesafterbatch", 2},
        {"chkCheckedAffectsIncNr", [](TSettings& s) { s.chkCheckedAffectsIncNr->setChecked(true); },
         "rename.incnr.skipunchecked", true},
        {"chkUseZeroPadding", [](TSettings& s) { s.chkUseZeroPadding->setChecked(false); },
         "rename.incnr.zeropadding", false},
        {"edtTitleCaseExceptions", [](TSettings& s) { s.edtTitleCaseExceptions->setText("of;the"); },
         "rename.titlecaseexceptions", "of;the"},
        {"edtItemLimit", [](TSettings& s) { s.edtItemLimit->setText("12000"); }, "main.list.limit", 12000},
        {"chkSkipPreRenaming", [](TSettings& s) { s.chkSkipPreRenaming->setChecked(true); }, "main.skipprerenaming",
         true},
        {"chkExtensionChangeWarning", [](TSettings& s) { s.chkExtensionChangeWarning->setChecked(false); },
         "main.extensionchangewarning", false},
        {"chkPreserveTimestamps", [](TSettings& s) { s.chkPreserveTimestamps->setChecked(true); },
         "rename.preservetimestamps", true},
        {"cbEXIFFieldForImageDate", [](TSettings& s) { s.cbEXIFFieldForImageDate->setCurrentIndex(4); },
         "image.datefield", "modifydate"},
        {"chkDontAnalyzeImage", [](TSettings& s) { s.chkDontAnalyzeImage->setChecked(true); }, "image.dontanalyze",
         true},
        {"chkDontAnalyzeMusic", [](TSettings& s) { s.chkDontAnalyzeMusic->setChecked(true); }, "music.dontanalyze",
         true},
        {"chkDontAnalyzeVideo", [](TSettings& s) { s.chkDontAnalyzeVideo->setChecked(true); }, "video.dontanalyze",
         true},
        {"chkDontAnalyzeDocument", [](TSettings& s) { s.chkDontAnalyzeDocument->setChecked(true); },
         "document.dontanalyze", true},
        {"edtGpsPopulationMinimum", [](TSettings& s) { s.edtGpsPopulationMinimum->setText("5000"); },
         "image.gps.population.min", 5000},
        {"udTabIndentSize", [](TSettings& s) { s.udTabIndentSize->setValue(4); }, "script.editor.tabsize", 4},
        {"chkScrollPastEndOfLine", [](TSettings& s) { s.chkScrollPastEndOfLine->setChecked(false); },
         "script.editor.scrollpasteol", false},
        {"udEditorFontSize", [](TSettings& s) { s.udEditorFontSize->setValue(14); }, "script.editor.fontsize", 14},
        {"chkCodeSuggestions", [](TSettings& s) { s.chkCodeSuggestions->setChecked(false); },
         "script.editor.suggestions", false},
        {"edtScriptReadFileExtensions", [](TSettings& s) { s.edtScriptReadFileExtensions->setText(".TXT;.xml"); },
         "script.read_file_extensions", ".txt;.xml"},
        {"chkScriptAskBeforeLoad", [](TSettings& s) { s.chkScriptAskBeforeLoad->setChecked(false); },
         "script.load.ask", false},
        {"chkScriptStrictMode", [](TSettings& s) { s.chkScriptStrictMode->setChecked(true); }, "script.strict", true},
    };
    for (const Row& row : rows) {
        // A fresh sandbox for each row keeps a setting stored by one row from changing the
        // starting point of the next.
        TGuiSandbox box;
        box.WriteChosenConfig();
        std::string afterCancel, before;
        TJSON afterOk;
        ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                      before = ReadFile(box.ConfigFile());
                      // Cancel comes before OK, because the file must still be in its first state
                      // when it is compared with before.
                      AnswerSettings(box, row.change, false);
                      w.mniSettingsClick();
                      afterCancel = ReadFile(box.ConfigFile());
                      // Makes the same change once more, since the cancelled dialog has kept
                      // nothing of it.
                      AnswerSettings(box, row.change, true);
                      // The language and colour-mode notes.
                      if (std::string(row.key) == "language" || std::string(row.key) == "colormode")
                          box.Prompts.AnswerMessage(mrOK);
                      w.mniSettingsClick();
                      afterOk = ReadJSON(box.ConfigFile());
                  }),
                  0)
            << row.control;
        // The control's name is streamed because all rows share these lines; without it a failure
        // would not tell which row broke.
        EXPECT_EQ(afterCancel, before) << row.control;
        EXPECT_EQ(afterOk[row.key], row.value) << row.control;
        EXPECT_TRUE(box.Prompts.Unexpected.empty()) << row.control << ": " << box.Prompts.Unexpected[0];
    }
}

TEST(SettingsDialog, MachineWideUpdateChoiceDisablesTheBoxAndKeepsTheSetting) {
    TGuiSandbox box;
    // The machine-wide choice says no while the user's own setting on the next line says yes, so
    // the two can be told apart.
    box.WriteGlobalSettings("[globalsettings]\ncheckforupdates=false\n");
    box.WriteChosenConfig("\"main.checkforupdates\": true");
    bool enabled = true, checked = true;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  AnswerSettings(box, [&](TSettings& s) {
                      // Read before the box is changed below, as this is the state the dialog
                      // opened with.
                      enabled = s.mniCheckForUpdatesAtStart->isEnabled();
                      checked = s.mniCheckForUpdatesAtStart->isChecked();
                      s.mniCheckForUpdatesAtStart->setChecked(true);
                  }, true);
                  w.mniSettingsClick();
              }),
              0);
    EXPECT_FALSE(enabled);
    // The box shows the machine-wide choice and not the user's stored true.
    EXPECT_FALSE(checked);
    // The user's own setting outlasts an OK, so it can count again once the machine-wide choice is
    // gone.
    EXPECT_EQ(ReadJSON(box.ConfigFile())["main.checkforupdates"], true);
}

TEST(SettingsDialog, SuperCompactDisablesGroupNames) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    bool before = false, after = true;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  AnswerSettings(box, [&](TSettings& s) {
                      before = s.chkMenuGroupNames->isEnabled();
                      // Index 0 is supercompact. The next line reads the other box without any OK
                      // in between, so the dialog must react to the selection itself.
                      s.cbMenuSizing->setCurrentIndex(0);
                      after = s.chkMenuGroupNames->isEnabled();
                  }, true);
                  w.mniSettingsClick();
              }),
              0);
    EXPECT_TRUE(before);
    EXPECT_FALSE(after);
    const TJSON j = ReadJSON(box.ConfigFile());
    EXPECT_EQ(j["main.menu.sizing"], "supercompact");
    // A second key keeps the sizing that was in force before, which is what the small menu's
    // expand button needs to go back to.
    EXPECT_EQ(j["main.menu.sizing2"], "compact");
}

TEST(SettingsDialog, ProgramFolderChoiceCopiesTheDataFolder) {
    TGuiSandbox box;
    // location=0 stands for the personal folder and location=1 for the program folder, as the
    // check on the rewritten file shows.
    box.WriteGlobalSettings("[globalsettings]\nlocation=0\n");
    box.WriteChosenConfig();
    // A file in a subfolder, so that copying only the top level of the data folder would be
    // noticed.
    WriteFile(box.DataFolder() + "UndoLists/1.json", "{}");
    bool radiosShown = false;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  AnswerSettings(box, [&](TSettings& s) {
                      // isHidden looks at the button's own state. isVisible would also be false
                      // when the button merely sits on a tab that is not in front.
                      radiosShown = !s.rbProgramFolder->isHidden();
                      s.rbProgramFolder->setChecked(true);
                      // Queued here but used later: the question comes up when OK is clicked,
                      // after this function has returned.
                      box.Prompts.AnswerMessage(mrYes);
                  }, true);
                  w.mniSettingsClick();
              }),
              0);
    EXPECT_TRUE(radiosShown);
    EXPECT_NE(ReadFile(box.Program + "globalsettings").find("location=1"), std::string::npos);
    // The content is compared and not just the presence of the file, so an empty copy would fail.
    EXPECT_EQ(ReadFile(box.Program + "MorvData/UndoLists/1.json"), "{}");
    EXPECT_TRUE(morvtest::Exists(box.Program + "MorvData/config.json"));
    EXPECT_TRUE(box.Prompts.Unexpected.empty()) << box.Prompts.Unexpected[0];
}

TEST(SettingsDialog, WithoutGlobalSettingsTheFolderChoiceIsHidden) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    bool shown = true;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  // No global settings are written in this test, in contrast to the one before,
                  // and that alone should hide the choice.
                  AnswerSettings(box, [&](TSettings& s) { shown = !s.rbPersonalFolder->isHidden(); }, false);
                  w.mniSettingsClick();
              }),
              0);
    EXPECT_FALSE(shown);
}

TEST(SettingsDialog, ShellIntegrationIsRegisteredInProcess) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    // Each flag starts as the opposite of its expected value, so a step that does not run cannot
    // pass.
    bool before = true, after = false, menuBefore = true, menuAfter = false, menuRemoved = true;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  AnswerSettings(box, [&](TSettings& s) {
                      before = s.chkMorvFileAssociation->isChecked();
                      menuBefore = s.chkExplorerContextMenu->isChecked();
                      s.chkMorvFileAssociation->setChecked(true);
                      s.chkExplorerContextMenu->setChecked(true);
                  }, true);
                  w.mniSettingsClick();
                  // A newly opened dialog reads the state again, so ticked boxes here mean that
                  // the first OK really registered both.
                  AnswerSettings(box, [&](TSettings& s) {
                      after = s.chkMorvFileAssociation->isChecked();
                      menuAfter = s.chkExplorerContextMenu->isChecked();
                      // Only the context menu is taken back; the file association stays ticked and
                      // must survive this second OK.
                      s.chkExplorerContextMenu->setChecked(false);
                  }, true);
                  w.mniSettingsClick();
                  // Asks the configuration directly, which saves opening a third dialog just to
                  // read the box.
                  menuRemoved = !Config().IsContextMenuRegistered();
              }),
              0);
    EXPECT_FALSE(before);
    EXPECT_TRUE(after);
    EXPECT_FALSE(menuBefore);
    EXPECT_TRUE(menuAfter);
    EXPECT_TRUE(menuRemoved);
    // The file type's description is still there after the second dialog, since only the menu was
    // unticked.
    EXPECT_TRUE(morvtest::Exists(box.Data + "/mime/packages/morvane-morv.xml"));
    EXPECT_TRUE(box.Prompts.Unexpected.empty()) << box.Prompts.Unexpected[0];
}

// ---- Layout --------------------------------------------------------------------------------

TEST(MainLayout, PlanPutsOnlyExactRightOnTheRight) {
    // The five positions are those of methods, file information, preview, folder and watch, and
    // their indexes 0 to 4 are used for the panel buttons too.
    const TSidePanelPlan all = PlanSidePanels({"right", "right", "right", "right", "right"}, false, false);
    EXPECT_FALSE(all.LeftVisible);
    EXPECT_FALSE(all.LeftButtons);
    EXPECT_TRUE(all.RightVisible);
    // The text lists the left panels' indexes, a colon, then the right ones. With nothing on the
    // left it begins with the colon.
    EXPECT_EQ(all.LayoutText, ":0,1,2,3,4");
    // Only the lower-case "right" at index 1 counts. "Right", "RIGHT", "left" and the empty text
    // all go to the left, which gives "0,2,3,4:1".
    const TSidePanelPlan mixed = PlanSidePanels({"Right", "right", "left", "", "RIGHT"}, false, true);
    EXPECT_EQ(mixed.LayoutText, "0,2,3,4:1");
    // The last flag collapses the right side: its buttons stay, so that it can be opened again,
    // while the panel itself is hidden.
    EXPECT_TRUE(mixed.RightButtons);
    EXPECT_FALSE(mixed.RightVisible);
}

TEST(MainLayout, AllPanelsRightHideTheLeftColumn) {
    TGuiSandbox box;
    box.WriteChosenConfig(
        "\"main.panellocation.methods\": \"right\", \"main.panellocation.fileinfo\": \"right\", "
        "\"main.panellocation.preview\": \"right\", \"main.panellocation.folder\": \"right\", "
        "\"main.panellocation.watch\": \"right\"");
    bool left = true, leftButtons = true, right = false, methodsShown = false;
    std::vector<int> buttonOrder;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  left = w.pnlLeft->isVisible();
                  leftButtons = w.pnlLeftButtons->isVisible();
                  right = w.pnlRight->isVisible();
                  // The parent is checked as well, because a visible methods panel could still be
                  // sitting in the left column.
                  methodsShown = w.pnlMethods->isVisible() && w.pnlMethods->parentWidget() == w.pnlRight;
                  // Records each button's height in the column, or -1 for a hidden one, so one
                  // list serves for both visibility and order.
                  for (QToolButton* b : w.RightPanelButtons) buttonOrder.push_back(b->isVisible() ? b->y() : -1);
              }),
              0);
    EXPECT_FALSE(left);
    EXPECT_FALSE(leftButtons);
    EXPECT_TRUE(right);
    EXPECT_TRUE(methodsShown);
    ASSERT_EQ(buttonOrder.size(), 5u);
    for (size_t i = 0; i < 5; ++i) EXPECT_GE(buttonOrder[i], 0);
    // Growing y values mean that the buttons stand from top to bottom in the order of their
    // indexes.
    EXPECT_TRUE(std::is_sorted(buttonOrder.begin(), buttonOrder.end()));
}

TEST(MainLayout, CapitalRightStaysLeftAndTheShownButtonCollapsesItsSide) {
    TGuiSandbox box;
    box.WriteChosenConfig("\"main.panellocation.preview\": \"Right\"");
    bool previewLeft = false, collapsedHidden = false, reopened = false;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  // Index 2 is the preview. With a capital letter the setting does not count as
                  // right, so both the panel and its button must be on the left.
                  previewLeft = w.PreviewPanel->parentWidget() == w.pnlLeft && w.LeftPanelButtons[2]->isVisible();
                  QTest::mouseClick(w.LeftPanelButtons[0], Qt::LeftButton);  // the shown panel
                  collapsedHidden = !w.pnlLeft->isVisible() && w.pnlLeftButtons->isVisible();
                  // Clicking another button while the side is collapsed opens it with that panel,
                  // not with the one shown before.
                  QTest::mouseClick(w.LeftPanelButtons[2], Qt::LeftButton);
                  reopened = w.pnlLeft->isVisible() && w.PreviewPanel->isVisible() && !w.pnlMethods->isVisible();
                  // A third click, now on the shown panel's own button, collapses the side again,
                  // so that the stored value is that of the last state.
                  QTest::mouseClick(w.LeftPanelButtons[2], Qt::LeftButton);
              }),
              0);
    EXPECT_TRUE(previewLeft);
    EXPECT_TRUE(collapsedHidden);
    EXPECT_TRUE(reopened);
    EXPECT_EQ(ReadJSON(box.ConfigFile())["main.leftpanel.collapsed"], true);
}

TEST(MainLayout, PanelPositionMenuMovesAPanel) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    bool moved = false;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  // Called directly because the menu is not really popped up here, so its entries
                  // are prepared before one is triggered.
                  w.Layout->PopupUIPopup();
                  // Index 3 is the folder panel, in this menu as well as in the two button lists
                  // below.
                  QMenu* folders = w.Layout->mniPanelPositions->actions()[3]->menu();
                  folders->actions()[1]->trigger();  // Right
                  // The button has to move along with its panel, and the right side, which held
                  // nothing before, must open.
                  moved = w.pnlFolderPanel->parentWidget() == w.pnlRight && w.RightPanelButtons[3]->isVisible() &&
                          !w.LeftPanelButtons[3]->isVisible() && w.pnlRight->isVisible();
              }),
              0);
    EXPECT_TRUE(moved);
    EXPECT_EQ(ReadJSON(box.ConfigFile())["main.panellocation.folder"], "right");
}

TEST(MainLayout, SizingRoundTripsAndSuperCompactExpandsToTheLastSizing) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    int compact = 0, normal = 0, again = 0, twice = 0;
    bool small = false, expandedToCompact = false;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  compact = w.btnAddFiles->minimumHeight();
                  w.Layout->mniMenuSizingNormal->trigger();
                  normal = w.btnAddFiles->minimumHeight();
                  w.Layout->mniMenuSizingCompact->trigger();
                  again = w.btnAddFiles->minimumHeight();
                  // Choosing the sizing already in force must change nothing; a height worked out
                  // from the current one would shrink further than 27 here.
                  w.Layout->mniMenuSizingCompact->trigger();
                  twice = w.btnAddFiles->minimumHeight();
                  // Collapsing switches to supercompact, where the small menu takes the place of
                  // the full groups.
                  QTest::mouseClick(w.Layout->imgSmallMenuCollapse, Qt::LeftButton);
                  small = w.Layout->pnlSmallMenu->isVisible() && !w.pnlMenuAdd->isVisible();
                  QTest::mouseClick(w.Layout->imgSmallMenuExpand, Qt::LeftButton);
                  // Compact was chosen last before collapsing, so expanding must return to it and
                  // not to normal, which was also used in this run.
                  expandedToCompact = Config().MainMenuSizing == "compact" && w.pnlMenuAdd->isVisible();
              }),
              0);
    EXPECT_EQ(normal, 30);
    EXPECT_EQ(compact, 27);
    EXPECT_EQ(again, 27);
    EXPECT_EQ(twice, 27);
    EXPECT_TRUE(small);
    EXPECT_TRUE(expandedToCompact);
}

// Beside the side panels, at the window's first width and a little less, every group and
// the help button are in view without scrolling.
TEST(MainLayout, ToolbarFitsBesideThePanelsAtTheDefaultWidth) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    std::vector<std::string> problems;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  QScrollArea* scroll = w.Layout->pnlListMenuScrollBox;
                  QToolButton* help = w.Commands->btnHelp;
                  for (int width : {1200, 1180}) {
                      w.resize(width, 760);
                      // The resize takes effect through the event loop; measuring without this
                      // would read positions from the width before.
                      QApplication::processEvents();
                      const QWidget* view = scroll->viewport();
                      // Maps the help button's right edge into the viewport's coordinates, because
                      // the button lies in nested widgets and its own x counts from its parent.
                      const int right = help->mapTo(view, QPoint(help->width(), 0)).x();
                      // Four things make a width fail: the toolbar is not in the list area, there
                      // is something to scroll, the button is hidden, or it ends beyond the view.
                      // The last is checked on its own, since a clipped button need not bring a
                      // scroll range.
                      if (w.pnlMenu->parentWidget() != w.Panel3 || scroll->horizontalScrollBar()->maximum() != 0 ||
                          !help->isVisible() || right > view->width())
                          problems.push_back(std::to_string(width) + ": help ends at " + std::to_string(right) +
                                             " of " + std::to_string(view->width()));
                  }
              }),
              0);
    // Compares with an empty list instead of testing empty(), so that a failure prints the widths
    // and measures collected.
    EXPECT_EQ(problems, std::vector<std::string>{});
}

namespace {

// The visible controls of the list header row (the item-mode buttons one by one) that lie
// over another or outside the row, as "name/name" or "name".
std::vector<std::string> HeaderRowOverlaps(TMorvMain& w) {
    QWidget* row = w.pnlListMenu;
    std::vector<std::pair<std::string, QRect>> shown;
    // Direct children only: a part nested in a control lies over it by nature and would be
    // reported as an overlap.
    for (QWidget* c : row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!c->isVisible()) continue;
        if (c->objectName() == QLatin1String("pnlItemModes")) {
            // The container's own rectangle is left out and its buttons are judged instead. Their
            // positions count from the container, hence the mapping into the row's coordinates.
            for (QWidget* b : c->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (b->isVisible())
                    shown.emplace_back(b->objectName().toStdString(), QRect(b->mapTo(row, QPoint(0, 0)), b->size()));
            continue;
        }
        shown.emplace_back(c->objectName().toStdString(), c->geometry());
    }
    std::vector<std::string> faults;
    // Compares each pair once, with j starting behind i, so no control meets itself and no pair is
    // reported twice.
    for (size_t i = 0; i < shown.size(); ++i) {
        if (!row->rect().contains(shown[i].second)) faults.push_back(shown[i].first);
        // Controls that only touch do not count: one at x 0 with width 10 covers 0 to 9, so a
        // neighbour starting at 10 shares no pixel with it.
        for (size_t j = i + 1; j < shown.size(); ++j)
            if (shown[i].second.intersects(shown[j].second)) faults.push_back(shown[i].first + "/" + shown[j].first);
    }
    return faults;
}

}  // namespace

// With side panels left and right at the first window size the list header's controls
// share the room of the centre column, with the palette closed and open.
TEST(MainLayout, ListHeaderControlsDoNotOverlapBetweenTwoPanels) {
    TGuiSandbox box;
    // One panel on the right is enough to open that side too, which leaves the least room for the
    // centre column.
    box.WriteChosenConfig("\"main.panellocation.fileinfo\": \"right\"");
    std::vector<std::string> closed, open;
    bool bothSides = false;
    int centre = 0;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  w.resize(1200, 780);
                  QApplication::processEvents();
                  bothSides = w.pnlLeft->isVisible() && w.pnlRight->isVisible();
                  centre = w.pnlListMenu->width();
                  closed = HeaderRowOverlaps(w);
                  OpenPalette(w);
                  // The open palette needs its own round of layout before the rectangles are taken
                  // again.
                  QApplication::processEvents();
                  open = HeaderRowOverlaps(w);
              }),
              0);
    EXPECT_TRUE(bothSides);
    // Guards the point of the test: in a wide centre column the controls would fit anyway, and the
    // two empty lists would say little.
    EXPECT_LT(centre, 500);
    EXPECT_EQ(closed, std::vector<std::string>{});
    EXPECT_EQ(open, std::vector<std::string>{});
}

TEST(MainLayout, MenuPositionTopMovesTheToolbarOutOfTheListArea) {
    TGuiSandbox box;
    box.WriteChosenConfig("\"main.menu.position\": \"top\"");
    bool top = false, list = false;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  // The toolbar's parent tells where it is: the central widget for the top, Panel3
                  // for the list area.
                  top = w.pnlMenu->parentWidget() == w.centralWidget();
                  // The change is made from the menu in the running window, so the toolbar has to
                  // move to its new parent without a restart.
                  w.Layout->mniMenuPositionList->trigger();
                  list = w.pnlMenu->parentWidget() == w.Panel3;
              }),
              0);
    EXPECT_TRUE(top);
    EXPECT_TRUE(list);
}

// ---- Tools ---------------------------------------------------------------------------------

TEST(MainCommands, MetadataWriterTakesAtMost10000Items) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    int opened = 0;
    // MetadataBatchDialog() gives access to a replaceable function, kept here so that it can be
    // put back after the test.
    const auto realDialog = MetadataBatchDialog();
    // Records only how many items would be opened. No dialog comes up, so none has to be answered
    // for the full list.
    MetadataBatchDialog() = [&opened](TMorvMain&, TBatchList& items) { opened = items.Count(); };
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  box.Prompts.AnswerMessage(mrOK);
                  w.Commands->mniMetadataClick();  // empty list
                  for (int i = 0; i < 10000; ++i) {
                      // The items are put straight into the list with made-up paths, which saves
                      // creating 10000 files on the disk.
                      w.CurrentItems->Items().push_back(new TRenInfo("/x/f" + std::to_string(i), true));
                  }
                  // Exactly 10000 items must still be accepted, so no answer to a message is
                  // queued for this call.
                  w.Commands->mniMetadataClick();
                  // One item more, the 10001st, crosses the limit.
                  w.CurrentItems->Items().push_back(new TRenInfo(std::string("/x/extra"), true));
                  box.Prompts.AnswerMessage(mrOK);
                  w.Commands->mniMetadataClick();
              }),
              0);
    // The function outlives this test while the lambda refers to the local variable opened, so the
    // real one has to come back.
    MetadataBatchDialog() = realDialog;
    // Still 10000 after the third call: had the dialog been reached with the extra item, this
    // would be 10001.
    EXPECT_EQ(opened, 10000);
    const auto messages = box.Prompts.Texts("message");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "List is empty");
    EXPECT_EQ(messages[1], "This functionality has a maximum capacity of 10000 items");
}

TEST(MainCommands, MetadataOpensTheBatchWriterOverTheItems) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    const auto files = MakeFiles(box, 2);
    // Tells three outcomes apart: -1 when no dialog opened, 0 for a wrong one and 1 for the
    // expected one.
    int rows = -1;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  w.AddItems(files, 0);
                  box.Prompts.AnswerModal([&rows](QDialog& d) {
                      rows = d.objectName() == "MetaDataBatchForm" ? 1 : 0;  // its own notes are its unit's
                      return mrCancel;
                  });
                  QTest::mouseClick(w.Commands->mnimetadata, Qt::LeftButton);
              }),
              0);
    EXPECT_EQ(rows, 1);
}

TEST(MainCommands, GpsValuesAndCommandLineOpenTheirWindows) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    std::vector<std::string> opened;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  // One answer for each of the two commands below. Both append to the same list,
                  // so its order is the order of opening.
                  for (int i = 0; i < 2; ++i)
                      box.Prompts.AnswerModal([&opened](QDialog& d) {
                          opened.push_back(d.objectName().toStdString());
                          return mrCancel;
                      });
                  w.Commands->mniGPSValues->trigger();
                  w.Commands->mnicommandlineconfig->trigger();
              }),
              0);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_NE(opened[0].find("GPS"), std::string::npos);
    EXPECT_NE(opened[1].find("CommandLine"), std::string::npos);
    EXPECT_TRUE(box.Prompts.Unexpected.empty()) << box.Prompts.Unexpected[0];
}

TEST(MainCommands, HelpMenuOpensTheUserGuideAndTheForum) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    std::vector<std::string> tools;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  // Only commands that exist are collected, so the size of 9 checked later means
                  // that none of the nine captions is missing.
                  for (const char* n : {"Tools > Undo batch", "Tools > Metadata", "Tools > GPS Values",
                                        "Tools > Command line configuration", "Help > About", "Show > Preview",
                                        "Start batch", "Options > Toggle auto test", "Options > Toggle pair renaming"})
                      if (CommandNamed(w, n)) tools.push_back(n);
                  w.Commands->mniUserGuide->trigger();
                  w.Commands->mniForum->trigger();
              }),
              0);
    EXPECT_EQ(tools.size(), 9u);
    // Exactly one page for each of the two menu items, in the order they were triggered; the
    // indexes below rely on it.
    ASSERT_EQ(box.Prompts.OpenedUrls.size(), 2u);
    EXPECT_NE(box.Prompts.OpenedUrls[0].find("/user_guide/v4/gettingstarted?"), std::string::npos);
    EXPECT_NE(box.Prompts.OpenedUrls[0].find("&utm_content=getting-started-button"), std::string::npos);
    EXPECT_NE(box.Prompts.OpenedUrls[1].find("/forum_show?"), std::string::npos);
}

TEST(MainWindowKeys, CtrlPOpensThePalette) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    bool focused = false, listShown = false, restingAfter = false;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  w.activateWindow();
                  w.lstItems->setFocus();
                  QTest::keyClick(w.lstItems, Qt::Key_P, Qt::ControlModifier);
                  focused = w.edtCommandPalette->hasFocus();
                  // An open but empty list would be of no use, so the count is checked along with
                  // the visibility.
                  listShown = w.Commands->lstCommandPalette->isVisible() && w.Commands->lstCommandPalette->count() > 0;
                  QTest::keyClick(w.edtCommandPalette, Qt::Key_Escape);
                  // Escape does not close the list at once; the palette's exit timer needs this
                  // time.
                  QTest::qWait(150);
                  // At rest the list is closed, the focus is back where it was before Ctrl+P, and
                  // the box shows its key as a hint again.
                  restingAfter = !w.Commands->lstCommandPalette->isVisible() && w.lstItems->hasFocus() &&
                                 w.edtCommandPalette->placeholderText() == "Ctrl+P";
              }),
              0);
    EXPECT_TRUE(focused);
    EXPECT_TRUE(listShown);
    EXPECT_TRUE(restingAfter);
}

TEST(SettingsDialog, ACopyIntoAFolderInsideItsSourceIsRefused) {
    TGuiSandbox box;
    // The program folder lies inside the personal data folder.
    const std::string program = box.DataFolder() + "prog/";
    std::filesystem::create_directories(program);
    // Set before the window starts, so that the whole run sees this program folder instead of the
    // sandbox's usual one.
    SetProgramFolderOverride(program);
    // Written by hand because the global settings are read from the overridden program folder
    // here.
    WriteFile(program + "globalsettings", "[globalsettings]\nlocation=0\n");
    box.WriteChosenConfig();
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  AnswerSettings(box, [&](TSettings& s) {
                      s.rbProgramFolder->setChecked(true);
                      // The refusal is a plain message answered with OK, whereas the copy that is
                      // carried out asks a question answered with Yes.
                      box.Prompts.AnswerMessage(mrOK);
                  }, true);
                  w.mniSettingsClick();
              }),
              0);
    const auto messages = box.Prompts.Texts("message");
    ASSERT_EQ(messages.size(), 1u);
    // The target, prog/MorvData/ in the data folder, lies inside the folder to be copied, so a
    // copy would have to take in its own output.
    EXPECT_NE(messages[0].find(program + "MorvData/"), std::string::npos);
    // The switch to location=1 must not be stored either, or the next start would look for
    // settings in a folder that was not filled.
    EXPECT_NE(ReadFile(program + "globalsettings").find("location=0"), std::string::npos);
    EXPECT_FALSE(morvtest::Exists(program + "MorvData/config.json"));
}

TEST(MainLayout, StartButtonLeftAndTheMethodButtonBarFollowTheSettings) {
    TGuiSandbox box;
    box.WriteChosenConfig("\"main.startbuttonleft\": true, \"main.methodquickadd\": false");
    bool startLeft = false, barHidden = false, barBack = false;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  // The start button belongs left of the batch mode box, so the order of their x
                  // positions is enough and no pixel value is needed.
                  startLeft = w.btnStartBatch->x() < w.cbBatchMode->x();
                  barHidden = !w.pnlMethodsAdd->isVisible();
                  // The menu item reverses the state given by the configuration, so the bar comes
                  // back and the new choice is stored.
                  w.Layout->mniShowMethodButtonBar->trigger();
                  barBack = w.pnlMethodsAdd->isVisible();
              }),
              0);
    EXPECT_TRUE(startLeft);
    EXPECT_TRUE(barHidden);
    EXPECT_TRUE(barBack);
    EXPECT_EQ(ReadJSON(box.ConfigFile())["main.methodquickadd"], true);
}

TEST(SettingsDialog, HelpOpensThePageOfTheShownTab) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  AnswerSettings(box, [](TSettings& s) { QTest::mouseClick(s.imgHelp, Qt::LeftButton); }, false);
                  w.mniSettingsClick();
              }),
              0);
    ASSERT_EQ(box.Prompts.OpenedUrls.size(), 1u);
    // The dialog has been opened without changing the tab, so the page is that of the tab shown
    // first.
    EXPECT_NE(box.Prompts.OpenedUrls[0].find("/user_guide/v4/settings_program"), std::string::npos);
}

namespace {

// A preview frame that counts the items it was shown.
class TCountingFrame : public TfrmItemPreview {
public:
    using TfrmItemPreview::TfrmItemPreview;
    // Does not call the base class, so nothing is loaded or drawn and the test sees the calls
    // alone.
    void ShowItem(TRenInfo* item) override {
        ++Shown;
        Last = item;
    }
    int Shown = 0;
    // Points at an item of the window's list without owning it; the test only compares the
    // address.
    TRenInfo* Last = nullptr;
};

}  // namespace

TEST(MainCommands, PreviewFollowsTheCurrentItemOnceAfterItStops) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    const auto files = MakeFiles(box, 4);
    int byButton = -1, whileMoving = -1, afterStop = -1;
    bool lastIsCurrent = false;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  // The window's own frame goes first, and the pointer is given its replacement
                  // before events can run. A deleted widget takes itself out of its layout.
                  delete w.ItemPreviewFrame;
                  auto* frame = new TCountingFrame(w.PreviewPanel);
                  w.PreviewPanel->layout()->addWidget(frame);
                  w.ItemPreviewFrame = frame;
                  w.AddItems(files, 0);
                  // Lets updates started by adding the items run out, so that they cannot be
                  // counted later.
                  QTest::qWait(350);
                  QTest::mouseClick(w.LeftPanelButtons[2], Qt::LeftButton);
                  // The click shows the current item at once. A total of 1 also means that nothing
                  // was shown while the preview panel was hidden.
                  byButton = frame->Shown;
                  w.activateWindow();
                  w.lstItems->setFocus();
                  // Sets a known starting row, so that the two Down keys really move the current
                  // item.
                  w.lstItems->setCurrentIndex(w.lstItems->model()->index(0, 1));
                  QTest::keyClick(w.lstItems, Qt::Key_Down);
                  QTest::keyClick(w.lstItems, Qt::Key_Down);
                  // Read without running the timers in between: the moves so far must not have
                  // added to the count.
                  whileMoving = frame->Shown;
                  // Longer than the delay of the preview's update, which the last move has started
                  // anew.
                  QTest::qWait(350);
                  afterStop = frame->Shown;
                  // The first test keeps two null pointers from counting as a match.
                  lastIsCurrent = frame->Last && frame->Last == w.CurrentView()->GetCurrentItem();
              }),
              0);
    EXPECT_EQ(byButton, 1);
    EXPECT_EQ(whileMoving, 1);
    // One more than before: the three moves together led to a single update, for the item at which
    // they stopped.
    EXPECT_EQ(afterStop, 2);
    EXPECT_TRUE(lastIsCurrent);
}

// The compact menus hold the menus' own actions: the compact Tools menu runs the tools
// menu's items, and what becomes of one of them (hidden, disabled, renamed) shows in both.
TEST(MainLayoutMenus, CompactMenusHoldTheSameCommands) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    bool sameTools = false, hidden = false, disabled = false;
    QString caption;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  const QList<QAction*> tools = w.Commands->PopupToolsMore->actions();
                  QMenu* compact = w.Layout->PopupSmallMenuTools;
                  // all_of is true for an empty list, so that case is ruled out first. Separators
                  // are skipped because they are no commands and each menu may have its own.
                  sameTools = !tools.isEmpty() && std::all_of(tools.begin(), tools.end(), [&](QAction* a) {
                      return a->isSeparator() || compact->actions().contains(a);
                  });
                  // The three changes are made on the tools menu's own actions and read back
                  // through the compact menu below.
                  w.Commands->mniGPSValues->setVisible(false);
                  w.Commands->mnicommandlineconfig->setEnabled(false);
                  w.Commands->mnicommandlineconfig->setText(QStringLiteral("Command line"));
                  // Sends the signal that comes before a menu opens, so the compact menu can bring
                  // itself up to date without being popped up.
                  emit compact->aboutToShow();
                  for (QAction* a : compact->actions()) {
                      // Looked up by name in the compact menu itself. If the action were missing
                      // there, hidden would stay false and the check would fail.
                      if (a->objectName() == QLatin1String("mniGPSValues")) hidden = !a->isVisible();
                      if (a->objectName() == QLatin1String("mnicommandlineconfig")) {
                          disabled = !a->isEnabled();
                          caption = a->text();
                      }
                  }
              }),
              0);
    EXPECT_TRUE(sameTools);
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(disabled);
    EXPECT_EQ(caption, QStringLiteral("Command line"));
    EXPECT_TRUE(box.Prompts.Unexpected.empty());
}
