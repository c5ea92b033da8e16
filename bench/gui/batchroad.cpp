// The window's test and batch road, offscreen, against the console program on the same
// generated folders: the repaint after a keystroke in a New Name field (auto-test timer
// included) over 10,000 items, the test run against `morvc -v` less its start-up, and a
// real rename of 20,000 files against `morvc`.
// Usage: bench_batchroad [items for the test] [files for the rename]
//        (scripts/bench-batchroad.sh builds and runs it)
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "BatchList.h"
#include "MainU.h"
#include "MethodHeaderFrameU.h"
#include "MethodList.h"
#include "ProgramStart.h"
#include "PromptService.h"
#include "StuffPaths.h"
#include "lang.h"
#include "uConfig.h"

using namespace morv;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// Replies at once without showing anything: a message box counts as confirmed with OK and a modal
// dialog as cancelled. Nobody can close a dialog on an offscreen window, so a real one would hold
// up the run.
class TNoPrompts : public TQtPromptService {
public:
    int MessageBox(QWidget*, const std::string&, const std::string&, TMsgDlgType, unsigned) override { return mrOK; }
    int ShowModal(QDialog&) override { return mrCancel; }
};

// Makes count small files and returns their paths in index order. Each file holds its own index as
// text: index 7 gives file000007.txt with the content 7. Each stream is a temporary that closes at
// the end of its statement, so 20,000 files never mean 20,000 open handles.
std::vector<std::string> MakeFiles(const fs::path& folder, int count) {
    fs::create_directories(folder);
    std::vector<std::string> paths;
    paths.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "file%06d.txt", i);
        const fs::path p = folder / name;
        std::ofstream(p) << i;
        paths.push_back(p.string());
    }
    return paths;
}

// Writes one path per line, the list that morvc is given with -i.
void WriteLines(const fs::path& file, const std::vector<std::string>& lines) {
    std::ofstream out(file);
    for (const std::string& l : lines) out << l << '\n';
}

// Writes a preset with a single New Name method, used by the window and the console program alike.
// The mask goes into the JSON text as it is, so it must not contain quotes or backslashes.
void WritePreset(const fs::path& file, const std::string& mask) {
    std::ofstream(file) << R"({"type": "preset", "batchmode": "rename", "methods": [{"methodname": "newname", "mask": ")"
                        << mask << R"(", "applyto": "name"}]})";
}

// Runs the command through the shell and waits for it, so the time covers the start of the shell
// and of the program as well. A non-zero exit status is reported on stderr, but the time is still
// returned.
double TimeCommand(const std::string& command) {
    const auto a = Clock::now();
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
    return Ms(a, Clock::now());
}

// Needs at least one value, because the result of min_element is dereferenced; the keystroke
// figure therefore tests for an empty list first.
double Best(std::vector<double> v) { return *std::min_element(v.begin(), v.end()); }

}  // namespace

int main(int argc, char** argv) {
    // The last argument 0 leaves a platform already set by the caller in place. Qt reads the
    // variable when the application object is made, so this has to come before it.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const int testItems = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int renameFiles = argc > 2 ? std::atoi(argv[2]) : 20000;
    // Resolving the running binary itself finds morvc next to it, whatever the working folder or
    // the way the benchmark was called.
    const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
    const std::string morvc = (bin / "morvc").string();
    // Prefers the memory file system, which keeps disk speed out of the rename times. The process
    // id keeps two runs apart.
    const fs::path dir = (fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()) /
                         ("morv_bench_road_" + std::to_string(getpid()));
    fs::create_directories(dir / "data/Quorbel/Morvane 4/Data");
    // The commands started later inherit these variables, so morvc uses the same home and data
    // folder as the window.
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    setenv("HOME", dir.c_str(), 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    std::ofstream(dir / "data/Quorbel/Morvane 4/Data/config.json")
        << R"({"language": "en", "program.analytics": "false", "main.skipprerenaming": true})";
    QApplication app(argc, argv);
    TNoPrompts prompts;
    SetPromptService(&prompts);
    ClearDataFolderCache();
    Config().RestoreDefaults();
    Config().Load();
    TLang::SetLanguage("en");

    // ---- The test over 10,000 items ---------------------------------------------------
    const std::vector<std::string> testPaths = MakeFiles(dir / "test", testItems);
    WriteLines(dir / "test.txt", testPaths);
    WritePreset(dir / "test.morv", "<Name>_<Inc Nr>");
    // A list with just the first path: morvc run on it costs little more than its start-up, which
    // is later taken off the full run.
    WriteLines(dir / "one.txt", {testPaths.front()});
    double window = 0, keystroke = 0;
    {
        // The window lives only in this block and is gone before the console commands are timed.
        TMorvMain w;
        w.resize(1180, 720);
        w.show();
        QTest::qWait(50);
        w.LoadMethodList((dir / "test.morv").string(), false);
        w.AddItems(testPaths, TMorvMain::aiSilent);
        // Keeps the event loop running for longer than the 400 ms auto-test timer, so that a test
        // set off by loading the preset or adding the items does not fall into the timed runs.
        QTest::qWait(600);
        if (w.CurrentItems->Count() != testItems)
            std::fprintf(stderr, "only %d items in the list (the item limit is %d)\n", w.CurrentItems->Count(),
                         Config().GetItemLimit());
        std::vector<double> runs;
        for (int i = 0; i < 5; ++i) {
            const auto a = Clock::now();
            w.RunBatch(true);
            runs.push_back(Ms(a, Clock::now()));
        }
        window = Best(runs);
        // If the first method panel has no such field, edit is null, the loop below is skipped and
        // the keystroke time is printed as -1.
        auto* edit = (*w.MethodPanels)[0]->Frame->findChild<QLineEdit*>(QStringLiteral("edtNewName"));
        std::vector<double> keys;
        for (int i = 0; edit && i < 5; ++i) {
            // Read before the key press, so that the wait below can tell a new test run from
            // earlier ones; it gives up after 5 seconds.
            const int before = w.TestRunCount;
            QElapsedTimer t;
            t.start();
            // Even rounds type an x and odd rounds delete it again, so every press changes the
            // mask while it never grows by more than one character.
            QTest::keyClick(edit, i % 2 ? Qt::Key_Backspace : Qt::Key_X);
            while (w.TestRunCount == before && t.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 5);
            // Unlike update(), repaint() paints before it returns, so the drawing is part of the
            // measured time.
            w.lstItems->viewport()->repaint();  // the names as painted
            keys.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
            QTest::qWait(50);
        }
        keystroke = keys.empty() ? -1 : Best(keys);
    }
    std::vector<double> console, startup;
    for (int i = 0; i < 3; ++i) {
        console.push_back(TimeCommand(morvc + " -v -e '" + (dir / "test.morv").string() + "' -i '" +
                                      (dir / "test.txt").string() + "' >/dev/null"));
        startup.push_back(TimeCommand(morvc + " -v -e '" + (dir / "test.morv").string() + "' -i '" +
                                      (dir / "one.txt").string() + "' >/dev/null"));
    }
    // Subtracts the fastest one-item run from the fastest full run: 180 ms and 30 ms would leave
    // 150 ms for the test itself.
    const double consoleTest = Best(console) - Best(startup);
    std::printf("test of %d items, <Name>_<Inc Nr>:\n", testItems);
    std::printf("  keystroke to repainted names (400 ms timer included): %.0f ms (limit 550)\n", keystroke);
    std::printf("  window test run: %.1f ms; morvc -v less start-up: %.1f ms (%.1f - %.1f); ratio %.2f (limit 1.2)\n",
                window, consoleTest, Best(console), Best(startup), consoleTest > 0 ? window / consoleTest : 0.0);

    // ---- A real rename of 20,000 files ----------------------------------------------------
    const std::vector<std::string> windowFiles = MakeFiles(dir / "rename-window", renameFiles);
    // Each side gets its own folder with the same file names, because a rename uses up the files
    // it works on.
    const std::vector<std::string> consoleFiles = MakeFiles(dir / "rename-console", renameFiles);
    WriteLines(dir / "rename.txt", consoleFiles);
    WritePreset(dir / "rename.morv", "<Name>_r<Inc Nr>");
    double windowRename = 0;
    {
        TMorvMain w;
        w.resize(1180, 720);
        w.show();
        QTest::qWait(50);
        w.LoadMethodList((dir / "rename.morv").string(), false);
        w.AddItems(windowFiles, TMorvMain::aiSilent);
        QTest::qWait(600);
        const auto a = Clock::now();
        w.StartBatch();
        windowRename = Ms(a, Clock::now());
        if (w.CurrentItems->Count() != 0) std::fprintf(stderr, "window: %d items left\n", w.CurrentItems->Count());
    }
    // Timed once, as the paths in rename.txt no longer exist after a successful rename. Start-up
    // is not taken off here, unlike in the test above.
    const double consoleRename = TimeCommand(morvc + " -e '" + (dir / "rename.morv").string() + "' -i '" +
                                             (dir / "rename.txt").string() + "' >/dev/null");
    std::printf("real rename of %d files:\n", renameFiles);
    std::printf("  window batch: %.0f ms; morvc: %.0f ms (start-up included); ratio %.2f (limit 1.3)\n", windowRename,
                consoleRename, consoleRename > 0 ? windowRename / consoleRename : 0.0);
    // The prompt object is a local of main, so it is unhooked before it goes out of scope.
    SetPromptService(nullptr);
    fs::remove_all(dir);
    return 0;
}
