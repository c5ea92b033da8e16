// The List and List Replace editors: loading, saving and populating lists, the deferred
// grid, CSV pairs, search, moving rows and the pop-out copies, with the prompts answering.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <Qsci/qsciscintilla.h>

#include "BatchList.h"
#include "BatchMethodRegistry.h"
#include "CSVImportDataU.h"
#include "DeferTimer.h"
#include "FindBar.h"
#include "FrameHost.h"
#include "GuiTestUtil.h"
#include "JSConsoleU.h"
#include "JsonUtil.h"
#include "MainU.h"
#include "MethodFrameListReplaceU.h"
#include "MethodFrameListU.h"
#include "MethodFrameScriptU.h"
#include "MethodList.h"
#include "MethodPanelU.h"
#include "QtText.h"

using namespace morv;
using morvtest::ReadFile;
using morvtest::RunCommand;
using morvtest::TFrameHost;
using morvtest::TGuiSandbox;
using morvtest::WriteFile;

namespace {

// Gives the method's settings as one JSON value, so a test can compare the state before and after
// a step with a single equality check.
TJSON Json(const TBatchMethod* m) { return m->SaveToJSON(); }

using TPairs = std::vector<TMethodFrameListReplace::TPair>;

}  // namespace

TEST(ListEditor, LoadedLinesLoseTheirFolderPart) {
    // The colon counts as a separator too, so "C:x.txt" gives "x.txt". A line that ends in a slash
    // has nothing after it and gives an empty name, as "dir/" shows.
    struct TCase {
        std::string Line, Name;
    } cases[] = {{"C:\\photos\\a.jpg", "a.jpg"}, {"b.jpg", "b.jpg"}, {"", ""}, {"/home/u/c d.png", "c d.png"},
                 {"C:x.txt", "x.txt"}, {"dir/", ""}};
    for (const auto& c : cases) EXPECT_EQ(TMethodFrameList::CutFolderPart(c.Line), c.Name) << c.Line;
    // The literal is split after the byte order mark because a hex escape swallows each hex digit
    // that follows, and the C of the drive letter is one. The mark and the CRs are dropped, the
    // empty third line stays as a name of its own, and the invalid byte FF becomes U+FFFD, written
    // EF BF BD in UTF-8.
    EXPECT_EQ(TMethodFrameList::ListFileLines("\xEF\xBB\xBF" "C:\\photos\\a.jpg\r\nb.jpg\r\n\r\nbad\xFF\n"),
              (std::vector<std::string>{"a.jpg", "b.jpg", "", "bad\xEF\xBF\xBD"}));
    // Each name ends with LF, the last one included, so an empty name in the middle survives as an
    // empty line.
    EXPECT_EQ(TMethodFrameList::ListFileText({"a", "", "b"}), "a\n\nb\n");
}

TEST(ListEditor, PopulateLinesFollowTheApplyToPart) {
    // The flag tells files from folders. It matters for "my.dir": a folder has no extension, so
    // its name part is the whole name.
    TRenInfo photo("/p/x.txt", true), readme("/p/README", true), dot("/p/.bashrc", true), folder("/p/my.dir", false);
    struct TCase {
        const TRenInfo* Item;
        TApplyTo Part;
        std::string Line;
    } cases[] = {{&photo, TApplyTo::name, "x"},          {&photo, TApplyTo::extension, ".txt"},
                 {&photo, TApplyTo::nameandextension, "x.txt"}, {&readme, TApplyTo::extension, ""},
                 {&dot, TApplyTo::name, ".bashrc"},       {&folder, TApplyTo::name, "my.dir"}};
    // The extension comes with its dot and is empty for README. The leading dot of ".bashrc"
    // starts no extension, so the name part is the whole file name.
    for (const auto& c : cases) EXPECT_EQ(TMethodFrameList::PopulateLine(*c.Item, c.Part), c.Line) << c.Item->Filename;
}

TEST(ListEditor, LoadSaveAndPopulateThroughThePrompts) {
    TGuiSandbox box;
    TFrameHost host;
    auto* f = host.AddFrame<TMethodFrameList>("list");
    const std::string list = box.Dir / "names.txt";
    WriteFile(list, "C:\\photos\\a.jpg\r\nb.jpg\r\n\r\n");
    // Answers are queued before the click because the prompt opens and is answered while click()
    // is still running.
    box.Prompts.AnswerFiles({list});
    f->btnLoad->click();
    // Three line ends give three names: the empty last one comes from the blank line, and the
    // final line end adds no fourth.
    EXPECT_EQ(dynamic_cast<TBatchMethodList*>(f->BaseMethod())->NewNames, (std::vector<std::string>{"a.jpg", "b.jpg", ""}));
    EXPECT_GE(host.Changes, 1);

    // Saving over a file asks; No keeps it, Yes writes UTF-8 with LF.
    const std::string out = box.Dir / "out.txt";
    WriteFile(out, "old");
    box.Prompts.AnswerSaveFile(out);
    // This answers the question about replacing the existing file, which comes after the file name
    // has been chosen.
    box.Prompts.AnswerMessage(mrNo);
    f->btnSave->click();
    EXPECT_EQ(ReadFile(out), "old");
    box.Prompts.AnswerSaveFile(out);
    box.Prompts.AnswerMessage(mrYes);
    f->btnSave->click();
    // The empty third name is written as a bare LF, which is why the text ends in two of them.
    EXPECT_EQ(ReadFile(out), "a.jpg\nb.jpg\n\n");
    // This file does not exist yet, so no message answer is queued. A question here would be
    // unplanned and show up in the check of Unexpected at the end.
    const std::string fresh = box.Dir / "new.txt";
    box.Prompts.AnswerSaveFile(fresh);
    f->btnSave->click();
    EXPECT_EQ(ReadFile(fresh), "a.jpg\nb.jpg\n\n");

    // A binary file changes nothing.
    const std::string bin = box.Dir / "bin.txt";
    // The explicit length keeps the NUL byte in the string. Without it the constructor would stop
    // at the NUL and write just "a", a valid text file.
    WriteFile(bin, std::string("a\0b", 3));
    box.Prompts.AnswerFiles({bin});
    box.Prompts.AnswerMessage(mrOK);
    f->btnLoad->click();
    // The three names of the first load are still there.
    EXPECT_EQ(dynamic_cast<TBatchMethodList*>(f->BaseMethod())->NewNames.size(), 3u);

    // Populate asks when the editor holds text; No does nothing.
    TBatchList items;
    items.Add(new TRenInfo("/p/x.txt", true));
    items.Add(new TRenInfo("/p/README", true));
    f->PopulateItems = &items;
    // Index 1 picks the extension, so the two items below give ".txt" and an empty line.
    f->cbApplyTo->setCurrentIndex(1);
    box.Prompts.AnswerMessage(mrNo);
    f->btnPopulate->click();
    EXPECT_EQ(dynamic_cast<TBatchMethodList*>(f->BaseMethod())->NewNames.size(), 3u);
    box.Prompts.AnswerMessage(mrYes);
    // Counted just before the click, so the check below shows that replacing the whole text
    // reports one change, not one per line.
    const int before = host.Changes;
    f->btnPopulate->click();
    EXPECT_EQ(dynamic_cast<TBatchMethodList*>(f->BaseMethod())->NewNames, (std::vector<std::string>{".txt", ""}));
    EXPECT_EQ(host.Changes, before + 1);
    // On an empty editor nothing is asked.
    f->NewNames->setText(QString());
    f->btnPopulate->click();
    EXPECT_TRUE(box.Prompts.AllAnswered());
    // The index into Unexpected is harmless when the list is empty, because the streamed message
    // is evaluated only if the check fails.
    EXPECT_TRUE(box.Prompts.Unexpected.empty()) << box.Prompts.Unexpected[0];
    items.Clear();
}

TEST(ListEditor, PairRenamingAdviceAfterATestRun) {
    TGuiSandbox box;
    TFrameHost host;
    auto* f = host.AddFrame<TMethodFrameList>("list");
    Config().RenamePairRename = true;
    // The advice follows the setting only when the state is refreshed, so each change of the
    // setting needs its own call.
    f->RefreshState();
    // isHidden looks at the label's own flag, while isVisible would also need each parent up to
    // the window to be shown.
    EXPECT_FALSE(f->pnlMsg->isHidden());
    EXPECT_EQ(FromQ(f->pnlMsg->text()), "It is recommended to turn off pair renaming when using this method.");
    Config().RenamePairRename = false;
    f->RefreshState();
    EXPECT_TRUE(f->pnlMsg->isHidden());
}

TEST(ListEditor, PopOutCopiesBackOnlyOnOk) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    Config().Load();
    TMorvMain w;
    // The \r\n in the raw string are JSON escapes that the parser turns into real CR and LF. The
    // editor shows them as the two lines "a" and "b".
    const TJSON settings = TJSON::parse(R"({"newnames": "a\r\nb\r\n"})");
    w.AddMethodOfKind("list", true, &settings);
    auto* f = dynamic_cast<TMethodFrameList*>((*w.MethodPanels)[0]->Frame);
    ASSERT_NE(f, nullptr);
    TBatchMethod* m = f->BaseMethod();
    const std::string file = box.MethodsFile();
    // Writes the whole method list and returns the file's text, so a change to any saved setting
    // shows up in the comparison.
    auto save = [&] {
        w.SaveMethodList(file, false);
        return ReadFile(file);
    };
    const std::string saved = save();
    // The handler runs while the pop-out is open and works on the copy inside it. The value it
    // returns becomes the dialog's result.
    box.Prompts.AnswerModal([](QDialog& d) {
        auto* inner = dynamic_cast<TMethodFrameList*>(static_cast<TMethodPanelWnd&>(d).Control());
        // The copy hides the button that opened it, so a pop-out cannot open another.
        EXPECT_TRUE(inner->btnWindow->isHidden());
        EXPECT_TRUE(inner->mniFind->isVisible());
        inner->NewNames->setText(QStringLiteral("changed"));
        return mrCancel;
    });
    f->btnWindow->click();
    // "changed" stayed in the cancelled copy: neither the saved methods nor the original editor
    // took it over.
    EXPECT_EQ(save(), saved);
    EXPECT_EQ(FromQ(f->NewNames->text()), "a\nb");
    box.Prompts.AnswerModal([](QDialog& d) {
        auto* inner = dynamic_cast<TMethodFrameList*>(static_cast<TMethodPanelWnd&>(d).Control());
        // Find in the window: Ctrl+F shows the bar, the search selects the match.
        inner->mniFind->trigger();
        EXPECT_FALSE(inner->pnlFind->isHidden());
        // The text is "a" and "b" on two lines, so finding "b" with a capital B shows that the
        // search ignores case.
        inner->pnlFind->edtFind->setText(QStringLiteral("B"));
        inner->btnFindNextClick();
        EXPECT_EQ(inner->NewNames->selectedText(), QStringLiteral("b"));
        inner->NewNames->setText(QStringLiteral("x\ny"));
        return mrOK;
    });
    // Taken before the pop-out opens, so that the check after OK sees a restart caused by copying
    // the settings back.
    const int before = w.AutoTestRestarts;
    f->btnWindow->click();
    EXPECT_EQ(dynamic_cast<TBatchMethodList*>(m)->NewNames, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(FromQ(f->NewNames->text()), "x\ny");
    EXPECT_GT(w.AutoTestRestarts, before);
    EXPECT_NE(save(), saved);
}

TEST(ListReplaceEditor, GridIsWrittenOnce300msAfterTheLastChange) {
    TGuiSandbox box;
    TFrameHost host;
    auto* f = host.AddFrame<TMethodFrameListReplace>(
        "listreplace", R"({"replace": ["a", "b", "c"], "replacewith": ["1", "2"]})");
    auto* m = dynamic_cast<TBatchMethodListReplace*>(f->BaseMethod());
    // Three search texts meet two replacements, so "c" has no partner and gets no row. It is also
    // gone from the method after the first write below.
    ASSERT_EQ(f->edtReplaceValues->rowCount(), 2);  // the shorter list
    EXPECT_EQ(f->edtReplaceValues->horizontalHeaderItem(1)->text(), QStringLiteral("Replace with"));
    // Filling the grid from the settings must not count as an edit, or merely opening a method
    // would write it back.
    EXPECT_FALSE(f->ValuesTimer->isActive());
    for (const char* t : {"x", "xy", "xyz"}) f->edtReplaceValues->item(0, 0)->setText(QString::fromLatin1(t));
    EXPECT_TRUE(f->ValuesTimer->isActive());
    EXPECT_EQ(f->ValuesTimer->interval(), 300);
    // Until the timer fires the method keeps its old value and no change is reported. Code that
    // reads the method right after an edit has to flush first.
    EXPECT_EQ(m->Replace[0], "a");
    EXPECT_EQ(host.Changes, 0);
    // Runs the pending timers at once instead of waiting. The result of 1 shows that the three
    // edits shared one timer.
    EXPECT_EQ(FlushDeferTimers(), 1);
    EXPECT_EQ(host.Changes, 1);
    EXPECT_EQ(m->Replace, (std::vector<std::string>{"xyz", "b"}));
    EXPECT_EQ(m->ReplaceWith, (std::vector<std::string>{"1", "2"}));
    // An empty search cell is still stored.
    f->edtReplaceValues->item(1, 0)->setText(QString());
    FlushDeferTimers();
    EXPECT_EQ(m->Replace, (std::vector<std::string>{"xyz", ""}));

    // Moving down past the last row opens a new one.
    f->edtReplaceValues->setCurrentCell(1, 1);
    QTest::keyClick(f->edtReplaceValues, Qt::Key_Down);
    EXPECT_EQ(f->edtReplaceValues->rowCount(), 3);
    EXPECT_EQ(f->edtReplaceValues->currentRow(), 2);
    // Two Tabs pass the end of a two-column row from either column, so exactly one more row opens
    // whichever column Down left current.
    QTest::keyClick(f->edtReplaceValues, Qt::Key_Tab);
    QTest::keyClick(f->edtReplaceValues, Qt::Key_Tab);
    EXPECT_EQ(f->edtReplaceValues->rowCount(), 4);
    // Removes the current row, the one Tab has just opened, and leaves three.
    f->mniRemoveRowClick();
    FlushDeferTimers();
    // The row opened by Down was never filled in, yet it is stored as an empty pair.
    EXPECT_EQ(m->Replace, (std::vector<std::string>{"xyz", "", ""}));

    // Clear asks; No keeps the rows, Yes writes both lists empty.
    box.Prompts.AnswerMessage(mrNo);
    f->mniClear->trigger();
    EXPECT_EQ(f->edtReplaceValues->rowCount(), 3);
    box.Prompts.AnswerMessage(mrYes);
    f->mniClear->trigger();
    EXPECT_EQ(f->edtReplaceValues->rowCount(), 0);
    // The grid is already empty, but the method's lists follow only when the timer has run.
    FlushDeferTimers();
    EXPECT_TRUE(m->Replace.empty());
    EXPECT_TRUE(m->ReplaceWith.empty());
    EXPECT_TRUE(box.Prompts.Unexpected.empty());
}

TEST(ListReplaceEditor, CsvPairsReuseAnEmptyLastRow) {
    TCsvData data;
    // Columns after the second are ignored, a missing second one becomes empty text, and a row
    // without cells still gives an empty pair.
    data.Rows = {{"a", "b", "extra"}, {"c"}, {}};
    EXPECT_EQ(TMethodFrameListReplace::CsvPairs(data), (TPairs{{"a", "b"}, {"c", ""}, {"", ""}}));

    TGuiSandbox box;
    TFrameHost host;
    auto* f = host.AddFrame<TMethodFrameListReplace>("listreplace", R"({"replace": ["k"], "replacewith": ["v"]})");
    f->btnAdd->click();  // an empty last row
    ASSERT_EQ(f->edtReplaceValues->rowCount(), 2);
    const std::string file = box.Dir / "pairs.csv";
    // The dialog is given no delimiter, so the semicolon has to be recognised without help. The
    // line "c" has no second field.
    WriteFile(file, "a;b\nc\n");
    box.Prompts.AnswerModal([&](QDialog& d) {
        auto& dialog = static_cast<TfrmCSVImportData&>(d);
        EXPECT_TRUE(dialog.lblDesc->isHidden());
        dialog.edtFilename->setText(ToQ(file));
        // Lets the deferred work that follows the new file name finish before OK is pressed.
        FlushDeferTimers();
        dialog.btnOK->click();
        // The OK click has already settled the outcome, so no result of its own is given here.
        return mrNone;
    });
    f->mniAddCSV->trigger();
    // The first imported pair took the empty row, so there are three rows instead of four. Pairs
    // reads the grid, which is current before the method is.
    EXPECT_EQ(f->Pairs(), (TPairs{{"k", "v"}, {"a", "b"}, {"c", ""}}));
    FlushDeferTimers();
    auto* m = dynamic_cast<TBatchMethodListReplace*>(f->BaseMethod());
    EXPECT_EQ(m->Replace, (std::vector<std::string>{"k", "a", "c"}));
    EXPECT_EQ(m->ReplaceWith, (std::vector<std::string>{"v", "b", ""}));
}

TEST(ListReplaceEditor, FindGoesOnAfterTheCurrentCellWithoutWrapping) {
    // Rows count from 0, but columns are 1 for the search text and 2 for the replacement, so
    // "Alpha" sits at 0,1.
    const TPairs cells = {{"Alpha", "beta"}, {"x", "y"}, {"x", "y"}, {"ALPHA", "q"}, {"z", "alpha"}};
    struct TCase {
        int Row, Column;
        std::string Text;
        std::pair<int, int> Found;
    } cases[] = {
        {-1, 0, "alpha", {0, 1}}, {0, 1, "alpha", {3, 1}}, {0, 1, "BETA", {0, 2}}, {3, 2, "alpha", {4, 2}},
        {3, 1, "alpha", {4, 2}},  {4, 2, "alpha", {-1, -1}}, {0, 1, "", {-1, -1}}, {1, 2, "nothing", {-1, -1}},
    };
    // From 0,1 the search for "alpha" passes "beta" and both x,y rows and stops at "ALPHA" in 3,1.
    // From the last cell, 4,2, it gives -1,-1 although row 0 would match, and so does an empty
    // search text.
    for (const auto& c : cases)
        EXPECT_EQ(TMethodFrameListReplace::FindNextCell(cells, c.Row, c.Column, c.Text), c.Found)
            << c.Row << "," << c.Column << " " << c.Text;
}

TEST(ListReplaceEditor, MoveRowsAndPopOut) {
    TGuiSandbox box;
    TFrameHost host;
    auto* f = host.AddFrame<TMethodFrameListReplace>("listreplace",
                                                R"({"replace": ["1", "2", "3"], "replacewith": ["a", "b", "c"]})");
    TBatchMethod* m = f->BaseMethod();
    const TJSON before = Json(m);
    box.Prompts.AnswerModal([](QDialog& d) {
        auto* inner = dynamic_cast<TMethodFrameListReplace*>(static_cast<TMethodPanelWnd&>(d).Control());
        EXPECT_FALSE(inner->pnlMoveControls->isHidden());
        QTableWidget* g = inner->edtReplaceValues;
        // The move actions work on the current row, so one has to be set first.
        g->setCurrentCell(0, 0);
        inner->mniListUp->click();  // already first
        EXPECT_EQ(inner->Pairs().front().first, "1");
        // Moving 1 to the bottom shifts the others up, giving 2, 3, 1. The current row goes along
        // to index 2, so the next move acts on the same pair.
        inner->mniListBottom->click();
        EXPECT_EQ(g->currentRow(), 2);
        inner->mniListDown->click();  // already last
        EXPECT_EQ(inner->Pairs(), (TPairs{{"2", "b"}, {"3", "c"}, {"1", "a"}}));
        inner->mniListTop->click();
        EXPECT_EQ(inner->Pairs(), (TPairs{{"1", "a"}, {"2", "b"}, {"3", "c"}}));
        g->setCurrentCell(1, 1);
        // Leaves the copy at 1, 3, 2 when it is cancelled, so the comparison below would notice if
        // it leaked into the method.
        inner->mniListDown->click();
        return mrCancel;
    });
    f->btnWindow->click();
    EXPECT_EQ(Json(m), before);
    box.Prompts.AnswerModal([](QDialog& d) {
        auto* inner = dynamic_cast<TMethodFrameListReplace*>(static_cast<TMethodPanelWnd&>(d).Control());
        inner->edtReplaceValues->setCurrentCell(1, 1);
        inner->mniListDown->click();
        return mrOK;  // the copy's pending timer is taken along
    });
    f->btnWindow->click();
    auto* lr = dynamic_cast<TBatchMethodListReplace*>(m);
    // No timer is flushed between the move and this check: closing with OK alone has to deliver
    // the new order to the method and to the original grid.
    EXPECT_EQ(lr->Replace, (std::vector<std::string>{"1", "3", "2"}));
    EXPECT_EQ(f->Pairs(), (TPairs{{"1", "a"}, {"3", "c"}, {"2", "b"}}));
}

TEST(ListEditors, SavedEditorsGiveWhatMorvcGivesForTheSameMethods) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    Config().Load();
    const std::string folder = box.Dir / "items";
    std::filesystem::create_directories(folder);
    for (const char* f : {"a.txt", "b.txt", "c.txt"}) WriteFile(folder + "/" + f, "x");
    TMorvMain w;
    w.AddMethod("list");
    auto* list = dynamic_cast<TMethodFrameList*>((*w.MethodPanels)[0]->Frame);
    const std::string names = box.Dir / "names.txt";
    WriteFile(names, "D:\\x\\first\r\nsecond\r\nthird\r\n");
    box.Prompts.AnswerFiles({names});
    list->btnLoad->click();
    w.AddMethod("listreplace");
    auto* lr = dynamic_cast<TMethodFrameListReplace*>((*w.MethodPanels)[1]->Frame);
    const std::string pairs = box.Dir / "pairs.csv";
    WriteFile(pairs, "ir;IR\nec;_\n");
    box.Prompts.AnswerModal([&](QDialog& d) {
        auto& dialog = static_cast<TfrmCSVImportData&>(d);
        dialog.edtFilename->setText(ToQ(pairs));
        FlushDeferTimers();
        dialog.btnOK->click();
        return mrNone;
    });
    lr->mniAddCSV->trigger();
    // The imported rows reach the method only when the grid's timer fires, so this must come
    // before the list is saved.
    FlushDeferTimers();
    w.AddMethod("script");
    auto* script = dynamic_cast<TMethodFrameScript*>((*w.MethodPanels)[2]->Frame);
    // The script ends in three spaces that the version written in code lacks. The test compares
    // the names produced, not the two files.
    script->Editor->setText(QStringLiteral("return item.newBasename + '-' + (index + 1);   "));
    QTest::keyClick(script->Editor, Qt::Key_Return, Qt::ControlModifier);
    const std::string fromFrames = box.Dir / "frames.morv";
    w.SaveMethodList(fromFrames, false);
    EXPECT_TRUE(box.Prompts.Unexpected.empty()) << box.Prompts.Unexpected[0];

    // The same methods written in code.
    const std::string fromCode = box.Dir / "code.morv";
    TJSON file = {{"type", "preset"}, {"methods", TJSON::array()}};
    for (const char* j : {R"({"methodname": "list", "newnames": "first\r\nsecond\r\nthird\r\n"})",
                          R"({"methodname": "listreplace", "replace": ["ir", "ec"], "replacewith": ["IR", "_"]})",
                          R"({"methodname": "script", "script": "return item.newBasename + '-' + (index + 1);"})"}) {
        const TJSON obj = TJSON::parse(j);
        auto m = CreateBatchMethod(obj["methodname"]);
        // Loading and saving again puts each method into the form that SaveToJSON writes, the same
        // call the editors' methods offer.
        m->LoadFromJSON(obj);
        file["methods"].push_back(m->SaveToJSON());
    }
    WriteFile(fromCode, file.dump(2));

    const std::string morvc = std::string(MORV_BIN_DIR) + "/morvc";
    auto run = [&](const std::string& methods) {
        // Error output is merged into the result, so a failed run explains itself in the messages
        // of the checks below.
        return RunCommand("cd '" + folder + "' && '" + morvc + "' -v -e '" + methods + "' -p '" + folder +
                          "' -o name 2>&1");
    };
    const std::string a = run(fromFrames);
    // The methods work in order: a.txt becomes "first", the pair ir;IR makes it "fIRst", and the
    // script adds "-1" because index starts at 0. In the same way b.txt goes from "second" through
    // "s_ond" to "s_ond-2".
    EXPECT_NE(a.find("fIRst-1.txt"), std::string::npos) << a;
    EXPECT_NE(a.find("s_ond-2.txt"), std::string::npos) << a;
    const std::string results = morvtest::ResultLines(a);
    // One line per file. Without this count, two runs that both gave no results would pass the
    // comparison below.
    EXPECT_EQ(std::count(results.begin(), results.end(), '\n'), 3) << a;
    EXPECT_EQ(results, morvtest::ResultLines(run(fromCode)));
}

// The window hands its current list to the frames: Populate fills the names from it and
// the script log's console shows its items.
TEST(ListEditors, FramesInTheWindowWorkOnTheWindowsItems) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    Config().Load();
    const std::string folder = box.Dir / "items";
    std::filesystem::create_directories(folder);
    for (const char* f : {"one.txt", "two.txt"}) WriteFile(folder + "/" + f, "x");
    TMorvMain w;
    ASSERT_TRUE(w.AddItems({folder + "/one.txt", folder + "/two.txt"}, 0));
    w.AddMethod("list");
    auto* list = dynamic_cast<TMethodFrameList*>((*w.MethodPanels)[0]->Frame);
    // The new editor is empty, so Populate asks nothing and no answer is queued.
    list->btnPopulate->click();
    EXPECT_EQ(dynamic_cast<TBatchMethodList*>(list->BaseMethod())->NewNames.size(), 2u);
    // Searching for each name leaves the order of the two items open.
    EXPECT_NE(list->NewNames->text().indexOf(QStringLiteral("one")), -1);
    EXPECT_NE(list->NewNames->text().indexOf(QStringLiteral("two")), -1);

    w.AddMethod("script");
    auto* script = dynamic_cast<TMethodFrameScript*>((*w.MethodPanels)[1]->Frame);
    size_t shown = 0;
    box.Prompts.AnswerModal([&](QDialog& d) {
        // The count is copied out while the console is open, since the dialog is only at hand
        // inside this handler.
        shown = static_cast<TfrmJSConsole&>(d).Items.size();
        return mrCancel;
    });
    script->btnLog->click();
    EXPECT_EQ(shown, 2u);
    EXPECT_TRUE(box.Prompts.AllAnswered());
    EXPECT_TRUE(box.Prompts.Unexpected.empty()) << box.Prompts.Unexpected[0];
}
