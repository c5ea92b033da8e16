// The undo window: the checks of each pair, the revert of the checked ones through the
// engine, and what the window does with damaged journals and a journal it cannot write.
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <filesystem>
#include <map>
#include <memory>

#include "BatchList.h"
#include "BatchMethod.h"
#include "BatchMethod_OutputFolder.h"
#include "BatchRunner.h"
#include "GuiHelper.h"
#include "GuiTestUtil.h"
#include "JsonUtil.h"
#include "NameCollisionRule.h"
#include "RenInfo.h"
#include "StuffPaths.h"
#include "UndoBatchU.h"
#include "UndoFileRows.h"
#include "UndoList.h"

using namespace morv;
using namespace morvtest;

namespace {

// Gives items the names of a map (old file name -> new name).
class TNamesMethod : public TBatchMethod {
public:
    // The keys are bare file names without a folder. A file that isn't listed keeps its name.
    std::map<std::string, std::string> Names;
    std::string GetDisplayName() const override { return "Names"; }
    void Apply(TBatchList& items, bool) override {
        for (int i = 0; i < items.Count(); ++i) {
            TRenInfo& item = *items.GetItem(i);
            // Takes the part after the last slash. Without a slash rfind gives npos, and npos plus
            // 1 is 0, so the whole text is used.
            auto it = Names.find(item.Filename.substr(item.Filename.rfind('/') + 1));
            if (it != Names.end()) item.NewName = it->second;
        }
    }
    void LoadFromStrings(const TMethodValues&) override {}
    void SaveToStrings(TMethodValues&) const override {}
    std::string GetMethodId() const override { return "names"; }
};

// A real rename batch of the engine over files of a folder; returns its journal.
std::string RunRename(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& names,
                      TBatchMode mode = TBatchMode::bmRename, const std::string& output = "") {
    TBatchList items;
    TNamesMethod method;
    for (const auto& [from, to] : names) {
        // Writes the file when it isn't there yet, with its name as content. The revert tests use
        // that content to prove that the right file came back.
        if (!Exists(folder + "/" + from)) WriteFile(folder + "/" + from, from);
        auto* item = new TRenInfo(folder + "/" + from, true);
        item->ReadFileInfo();
        items.Add(item);
        method.Names[from] = to;
    }
    TBatchMethodOutputFolder outputFolder;
    outputFolder.OutputFolder = output;
    // The rule, the methods and the items live on the stack and are handed to the runner as plain
    // pointers. They have to exist until Run has returned.
    TNameCollisionRuleFail rule;
    TBatchRunner runner;
    runner.Items = &items;
    runner.Methods.push_back(&method);
    runner.CollisionRule = &rule;
    runner.OutputFolderMethod = &outputFolder;
    runner.BatchMode = mode;
    runner.Run(false);
    // A batch with errors would give the tests a wrong starting point, so it is reported here and
    // not later as a puzzling undo status.
    EXPECT_EQ(runner.ErrorCount, 0);
    items.Clear();
    return runner.JournalFileName;
}

std::vector<std::string> Column(QTreeWidget& list, int column) {
    std::vector<std::string> out;
    for (int i = 0; i < list.topLevelItemCount(); ++i) out.push_back(list.topLevelItem(i)->text(column).toStdString());
    return out;
}

// Loads the journal from disk each time, so the tests see what was really written and not what the
// window holds in memory.
std::vector<std::pair<std::string, std::string>> Pairs(const std::string& journal) {
    TUndoList list;
    list.LoadFromFile(journal);
    std::vector<std::pair<std::string, std::string>> out;
    for (int i = 0; i < list.Count(); ++i) out.emplace_back(list.GetItem(i).OldFileName, list.GetItem(i).NewFileName);
    return out;
}

class UndoWindow : public ::testing::Test {
protected:
    // The settings are written, then loaded, then the colours applied. The error colour is
    // compared in the tests below and has to be valid by then.
    UndoWindow() {
        box.WriteChosenConfig();
        Config().Load();
        TAppGuiHelper::ApplyColorScheme();
    }
    std::string Undo() const { return GetAppFilePath(TAppFileKind::afkUndoFolder); }
    std::string P(const std::string& name) const { return files.path() + "/" + name; }
    // The window with its first journal chosen.
    std::unique_ptr<TUndoBatchForm> Open() {
        auto form = std::make_unique<TUndoBatchForm>(nullptr);
        form->show();
        // The list can be empty, and topLevelItem(0) would then be null. Making a job current is
        // what fills the list of pairs.
        if (form->listUndoJobs->topLevelItemCount() > 0) form->listUndoJobs->setCurrentItem(form->listUndoJobs->topLevelItem(0));
        return form;
    }
    TGuiSandbox box;
    TempDir files;
};

TEST_F(UndoWindow, APairRenamedAgainFailsAndStaysInTheJournal) {
    const std::string journal = RunRename(files.path(), {{"a.txt", "a2.txt"}, {"b.txt", "b2.txt"}, {"c.txt", "c2.txt"}});
    // Renames the file behind the journal's back: the journal still says a2.txt, so this pair
    // can't be found while the other two are fine.
    std::filesystem::rename(P("a2.txt"), P("a3.txt"));
    auto form = Open();
    ASSERT_FALSE(form->listUndoFiles->isHidden());
    EXPECT_TRUE(form->lblSelectUndoJob->isHidden());
    EXPECT_TRUE(form->btnUndoList->isEnabled());
    QTreeWidget& list = *form->listUndoFiles;
    EXPECT_EQ(list.headerItem()->text(1).toStdString(), "Renamed item");
    EXPECT_EQ(list.headerItem()->text(4).toStdString(), "Renamed item path");
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(Column(list, 1), (std::vector<std::string>{"a2.txt", "b2.txt", "c2.txt"}));
    EXPECT_EQ(Column(list, 2), (std::vector<std::string>{"Renamed file could not be found", "OK", "OK"}));
    EXPECT_EQ(Column(list, 3)[0], files.path() + "/");
    // The pair with the error is checked as well. It is therefore tried along with the others and
    // gives the one error in the message.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(list.topLevelItem(i)->checkState(0), Qt::Checked);
    ASSERT_TRUE(ItemErrorColor.isValid());
    EXPECT_EQ(list.topLevelItem(0)->foreground(0).color(), ItemErrorColor);
    EXPECT_EQ(list.topLevelItem(0)->foreground(2).color(), ItemErrorColor);
    EXPECT_EQ(list.topLevelItem(1)->foreground(2).color(), QColor(0, 128, 0));

    box.Prompts.AnswerMessage(mrOK);
    form->btnUndoList->click();
    EXPECT_EQ(box.Prompts.Texts("message"), std::vector<std::string>{"Undo batch has ended with 1 errors."});
    // A failure doesn't stop the run: b and c are reverted although the pair of a fails.
    EXPECT_EQ(Column(list, 2), (std::vector<std::string>{"Could not revert item", "Item reverted OK", "Item reverted OK"}));
    EXPECT_NE(list.topLevelItem(0)->toolTip(2).toStdString().find(P("a2.txt")), std::string::npos);
    // The failed row stays checked and the reverted ones lose their mark, so a second click tries
    // again just what is left.
    EXPECT_EQ(list.topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(list.topLevelItem(1)->checkState(0), Qt::Unchecked);
    EXPECT_FALSE(list.isHidden());  // the pairs stay on screen
    EXPECT_EQ(ReadFile(P("b.txt")), "b.txt");
    EXPECT_EQ(ReadFile(P("c.txt")), "c.txt");
    EXPECT_TRUE(Exists(P("a3.txt")));
    // The journal is rewritten without the two reverted pairs. What remains is the pair that can
    // still be undone.
    EXPECT_EQ(Pairs(journal), (std::vector<std::pair<std::string, std::string>>{{P("a.txt"), P("a2.txt")}}));

    // Once the file is back under its journal name, the same pair reverts on a second try.
    std::filesystem::rename(P("a3.txt"), P("a2.txt"));
    box.Prompts.AnswerMessage(mrOK);
    form->btnUndoList->click();
    EXPECT_EQ(box.Prompts.Texts("message").back(), "The batch has been successfully reverted.");
    EXPECT_EQ(ReadFile(P("a.txt")), "a.txt");
    // With its last pair reverted the journal has nothing left to undo and is deleted, and its row
    // leaves the list of jobs.
    EXPECT_FALSE(Exists(journal));
    EXPECT_EQ(form->listUndoJobs->topLevelItemCount(), 0);
    EXPECT_TRUE(box.Prompts.Unexpected.empty());
}

TEST_F(UndoWindow, APartialRevertLeavesExactlyTheOtherPairs) {
    const std::string journal =
        RunRename(files.path(), {{"a.txt", "a2.txt"}, {"b.txt", "b2.txt"}, {"c.txt", "c2.txt"}, {"d.txt", "d2.txt"}});
    // Read before the revert, to show below that rewriting the journal keeps the time of the batch
    // and doesn't set a new one.
    const std::string date = JSONGetStr(LoadJSONFile(journal), "datetime", "");
    auto form = Open();
    // Rows 1 and 3 are b and d. Leaving out every other row checks that pairs are removed one by
    // one and not as a block from either end.
    form->listUndoFiles->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    form->listUndoFiles->topLevelItem(3)->setCheckState(0, Qt::Unchecked);
    box.Prompts.AnswerMessage(mrOK);
    form->btnUndoList->click();
    // Unchecked pairs are no errors, so a partial revert still counts as a success.
    EXPECT_EQ(box.Prompts.Texts("message"), std::vector<std::string>{"The batch has been successfully reverted."});
    EXPECT_TRUE(Exists(P("a.txt")) && Exists(P("c.txt")));
    EXPECT_TRUE(Exists(P("b2.txt")) && Exists(P("d2.txt")));
    EXPECT_EQ(Pairs(journal), (std::vector<std::pair<std::string, std::string>>{{P("b.txt"), P("b2.txt")},
                                                                               {P("d.txt"), P("d2.txt")}}));
    EXPECT_EQ(JSONGetStr(LoadJSONFile(journal), "datetime", ""), date);
    // The journals are loaded again and nothing is chosen.
    EXPECT_TRUE(form->listUndoFiles->isHidden());
    EXPECT_FALSE(form->btnUndoList->isEnabled());
    // The journal still holds b and d, so it stays in the list.
    ASSERT_EQ(form->listUndoJobs->topLevelItemCount(), 1);
}

TEST_F(UndoWindow, AChainOfTheBatchRevertsAndTheJournalGoes) {
    // b -> c first, then a -> b into the name that freed: reverting first to last would fail.
    const std::string journal = RunRename(files.path(), {{"b.txt", "c.txt"}, {"a.txt", "b.txt"}});
    // A second journal shows that the revert deletes the chosen one alone: of two jobs one is left
    // at the end.
    RunRename(files.path(), {{"x.txt", "y.txt"}});
    auto form = Open();
    ASSERT_EQ(form->listUndoJobs->topLevelItemCount(), 2);
    // Newest first: choose the chain's journal.
    form->listUndoJobs->setCurrentItem(form->listUndoJobs->topLevelItem(1));
    // The first pair's original name b.txt exists on disk, which would normally block it. It is OK
    // here because that file is the new name of the other pair.
    EXPECT_EQ(Column(*form->listUndoFiles, 2), (std::vector<std::string>{"OK", "OK"}));
    box.Prompts.AnswerMessage(mrOK);
    form->btnUndoList->click();
    EXPECT_EQ(box.Prompts.Texts("message"), std::vector<std::string>{"The batch has been successfully reverted."});
    EXPECT_EQ(ReadFile(P("a.txt")), "a.txt");
    // Both names exist whichever file is under them, so the content has to prove that the two were
    // not mixed up.
    EXPECT_EQ(ReadFile(P("b.txt")), "b.txt");
    EXPECT_FALSE(Exists(P("c.txt")));
    EXPECT_FALSE(Exists(journal));
    ASSERT_EQ(form->listUndoJobs->topLevelItemCount(), 1);
}

// Behind the success message every reverted row says so and is unchecked, whether the
// whole journal or a part of it went.
TEST_F(UndoWindow, RevertedRowsSayRevertedBehindTheSuccessMessage) {
    for (bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "whole" : "part");
        RunRename(files.path(), {{"a.txt", "a2.txt"}, {"b.txt", "b2.txt"}});
        auto form = Open();
        if (!whole) form->listUndoFiles->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        std::vector<std::string> status;
        std::vector<bool> checked;
        // The hook runs while the message is up. A success reloads the journals and hides the
        // pairs, so the rows have to be read at this moment.
        box.Prompts.OnMessage = [&](const std::string&) {
            status = Column(*form->listUndoFiles, 2);
            for (int i = 0; i < form->listUndoFiles->topLevelItemCount(); ++i)
                checked.push_back(form->listUndoFiles->topLevelItem(i)->checkState(0) == Qt::Checked);
        };
        box.Prompts.AnswerMessage(mrOK);
        form->btnUndoList->click();
        // The hook holds references to variables of this round of the loop. It is removed before
        // they go out of scope.
        box.Prompts.OnMessage = nullptr;
        if (whole) {
            EXPECT_EQ(status, (std::vector<std::string>{"Item reverted OK", "Item reverted OK"}));
            EXPECT_EQ(checked, (std::vector<bool>{false, false}));
        } else {
            // The row that was left out keeps its earlier status, so "reverted" appears just where
            // a file really went back.
            EXPECT_EQ(status, (std::vector<std::string>{"Item reverted OK", "OK"}));
            EXPECT_EQ(checked, (std::vector<bool>{false, false}));
        }
        // Clean up for the next round: the rest of the journal goes too.
        form.reset();
        for (const auto& e : std::filesystem::directory_iterator(Undo())) std::filesystem::remove(e.path());
        for (const auto& e : std::filesystem::directory_iterator(files.path())) std::filesystem::remove(e.path());
    }
}

TEST_F(UndoWindow, DamagedJournalsAreSkippedAndLeftOnDisk) {
    RunRename(files.path(), {{"a.txt", "a2.txt"}});
    WriteFile(Undo() + "9999999999.json", "{ damaged");
    // Valid JSON with the right fields but a batch mode that doesn't exist. It passes the listing
    // and fails when it is opened, unlike the first one, which can't be read at all.
    WriteFile(Undo() + "9999999998.json", "{\"type\":\"undo\",\"datetime\":\"" + FormatLogDateTime(NowLocal()) +
                                               "\",\"undotype\":\"files\",\"batchmode\":\"sideways\",\"files\":[]}");
    // Built by hand and not through Open, because Open chooses the first job, and that choice is
    // the step under test here.
    TUndoBatchForm form(nullptr);
    form.show();
    // The one with an unknown batch mode is listed, but cannot be chosen.
    ASSERT_EQ(form.listUndoJobs->topLevelItemCount(), 2);
    EXPECT_FALSE(form.lblSkippedJobs->isHidden());
    EXPECT_EQ(form.lblSkippedJobs->text().toStdString(),
              "1 undo journals could not be read; they were left in the undo folder.");
    EXPECT_NE(form.lblSkippedJobs->toolTip().toStdString().find("9999999999.json"), std::string::npos);
    // Choosing the job already brings up the error message, so the answer is queued before the
    // selection.
    box.Prompts.AnswerMessage(mrOK);
    form.listUndoJobs->setCurrentItem(form.listUndoJobs->topLevelItem(0));
    ASSERT_EQ(box.Prompts.Texts("message").size(), 1u);
    EXPECT_EQ(box.Prompts.Texts("message")[0].rfind("Error\r\r", 0), 0u) << box.Prompts.Texts("message")[0];
    EXPECT_TRUE(form.listUndoFiles->isHidden());
    // A journal that can't be used is not deleted, neither while listing nor after a failed
    // selection.
    EXPECT_TRUE(Exists(Undo() + "9999999999.json"));
    EXPECT_TRUE(Exists(Undo() + "9999999998.json"));
    // "Undo this list" without a list: the message and nothing else.
    box.Prompts.AnswerMessage(mrOK);
    // The handler is called directly, since the button is disabled while no list is chosen and a
    // click on it would do nothing.
    form.btnUndoListClick();
    EXPECT_EQ(box.Prompts.Texts("message").back(), "No undo list has been selected.");
}

TEST_F(UndoWindow, AReadOnlyUndoFolderRevertsNothing) {
    const std::string journal = RunRename(files.path(), {{"a.txt", "a2.txt"}, {"b.txt", "b2.txt"}});
    // Kept to compare the journal in full at the end. A half-written or reordered file would
    // differ.
    const std::string text = ReadFile(journal);
    // The window is opened while the folder can still be written, so the journal is chosen and its
    // pairs are OK before the failure.
    auto form = Open();
    {
        // The folder is read-only inside these braces, just around the click. The checks below run
        // after that.
        TReadOnlyFolder readOnly(Undo());
        // Where the folder can't be made read-only the failure can't be produced, so the test is
        // skipped and not failed.
        if (!readOnly.Active()) GTEST_SKIP() << "no read-only folder on this file system";
        box.Prompts.AnswerMessage(mrOK);
        form->btnUndoList->click();
    }
    ASSERT_EQ(box.Prompts.Texts("message").size(), 1u);
    const std::string message = box.Prompts.Texts("message")[0];
    EXPECT_EQ(message.rfind("Error\r\r", 0), 0u) << message;
    EXPECT_NE(message.find(Undo()), std::string::npos) << message;
    // The new names are still in place and the old ones absent. A file reverted without its
    // journal being updated would leave a pair that no longer matches the disk.
    EXPECT_TRUE(Exists(P("a2.txt")) && Exists(P("b2.txt")));
    EXPECT_FALSE(Exists(P("a.txt")));
    EXPECT_EQ(ReadFile(journal), text);
    EXPECT_EQ(Column(*form->listUndoFiles, 2), (std::vector<std::string>{"OK", "OK"}));
}

TEST_F(UndoWindow, MenusAndDeleteWithoutAQuestion) {
    const std::string first = RunRename(files.path(), {{"a.txt", "a2.txt"}, {"b.txt", "b2.txt"}});
    // Makes the second pair an erroneous one, so the menu item for unchecking errors has one row
    // to change and one to leave.
    std::filesystem::remove(P("b2.txt"));
    TUndoBatchForm form(nullptr);
    form.show();
    // The popup handlers set which menu items are enabled. The test calls them directly, since no
    // menu is really opened.
    form.pmUndoJobsPopup();
    EXPECT_FALSE(form.mniDeleteUndoJob->isEnabled());
    form.PopupMenu1Popup();
    EXPECT_FALSE(form.Checkall1->isEnabled());
    form.listUndoJobs->setCurrentItem(form.listUndoJobs->topLevelItem(0));
    form.PopupMenu1Popup();
    EXPECT_TRUE(form.Checkall1->isEnabled() && form.Uncheckall1->isEnabled());
    form.mniUncheckerroneousitemsClick();
    EXPECT_EQ(form.listUndoFiles->topLevelItem(0)->checkState(0), Qt::Checked);
    // The row of the missing b2.txt loses its mark, and the good row above it keeps it.
    EXPECT_EQ(form.listUndoFiles->topLevelItem(1)->checkState(0), Qt::Unchecked);
    form.Uncheckall1Click();
    EXPECT_EQ(form.listUndoFiles->topLevelItem(0)->checkState(0), Qt::Unchecked);
    form.Checkall1Click();
    // Checking all rows includes the one with the error, which the step before last had unchecked.
    EXPECT_EQ(form.listUndoFiles->topLevelItem(1)->checkState(0), Qt::Checked);
    form.pmUndoJobsPopup();
    EXPECT_TRUE(form.mniDeleteUndoJob->isEnabled());
    form.mniDeleteUndoJobClick();
    EXPECT_FALSE(Exists(first));
    EXPECT_EQ(form.listUndoJobs->topLevelItemCount(), 0);
    EXPECT_TRUE(form.listUndoFiles->isHidden());
    // Not a single prompt was recorded: deleting a journal asks nothing and reports nothing.
    EXPECT_TRUE(box.Prompts.Records.empty());
}

TEST_F(UndoWindow, ColumnWidthsAreKeptInTheSettings) {
    RunRename(files.path(), {{"a.txt", "a2.txt"}});
    // Set before the window is opened, since the widths are applied while it is being built.
    Config().UndoListViewColumnsWidth = "101,102,103,104,105";
    {
        auto form = Open();
        EXPECT_EQ(TAppGuiHelper::GetColumnWidths(*form->listUndoFiles), "101,102,103,104,105");
        // The index counts from 0, so the third number changes from 103 to 222. The others stay,
        // which shows that the list is kept by column.
        form->listUndoFiles->setColumnWidth(2, 222);
    }
    // The window is gone at this point. Closing it stores the widths in the settings, and the next
    // line shows that they also reached the file.
    EXPECT_EQ(Config().UndoListViewColumnsWidth, "101,102,222,104,105");
    EXPECT_EQ(JSONGetStr(LoadJSONFile(box.ConfigFile()), "undo.listview.columns.width", ""), "101,102,222,104,105");
}

// ---- The checks of one pair, without the window ---------------------------------------

TEST(UndoFileRows, PairChecks) {
    TGuiSandbox box;
    TempDir dir;
    auto p = [&](const std::string& n) { return dir.path() + "/" + n; };
    WriteFile(p("new.txt"), "n");
    WriteFile(p("old.txt"), "o");
    WriteFile(p("A.txt"), "case");     // a.txt -> A.txt, nothing beside it
    WriteFile(p("B.txt"), "case");     // b.txt -> B.txt with a new b.txt beside it
    // B.txt and b.txt are two files on a file system that tells case apart. Where it doesn't, this
    // write would replace the content of the one above.
    WriteFile(p("b.txt"), "another");
    std::filesystem::create_directories(p("dir"));
    std::filesystem::create_directories(p("olddir"));
    struct TCase {
        TUndoType type;
        TBatchMode mode;
        std::string oldName, newName, status;
    };
    // The new name is checked first: with both sides missing the status speaks of the renamed,
    // moved or copied item. The kind has to fit there, so a folder in place of a file counts as
    // missing. At the original place anything blocks a rename or move, even a folder for a file. A
    // copy turns this round: its original has to exist, so old.txt with new.txt is OK for a copy
    // and an error for a rename.
    const TCase cases[] = {
        {TUndoType::utFiles, TBatchMode::bmRename, "gone.txt", "missing.txt", "Renamed file could not be found"},
        {TUndoType::utFiles, TBatchMode::bmMove, "gone.txt", "missing.txt", "Moved file could not be found"},
        {TUndoType::utFiles, TBatchMode::bmCopy, "gone.txt", "missing.txt", "Copied file could not be found"},
        {TUndoType::utFiles, TBatchMode::bmRename, "gone.txt", "dir", "Renamed file could not be found"},
        {TUndoType::utFiles, TBatchMode::bmRename, "gone.txt", "new.txt", "OK"},
        {TUndoType::utFiles, TBatchMode::bmRename, "old.txt", "new.txt", "Original file still exists"},
        {TUndoType::utFiles, TBatchMode::bmMove, "olddir", "new.txt", "Original file still exists"},
        {TUndoType::utFiles, TBatchMode::bmRename, "a.txt", "A.txt", "OK"},
        {TUndoType::utFiles, TBatchMode::bmRename, "b.txt", "B.txt", "Original file still exists"},
        {TUndoType::utFiles, TBatchMode::bmCopy, "old.txt", "new.txt", "OK"},
        {TUndoType::utFiles, TBatchMode::bmCopy, "gone.txt", "new.txt", "Original file not found"},
        {TUndoType::utFolders, TBatchMode::bmRename, "gone", "missing", "Renamed folder could not be found"},
        {TUndoType::utFolders, TBatchMode::bmMove, "gone", "new.txt", "Moved folder could not be found"},
        {TUndoType::utFolders, TBatchMode::bmCopy, "gone", "missing", "Copied folder could not be found"},
        {TUndoType::utFolders, TBatchMode::bmRename, "olddir", "dir", "Original folder still exists"},
        {TUndoType::utFolders, TBatchMode::bmRename, "gone", "dir", "OK"},
        {TUndoType::utFolders, TBatchMode::bmCopy, "gone", "dir", "Original folder not found"},
        {TUndoType::utFolders, TBatchMode::bmCopy, "olddir", "dir", "OK"},
    };
    TUndoFileRows rows;
    for (const TCase& c : cases) {
        // A new list for each case holds a single pair and is never written to disk, so the status
        // depends on nothing but the type, the mode and the two names.
        TUndoList list;
        list.UndoType = c.type;
        list.BatchMode = c.mode;
        list.Add(p(c.oldName), p(c.newName));
        EXPECT_EQ(rows.PairStatus(list, list.GetItem(0)), c.status) << c.oldName << " -> " << c.newName;
    }
    // The captions follow the batch mode and name the second item and its path. The rename pair is
    // checked in the window's header above.
    EXPECT_EQ(TUndoFileRows::ModeCaptions(TBatchMode::bmMove),
              (std::pair<std::string, std::string>{"Moved item", "Moved item path"}));
    EXPECT_EQ(TUndoFileRows::ModeCaptions(TBatchMode::bmCopy),
              (std::pair<std::string, std::string>{"Copied item", "Copied item path"}));
}

}  // namespace
