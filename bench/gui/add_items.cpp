// Adding a large tree to the window and handing paths over from the file manager.
//
//   bench_gui_add [folder]     (default /tmp/morv-bench-gather, the tree of bench_gather)
//
// Runs the window offscreen with its own HOME, data and runtime folders, then
//  1. adds every file of the tree through "add the files in the folders" (with subfolders),
//     until the items are analysed and the list is shown;
//  2. runs morvcm64 with 10,000 of those paths: its run time, and the time until the
//     window lists them.
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BatchList.h"
#include "BenchBox.h"
#include "MainU.h"
#include "ProgramStart.h"
#include "StuffScan.h"
#include "uConfig.h"

using namespace morv;

int main(int argc, char** argv) {
    const std::string tree = argc > 1 ? argv[1] : "/tmp/morv-bench-gather";
    if (!std::filesystem::is_directory(tree)) {
        std::fprintf(stderr, "no tree at %s (run bench_gather first)\n", tree.c_str());
        return 2;
    }
    const std::string box = morvbench::MakeWindowBox("morv-bench-gui");
    const std::string helper = (std::filesystem::path(argv[0]).parent_path() / "morvcm64").string();
    QApplication app(argc, argv);
    double addSeconds = 0, helperMs = 0, listedMs = 0;
    int added = 0, handed = 0;
    const int code = RunMainWindow([&](TMorvMain& w) {
        w.OnStartupDone = [&] {
            QTimer::singleShot(0, &w, [&] {
                const auto t0 = std::chrono::steady_clock::now();
                w.AddFolderContents({tree}, true, "*.*", "", false);
                QApplication::processEvents();
                addSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                added = w.CurrentItems->Count();
                std::vector<std::string> paths;
                FindFilesInFolderMask(tree, true, paths, "*");
                paths.resize(std::min<size_t>(paths.size(), 10000));
                w.ClearItemList();
                QStringList args;
                for (const std::string& p : paths) args << QString::fromStdString(p);
                QProcess p;
                QElapsedTimer t;
                t.start();
                p.start(QString::fromStdString(helper), args);
                while (p.state() != QProcess::NotRunning) QApplication::processEvents(QEventLoop::AllEvents, 5);
                helperMs = static_cast<double>(t.nsecsElapsed()) / 1e6;
                while (w.CurrentItems->Count() < static_cast<int>(paths.size()) && t.elapsed() < 20000)
                    QApplication::processEvents(QEventLoop::AllEvents, 5);
                listedMs = static_cast<double>(t.nsecsElapsed()) / 1e6;
                handed = w.CurrentItems->Count();
                w.close();
            });
        };
    });
    std::printf("add the files: %d items in %.3f s\n", added, addSeconds);
    std::printf("morvcm64 with %d paths: %.1f ms start to exit, listed after %.1f ms\n", handed, helperMs, listedMs);
    std::filesystem::remove_all(box);
    return code;
}
