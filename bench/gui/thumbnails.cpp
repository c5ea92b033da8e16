// The thumbnail grid, offscreen, over the files of a folder: the main window takes them in
// grid view, then a script pages down through every tile, each page waiting for its tiles.
// Prints one "name value" line each:
//   first-screen-s        items in the list -> every tile of the first screen drawn with its picture
//   first-screen-floor-s  the fastest decode of those tiles' pictures on all cores
//   longest-stall-ms      the longest gap between two 2 ms timer events, from the items' arrival on
//   all-tiles-s           items in the list -> the last page drawn with its pictures
//   floor-s               the fastest decode of all the files' pictures on all cores
//   peak-rss-mb           the process's peak resident memory
// Usage: bench_thumbnails FOLDER   (scripts/bench-thumbnails.sh builds and runs it)
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "BatchList.h"
#include "BenchGui.h"
#include "ItemListCommands.h"
#include "ItemsThumbnailGridHelper.h"
#include "MainU.h"
#include "PromptService.h"
#include "RenInfo.h"
#include "StuffPaths.h"
#include "lang.h"
#include "uConfig.h"
#include "uThumbnailManager.h"

using namespace morv;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The pictures of the jobs decoded on all cores; the fastest of two runs, in seconds.
double Floor(const std::vector<TPictureJob>& jobs) {
    double best = 1e9;
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    for (int run = 0; run < 2; ++run) {
        std::atomic<size_t> next{0};
        const auto a = Clock::now();
        std::vector<std::thread> pool;
        for (unsigned t = 0; t < threads; ++t)
            pool.emplace_back([&] {
                for (size_t i; (i = next++) < jobs.size();) (void)TThumbnailManager::MakePicture(jobs[i]);
            });
        for (std::thread& t : pool) t.join();
        best = std::min(best, Seconds(a, Clock::now()));
    }
    return best;
}

double ThreadCpuSeconds() {
    rusage u {};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double PeakRssMb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_thumbnails FOLDER\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::vector<std::string> paths;
    for (const auto& e : fs::directory_iterator(argv[1]))
        if (e.is_regular_file()) paths.push_back(fs::absolute(e.path()).string());
    std::sort(paths.begin(), paths.end());
    const fs::path dir = morvbench::BenchHome("thumbs");
    fs::create_directories(dir / "cache");
    setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);  // no desktop thumbnails
    setenv("LC_ALL", "C.UTF-8", 1);
    std::ofstream(dir / "data/Quorbel/Morvane 4/Data/config.json")
        << R"({"language": "en", "program.analytics": "false"})";
    QApplication app(argc, argv);
    morvbench::TNoPrompts prompts;
    SetPromptService(&prompts);
    ClearDataFolderCache();
    Config().RestoreDefaults();
    Config().Load();
    TLang::SetLanguage("en");

    double firstScreen = -1, allTiles = -1, longestStall = 0;
    int firstCount = 0;
    std::vector<TPictureJob> jobs;
    {
        TMorvMain w;
        w.resize(1180, 720);
        w.show();
        QTest::qWait(50);
        w.ListCommands()->mniThumbnailsGridClick();
        QTest::qWait(20);
        QTableView* grid = w.grdItemThumbnails;
        TItemsThumbnailGridHelper* view = w.ThumbnailView();
        TThumbnailManager& thumbs = ThumbnailManager();

        // The event loop's pulse.
        bool measuring = false;
        QElapsedTimer pulse;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(2);
        struct TStall {
            double Gap, At, Busy;  // ms, s after the arrival, ms of this thread's own work
        };
        std::vector<TStall> stalls;
        Clock::time_point arrived;
        double lastCpu = 0;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const double cpu = ThreadCpuSeconds();
            if (measuring && pulse.isValid()) {
                const double gap = pulse.nsecsElapsed() / 1e6;
                longestStall = std::max(longestStall, gap);
                if (gap > 30) stalls.push_back({gap, Seconds(arrived, Clock::now()), (cpu - lastCpu) * 1e3});
            }
            lastCpu = cpu;
            pulse.restart();
        });
        tick.start();

        // Every tile on screen has its picture (or none can be made).
        const auto screenReady = [&] {
            const int top = grid->rowAt(0);
            int bottom = grid->rowAt(grid->viewport()->height() - 1);
            if (bottom < 0) bottom = view->GridRows() - 1;
            int count = 0;
            for (int r = std::max(0, top); r <= bottom; ++r)
                for (int c = 0; c < view->GridColumns(); ++c) {
                    const int i = view->IndexAt(r, c);
                    if (i < 0) continue;
                    ++count;
                    if (thumbs.Peek(*w.CurrentItems->Items()[static_cast<size_t>(i)], nullptr, false) !=
                        TThumbnailManager::tsReady)
                        return -1;
                }
            return count;
        };
        const auto waitScreen = [&] {
            int n;
            while ((n = screenReady()) < 0) QTest::qWait(1);
            return n;
        };

        w.AddItems(paths, TMorvMain::aiSilent);
        arrived = Clock::now();
        const double cpuAtArrival = ThreadCpuSeconds();
        pulse.restart();
        measuring = true;
        if (w.CurrentItems->Count() != static_cast<int>(paths.size()))
            std::fprintf(stderr, "only %d of %zu items in the list\n", w.CurrentItems->Count(), paths.size());
        firstCount = waitScreen();
        firstScreen = Seconds(arrived, Clock::now());
        QScrollBar* bar = grid->verticalScrollBar();
        while (bar->value() < bar->maximum()) {
            bar->setValue(bar->value() + bar->pageStep());
            QApplication::processEvents();
            waitScreen();
        }
        allTiles = Seconds(arrived, Clock::now());
        measuring = false;
        std::fprintf(stderr, "window thread busy %.2f s of %.2f s\n", ThreadCpuSeconds() - cpuAtArrival, allTiles);
        for (const TStall& st : stalls)
            std::fprintf(stderr, "stall of %.0f ms at %.2f s, %.0f ms of it working\n", st.Gap, st.At, st.Busy);
        for (const TRenInfo* item : w.CurrentItems->Items()) jobs.push_back(TThumbnailManager::JobFor(*item, thumbs.MaxWidth, thumbs.MaxHeight, true));
        thumbs.StopWorkers();
    }
    const double peak = PeakRssMb();
    const double floorAll = Floor(jobs);
    jobs.resize(std::min(jobs.size(), static_cast<size_t>(std::max(firstCount, 0))));
    const double floorFirst = Floor(jobs);
    std::printf("first-screen-s %.3f\n", firstScreen);
    std::printf("first-screen-floor-s %.3f\n", floorFirst);
    std::printf("longest-stall-ms %.1f\n", longestStall);
    std::printf("all-tiles-s %.3f\n", allTiles);
    std::printf("floor-s %.3f\n", floorAll);
    std::printf("peak-rss-mb %.0f\n", peak);
    SetPromptService(nullptr);
    fs::remove_all(dir);
    return 0;
}
