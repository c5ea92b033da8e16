// The undo window and the target-file actions reached from the main window: its journal
// reverted from the result panel, and a blocking file renamed from the errors panel with
// the window's runner.
#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <memory>

#include "BatchList.h"
#include "BatchResultFrameU.h"
#include "ErrorsFrameU.h"
#include "GuiTestUtil.h"
#include "ItemStatus.h"
#include "MainU.h"
#include "RenInfo.h"
#include "TargetFileActionsU.h"
#include "UndoBatchU.h"

using namespace morv;
using namespace morvtest;
namespace fs = std::filesystem;

namespace {

// Shows a real main window whose method list comes from a preset file in the sandbox. The settings
// are written and loaded before the window is built, so they are already in place when its
// constructor runs.
struct TShownWindow {
    explicit TShownWindow(TGuiSandbox& box, const std::string& methods) {
        box.WriteChosenConfig(R"("main.skipprerenaming": true)");
        Config().Load();
        w = std::make_unique<TMorvMain>();
        w->show();
        // Runs the event loop for 20 ms, so that events posted by show() are handled before the
        // method list is loaded.
        QTest::qWait(20);
        const std::string path = box.Dir / "x.morv";
        // The methods text goes unquoted into a JSON array, so it must be one or more complete
        // objects separated by commas.
        WriteFile(path, R"({"type": "preset", "methods": [)" + methods + "]}");
        w->LoadMethodList(path, false);
    }
    std::unique_ptr<TMorvMain> w;
};

// Lists one folder without its subfolders. The iteration order of a directory is unspecified, so
// the names are sorted to compare with a fixed list.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(WindowUndo, TheWindowsJournalIsRevertedFromTheResultPanel) {
    TGuiSandbox box;
    // Only the name part changes, so a.txt becomes a_new.txt.
    TShownWindow t(box, R"({"methodname":"newname","mask":"<Name>_new","applyto":"name"})");
    TMorvMain& w = *t.w;
    const std::string dir = box.Dir / "items";
    for (const char* n : {"a.txt", "b.txt"}) WriteFile(dir + "/" + n, n);
    w.AddItems({dir + "/a.txt", dir + "/b.txt"}, 0);
    w.StartBatch();
    ASSERT_EQ(Names(dir), (std::vector<std::string>{"a_new.txt", "b_new.txt"}));
    auto* result = static_cast<TBatchResultFrame*>(w.findChild<QWidget*>(QStringLiteral("BatchResultFrame")));
    ASSERT_NE(result, nullptr);
    // The answer has to be set up before the click further down, because the modal form opens and
    // closes inside that call.
    box.Prompts.AnswerModal([&](QDialog& d) {
        auto& form = dynamic_cast<TUndoBatchForm&>(d);
        EXPECT_EQ(form.windowTitle().toStdString(), "Undo");
        EXPECT_EQ(form.listUndoJobs->topLevelItemCount(), 1);
        // Selecting the job fills the file list; its two rows are the two renamed files.
        form.listUndoJobs->setCurrentItem(form.listUndoJobs->topLevelItem(0));
        EXPECT_EQ(form.listUndoFiles->topLevelItemCount(), 2);
        // Set up before the click, since the message appears while the click is still being
        // handled.
        box.Prompts.AnswerMessage(mrOK);
        form.btnUndoList->click();
        EXPECT_EQ(form.listUndoJobs->topLevelItemCount(), 0);
        form.btnClose->click();
        return mrNone;
    });
    result->btnUndoBatchClick();
    EXPECT_EQ(box.Prompts.Texts("message"), std::vector<std::string>{"The batch has been successfully reverted."});
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"a.txt", "b.txt"}));
    // Reverting the only job also removes its journal from disk.
    EXPECT_TRUE(fs::is_empty(GetAppFilePath(TAppFileKind::afkUndoFolder)));
    // The menu entry opens the same window.
    box.Prompts.AnswerModal([](QDialog& d) {
        EXPECT_NE(dynamic_cast<TUndoBatchForm*>(&d), nullptr);
        return mrCancel;
    });
    w.mniUndoBatch->trigger();
    EXPECT_TRUE(box.Prompts.AllAnswered());
    EXPECT_TRUE(box.Prompts.Unexpected.empty());
}

TEST(WindowUndo, ABlockingFileIsRenamedFromTheErrorsPanel) {
    TGuiSandbox box;
    // Turns f.jpg into photo.jpg, a name the second file already holds, so the batch meets a
    // blocking target.
    TShownWindow t(box, R"({"methodname":"replace","replace":"f","replacewith":"photo","applyto":"name"})");
    TMorvMain& w = *t.w;
    const std::string dir = box.Dir / "items";
    WriteFile(dir + "/f.jpg", "new one");
    WriteFile(dir + "/photo.jpg", "the old photo");
    w.AddItems({dir + "/f.jpg"}, 0);
    // Passing true only tests the names: f.jpg still has its name in the folder listing below.
    w.RunBatch(true);
    ASSERT_EQ(w.CurrentItems->GetItem(0)->ErrorCode, stFileExists);
    ASSERT_NE(w.findChild<QWidget*>(QStringLiteral("ErrorsFrame")), nullptr);
    box.Prompts.AnswerModal([&](QDialog& d) {
        auto& dialog = dynamic_cast<TfrmTargetFilesAction&>(d);
        EXPECT_EQ(dialog.ActionType(), taRename);
        // The dialog works out its proposals on a timer of its own. Events are pumped until that
        // timer has stopped, otherwise the new name might not be in the list yet.
        while (dialog.StartBatchTimer->isActive()) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            QTest::qSleep(10);
        }
        // Column 1 holds the proposed name and column 0 the present one.
        EXPECT_EQ(dialog.listFiles->topLevelItem(0)->text(1).toStdString(), "photo_old.jpg");
        EXPECT_EQ(dialog.listFiles->topLevelItem(0)->text(0).toStdString(), "photo.jpg");
        box.Prompts.AnswerMessage(mrOK);
        dialog.btnOK->click();
        return mrNone;
    });
    // Stopped here so that an active timer after the rename can only have been started by the
    // rename.
    w.StartBatchTimer->stop();
    static_cast<TErrorsFrame*>(w.findChild<QWidget*>(QStringLiteral("ErrorsFrame")))->linkRenameFilesClick();
    EXPECT_EQ(box.Prompts.Texts("message"),
              std::vector<std::string>{"1 files was successfully renamed.\n0 files could not be renamed."});
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"f.jpg", "photo_old.jpg"}));
    EXPECT_TRUE(w.StartBatchTimer->isActive());  // the names are tested again
    EXPECT_FALSE(w.BatchRunning);
    EXPECT_TRUE(w.isEnabled());
    EXPECT_EQ(w.CurrentItems->Count(), 1);  // the small batch leaves the list alone
    // The test run is made directly instead of waiting for the timer. With photo.jpg moved away,
    // the same item now gets stOk.
    w.StartBatchTimer->stop();
    w.RunBatch(true);
    EXPECT_EQ(w.CurrentItems->GetItem(0)->ErrorCode, stOk);
    EXPECT_TRUE(box.Prompts.Unexpected.empty());
}

}  // namespace
