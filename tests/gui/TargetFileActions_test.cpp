// The target-file actions: which files block a batch, the preview and the real rename,
// move and trash of them, their counts, and the dialog under the prompt service.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <memory>

#include "BatchList.h"
#include "GuiHelper.h"
#include "GuiTestUtil.h"
#include "ItemStatus.h"
#include "JsonUtil.h"
#include "RenInfo.h"
#include "TargetFileActionsU.h"
#include "TargetFilesAction.h"

using namespace morv;
using namespace morvtest;

namespace {

// Runs the window's events, without user input, until the timer has fired.
void WaitForTimer(QTimer& timer) {
    // Waiting ends after 3000 ms at the latest. A timer that keeps running therefore shows up as a
    // failed expectation in the test and not as a hang.
    QElapsedTimer clock;
    clock.start();
    while (timer.isActive() && clock.elapsed() < 3000) {
        // The timer fires from the event loop, so the loop has to be run here; sleeping alone
        // would never let it fire.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QTest::qSleep(10);
    }
    // The timer can become inactive while events set off by its handler are still queued. One more
    // pass delivers those before the caller looks at the widgets.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Reads one column from top to bottom, so a test can compare it with a vector and catch a wrong
// number of rows as well as a wrong text.
std::vector<std::string> Column(QTreeWidget& list, int column) {
    std::vector<std::string> out;
    for (int i = 0; i < list.topLevelItemCount(); ++i) out.push_back(list.topLevelItem(i)->text(column).toStdString());
    return out;
}

class TargetFiles : public ::testing::Test {
protected:
    // The settings file is written before it is loaded, and the colour scheme is applied last.
    // Tests read ItemErrorColor and check that it is valid before they compare with it.
    TargetFiles() {
        box.WriteChosenConfig();
        Config().Load();
        TAppGuiHelper::ApplyColorScheme();
    }
    std::string P(const std::string& name) const { return files.path() + "/" + name; }
    // Files with their names as content, made into items.
    void Add(std::initializer_list<const char*> names) {
        // A file that already exists is kept, so a test can prepare its own content first. Having
        // the name as content lets a test prove after a rename which file is now under a path:
        // photo_old.jpg has to contain "photo.jpg".
        for (const char* n : names) {
            if (!Exists(P(n))) WriteFile(P(n), n);
            auto* item = new TRenInfo(P(n), true);
            item->ReadFileInfo();
            items.Add(item);
        }
    }
    // The caller's list of blocking files: new items, not read yet.
    TBatchList& Targets(std::initializer_list<const char*> names) {
        // Clears the list first, so one test can open the dialog twice with fresh items. It writes
        // no files; the test does that before the call. The returned reference is to the fixture's
        // own list.
        items.Clear();
        for (const char* n : names) items.Add(new TRenInfo(P(n), true));
        return items;
    }
    ~TargetFiles() override { items.Clear(); }
    TGuiSandbox box;
    TempDir files;
    TBatchList items;
};

TEST(TargetFilesRules, PatternsTextsAndWhenOkIsPossible) {
    TGuiSandbox box;
    // The prefix and the suffix are put around the <Name> tag, while a new name is taken as the
    // whole pattern, tags included.
    EXPECT_EQ(TargetRenamePattern(TTargetRenameOption::Prefix, "old_"), "old_<Name>");
    EXPECT_EQ(TargetRenamePattern(TTargetRenameOption::Surfix, "_old"), "<Name>_old");
    EXPECT_EQ(TargetRenamePattern(TTargetRenameOption::NewName, "x<Inc Nr>"), "x<Inc Nr>");
    for (const char* word : {"prefix", "surfix", "newname"}) EXPECT_EQ(RenameOptionText(RenameOptionFromText(word)), word);
    // The words are matched with their case. "Prefix" is therefore unknown, and an unknown word
    // falls back to Surfix.
    EXPECT_EQ(RenameOptionFromText("Prefix"), TTargetRenameOption::Surfix);
    // The verb is passed with a capital and lowered inside the sentences. The wording doesn't
    // follow the number, so 1 also gives "1 files was".
    EXPECT_EQ(FileActionResultText(3, 1, "Moved"), "3 files was successfully moved.\n1 files could not be moved.");

    TTargetFilesAction action;
    // A new action has no executable type yet. The steps below change one field at a time, so each
    // answer can be traced to that field.
    EXPECT_FALSE(action.CanExecute());
    action.ActionType = taMoveToFolder;
    EXPECT_FALSE(action.CanExecute());
    action.OutputFolder = "/x";
    EXPECT_TRUE(action.CanExecute());
    // Renaming is possible at once because the rename text has a default. Clearing it two lines
    // below takes that away.
    action.ActionType = taRename;
    EXPECT_TRUE(action.CanExecute());
    action.RenameText.clear();
    EXPECT_FALSE(action.CanExecute());
    // The rename text is still empty here, which shows that the trash looks at no text.
    action.ActionType = taRecycleBin;
    EXPECT_TRUE(action.CanExecute());
}

TEST_F(TargetFiles, RenameCountsTheCheckedItemsLessTheFailures) {
    Add({"photo.jpg", "clip.mp4", "kept.txt"});
    // Takes the name that clip.mp4 would get from the default "_old" suffix, so one of the two
    // checked items has to fail.
    WriteFile(P("clip_old.mp4"), "in the way");
    // kept.txt could be renamed without trouble, so leaving it alone can be due to the missing
    // check mark alone.
    items.GetItem(2)->Checked = false;
    TTargetFilesAction action;
    action.ActionType = taRename;
    action.TargetItems = &items;
    std::vector<std::string> asked, told;
    action.Confirm = [&](const std::string& q) {
        asked.push_back(q);
        return true;
    };
    action.Inform = [&](const std::string& t) { told.push_back(t); };
    // With true the action is a preview: it fills in new names and error codes, touches no file
    // and returns false.
    EXPECT_FALSE(action.Execute(true));
    EXPECT_EQ(items.GetItem(0)->NewName, "photo_old.jpg");
    EXPECT_EQ(items.GetItem(1)->ErrorCode, stFileExists);
    EXPECT_TRUE(told.empty());
    EXPECT_TRUE(action.Execute(false));
    // The vector is compared as a whole, so the question was asked once, by the real run. The
    // preview before it asked nothing although it had found the same error.
    EXPECT_EQ(asked, std::vector<std::string>{"Some files cannot be renamed. Continue and skip files with errors?"});
    // Two items are checked and one fails, which gives 1 and 1. The unchecked item is in neither
    // count.
    EXPECT_EQ(told, std::vector<std::string>{"1 files was successfully renamed.\n1 files could not be renamed."});
    EXPECT_EQ(ReadFile(P("photo_old.jpg")), "photo.jpg");
    EXPECT_EQ(ReadFile(P("clip.mp4")), "clip.mp4");
    EXPECT_EQ(ReadFile(P("clip_old.mp4")), "in the way");
    EXPECT_TRUE(Exists(P("kept.txt")));
    EXPECT_FALSE(Exists(P("kept_old.txt")));
}

TEST_F(TargetFiles, MoveWithTagsInTheFolderAndTheTrashGoesOnAfterARefusal) {
    Add({"a.jpg"});
    TTargetFilesAction move;
    move.ActionType = taMoveToFolder;
    move.TargetItems = &items;
    // The folder is a pattern that is worked out per file: for a.jpg "<Ext>" gives "jpg", so the
    // file lands in "moved jpg". That folder doesn't exist beforehand and has to be created by the
    // action.
    move.OutputFolder = files.path() + "/moved <Ext>";
    std::vector<std::string> told;
    move.Inform = [&](const std::string& t) { told.push_back(t); };
    EXPECT_TRUE(move.Execute(false));
    EXPECT_EQ(ReadFile(P("moved jpg/a.jpg")), "a.jpg");
    EXPECT_EQ(told, std::vector<std::string>{"1 files was successfully moved.\n0 files could not be moved."});
    // Both actions point to the same list. Without clearing it the moved a.jpg would take part in
    // the trash run and change its counts.
    items.Clear();

    Add({"b.txt", "c.txt", "d.txt"});
    TTargetFilesAction trash;
    trash.ActionType = taRecycleBin;
    trash.TargetItems = &items;
    trash.Inform = [&](const std::string& t) { told.push_back(t); };
    EXPECT_FALSE(trash.Execute(true));
    // The preview shows a fixed text in place of a path, while the file name stays b.txt.
    EXPECT_EQ(items.GetItem(0)->NewPath(), "<< Recyle bin >>");
    EXPECT_EQ(trash.NewFileNameText(*items.GetItem(0)), "b.txt");
    EXPECT_TRUE(Exists(P("b.txt")));
    // A file that went meanwhile is refused by the trash; the next one still goes.
    std::filesystem::remove(P("b.txt"));
    // Takes the name c.txt in the trash, so the file that goes there next needs another one.
    WriteFile(box.Data + "/Trash/files/c.txt", "an older c in the trash");
    EXPECT_TRUE(trash.Execute(false));
    // Both actions report into the same vector, so the second message is the one of the trash. The
    // test stops here if it is missing, because told[1] is read next.
    ASSERT_EQ(told.size(), 2u);
    // Searching backwards from position 0 can match at the start alone, so this is a test for a
    // prefix. Of three files one is refused, which gives 2 and 1; the path and the reason follow
    // after the empty line.
    EXPECT_EQ(told[1].rfind("2 files was successfully moved.\n1 files could not be moved.\n\n", 0), 0u) << told[1];
    EXPECT_NE(told[1].find(P("b.txt") + ": File or directory does not exist"), std::string::npos) << told[1];
    EXPECT_FALSE(Exists(P("c.txt")) || Exists(P("d.txt")));
    EXPECT_EQ(ReadFile(box.Data + "/Trash/files/c.txt"), "an older c in the trash");
    // The second c.txt gets a number before its extension, and the older one keeps both its name
    // and its content.
    EXPECT_EQ(ReadFile(box.Data + "/Trash/files/c.2.txt"), "c.txt");
    EXPECT_EQ(ReadFile(box.Data + "/Trash/files/d.txt"), "d.txt");
}

TEST_F(TargetFiles, DialogRenameWithDefaults) {
    WriteFile(P("photo.jpg"), "photo");
    // The answer is set before the dialog is opened, because the call that shows it returns only
    // after it has closed. The lambda plays the user in between.
    box.Prompts.AnswerModal([&](QDialog& d) {
        // A cast to a reference throws on a dialog of another class, so the checks can't run on
        // the wrong window.
        auto& dialog = dynamic_cast<TfrmTargetFilesAction&>(d);
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Target files action");
        EXPECT_FALSE(dialog.pnlRename->isHidden());
        EXPECT_TRUE(dialog.pnlMoveToFolder->isHidden());
        EXPECT_TRUE(dialog.rbRenameAddSurfix->isChecked());
        EXPECT_EQ(dialog.lblRenameNewName->text().toStdString(), "Add surfix:");
        EXPECT_FALSE(dialog.btnOK->isEnabled());  // until the preview has run
        WaitForTimer(*dialog.StartBatchTimer);
        EXPECT_TRUE(dialog.btnOK->isEnabled());
        EXPECT_EQ(Column(*dialog.listFiles, 0), std::vector<std::string>{"photo.jpg"});
        EXPECT_EQ(Column(*dialog.listFiles, 1), std::vector<std::string>{"photo_old.jpg"});
        EXPECT_EQ(Column(*dialog.listFiles, 4), std::vector<std::string>{"OK"});
        // Green is the colour of an OK status. Column 4 holds the status, so the colour is read
        // from that cell.
        EXPECT_EQ(dialog.listFiles->topLevelItem(0)->foreground(4).color(), QColor(0, 128, 0));
        EXPECT_TRUE(Exists(P("photo.jpg")));
        // The answer has to be queued before the click, since the result message appears while the
        // click is still being handled.
        box.Prompts.AnswerMessage(mrOK);
        dialog.btnOK->click();
        return mrNone;
    });
    EXPECT_TRUE(ShowTargetFileActions(nullptr, taRename, Targets({"photo.jpg"})));
    EXPECT_EQ(box.Prompts.Texts("message"),
              std::vector<std::string>{"1 files was successfully renamed.\n0 files could not be renamed."});
    EXPECT_EQ(ReadFile(P("photo_old.jpg")), "photo");
    EXPECT_FALSE(Exists(P("photo.jpg")));
    EXPECT_TRUE(box.Prompts.Unexpected.empty());
}

TEST_F(TargetFiles, DialogUncheckedRowsAndTheQuestionOnErrors) {
    WriteFile(P("a.jpg"), "a");
    WriteFile(P("b.jpg"), "b");
    WriteFile(P("b_old.jpg"), "in the way");
    box.Prompts.AnswerModal([&](QDialog& d) {
        auto& dialog = dynamic_cast<TfrmTargetFilesAction&>(d);
        WaitForTimer(*dialog.StartBatchTimer);
        // Row 1 is b.jpg, whose new name b_old.jpg is taken by the file written above.
        EXPECT_EQ(Column(*dialog.listFiles, 4)[1], "File already exists");
        EXPECT_TRUE(ItemErrorColor.isValid());
        EXPECT_EQ(dialog.listFiles->topLevelItem(1)->foreground(0).color(), ItemErrorColor);
        // Cancel to the question: the dialog stays and nothing changes.
        box.Prompts.AnswerMessage(mrCancel);
        // The first click leads to the question about files with errors. After Cancel the dialog
        // is still visible and a.jpg, which had no error itself, hasn't been renamed either.
        dialog.btnOK->click();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(Exists(P("a.jpg")));
        // An unchecked row loses its preview after the delay and is left alone.
        dialog.listFiles->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        // The preview is out of date as soon as a check mark changes, so OK is off until the timer
        // has run it again.
        EXPECT_FALSE(dialog.btnOK->isEnabled());
        WaitForTimer(*dialog.StartBatchTimer);
        EXPECT_EQ(Column(*dialog.listFiles, 1), (std::vector<std::string>{"a_old.jpg", ""}));
        EXPECT_EQ(Column(*dialog.listFiles, 4), (std::vector<std::string>{"OK", ""}));
        // The unchecked row loses its new name and status but still shows the folder it is in.
        EXPECT_EQ(Column(*dialog.listFiles, 2)[1], files.path() + "/");
        // The row with the error is unchecked by now, so this OK answers the result message and no
        // question comes before it.
        box.Prompts.AnswerMessage(mrOK);
        dialog.btnOK->click();
        return mrNone;
    });
    EXPECT_TRUE(ShowTargetFileActions(nullptr, taRename, Targets({"a.jpg", "b.jpg"})));
    // The list holds both messages in order: the question that was cancelled, then the result. The
    // result counts 1 and 0, because b.jpg was unchecked and so is no failure.
    EXPECT_EQ(box.Prompts.Texts("message"),
              (std::vector<std::string>{"Some files cannot be renamed. Continue and skip files with errors?",
                                        "1 files was successfully renamed.\n0 files could not be renamed."}));
    EXPECT_EQ(ReadFile(P("a_old.jpg")), "a");
    EXPECT_EQ(ReadFile(P("b.jpg")), "b");
    EXPECT_EQ(ReadFile(P("b_old.jpg")), "in the way");
}

TEST_F(TargetFiles, DialogCancelKeepsTheChoices) {
    WriteFile(P("a.jpg"), "a");
    box.Prompts.AnswerModal([&](QDialog& d) {
        auto& dialog = dynamic_cast<TfrmTargetFilesAction&>(d);
        EXPECT_FALSE(dialog.pnlMoveToFolder->isHidden());
        EXPECT_FALSE(dialog.btnOK->isEnabled());  // no folder yet
        WaitForTimer(*dialog.StartBatchTimer);
        // The finished preview alone doesn't enable OK. The move also needs an output folder, as
        // in CanExecute.
        EXPECT_FALSE(dialog.btnOK->isEnabled());
        dialog.edtOutputFolder->setText(QString::fromStdString(P("elsewhere")));
        // The rename choices are changed although this is the move dialog, to show that its close
        // saves them too.
        dialog.rbRenameAddPrefix->setChecked(true);
        dialog.edtRenameNewName->setText(QStringLiteral("was_"));
        dialog.btnCancel->click();
        return mrNone;
    });
    EXPECT_FALSE(ShowTargetFileActions(nullptr, taMoveToFolder, Targets({"a.jpg"})));
    EXPECT_TRUE(Exists(P("a.jpg")));
    // The settings are read from the file on disk, so the choices must have been written and not
    // just kept in memory. Cancel saves them although it runs no action.
    const TJSON saved = LoadJSONFile(box.ConfigFile());
    EXPECT_EQ(JSONGetStr(saved, "targetfileactions.move.folder", ""), P("elsewhere"));
    EXPECT_EQ(JSONGetStr(saved, "targetfileactions.rename.option", ""), "prefix");
    EXPECT_EQ(JSONGetStr(saved, "targetfileactions.rename.pattern", ""), "was_");
    // The widths depend on the platform's fonts and style, so the test asks just for a text that
    // isn't empty.
    EXPECT_FALSE(JSONGetStr(saved, "targetfileactions.listview.columns.width", "").empty());

    // The next dialog starts from them; the trash preview names the bin.
    box.Prompts.AnswerModal([&](QDialog& d) {
        auto& dialog = dynamic_cast<TfrmTargetFilesAction&>(d);
        EXPECT_EQ(dialog.edtOutputFolder->text().toStdString(), P("elsewhere"));
        EXPECT_TRUE(dialog.rbRenameAddPrefix->isChecked());
        WaitForTimer(*dialog.StartBatchTimer);
        EXPECT_EQ(Column(*dialog.listFiles, 3), std::vector<std::string>{"<< Recyle bin >>"});
        // No folder is needed for the trash, so OK follows the preview at once.
        EXPECT_TRUE(dialog.btnOK->isEnabled());
        dialog.btnCancel->click();
        return mrNone;
    });
    EXPECT_FALSE(ShowTargetFileActions(nullptr, taRecycleBin, Targets({"a.jpg"})));
    EXPECT_TRUE(Exists(P("a.jpg")));
    EXPECT_TRUE(box.Prompts.Unexpected.empty());
}

}  // namespace
