// The main window's test and batch road: status bar, auto test, result lists, summary,
// progress and error dialogs, result and errors panels, and what the window computes and
// writes against the console program on the same input.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTest>
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <map>

#include "BatchList.h"
#include "BatchMethod_OutputFolder.h"
#include "BatchResultFrameU.h"
#include "BatchRoad.h"
#include "BatchRunnerGui.h"
#include "ErrorsFrameU.h"
#include "GuiHelper.h"
#include "GuiTestUtil.h"
#include "ItemStatus.h"
#include "ItemsListHelper.h"
#include "JsonUtil.h"
#include "LinkLabel.h"
#include "MethodFrameScriptU.h"
#include "MethodHeaderFrameU.h"
#include "MainU.h"
#include "MethodList.h"
#include "PreRenamingU.h"
#include "ProgressAddU.h"
#include "ProgressErrorU.h"
#include "ProgressU.h"
#include "QtText.h"
#include "RenInfo.h"
#include "column.h"

using namespace morv;
using morvtest::ReadFile;
using morvtest::RunCommand;
using morvtest::TGuiSandbox;
using morvtest::WriteFile;
namespace fs = std::filesystem;

namespace {

// MORV_BIN_DIR comes from the build as a string. The console tests at the end run this program, so
// it has to be built before they start.
const std::string kMorvc = std::string(MORV_BIN_DIR) + "/morvc";

// The text in extra is bare JSON members without braces, for example "main.skipprerenaming": true.
// The file must be written before Load, because Load fills the global Config() that the window
// then works with.
void StartConfig(TGuiSandbox& box, const std::string& extra = "") {
    box.WriteChosenConfig(extra);
    Config().Load();
}

// Wraps a path for the shell that RunCommand's command line is written for. Nothing inside is
// escaped, so the path must not contain a single quote itself.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// The header holds further top-level JSON members without a trailing comma; the comma is added
// here only when there is a header. With an empty header the result is {"type": "preset",
// "methods": [...]}.
std::string MethodFile(const std::string& methods, const std::string& header = "") {
    return R"({"type": "preset", )" + header + (header.empty() ? "" : ", ") + R"("methods": [)" + methods + "]}";
}

// Each file's content is its own name. The paths come back in the order given, not sorted, which
// matters to tests whose counters or name lists depend on the order in which items are added.
std::vector<std::string> MakeFiles(const std::string& folder, const std::vector<std::string>& names) {
    fs::create_directories(folder);
    std::vector<std::string> paths;
    for (const std::string& n : names) {
        WriteFile(folder + "/" + n, n);
        paths.push_back(folder + "/" + n);
    }
    return paths;
}

// A directory iterator has no fixed order, so the names are sorted to make them comparable. The
// comparison is by byte, which puts capitals first: "B.txt" comes before "b.txt". Subfolders are
// listed too, and a folder that does not exist throws.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// The window, shown, with the given methods loaded and items added.
struct TWindow {
    // The configuration is loaded before the window is constructed, so the settings in extraConfig
    // already hold while it builds itself. The short wait lets the show events run. Tests declare
    // the sandbox before this object, so the window is destroyed first, while its folders still
    // exist.
    explicit TWindow(TGuiSandbox& box, const std::string& extraConfig = "") {
        StartConfig(box, extraConfig);
        w = std::make_unique<TMorvMain>();
        w->show();
        QTest::qWait(20);
    }
    // Writes the preset as x.morv into the folder and loads it. Callers pass the sandbox root
    // rather than the items folder, so the preset never turns up among the names they compare.
    void Load(const std::string& morvText, const std::string& folder) {
        const std::string path = folder + "/x.morv";
        WriteFile(path, morvText);
        w->LoadMethodList(path, false);
    }
    std::unique_ptr<TMorvMain> w;
};

// Compares the last path component only and returns the first match. The caller uses the result
// directly as a list index, so the name has to be in the list; -1 is not handled there.
int ItemIndex(const TBatchList& list, const std::string& name) {
    for (int i = 0; i < list.Count(); ++i)
        if (fs::path(list[i]->Filename).filename() == name) return i;
    return -1;
}

}  // namespace

// ---- Without a display ------------------------------------------------------------------

TEST(BatchRoadLogic, StatusBarTextsCountMarkedItemsAndTheirErrors) {
    TGuiSandbox box;
    TBatchList list;
    for (int i = 0; i < 10; ++i) list.Add(new TRenInfo("/x/f" + std::to_string(i) + ".txt", true));
    for (int i : {7, 8, 9}) list[i]->Checked = false;
    list[1]->SetErrorCode(stFileExists);
    list[2]->SetErrorCode(stInvalidTag);
    list[3]->SetErrorCode(stExtensionChanged);  // an OK code
    list[8]->SetErrorCode(stFileExists);        // not marked
    // Only f1 and f2 count as errors: f3 has a code that counts as OK, and f8 has an error but is
    // not marked. Seven of ten items are marked, so the total follows in brackets.
    TStatusBarState s = StatusBarState(&list);
    EXPECT_EQ(s.ItemCount, "Items: 7 (10)");
    EXPECT_EQ(s.ErrorText, "Errors: 2");
    EXPECT_EQ(s.Status, "Status: Got Errors");
    for (int i : {7, 8, 9}) list[i]->Checked = true;
    list[1]->SetErrorCode(stOk);
    list[2]->SetErrorCode(stOk);
    list[8]->SetErrorCode(stOk);
    // With every item marked, the bracketed total goes away. Item f3 still has stExtensionChanged,
    // so this also checks that such a code leaves the status at OK.
    s = StatusBarState(&list);
    EXPECT_EQ(s.ItemCount, "Items: 10");
    EXPECT_EQ(s.Status, "Status: OK");
    EXPECT_EQ(StatusBarState(nullptr).ItemCount, "Items: 0");
    EXPECT_EQ(PairRenamingStatusText("Pair renaming", false), "Pair renaming: Disabled");
    list.Clear();
}

// File sorts one finished item into the lists and returns true only for a failed one. A failed
// item is listed under its old path, the others under their new path.
TEST(BatchRoadLogic, ResultListsFileEachItemByOutcome) {
    TGuiSandbox box;
    TRenInfo failed("/a/f.txt", true), renamed("/a/g.txt", true), kept("/a/h.txt", true);
    // The new folder is set to the old one, so the new full path depends on NewName alone. The
    // item h.txt, whose new name equals its old one, therefore counts as unchanged.
    for (TRenInfo* i : {&failed, &renamed, &kept}) i->SetNewPath(i->Path());
    failed.SetErrorCode(stUnknownError);
    renamed.NewName = "g2.txt";
    kept.NewName = "h.txt";
    TBatchResultLists lists;
    EXPECT_TRUE(lists.File(failed));
    EXPECT_FALSE(lists.File(renamed));
    EXPECT_FALSE(lists.File(kept));
    EXPECT_EQ(lists.AllItems, (std::vector<std::string>{"/a/f.txt", "/a/g2.txt", "/a/h.txt"}));
    EXPECT_EQ(lists.ItemsWithErrors, (std::vector<std::string>{"/a/f.txt"}));
    EXPECT_EQ(lists.ItemsWithoutErrors, (std::vector<std::string>{"/a/g2.txt", "/a/h.txt"}));
    EXPECT_EQ(lists.UnchangedItems, (std::vector<std::string>{"/a/h.txt"}));
    // The lists overlap, so the counts do not add up to the total: h.txt is in "All items", "Items
    // without errors" and "Unchanged items" at once.
    EXPECT_EQ(AddFilesEntries(&lists), (std::vector<std::string>{"None", "All items (3)", "Items with errors (1)",
                                                                 "Items without errors (2)", "Unchanged items (1)"}));
    EXPECT_EQ(AddFilesList(lists, afUnchanged), &lists.UnchangedItems);
    // afAsk is a setting and not a choice of list, so callers must be ready for a null pointer
    // here.
    EXPECT_EQ(AddFilesList(lists, afAsk), nullptr);
    EXPECT_EQ(StatusCodeText(105), "(105) File already exists");
}

// PreRenamingRows builds the table from the input alone, so changing one field and calling it
// again shows which rows depend on that field.
TEST(BatchRoadLogic, SummaryRowsAndChecks) {
    TGuiSandbox box;
    TPreRenamingInput in;
    in.Total = 8;
    in.Checked = 5;
    in.ActiveMethods = 2;
    in.CollisionRuleText = "Fail";
    in.OutputFolder = "/out";
    auto rows = PreRenamingRows(in);
    // OutputFolder is set, but the mode is still the default Rename, and so its row is left out.
    ASSERT_EQ(rows.size(), 7u);  // no output folder, no counts before a run
    EXPECT_EQ(rows[0], (TSummaryRow{"Item type:", "Files"}));
    EXPECT_EQ(rows[1], (TSummaryRow{"Items:", "5 / 8"}));
    EXPECT_EQ(rows[2], (TSummaryRow{"Methods:", "2"}));
    EXPECT_EQ(rows[3], (TSummaryRow{"Batch mode:", "Rename"}));
    EXPECT_EQ(rows[4], (TSummaryRow{"Name collision rule:", "Fail"}));
    EXPECT_EQ(rows[5], (TSummaryRow{"Pair renaming:", "Enabled"}));
    in.Checked = 8;
    in.Mode = TBatchMode::bmCopy;
    TStatusCounts counts{};
    in.Counts = &counts;
    // Copy mode adds the output folder row, which makes eight. A counts array that is present but
    // all zero adds nothing.
    EXPECT_EQ(PreRenamingRows(in).size(), 8u);  // all zero: no run yet
    counts[0] = 6;
    counts[5] = 2;
    rows = PreRenamingRows(in);
    EXPECT_EQ(rows[1].second, "8");
    EXPECT_EQ(rows[4], (TSummaryRow{"Output folder:", "/out"}));
    // The eight rows plus one for each counter that is not zero. The index is the status code less
    // 100, so counts[5] stands for code 105, "File already exists".
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[8], (TSummaryRow{"OK", "6 items"}));
    EXPECT_EQ(rows[9], (TSummaryRow{"File already exists", "2 items"}));
    // The empty list is reported whatever the number of methods. Missing methods stop only a
    // rename, since moving or copying does something useful without them.
    EXPECT_EQ(PreRenamingCheck(0, 3, TBatchMode::bmRename), "No files in the list");
    EXPECT_EQ(PreRenamingCheck(4, 0, TBatchMode::bmRename), "No renaming methods");
    EXPECT_EQ(PreRenamingCheck(4, 0, TBatchMode::bmMove), "");
    EXPECT_EQ(PreRenamingCheck(4, 0, TBatchMode::bmCopy), "");
}

TEST(BatchRoadLogic, BlockingTargetsAreTheMarkedItemsThatMeetAnExistingFile) {
    TGuiSandbox box;
    TBatchList list;
    // The fourth character is the first letter of the name, so "/d/e" is the one added with isFile
    // false, as a folder.
    for (const char* n : {"/d/a.txt", "/d/b.txt", "/d/c.txt", "/d/e"}) list.Add(new TRenInfo(n, n[3] != 'e'));
    for (TRenInfo* i : list.Items()) i->SetNewPath(i->Path());
    list[0]->SetErrorCode(stFileExists);
    list[0]->NewName = "a2.txt";
    list[1]->SetErrorCode(stFileExists);
    list[1]->Checked = false;
    list[2]->SetErrorCode(stInvalidTag);
    list[3]->SetErrorCode(stFileExists);
    list[3]->NewName = "e2";
    // Only items 0 and 3 qualify: item 1 has the right code but is not marked, and item 2 is
    // marked but failed for another reason. The result holds new items that carry the target path,
    // not the source path, and keep the kind of the source.
    std::unique_ptr<TBatchList> targets = BlockingTargets(list);
    ASSERT_EQ(targets->Count(), 2);
    EXPECT_EQ((*targets)[0]->Filename, "/d/a2.txt");
    EXPECT_TRUE((*targets)[0]->isFile);
    EXPECT_EQ((*targets)[1]->Filename, "/d/e2");
    EXPECT_FALSE((*targets)[1]->isFile);
    // Unlike the blocking targets, the error rows include the unmarked item and show the source
    // path, so all four items appear.
    const std::vector<TErrorRow> rows = ErrorRows(list);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].Filename, "/d/a.txt");
    EXPECT_EQ(rows[2].Text, "(116) Invalid tag");
    targets->Clear();
    list.Clear();
}

// ---- The window ----------------------------------------------------------------------------

TEST(BatchRoadWindow, StatusBarAndErrorsPanelAfterATestWithExistingTargets) {
    TGuiSandbox box;
    TWindow t(box);
    TMorvMain& w = *t.w;
    const std::string dir = box.Dir / "items";
    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i) names.push_back("f" + std::to_string(i) + ".txt");
    const auto paths = MakeFiles(dir, names);
    // These are the names the replace method will produce for f0, f1 and f8. They are on disk but
    // not in the list, so each is an existing target.
    MakeFiles(dir, {"g0.txt", "g1.txt", "g8.txt"});
    t.Load(MethodFile(R"({"methodname":"replace","replace":"f","replacewith":"g","applyto":"name"})"), box.Dir.path());
    w.AddItems(paths, 0);
    // With f8 unmarked, its clash with g8 must not be counted, which leaves two errors out of
    // three clashes.
    for (const char* n : {"f7.txt", "f8.txt", "f9.txt"}) (*w.CurrentItems)[ItemIndex(*w.CurrentItems, n)]->Checked = false;
    w.RunBatch(true);
    EXPECT_EQ(FromQ(w.findChild<QLabel*>(QStringLiteral("lblStatusItemCount"))->text()), "Items: 7 (10)");
    EXPECT_EQ(FromQ(w.findChild<QLabel*>(QStringLiteral("lblStatusErrors"))->text()), "Errors: 2");
    EXPECT_EQ(FromQ(w.lblStatusStatus->text()), "Status: Got Errors");
    EXPECT_EQ(w.lblStatusStatus->palette().color(QPalette::WindowText), ItemErrorColor);
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("lblStatusErrors"))->palette().color(QPalette::WindowText), ItemErrorColor);
    // StatusCounts is indexed by the status code less 100, so existing files are counted at index
    // 5.
    EXPECT_EQ(w.StatusCounts[stFileExists - 100], 2);
    // Existing targets in file mode: the errors panel.
    ASSERT_NE(w.findChild<QWidget*>(QStringLiteral("ErrorsFrame")), nullptr);
    EXPECT_TRUE(w.findChild<QWidget*>(QStringLiteral("pnlErrors"))->isVisible());
    // Its actions get the marked blocking files only.
    std::vector<std::string> handed;
    int action = 0;
    // TargetFileActions gives a reference to a function that can be replaced. The old one is kept
    // and put back below, because the replacement captures local variables of this test and must
    // not be called after it ends.
    auto saved = TargetFileActions();
    TargetFileActions() = [&](QWidget*, int a, TBatchList& targets) {
        action = a;
        for (TRenInfo* i : targets.Items()) handed.push_back(i->Filename);
        // Returning false stands for the user cancelling. The frame must then not schedule a new
        // test.
        return false;
    };
    // Stopped first, so that the check after the click sees only a timer that the click itself
    // started.
    w.StartBatchTimer->stop();
    static_cast<TErrorsFrame*>(w.findChild<QWidget*>(QStringLiteral("ErrorsFrame")))->linkRenameFilesClick();
    TargetFileActions() = saved;
    EXPECT_EQ(action, 3);
    EXPECT_EQ(handed, (std::vector<std::string>{dir + "/g0.txt", dir + "/g1.txt"}));
    EXPECT_FALSE(w.StartBatchTimer->isActive());  // cancelled: no re-test
    // The marked items all pass once the blockers are gone.
    fs::remove(dir + "/g0.txt");
    // g8.txt stays on disk, but f8 is still unmarked, so the status turns to OK all the same.
    fs::remove(dir + "/g1.txt");
    w.RunBatch(true);
    EXPECT_EQ(FromQ(w.lblStatusStatus->text()), "Status: OK");
    // The errors panel has to be gone from the window as soon as RunBatch returns, not merely
    // hidden, since findChild finds hidden children as well.
    EXPECT_EQ(w.findChild<QWidget*>(QStringLiteral("ErrorsFrame")), nullptr);
    EXPECT_TRUE(box.Prompts.Unexpected.empty());
}

// Typing restarts the delay of the automatic test, so a burst of keys ends in a single run.
// TestRunCount is the measure, and it must be at rest before it is read.
TEST(BatchRoadWindow, FiveKeystrokesWithinTheDelayStartOneTest) {
    TGuiSandbox box;
    TWindow t(box);
    TMorvMain& w = *t.w;
    const auto paths = MakeFiles(box.Dir / "items", {"a.txt", "b.txt"});
    w.AddItems(paths, 0);
    w.AddMethod("newname");
    // Lets a test started by adding the method finish, so that it is not counted below. The wait
    // after clear() does the same for that edit.
    QTest::qWait(500);
    auto* edit = (*w.MethodPanels)[0]->Frame->findChild<QLineEdit*>(QStringLiteral("edtNewName"));
    ASSERT_NE(edit, nullptr);
    edit->clear();
    QTest::qWait(500);
    const int before = w.TestRunCount;
    QElapsedTimer clock;
    clock.start();
    qint64 lastKey = 0;
    for (const char c : std::string("hello")) {
        QTest::keyClick(edit, c);
        // Taken after each key has been handled, so the value left at the end is the time of the
        // last of the five keys.
        lastKey = clock.elapsed();
        QTest::qWait(60);
    }
    while (w.TestRunCount == before && clock.elapsed() < 3000) QTest::qWait(5);
    const qint64 ran = clock.elapsed();
    // Goes on waiting after the first run, long enough for a second one to show itself if every
    // key had queued its own.
    QTest::qWait(600);
    EXPECT_EQ(w.TestRunCount, before + 1);
    // The delay has to count from the last key. The keys are spread over about 240 ms, so a delay
    // counted from the first one would end that much sooner after the last.
    EXPECT_GE(ran - lastKey, 390);
    EXPECT_EQ((*w.CurrentItems)[0]->NewName, "hello.txt");
    // With auto test off an edit only updates the status bar; "Test names" tests.
    w.AutoRefresh->click();
    EXPECT_FALSE(w.AutoRefresh->isChecked());
    EXPECT_FALSE(w.mniTestNames->isHidden());
    // Read again because the run above raised the counter. The edit with auto test off must leave
    // it as it is, and only the menu action may add one.
    const int off = w.TestRunCount;
    QTest::keyClick(edit, 'x');
    QTest::qWait(600);
    EXPECT_EQ(w.TestRunCount, off);
    w.mniTestNamesClick();
    EXPECT_EQ(w.TestRunCount, off + 1);
    EXPECT_EQ((*w.CurrentItems)[0]->NewName, "hellox.txt");
}

TEST(BatchRoadWindow, BatchModeControlsAndFolderModeCopy) {
    TGuiSandbox box;
    TWindow t(box);
    TMorvMain& w = *t.w;
    EXPECT_TRUE(w.edtOutputFolder->isHidden());
    // The entries are looked up by their data, not by row: 0 is rename, 1 is move and 2 is copy.
    // The order of the rows can change without breaking the test.
    w.cbBatchMode->setCurrentIndex(w.cbBatchMode->findData(1));
    EXPECT_EQ(w.BatchMode, TBatchMode::bmMove);
    EXPECT_FALSE(w.edtOutputFolder->isHidden());
    EXPECT_FALSE(w.findChild<QToolButton*>(QStringLiteral("btnOutputFolderSelect"))->isHidden());
    // The new path column exists only while the mode has an output folder. IndexOfType gives a
    // negative number for a missing column, which is what the check after switching back relies
    // on.
    EXPECT_GE(w.ListView()->Columns()->IndexOfType(ctNewPath), 0);
    // Text set in the field must reach the output folder method at once, without a batch or a test
    // in between.
    w.edtOutputFolder->setText(QStringLiteral("/somewhere"));
    EXPECT_EQ(w.OutputFolderMethod->OutputFolder, "/somewhere");
    w.cbBatchMode->setCurrentIndex(w.cbBatchMode->findData(0));
    EXPECT_TRUE(w.edtOutputFolder->isHidden());
    EXPECT_LT(w.ListView()->Columns()->IndexOfType(ctNewPath), 0);
    // Folder mode: copy is refused and the combo goes back.
    w.SetItemMode(false);
    // Queued before the mode changes, because the message comes up inside setCurrentIndex and has
    // to find its answer ready.
    box.Prompts.AnswerMessage(mrOK);
    w.cbBatchMode->setCurrentIndex(w.cbBatchMode->findData(2));
    EXPECT_EQ(box.Prompts.Texts("message").back(), "The selected batch mode is not supported for use with folders.");
    // Both the mode and the combo box must return to rename; if only one did, the window would
    // show another mode than it runs.
    EXPECT_EQ(w.BatchMode, TBatchMode::bmRename);
    EXPECT_EQ(w.cbBatchMode->currentData().toInt(), 0);
    EXPECT_TRUE(box.Prompts.Unexpected.empty());
}

TEST(BatchRoadWindow, SummaryChecksBeforeTheBatch) {
    TGuiSandbox box;
    TWindow t(box);
    TMorvMain& w = *t.w;
    // Empty list: the error, and the dialog stays open.
    box.Prompts.AnswerModal([&](QDialog& d) {
        // The cast is unchecked, so the next modal dialog must be the summary. With
        // "main.skipprerenaming" set it would not appear at all.
        auto& pre = static_cast<TPreRenaming&>(d);
        // The answer is queued inside the handler because the message is raised by btnStartClick,
        // while the summary is still open.
        box.Prompts.AnswerMessage(mrOK);
        pre.btnStartClick();
        EXPECT_TRUE(pre.isVisible());
        // A refused start leaves the dialog open, so the handler has to end it with mrCancel.
        // Handlers whose button click already closes the dialog return mrNone instead.
        return mrCancel;
    });
    w.StartBatch();
    EXPECT_EQ(box.Prompts.Texts("message").back(), "No files in the list");
    const auto paths = MakeFiles(box.Dir / "items", {"a.txt", "b.txt", "c.txt"});
    w.AddItems(paths, 0);
    (*w.CurrentItems)[1]->Checked = false;
    std::vector<std::string> rows;
    box.Prompts.AnswerModal([&](QDialog& d) {
        auto& pre = static_cast<TPreRenaming&>(d);
        for (int i = 0; i < pre.ListView1->topLevelItemCount(); ++i)
            rows.push_back(FromQ(pre.ListView1->topLevelItem(i)->text(0) + "=" + pre.ListView1->topLevelItem(i)->text(1)));
        box.Prompts.AnswerMessage(mrOK);
        pre.btnStartClick();
        return mrCancel;
    });
    w.StartBatch();
    EXPECT_EQ(box.Prompts.Texts("message").back(), "No renaming methods");
    ASSERT_GE(rows.size(), 3u);
    // The label has its own colon, and the "=" is what the handler put between the two columns.
    EXPECT_EQ(rows[1], "Items:=2 / 3");
    EXPECT_EQ(rows[2], "Methods:=0");
    // Copy without methods starts.
    const std::string out = box.Dir / "out";
    w.cbBatchMode->setCurrentIndex(w.cbBatchMode->findData(2));
    w.edtOutputFolder->setText(ToQ(out));
    box.Prompts.AnswerModal([](QDialog& d) {
        static_cast<TPreRenaming&>(d).btnStartClick();
        return mrNone;
    });
    w.StartBatch();
    // b.txt was unmarked above, so the copy leaves it out. The other two keep their names, as
    // there is no method to change them.
    EXPECT_EQ(Names(out), (std::vector<std::string>{"a.txt", "c.txt"}));
    EXPECT_TRUE(box.Prompts.Unexpected.empty()) << box.Prompts.Unexpected.front();
}

// Runs the same batch twice, first with Stop and then with Skip. The second run relies on Stop
// having left both the files and the item list as they were.
TEST(BatchRoadWindow, ExistingTargetAsksAndStopLeavesTheDiskAlone) {
    TGuiSandbox box;
    TWindow t(box, R"("main.skipprerenaming": true)");
    TMorvMain& w = *t.w;
    const std::string dir = box.Dir / "items";
    const auto paths = MakeFiles(dir, {"a.txt", "b.txt", "c.txt"});
    // B.txt is on disk but not in the list, so b.txt is the only item that meets an existing
    // target; A.txt and C.txt are free. This needs a file system that tells b.txt from B.txt.
    MakeFiles(dir, {"B.txt"});
    t.Load(MethodFile(R"({"methodname":"newcase","newcasetype":"upper","newcaselocation":"firstletter","applyto":"name"})"), box.Dir.path());
    w.AddItems(paths, 0);
    const auto before = Names(dir);
    std::vector<std::string> rows;
    box.Prompts.AnswerModal([&](QDialog& d) {
        auto& e = static_cast<TProgressError&>(d);
        for (int i = 0; i < e.ListView1->topLevelItemCount(); ++i) rows.push_back(FromQ(e.ListView1->topLevelItem(i)->text(1)));
        EXPECT_EQ(FromQ(e.StatusBarErrors->text()), "Errors:1");
        EXPECT_EQ(FromQ(e.StatusBarTotal->text()), "Total files: 3");
        // While the error dialog asks, the progress window stays usable and the main window is
        // locked, so the item list cannot be edited in the middle of a batch.
        EXPECT_TRUE(TProgress::Form() && TProgress::Form()->isEnabled());
        EXPECT_FALSE(w.isEnabled());
        e.btnStopClick();
        return mrNone;
    });
    w.StartBatch();
    EXPECT_EQ(rows, (std::vector<std::string>{"(105) File already exists"}));
    EXPECT_EQ(Names(dir), before);
    EXPECT_TRUE(w.isEnabled());
    // After Stop the progress window must be gone and not only hidden, and the items must still be
    // listed for another try.
    EXPECT_EQ(TProgress::Form(), nullptr);
    EXPECT_EQ(w.CurrentItems->Count(), 3);
    // Skip: the others are renamed, the failing one is listed.
    box.Prompts.AnswerModal([](QDialog& d) {
        static_cast<TProgressError&>(d).btnSkipClick();
        return mrNone;
    });
    w.StartBatch();
    // The capitals sort first, so the skipped b.txt comes last. B.txt is the file that was there
    // before.
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"A.txt", "B.txt", "C.txt", "b.txt"}));
    ASSERT_NE(TProgress::Form(), nullptr);
    EXPECT_TRUE(TProgress::Form()->isVisible());  // a failure: the result waits for the user
    EXPECT_EQ(FromQ(TProgress::Form()->lblErrorsFoundValue->text()), "1");
    EXPECT_EQ(TProgress::Form()->lblErrorsFoundValue->palette().color(QPalette::WindowText), ItemErrorColor);
    EXPECT_FALSE(w.isEnabled());
    ASSERT_NE(w.findChild<QWidget*>(QStringLiteral("BatchResultFrame")), nullptr);
    auto* result = static_cast<TBatchResultFrame*>(w.findChild<QWidget*>(QStringLiteral("BatchResultFrame")));
    EXPECT_EQ(FromQ(result->lblTotalNumber->text()), "3");
    EXPECT_EQ(FromQ(result->lblNumberErrors->text()), "1");
    EXPECT_FALSE(result->btnShowErrors->isHidden());
    // Closing the window finishes the batch like OK would: the main window is unlocked, and with
    // "None" chosen the list ends up empty.
    TProgress::Form()->close();  // the close box: "None" chosen, nothing added
    EXPECT_TRUE(w.isEnabled());
    EXPECT_EQ(w.CurrentItems->Count(), 0);
    // The result panel keeps the lists of the last batch after the progress window has closed, so
    // the failed item can still be brought back, under its old name.
    result->linkAddErrorsClick();
    ASSERT_EQ(w.CurrentItems->Count(), 1);
    EXPECT_EQ((*w.CurrentItems)[0]->Filename, dir + "/b.txt");
    EXPECT_TRUE(box.Prompts.Unexpected.empty()) << box.Prompts.Unexpected.front();
}

TEST(BatchRoadWindow, NoToTheExtensionQuestionClosesTheProgressWindow) {
    TGuiSandbox box;
    TWindow t(box, R"("main.skipprerenaming": true)");
    TMorvMain& w = *t.w;
    const std::string dir = box.Dir / "items";
    const auto paths = MakeFiles(dir, {"a.txt"});
    // The method applies to name and extension together, so a.txt would become a.jpg, which is
    // what raises the question.
    t.Load(MethodFile(R"({"methodname":"newname","mask":"<Name>.jpg","applyto":"nameandextension"})"), box.Dir.path());
    w.AddItems(paths, 0);
    box.Prompts.AnswerMessage(mrNo);
    w.StartBatch();
    // rfind with position 0 can match only at the start, so this tests the beginning of the
    // message and ignores the rest of its text.
    EXPECT_EQ(box.Prompts.Texts("message").back().rfind("The extension will be changed", 0), 0u);
    EXPECT_EQ(TProgress::Form(), nullptr);
    EXPECT_TRUE(w.isEnabled());
    EXPECT_TRUE(fs::exists(dir + "/a.txt"));
    // Without the warning it runs without asking.
    Config().MainExtensionChangeWarning = false;
    // No second AddItems is needed: answering No left a.txt in the list, and the same batch now
    // goes through.
    w.StartBatch();
    EXPECT_TRUE(fs::exists(dir + "/a.jpg"));
    EXPECT_TRUE(box.Prompts.Unexpected.empty());
}

TEST(BatchRoadWindow, ResultChoiceAddsItemsBackAndNeverAskAgainIsStored) {
    TGuiSandbox box;
    // The value 1 is the position of "All items" in the choice list, so the setting and the combo
    // box index are the same number.
    TWindow t(box, R"("main.skipprerenaming": true, "main.addfilesafterbatch": 1)");
    TMorvMain& w = *t.w;
    const std::string dir = box.Dir / "items";
    t.Load(MethodFile(R"({"methodname":"newname","mask":"x_<Name>","applyto":"name"})"), box.Dir.path());
    w.AddItems(MakeFiles(dir, {"a.txt", "b.txt"}), 0);
    // No error and "All items": the window closes at once and the new paths come back.
    w.StartBatch();
    // The form is closed but not destroyed after a run without errors, so its texts can still be
    // read below.
    ASSERT_NE(TProgress::Form(), nullptr);
    EXPECT_FALSE(TProgress::Form()->isVisible());
    EXPECT_TRUE(w.isEnabled());
    ASSERT_EQ(w.CurrentItems->Count(), 2);
    EXPECT_EQ((*w.CurrentItems)[0]->Filename, dir + "/x_a.txt");
    EXPECT_EQ(FromQ(TProgress::Form()->StatusBar1[0]->text()), "Total files:  2");
    EXPECT_EQ(FromQ(TProgress::Form()->StatusBar1[2]->text()), "Errors: 0");
    // "Ask": the window stays with "None"; "Never ask again" with "Unchanged items" stores 4.
    Config().MainAddFilesAfterBatch = afAsk;
    // The list now holds x_a.txt and x_b.txt, which get the prefix a second time. Every item
    // changes again, so "Unchanged items" will be an empty list.
    w.StartBatch();
    TProgress* p = TProgress::Form();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(p->cbAddFiles->currentIndex(), 0);
    EXPECT_EQ(FromQ(p->cbAddFiles->itemText(1)), "All items (2)");
    p->cbAddFiles->setCurrentIndex(afUnchanged);
    p->chkNeverAskAgain->setChecked(true);
    p->btnOK->click();
    EXPECT_EQ(Config().MainAddFilesAfterBatch, 4);
    // The choice must reach the file as well as the loaded settings, or it would be lost at the
    // next start.
    EXPECT_NE(ReadFile(box.ConfigFile()).find("\"main.addfilesafterbatch\": 4"), std::string::npos);
    EXPECT_EQ(w.CurrentItems->Count(), 0);  // every item changed
    EXPECT_TRUE(box.Prompts.Unexpected.empty());
}

TEST(BatchRoadWindow, CleanBatchPanelAndBadOutputFolder) {
    TGuiSandbox box;
    TWindow t(box, R"("main.skipprerenaming": true)");
    TMorvMain& w = *t.w;
    const std::string dir = box.Dir / "items";
    t.Load(MethodFile(R"({"methodname":"newname","mask":"<Name>_new","applyto":"name"})"), box.Dir.path());
    w.AddItems(MakeFiles(dir, {"a.txt", "b.txt"}), 0);
    // A start while a run is going on is dropped.
    w.BatchRunning = true;
    // The flag set by hand makes this start look like one that arrives during a running batch. It
    // must return without touching the files and without waiting for the flag, which is reset only
    // afterwards.
    w.StartBatch();
    w.BatchRunning = false;
    EXPECT_TRUE(fs::exists(dir + "/a.txt"));
    w.StartBatch();
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"a_new.txt", "b_new.txt"}));
    auto* result = static_cast<TBatchResultFrame*>(w.findChild<QWidget*>(QStringLiteral("BatchResultFrame")));
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(w.findChild<QWidget*>(QStringLiteral("pnlLastResult"))->isVisible());
    EXPECT_EQ(FromQ(result->lblNumberErrors->text()), "0");
    // The error colour is kept for a count above zero, so that a red number always means something
    // failed.
    EXPECT_NE(result->lblNumberErrors->palette().color(QPalette::WindowText), ItemErrorColor);
    EXPECT_TRUE(result->btnShowErrors->isHidden());
    EXPECT_EQ(FromQ(result->linkAddAll->toolTip()), "2 Items");
    // The links add from the last batch's own lists. None of the items was unchanged, so the first
    // link adds nothing, and the next one brings both back under their new names.
    result->linkAddUnchangedItemsClick();  // every item changed: nothing comes back
    EXPECT_EQ(w.CurrentItems->Count(), 0);
    result->linkAddSuccessfulItemsClick();
    EXPECT_EQ(w.CurrentItems->Count(), 2);
    // Moving into a folder that cannot be made: a clear error, nothing moved, the window usable.
    const std::string blocked = box.Dir / "plainfile";  // a file where a folder would have to be
    WriteFile(blocked, "x");
    w.cbBatchMode->setCurrentIndex(w.cbBatchMode->findData(1));
    // A folder cannot be created below a plain file, so making the output folder fails whatever
    // rights the user running the test has.
    w.edtOutputFolder->setText(ToQ(blocked + "/out"));
    w.StartBatch();
    TProgress* p = TProgress::Form();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->isVisible());
    // The folder error is reported for each item, not once for the batch. Column 1 holds the
    // status code and column 2 its text.
    ASSERT_EQ(p->ListView1->topLevelItemCount(), 2);
    EXPECT_EQ(FromQ(p->ListView1->topLevelItem(0)->text(1)), "101");
    EXPECT_NE(FromQ(p->ListView1->topLevelItem(0)->text(2)).find("Could not create folder"), std::string::npos);
    p->btnSeeErrorsClick();
    EXPECT_TRUE(p->pnlErrors->isVisible());
    p->btnOK->click();
    // These are the names left by the first batch. A failed move must leave the sources where they
    // were.
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"a_new.txt", "b_new.txt"}));
    EXPECT_TRUE(w.isEnabled());
    EXPECT_FALSE(w.BatchRunning);
    EXPECT_TRUE(box.Prompts.Unexpected.empty());
}

// Counts the paints of the progress window's bar.
class TBarPaints : public QObject {
public:
    int Paints = 0;
    // Installed on the application, so it sees the events of every object. The tests for name,
    // type and window narrow them down to the one bar, since another window may have a child of
    // the same name. It always returns false, so the event goes on to its receiver and the bar is
    // really painted.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && o->objectName() == QLatin1String("ProgressBar1") && TProgress::Form() &&
            o->parent() && qobject_cast<QProgressBar*>(o) && static_cast<QWidget*>(o)->window() == TProgress::Form().data())
            ++Paints;
        return false;
    }
};

TEST(BatchRoadWindow, ALongBatchMovesItsBarOncePerMessageRound) {
    TGuiSandbox box;
    TWindow t(box, R"("main.skipprerenaming": true)");
    TMorvMain& w = *t.w;
    const std::string dir = box.Dir / "many";
    std::vector<std::string> names;
    for (int i = 0; i < 4000; ++i) names.push_back("f" + std::to_string(i) + ".txt");
    t.Load(MethodFile(R"({"methodname":"newname","mask":"<Name>_r","applyto":"name"})"), box.Dir.path());
    w.AddItems(MakeFiles(dir, names), TMorvMain::aiSilent);
    QTest::qWait(20);
    // Every round of messages during the batch: the bar's value then.
    std::vector<int> seen;
    QTimer round;
    // A zero interval fires on each pass through the event loop. StartBatch blocks until the batch
    // is done, so the timer can fire during it only when the batch itself lets messages be
    // handled.
    round.setInterval(0);
    QObject::connect(&round, &QTimer::timeout, [&] {
        if (w.BatchRunning && TProgress::Form() && TProgress::Form()->isVisible())
            seen.push_back(TProgress::Form()->ProgressBar1->value());
    });
    TBarPaints paints;
    qApp->installEventFilter(&paints);
    round.start();
    w.StartBatch();
    round.stop();
    // Removed before the checks, so that paints after the batch are not counted.
    qApp->removeEventFilter(&paints);
    ASSERT_EQ(w.CurrentItems->Count(), 0);
    EXPECT_TRUE(fs::exists(dir + "/f0_r.txt"));
    // The window was painted while the batch went on, and its bar moved forward.
    ASSERT_FALSE(seen.empty());
    // Equal neighbours are allowed, as two rounds may see the same value, but the bar must never
    // move back.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // At least one round has to fall before the end. A batch that handled messages only once it
    // was finished would show 4000 first.
    EXPECT_LT(seen.front(), 4000);
    TProgress* p = TProgress::Form();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->ProgressBar1->value(), 4000);
    // The bar is painted in those rounds, not once per step.
    EXPECT_LE(paints.Paints, static_cast<int>(seen.size()) + 4) << seen.size() << " rounds";
    p->close();
    EXPECT_TRUE(box.Prompts.Unexpected.empty());
}

TEST(BatchRoadWindow, AddingManyPathsShowsTheWaitingWindow) {
    TGuiSandbox box;
    TWindow t(box);
    TMorvMain& w = *t.w;
    std::vector<std::string> paths;
    // The files are never created. The paths must still be added as items, so the count of 1001
    // below includes paths that cannot be read.
    for (int i = 0; i < 1001; ++i) paths.push_back(box.Dir / ("gone" + std::to_string(i) + ".txt"));
    bool shown = false, disabled = false;
    // Queued before AddItems, so it fires the first time AddItems lets events through. If that
    // never happened, both flags would still be false when they are checked right after the call.
    QTimer::singleShot(0, &w, [&] {
        shown = TProgressAdd::Form() && TProgressAdd::Form()->isVisible();
        disabled = !w.isEnabled();
    });
    w.AddItems(paths, 0);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(disabled);
    EXPECT_TRUE(w.isEnabled());
    EXPECT_EQ(w.CurrentItems->Count(), 1001);
    // Gives the event loop a moment before the form is expected to be gone, so a deferred deletion
    // has had time to run.
    QTest::qWait(10);
    EXPECT_EQ(TProgressAdd::Form(), nullptr);
}

TEST(BatchRoadWindow, GoneItemsAndAnUnwritableUndoFolderAreReported) {
    TGuiSandbox box;
    TWindow t(box, R"("main.skipprerenaming": true)");
    TMorvMain& w = *t.w;
    const std::string dir = box.Dir / "items";
    t.Load(MethodFile(R"({"methodname":"newname","mask":"<Name>_2","applyto":"name"})"), box.Dir.path());
    w.AddItems(MakeFiles(dir, {"a.txt", "b.txt"}), 0);
    // An item gone since it was added cannot be found: the checks say so, and the others
    // are renamed when the user skips it.
    fs::remove(dir + "/a.txt");
    // The undo folder cannot be made: the journal goes elsewhere and the window says where.
    fs::remove_all(box.DataFolder() + "UndoLists");
    // A plain file takes the folder's place, so creating the folder fails. The folder has to be
    // removed first, because the two cannot share a name.
    WriteFile(box.DataFolder() + "UndoLists", "not a folder");
    std::vector<std::string> rows;
    box.Prompts.AnswerModal([&](QDialog& d) {
        auto& e = static_cast<TProgressError&>(d);
        for (int i = 0; i < e.ListView1->topLevelItemCount(); ++i) rows.push_back(FromQ(e.ListView1->topLevelItem(i)->text(1)));
        e.btnSkipClick();
        return mrNone;
    });
    // This answers the message about the undo journal. It is queued before the start, because
    // StartBatch raises the message itself.
    box.Prompts.AnswerMessage(mrOK);
    // Run through Guarded, so that the test takes the road of an error handled by the window
    // rather than one thrown into the test.
    w.Guarded([&] { w.StartBatch(); });
    EXPECT_EQ(rows, (std::vector<std::string>{"(107) Cannot find source file"}));
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"b_2.txt"}));
    TProgress* p = TProgress::Form();
    ASSERT_NE(p, nullptr);
    // Only the missing item is listed. The journal's trouble is told in a message of its own and
    // does not count as a failed item.
    ASSERT_EQ(p->ListView1->topLevelItemCount(), 1);
    EXPECT_EQ(FromQ(p->ListView1->topLevelItem(0)->text(0)), dir + "/a.txt");
    EXPECT_NE(FromQ(p->ListView1->topLevelItem(0)->text(2)).find("Cannot find source file"), std::string::npos)
        << FromQ(p->ListView1->topLevelItem(0)->text(2));
    ASSERT_FALSE(box.Prompts.Texts("message").empty());
    EXPECT_NE(box.Prompts.Texts("message").back().find("undo journal"), std::string::npos)
        << box.Prompts.Texts("message").back();
    EXPECT_NE(w.findChild<QWidget*>(QStringLiteral("BatchResultFrame")), nullptr);
    p->btnOK->click();
    EXPECT_TRUE(w.isEnabled());
    EXPECT_TRUE(box.Prompts.Unexpected.empty()) << box.Prompts.Unexpected.front();
}

TEST(BatchRoadWindow, AnalysisHooksShowTheirWindowAboveTenSteps) {
    TGuiSandbox box;
    TWindow t(box);
    TMorvMain& w = *t.w;
    TBatchRunnerGUI runner(w);
    // Ten steps are too few for a window. ProgressStep must still work without one and leave
    // cancel as it was.
    runner.ProgressStart(10);
    EXPECT_EQ(TProgressAdd::Form(), nullptr);
    bool cancel = false;
    runner.ProgressStep(1, cancel);
    EXPECT_FALSE(cancel);
    runner.ProgressStart(11);
    ASSERT_NE(TProgressAdd::Form(), nullptr);
    TProgressAdd* a = TProgressAdd::Form();
    EXPECT_TRUE(a->isVisible());
    EXPECT_EQ(FromQ(a->lblAddingFiles->text()), "Analyzing files...");
    EXPECT_EQ(a->ProgressBar1->maximum(), 11);
    EXPECT_FALSE(w.isEnabled());
    runner.ProgressStep(1, cancel);
    EXPECT_EQ(a->ProgressBar1->value(), 1);
    // The click is only remembered. The runner learns of it at its next ProgressStep, through the
    // cancel argument, so work stops between steps and never inside one.
    a->btnCancel->click();
    runner.ProgressStep(2, cancel);
    EXPECT_TRUE(cancel);
    // Has to undo both effects of the start: remove the window and unlock the main window. It does
    // so after a cancel as well, and no events run between this call and the checks.
    runner.ProgressEnd();
    EXPECT_EQ(TProgressAdd::Form(), nullptr);
    EXPECT_TRUE(w.isEnabled());
}

// ---- Against the console program -----------------------------------------------------------

namespace {

struct TResultLine {
    std::string Status, Old, New;
};

// Reads lines of the form Result: S, "A" -> "B" into S, A and B. For that line ", " is found at 9
// and the arrow at 13, which gives one character for each part. Other lines, and lines without
// both marks, are skipped.
std::vector<TResultLine> ConsoleResults(const std::string& output) {
    std::vector<TResultLine> out;
    size_t at = 0;
    while (at < output.size()) {
        size_t end = output.find('\n', at);
        // The last line may lack its newline. It then runs to the end of the text, and the next
        // position lies past it and ends the loop.
        if (end == std::string::npos) end = output.size();
        std::string line = output.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("Result: ", 0) != 0) continue;
        const size_t q = line.find(", \"");
        const size_t arrow = line.find("\" -> \"");
        if (q == std::string::npos || arrow == std::string::npos) continue;
        out.push_back({line.substr(8, q - 8), line.substr(q + 3, arrow - q - 3),
                       line.substr(arrow + 6, line.size() - arrow - 7)});
    }
    return out;
}

// The key must stand at the start of a line, after a newline, so a match in the middle of a path
// or message does not count. From "\nFailed: 2\n" it returns "2"; a missing key gives an empty
// string, which no number equals.
std::string ConsoleCount(const std::string& output, const std::string& key) {
    const size_t at = output.find("\n" + key + ": ");
    if (at == std::string::npos) return "";
    const size_t end = output.find_first_of("\r\n", at + 1);
    return output.substr(at + key.size() + 3, end - at - key.size() - 3);
}

}  // namespace

TEST(BatchRoadConsole, EveryRowEqualsTheConsoleResultLine) {
    struct TCase {
        const char* Name;
        std::string Methods;
        std::string Header;
        std::vector<std::string> Files;
        std::vector<std::string> Existing;
    };
    // Each case is a name, the methods, the header, the files to add and the files that are only
    // on disk. The regex case turns 12-ab into ab_12 and leaves plain.txt alone; the list case has
    // two names for three files, so running out of names is compared too.
    const std::vector<TCase> cases = {
        {"counters", R"({"methodname":"newname","mask":"<Name>_<Inc Nr:5:2>","applyto":"name"})", "",
         {"b.txt", "a.txt", "c.txt"}, {}},
        {"regex replace", R"x({"methodname":"replace","replace":"(\\d+)-(\\w+)","replacewith":"$2_$1","regularexpressions":true,"applyto":"name"})x",
         "", {"12-ab.txt", "7-x.txt", "plain.txt"}, {}},
        {"list", R"({"methodname":"list","newnames":"one\r\ntwo\r\n","applyto":"name"})", "", {"p.txt", "q.txt", "r.txt"}, {}},
        {"script", R"({"methodname":"script","script":"return item.name.toUpperCase() + '_' + app.currentIndex;","applyto":"name"})",
         "", {"s.txt", "t.txt"}, {}},
        {"append_number clash", R"({"methodname":"newname","mask":"same","applyto":"name"})",
         R"("namecollision.rule": "append_number", "namecollision.separator": "-", "namecollision.startvalue": "3")",
         {"u.txt", "v.txt", "w.txt"}, {}},
        {"existing target", R"({"methodname":"newname","mask":"old_<Name>","applyto":"name"})", "",
         {"k.txt", "m.txt"}, {"old_k.txt"}},
        {"invalid tag", R"({"methodname":"newname","mask":"<Name>_<NoSuchTag>","applyto":"name"})", "", {"n.txt"}, {}},
    };
    TGuiSandbox box;
    TWindow t(box);
    TMorvMain& w = *t.w;
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A folder for each case keeps its files from clashing with those of another. The preset
        // and the items file lie beside the folder, not in it.
        const std::string dir = box.Dir / ("case" + std::to_string(n++));
        const auto paths = MakeFiles(dir, c.Files);
        MakeFiles(dir, c.Existing);
        const std::string morv = dir + ".morv";
        WriteFile(morv, MethodFile(c.Methods, c.Header));
        w.ClearItemList();
        w.LoadMethodList(morv, false);
        w.AddItems(paths, 0);
        w.RunBatch(true);
        // The window's order as an items file.
        std::string items;
        // Counters, name lists and scripts depend on an item's position. The console therefore
        // gets the paths in the window's order, which need not be the order in which they were
        // added.
        for (TRenInfo* i : w.CurrentItems->Items()) items += i->Filename + "\n";
        WriteFile(dir + ".txt", items);
        const std::string out = RunCommand(kMorvc + " -v -o index -e " + Quote(morv) + " -i " + Quote(dir + ".txt") + " 2>&1");
        const std::vector<TResultLine> lines = ConsoleResults(out);
        // An assertion and not an expectation, because the loop below uses the item's row as an
        // index into the lines.
        ASSERT_EQ(static_cast<int>(lines.size()), w.CurrentItems->Count()) << out;
        TColumnList* cols = w.ListView()->Columns();
        // CellText counts its columns one higher than the column list does. A missing column gives
        // -1 + 1 = 0, which the assertions on greater than zero catch.
        const int newName = cols->IndexOfType(ctNewFilename) + 1;
        const int error = cols->IndexOfType(ctError) + 1;
        ASSERT_GT(newName, 0);
        ASSERT_GT(error, 0);
        int failed = 0;
        for (int r = 0; r < w.CurrentItems->Count(); ++r) {
            const TRenInfo& item = *(*w.CurrentItems)[r];
            EXPECT_EQ(item.Filename, lines[static_cast<size_t>(r)].Old);
            EXPECT_EQ(w.ListView()->CellText(r, error), lines[static_cast<size_t>(r)].Status);
            // The cell shows the bare name, while the console prints the full path. The next check
            // compares the whole path, so a wrong folder is noticed as well.
            EXPECT_EQ(w.ListView()->CellText(r, newName), fs::path(lines[static_cast<size_t>(r)].New).filename().string());
            EXPECT_EQ(item.GetNewFilename(), lines[static_cast<size_t>(r)].New);
            // Asks IsStatusOk rather than comparing with stOk, since some other codes also count
            // as success, such as the one for a changed extension.
            if (!IsStatusOk(item.ErrorCode)) ++failed;
        }
        EXPECT_EQ(ConsoleCount(out, "Failed"), std::to_string(failed)) << out;
        EXPECT_EQ(FromQ(w.findChild<QLabel*>(QStringLiteral("lblStatusErrors"))->text()), "Errors: " + std::to_string(failed));
    }
    EXPECT_TRUE(box.Prompts.Unexpected.empty());
}

namespace {

// The journal without its date and with the root folder taken out of every path.
std::string NormalJournal(const std::string& file, const std::string& root) {
    TJSON j = TJSON::parse(ReadFile(file));
    // The time differs between any two runs, so it has to go before the journals can be compared.
    j.erase("datetime");
    std::string text = j.dump();
    // Works on the dumped text, so paths are replaced in whichever field they stand. The search
    // goes on from the replacement, which ends because "<root>" does not contain the root path;
    // the root must not be empty.
    for (size_t at = text.find(root); at != std::string::npos; at = text.find(root, at)) text.replace(at, root.size(), "<root>");
    return text;
}

std::vector<std::string> Journals(const std::string& undoFolder) {
    std::vector<std::string> out;
    // The undo folder may not exist before the first batch. That counts as no journals, where the
    // iterator would throw.
    if (!fs::exists(undoFolder)) return out;
    for (const auto& e : fs::directory_iterator(undoFolder)) out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(BatchRoadConsole, RealBatchesLeaveTheConsolesFilesAndJournal) {
    TGuiSandbox box;
    TWindow t(box, R"("main.skipprerenaming": true)");
    TMorvMain& w = *t.w;
    const std::string undo = box.DataFolder() + "UndoLists";
    for (const char* mode : {"rename", "move", "copy"}) {
        SCOPED_TRACE(mode);
        std::map<std::string, std::string> journal;
        std::map<std::string, std::vector<std::string>> result;
        // Each side gets its own root with the same files, so the second run does not find what
        // the first one left. Both write their journals to the same undo folder, so the runs must
        // follow one another.
        for (const std::string side : {"window", "console"}) {
            const std::string root = box.Dir / (std::string(mode) + "-" + side);
            const std::string src = root + "/src";
            const auto paths = MakeFiles(src, {"b.txt", "a.txt", "c.dat"});
            // The output folder is given in every mode, rename included, where it must make no
            // difference between the two sides.
            const std::string header = std::string(R"("batchmode": ")") + mode + R"(", "outputfolder": ")" + root + R"(/out")";
            const std::string morv = root + "/x.morv";
            WriteFile(morv, MethodFile(R"({"methodname":"newname","mask":"<Name>-<Inc Nr>","applyto":"name"})", header));
            const auto before = Journals(undo);
            if (side == "window") {
                w.ClearItemList();
                w.LoadMethodList(morv, false);
                w.AddItems(paths, 0);
                w.StartBatch();
            } else {
                std::string items;
                for (const std::string& p : paths) items += p + "\n";
                WriteFile(root + "/items.txt", items);
                RunCommand(kMorvc + " -o index -e " + Quote(morv) + " -i " + Quote(root + "/items.txt") + " >/dev/null 2>&1");
            }
            const auto after = Journals(undo);
            // Each batch must write exactly one new journal. The comparison with the list taken
            // before the run then finds it without knowing how journals are named.
            ASSERT_EQ(after.size(), before.size() + 1) << side;
            std::string made;
            for (const std::string& j : after)
                if (std::find(before.begin(), before.end(), j) == before.end()) made = j;
            journal[side] = NormalJournal(made, root);
            std::vector<std::string> files = Names(src);
            // The prefix keeps moved and copied files apart from those still in the source folder.
            // Without it a file in the wrong place could look the same on both sides.
            if (fs::exists(root + "/out"))
                for (const std::string& f : Names(root + "/out")) files.push_back("out/" + f);
            result[side] = files;
        }
        EXPECT_EQ(result["window"], result["console"]);
        EXPECT_EQ(journal["window"], journal["console"]);
        // Two empty journals would also be equal, so this makes sure that the renamed a.txt is
        // really recorded.
        EXPECT_NE(journal["window"].find("a-"), std::string::npos);
    }
    EXPECT_TRUE(box.Prompts.Unexpected.empty());
}

// After the window's own test the script frame shows the run's log count.
TEST(BatchRoadWindow, ScriptFrameShowsTheLogOfTheTest) {
    TGuiSandbox box;
    TWindow t(box);
    TMorvMain& w = *t.w;
    const auto paths = MakeFiles(box.Dir / "items", {"a.txt", "b.txt"});
    // The script logs once for each item, so two items give a count of two. A count that added up
    // over several runs would be higher.
    t.Load(MethodFile(R"({"methodname":"script","script":"app.log(item.name); return item.name;","applyto":"name"})"),
           box.Dir.path());
    w.AddItems(paths, 0);
    w.RunBatch(true);
    ASSERT_EQ(w.MethodPanels->Count(), 1);
    // A checked cast, because the panel holds a general frame; a frame of another type gives null
    // and ends the test at the next line.
    auto* frame = dynamic_cast<TMethodFrameScript*>((*w.MethodPanels)[0]->Frame);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->btnLog->text(), QStringLiteral("Log... (2)"));
}
