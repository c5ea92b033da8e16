// The tag picker and the text-field value editor, offscreen: how long the value editor takes
// to open (built, shown and laid out), and loading a list of 500 New Name methods, each with
// its picker.
// Usage: bench_tagpicker   (run with QT_QPA_PLATFORM=offscreen)
#include <QApplication>
#include <QLineEdit>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "InsertTagU.h"
#include "InsertTagWndU.h"
#include "MainU.h"
#include "MethodFrameNewNameU.h"
#include "MethodList.h"
#include "PromptService.h"
#include "StuffPaths.h"
#include "lang.h"
#include "uConfig.h"

using namespace morv;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// Shows every dialog, lets it lay out and paint, then cancels it.
class TShowPrompts : public TQtPromptService {
public:
    // Message boxes are answered with OK at once, so the run never waits for a user.
    int MessageBox(QWidget*, const std::string&, const std::string&, TMsgDlgType, unsigned) override { return mrOK; }
    // Replaces the modal loop with one pass of events, which lays out and paints the dialog. The
    // time is taken before hide(), so closing costs nothing in the figure, and the caller sees a
    // cancelled dialog.
    int ShowModal(QDialog& d) override {
        d.show();
        QApplication::processEvents();
        Shown = Clock::now();
        d.hide();
        return mrCancel;
    }
    // Holds the moment the latest dialog was shown; each opening overwrites it, so main reads it
    // right after the call.
    Clock::time_point Shown;
};

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The process id in the name keeps runs at the same time apart.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("morv_bench_tagpicker_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "data/Quorbel/Morvane 4/Data");
    // Both variables are set before the data folder cache is cleared and the configuration loaded,
    // so lookups made from then on see the temporary folder.
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    setenv("HOME", dir.c_str(), 1);
    QApplication app(argc, argv);
    TShowPrompts prompts;
    SetPromptService(&prompts);
    ClearDataFolderCache();
    std::ofstream(dir / "data/Quorbel/Morvane 4/Data/config.json") << R"({"language": "en", "program.analytics": "false"})";
    Config().RestoreDefaults();
    Config().Load();
    TLang::SetLanguage("en");

    TMorvMain w;
    w.resize(1180, 720);
    w.show();
    QApplication::processEvents();

    // The value editor on a New Name pattern, opened 20 times.
    QLineEdit edit(QStringLiteral("IMG_<Inc Nr:1>"));
    std::vector<double> opens;
    for (int i = 0; i < 20; ++i) {
        const auto t0 = Clock::now();
        TInsertTagWnd wnd(&w);
        wnd.EditTextField(&edit, false, nullptr);
        // The end is the time stamped in ShowModal, not the return of EditTextField, so the
        // handling after the cancel is not counted. The window is built anew each round, so its
        // construction is.
        opens.push_back(Ms(t0, prompts.Shown));
    }
    std::sort(opens.begin(), opens.end());

    const std::string file = (dir / "newname.morv").string();
    {
        std::ofstream out(file);
        out << "{\"type\": \"preset\", \"methods\": [";
        // The index goes into each mask, from <Name>_<Inc Nr:0> to <Name>_<Inc Nr:499>, so no two
        // methods are the same.
        for (int i = 0; i < 500; ++i)
            out << (i ? ", " : "") << R"({"methodname": "newname", "mask": "<Name>_<Inc Nr:)" << i << R"(>"})";
        out << "]}";
    }
    const auto l0 = Clock::now();
    w.LoadMethodList(file, false);
    QApplication::processEvents();
    const auto l1 = Clock::now();
    int built = 0;
    // Counted after the clock has stopped. The cast gives null for other kinds of frame, so f is
    // tested before its picker is asked.
    for (int i = 0; i < w.MethodPanels->Count(); ++i)
        if (auto* f = dynamic_cast<TMethodFrameNewName*>((*w.MethodPanels)[i]->Frame); f && f->InsertTag->Built())
            ++built;

    // With 20 sorted times, index 10 is the upper of the two middle values and the last one is the
    // slowest.
    std::printf("value editor opens: median %.1f ms, slowest %.1f ms (limit 150)\n", opens[opens.size() / 2],
                opens.back());
    std::printf("load 500 New Name methods: %.1f ms (limit 2000), pickers built: %d\n", Ms(l0, l1), built);
    SetPromptService(nullptr);
    w.close();
    std::filesystem::remove_all(dir);
    return 0;
}
