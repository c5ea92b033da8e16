// The undo window over a large journal.
//
//   bench_undo [count]     (default 20000)
//
// Makes `count` files in a folder of its own, renames them with a real batch of the engine
// (New Name "<Name>_x", the batch the window and morvc run), then opens the undo window
// offscreen, chooses the journal (until its pairs are listed with their checks) and reverts
// every pair with "Undo this list". Prints the three times and the revert / batch ratio.
#include <QApplication>
#include <QPushButton>
#include <QTreeWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BatchList.h"
#include "BatchMethod_NewName.h"
#include "BatchMethod_OutputFolder.h"
#include "BatchRunner.h"
#include "NameCollisionRule.h"
#include "PromptService.h"
#include "RenInfo.h"
#include "UndoBatchU.h"
#include "UndoList.h"
#include "uConfig.h"

using namespace morv;

namespace {

// Every box is answered with OK at once.
class TOkPrompts : public TQtPromptService {
public:
    // Answers without opening a window, so a click that asks a question returns by itself and the
    // benchmark cannot hang on a modal box. Each call overwrites Last, so main prints the text of
    // the latest box.
    int MessageBox(QWidget*, const std::string&, const std::string& text, TMsgDlgType, unsigned) override {
        Last = text;
        return mrOK;
    }
    std::string Last;
};

// Reads the steady clock, so a change of the system time during a run cannot stretch or reverse a
// duration.
double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 20000;
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/morv-bench-undo.XXXXXX";
    const std::string box = mkdtemp(tmpl);
    for (const char* d : {"/home", "/data", "/run", "/files"}) std::filesystem::create_directories(box + d);
    // The environment has to be set before QApplication is created, because Qt picks its platform
    // plugin there, and before Config().Load(). The home and XDG folders lead into the box, which
    // keeps the user's own folders out of the run.
    setenv("HOME", (box + "/home").c_str(), 1);
    setenv("XDG_DATA_HOME", (box + "/data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (box + "/run").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::filesystem::create_directories(box + "/data/Quorbel/Morvane 4/Data");
    {
        // Must be written and closed before Config().Load() below.
        FILE* f = std::fopen((box + "/data/Quorbel/Morvane 4/Data/config.json").c_str(), "w");
        std::fputs("{\"language\": \"en\", \"program.analytics\": \"false\", \"main.list.limit\": 200000}", f);
        std::fclose(f);
    }
    QApplication app(argc, argv);
    Config().Load();
    TOkPrompts prompts;
    // The service is a local object passed by address, so it is unset again before main ends. It
    // stays in place until the form is deleted, and prompts.Last can still be read for the report.
    SetPromptService(&prompts);

    const std::string folder = box + "/files/";
    TBatchMethodNewName newName;
    newName.Mask = "<Name>_x";
    TBatchMethodOutputFolder outputFolder;
    TNameCollisionRuleFail rule;
    std::string journal;
    // Makes the files, runs one real batch over them and returns the seconds of Run alone, leaving
    // the path of the new journal in `journal`. It is called twice, and the second call needs the
    // first batch reverted: otherwise names such as file0_x would still be taken when file0 is
    // renamed again.
    auto renameAll = [&] {
    TBatchList items;
    for (int i = 0; i < count; ++i) {
        const std::string path = folder + "file" + std::to_string(i) + ".txt";
        // Mode "w" creates the file in the first round and just rewrites the restored one in the
        // second.
        FILE* f = std::fopen(path.c_str(), "w");
        std::fputs("x", f);
        std::fclose(f);
        auto* item = new TRenInfo(path, true);
        item->ReadFileInfo();
        items.Add(item);
    }
    TBatchRunner runner;
    runner.Items = &items;
    runner.Methods.push_back(&newName);
    runner.CollisionRule = &rule;
    runner.OutputFolderMethod = &outputFolder;
    const auto t = std::chrono::steady_clock::now();
    runner.Run(false);
    const double seconds = Seconds(t);
    items.Clear();
    journal = runner.JournalFileName;
    // Without a complete batch and a journal there is nothing to revert, so the later times would
    // mean nothing and the program stops here.
    if (runner.ErrorCount != 0 || journal.empty()) {
        std::fprintf(stderr, "the batch failed (%d errors)\n", runner.ErrorCount);
        std::exit(1);
    }
    return seconds;
    };
    const double batch = renameAll();

    // Started before the constructor, so the time covers building the form as well as showing it
    // and listing the pairs.
    auto t = std::chrono::steady_clock::now();
    auto* form = new TUndoBatchForm(nullptr);
    form->show();
    // The box is new and one batch has run in it, so the first row is the journal of that batch.
    form->listUndoJobs->setCurrentItem(form->listUndoJobs->topLevelItem(0));
    // Lets work queued by the selection run before the clock is read.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const double open = Seconds(t);
    // Counted before the revert, which may change what the window lists.
    const int rows = form->listUndoFiles->topLevelItemCount();

    t = std::chrono::steady_clock::now();
    // click() calls the connected slots directly, and boxes they raise through the prompt service
    // are answered by TOkPrompts, so the revert goes through the window's own path.
    form->btnUndoList->click();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const double revert = Seconds(t);
    const bool journalGone = !std::filesystem::exists(journal);
    // Samples the two ends of the range: with 20000 files these are file0.txt and file19999.txt.
    const bool filesBack = std::filesystem::exists(folder + "file0.txt") &&
                           std::filesystem::exists(folder + "file" + std::to_string(count - 1) + ".txt");
    delete form;
    SetPromptService(nullptr);

    // The same batch again, reverted by the engine alone.
    const double batch2 = renameAll();
    // The second renameAll has replaced `journal`, so this loads the new batch. Loading stays
    // outside the timed part, which holds only the revert.
    TUndoList undo;
    undo.LoadFromFile(journal);
    t = std::chrono::steady_clock::now();
    const TUndoRevertResult engine = RevertUndoList(undo);
    const double engineRevert = Seconds(t);

    std::printf("pairs: %d (rows listed: %d)\n", count, rows);
    std::printf("batch (rename):        %8.1f ms\n", batch * 1000);
    std::printf("undo window opened:    %8.1f ms (creation, journal list, pairs with their checks)\n", open * 1000);
    // The ratio compares the revert with its own batch: 300 ms after a batch of 200 ms prints
    // 1.50x.
    std::printf("undo this list:        %8.1f ms (%.2fx of the batch)\n", revert * 1000, revert / batch);
    std::printf("batch again:           %8.1f ms; reverted by the engine alone: %8.1f ms (%.2fx, %d failed)\n",
                batch2 * 1000, engineRevert * 1000, engineRevert / batch2, engine.Failed);
    std::printf("message: %s; journal gone: %s; files back: %s\n", prompts.Last.c_str(), journalGone ? "yes" : "no",
                filesBack ? "yes" : "no");
    std::filesystem::remove_all(box);
    // Success needs the window's revert to have removed the journal and restored both sampled
    // files, and the window to have listed one row per file. The times do not affect the exit
    // code.
    return journalGone && filesBack && rows == count ? 0 : 1;
}
