// Commands of the running main window as a user reaches them: the list-mode buttons, the
// list menu's "Remove" and "Load List...", their palette commands and keys in both views,
// and the folder dialogs' start folder and placement.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileSystemModel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <filesystem>

#include "AddDirU.h"
#include "BatchList.h"
#include "BatchMethodCondition.h"
#include "BatchMethodConditionU.h"
#include "CommandPalette.h"
#include "GuiHelper.h"
#include "GuiTestUtil.h"
#include "ItemListCommands.h"
#include "ItemsThumbnailGridHelper.h"
#include "ItemsViewHelper.h"
#include "MainU.h"
#include "RenInfo.h"
#include "WindowRun.h"
#include "uConfig.h"

using namespace morv;
using morvtest::RunWindow;
using morvtest::TGuiSandbox;
using morvtest::WriteFile;

namespace {

// Keys and focus act on the active window, so a test calls this before it sends any. It then waits
// up to 100 times 10 ms for the window to become idle and goes on without an error if it does not.
void Activate(TMorvMain& w) {
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    for (int i = 0; i < 100 && !w.IsIdle(); ++i) QTest::qWait(10);
}

// Returns the full paths in the order of the names, so a test can pick one by index.
std::vector<std::string> MakeFiles(const std::string& folder, const std::vector<std::string>& names) {
    std::vector<std::string> out;
    for (const std::string& n : names) {
        WriteFile(folder + "/" + n, "x");
        out.push_back(folder + "/" + n);
    }
    return out;
}

// Searches by object name, through submenus too, and gives null when there is no such action, so
// callers check the result before using it.
QAction* ListMenuAction(TMorvMain& w, const char* name) {
    return w.PopupList->findChild<QAction*>(QString::fromLatin1(name));
}

}  // namespace

// The list header's two buttons switch between the file and the folder list, each kept as it
// was; the palette has them under fixed names; folder mode with copying is refused.
TEST(WindowCommands, ModeButtonsSwitchBetweenTheKeptLists) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    const std::string dir = box.Dir / "d";
    const std::vector<std::string> files = MakeFiles(dir, {"a.txt", "b.txt"});
    std::filesystem::create_directories(dir + "/sub");
    box.Prompts.AnswerMessage(mrOK);  // the refused switch
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  Activate(w);
                  // An ASSERT that fails inside the callback leaves only the lambda; the checks
                  // after RunWindow still run.
                  ASSERT_NE(w.btnFileMode, nullptr);
                  ASSERT_NE(w.btnFolderMode, nullptr);
                  EXPECT_TRUE(w.btnFileMode->isVisible());
                  EXPECT_TRUE(w.btnFolderMode->isVisible());
                  EXPECT_TRUE(w.pnlListMenu->isAncestorOf(w.btnFileMode));
                  EXPECT_EQ(w.btnFileMode->text().toStdString(), "Rename Files");
                  EXPECT_EQ(w.btnFolderMode->text().toStdString(), "Rename Folders");
                  EXPECT_TRUE(w.btnFileMode->isChecked());
                  // Two files here and one folder further down: the different counts tell later
                  // which of the two lists is current.
                  w.AddFilesAndFolders(files, {});

                  QTest::mouseClick(w.btnFolderMode, Qt::LeftButton);
                  EXPECT_FALSE(w.FileMode);
                  // CurrentItems points at one of two lists that both stay alive, so switching
                  // changes the pointer and copies no items.
                  EXPECT_EQ(w.CurrentItems, w.FolderItems.get());
                  EXPECT_TRUE(w.btnFolderMode->isChecked());
                  EXPECT_FALSE(w.btnFileMode->isChecked());
                  w.AddItems({dir + "/sub"}, 0);

                  TCommand* toFiles = w.Palette->FindByCaption("List > Files");
                  ASSERT_NE(toFiles, nullptr);
                  toFiles->Execute();
                  EXPECT_TRUE(w.FileMode);
                  // Still two files after the visit to the folder list, so the file list was kept
                  // and not built anew.
                  EXPECT_EQ(w.CurrentItems->Count(), 2);
                  EXPECT_TRUE(w.btnFileMode->isChecked());
                  ASSERT_NE(w.Palette->FindByCaption("List > Folders"), nullptr);
                  w.Palette->FindByCaption("List > Folders")->Execute();
                  EXPECT_EQ(w.CurrentItems->Count(), 1);
                  // Back to files before copying is chosen, as the refusal is about leaving file
                  // mode.
                  w.btnFileMode->click();

                  // Copying is for files only: the folder button does not stay pressed.
                  w.cbBatchMode->setCurrentIndex(w.cbBatchMode->findData(static_cast<int>(TBatchMode::bmCopy)));
                  EXPECT_EQ(w.btnFolderMode->text().toStdString(), "Copy Folders");
                  // A checkable button changes its own state before its click handler runs. The
                  // handler that refuses the switch therefore has to set both buttons back, or the
                  // folder button would look pressed in file mode.
                  QTest::mouseClick(w.btnFolderMode, Qt::LeftButton);
                  EXPECT_TRUE(w.FileMode);
                  EXPECT_TRUE(w.btnFileMode->isChecked());
                  EXPECT_FALSE(w.btnFolderMode->isChecked());
              }),
              0);
    // Exactly one message, so the permitted switches before the refused one asked nothing.
    EXPECT_EQ(box.Prompts.Texts("message"),
              std::vector<std::string>{"The selected batch mode is not supported for use with folders."});
}

// "Remove" (Delete) and "Load List..." are in the list menu, the toolbar and the palette;
// Remove's key can be bound anew and then works in either view.
TEST(WindowCommands, RemoveAndLoadListAreReachableAndRemoveCanBeRebound) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    const std::string dir = box.Dir / "d";
    const std::vector<std::string> files = MakeFiles(dir, {"a.txt", "b.txt", "c.txt"});
    // A plain text list with one full path per line; c.txt is left out so that it can be added by
    // hand later.
    const std::string list = box.Dir / "list.txt";
    WriteFile(list, dir + "/a.txt\n" + dir + "/b.txt\n");
    box.Prompts.AnswerFiles({list});
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  Activate(w);
                  QAction* remove = ListMenuAction(w, "Remove1");
                  QAction* load = ListMenuAction(w, "LoadList1");
                  ASSERT_NE(remove, nullptr);
                  ASSERT_NE(load, nullptr);
                  // The caption is the command's own; the menu shows the key beside it.
                  EXPECT_EQ(remove->text().toStdString(), "Remove");
                  // The key belongs to the action's shortcut and not to its caption, which has to
                  // stay the bare "Remove" even after rebinding.
                  EXPECT_EQ(remove->shortcut().toString().toStdString(), "Del");
                  EXPECT_EQ(load->text().toStdString(), "Load List...");
                  // The toolbar's Import button offers it too.
                  auto* importLoad = w.findChild<QAction*>(QStringLiteral("mniLoadList"));
                  ASSERT_NE(importLoad, nullptr);
                  ASSERT_NE(w.mniImport->menu(), nullptr);
                  EXPECT_TRUE(w.mniImport->menu()->actions().contains(importLoad));

                  TCommand* removeCommand = w.Palette->FindByCaption("List > Remove");
                  ASSERT_NE(removeCommand, nullptr);
                  // The palette holds keys as plain numbers, 0x2E for Del here and 119 for F8
                  // below, while the menu action holds a Qt key sequence. Both sides have to agree
                  // after each change.
                  EXPECT_EQ(removeCommand->Shortcut, 0x2E);
                  TCommand* loadCommand = w.Palette->FindByCaption("Import > Load List");
                  ASSERT_NE(loadCommand, nullptr);
                  // Opens the file dialog, which the prepared answer fills with list.txt, so its
                  // two paths arrive in the list.
                  loadCommand->Execute();
                  EXPECT_EQ(w.CurrentItems->Count(), 2);
                  // Brings the list to three, so that each of the two removals below leaves a
                  // count of its own: 2, then 1.
                  w.AddFilesAndFolders({files[2]}, {});
                  ASSERT_EQ(w.CurrentItems->Count(), 3);

                  // Delete in the list removes the selection.
                  w.lstItems->setFocus();
                  w.lstItems->selectRow(0);
                  QTest::keyClick(w.lstItems, Qt::Key_Delete);
                  EXPECT_EQ(w.CurrentItems->Count(), 2);

                  // Bound to F8, in the thumbnail grid.
                  std::optional<TJSON> keys = TJSON::parse(R"({"List > Remove": 119})");
                  w.Palette->ApplyShortcuts(keys);
                  EXPECT_EQ(remove->text().toStdString(), "Remove");
                  EXPECT_EQ(remove->shortcut().toString().toStdString(), "F8");
                  w.ListCommands()->mniThumbnailsGridClick();
                  // The grid has to be the current view before the key is sent, otherwise the
                  // removal could still come from the list. The cast brings both pointers to the
                  // same type for the comparison.
                  ASSERT_EQ(w.CurrentView(), static_cast<TItemsViewHelper*>(w.ThumbnailView()));
                  w.grdItemThumbnails->setFocus();
                  // The grid gets a selection of its own here: one item goes and one is left.
                  w.ThumbnailView()->SelectOnly(0);
                  QTest::keyClick(w.grdItemThumbnails, Qt::Key_F8);
                  EXPECT_EQ(w.CurrentItems->Count(), 1);
              }),
              0);
    // The streamed part is evaluated only when the check fails, so the index is not used on an
    // empty list.
    EXPECT_TRUE(box.Prompts.Unexpected.empty()) << box.Prompts.Unexpected[0];
}

// The list menu's condition commands ask the condition dialog, under their own captions,
// and mark, unmark or remove the items that match.
TEST(WindowCommands, ConditionCommandsAskTheConditionDialog) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    const std::vector<std::string> files = MakeFiles(box.Dir / "d", {"a.txt", "b.jpg", "c.txt"});
    std::vector<std::string> titles;
    // Prepares the answer for one dialog. It runs later, when the dialog opens, so the pattern is
    // captured by value and the title list by reference.
    auto answer = [&](const char* pattern) {
        box.Prompts.AnswerModal([&titles, pattern](QDialog& d) {
            auto& c = static_cast<TfrmBatchMethodCondition&>(d);
            titles.push_back(c.windowTitle().toStdString());
            // Uses the enum value as the row number, so the entries of the box have to stay in the
            // order of TConditionField.
            c.cbField->setCurrentIndex(static_cast<int>(TConditionField::ext));
            c.edtPattern->setText(QString::fromLatin1(pattern));
            c.btnOK->click();
            return mrNone;
        });
    };
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  Activate(w);
                  w.AddFilesAndFolders(files, {});
                  ASSERT_EQ(w.CurrentItems->Count(), 3);
                  // Writes one digit per item in list order, 1 for marked, so a single comparison
                  // covers the whole list.
                  auto marked = [&] {
                      std::string m;
                      for (int i = 0; i < w.CurrentItems->Count(); ++i) m += w.CurrentItems->GetItem(i)->Checked ? '1' : '0';
                      return m;
                  };
                  QAction* mark = ListMenuAction(w, "mniMarkByCondition");
                  QAction* unmark = ListMenuAction(w, "mniUnmarkByCondition");
                  QAction* remove = ListMenuAction(w, "mniRemoveByCondition");
                  ASSERT_NE(mark, nullptr);
                  ASSERT_NE(unmark, nullptr);
                  ASSERT_NE(remove, nullptr);
                  // The answer has to be prepared before the trigger, because the dialog opens
                  // while the command runs.
                  answer("txt");
                  unmark->trigger();
                  // All three items start out marked. Unmarking "txt" clears a.txt and c.txt and
                  // leaves b.jpg, hence "010".
                  EXPECT_EQ(marked(), "010");
                  answer("txt");
                  mark->trigger();
                  // Marking adds to the existing marks: b.jpg does not match and keeps its own,
                  // which gives "111".
                  EXPECT_EQ(marked(), "111");
                  answer("jpg");
                  remove->trigger();
                  EXPECT_EQ(w.CurrentItems->Count(), 2);
              }),
              0);
    // The three commands share one dialog, so its title is what tells the user which of them is
    // asking. The order is that of the triggers above.
    EXPECT_EQ(titles, (std::vector<std::string>{"Unmark by condition", "Mark by condition", "Remove by condition"}));
    EXPECT_TRUE(box.Prompts.Unexpected.empty()) << box.Prompts.Unexpected[0];
}

// F2 asks for the new-name override in the thumbnail grid as in the list.
TEST(WindowCommands, OverrideKeyWorksInTheThumbnailGrid) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    const std::vector<std::string> files = MakeFiles(box.Dir / "d", {"a.txt", "b.txt"});
    std::vector<std::string> asked;
    // PatternDialog() gives access to a function shared by the program, so the real one is kept
    // here and put back after the window has closed.
    const auto realDialog = PatternDialog();
    // The request carries the pattern both ways: the current one comes in and the new one goes
    // out. Returning true stands for OK.
    PatternDialog() = [&](QWidget*, TPatternRequest& r) {
        asked.push_back(r.Pattern);
        r.Pattern = "<Name>_x";
        return true;
    };
    std::string override;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  Activate(w);
                  w.AddFilesAndFolders(files, {});
                  w.ListCommands()->mniThumbnailsGridClick();
                  w.grdItemThumbnails->setFocus();
                  w.ThumbnailView()->SelectOnly(1);
                  // Selection and focus are set separately in the grid, so both are put on b.txt
                  // before the key is sent.
                  w.ThumbnailView()->SetFocusIndex(1);
                  QTest::keyClick(w.grdItemThumbnails, Qt::Key_F2);
                  // Reads back the evaluated name and not the pattern: for b.txt, "<Name>_x" gives
                  // "b_x", without the extension.
                  override = w.CurrentItems->GetItem(1)->NewNameOverride();
              }),
              0);
    PatternDialog() = realDialog;
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(override, "b_x");
}

// The add-folder dialog opens at the folder its OK adds, the picker at its start folder, and
// the two keep their own sizes.
TEST(FolderDialogs, OpenAtTheirFolderAndKeepTheirOwnPlacement) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    // No main window runs in this test, so the settings are loaded here, and the folder is set
    // only afterwards.
    Config().Load();
    const std::string deep = box.Dir / "a/b/c/d";
    std::filesystem::create_directories(deep);
    // Forty sibling folders make this level long, so a tree that does not scroll to its current
    // row can leave it out of view.
    for (int i = 0; i < 40; ++i) std::filesystem::create_directories(box.Dir / ("a/b/c/x" + std::to_string(i)));
    Config().AddDirPath = deep;

    // QFileSystemModel reads folders in the background, so the event loop is kept running for
    // about a second before looking. The row counts as visible when the centre of its rectangle
    // lies inside the viewport; both are in viewport coordinates.
    auto shownAt = [](TAddDir& d) {
        d.show();
        for (int i = 0; i < 100; ++i) QTest::qWait(10);
        const QModelIndex current = d.treeFolders->currentIndex();
        const bool visible = current.isValid() &&
                             d.treeFolders->viewport()->rect().contains(d.treeFolders->visualRect(current).center());
        return std::make_pair(d.SelectedFolder(), visible);
    };
    {
        // The block ends this dialog before the picker opens, so the two are not alive together.
        TAddDir d(nullptr);
        const auto [folder, visible] = shownAt(d);
        EXPECT_EQ(folder, deep);
        EXPECT_TRUE(visible);
        EXPECT_TRUE(d.btnOK->isEnabled());
        // The size is changed and the dialog then cancelled: its placement has to be remembered
        // even without OK.
        d.resize(700, 560);
        d.btnCancel->click();
    }
    const std::string start = box.Dir / "a/b/c/x7";
    std::pair<std::string, bool> picked;
    box.Prompts.AnswerModal([&](QDialog& dlg) {
        // The cast to a reference throws if some other dialog opens, so the answer cannot be given
        // to the wrong one by accident.
        auto& d = dynamic_cast<TAddDir&>(dlg);
        for (int i = 0; i < 100; ++i) QTest::qWait(10);
        const QModelIndex current = d.treeFolders->currentIndex();
        picked = {d.SelectedFolder(), current.isValid() && d.treeFolders->viewport()->rect().contains(
                                                               d.treeFolders->visualRect(current).center())};
        // Clearly different from 700 by 560, so if both dialogs shared one stored placement, the
        // last check would find this size.
        d.resize(420, 180);
        return mrCancel;
    });
    TAddDir::SelectFolder(start, nullptr);
    EXPECT_EQ(picked.first, start);
    EXPECT_TRUE(picked.second);
    // Built after the picker has closed and not even shown, so the stored size has to be applied
    // by the constructor.
    TAddDir again(nullptr);
    EXPECT_EQ(again.size(), QSize(700, 560));
}
