// CSV data import, offscreen: a 100,000-line file of 10 fields loaded, parsed and shown in
// the preview of the import dialog, then handed to 100,000 items.
// Usage: bench_csvimport   (run with QT_QPA_PLATFORM=offscreen)
#include <QApplication>
#include <QLineEdit>
#include <QTreeView>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>

#include "BatchList.h"
#include "BenchGui.h"
#include "CSVImportDataU.h"
#include "DeferTimer.h"
#include "PromptService.h"
#include "StuffPaths.h"
#include "lang.h"
#include "uConfig.h"

using namespace morv;
using namespace morvbench;

// Runs two separately timed phases on data made beforehand: filling the preview from the file
// name, then handing the parsed table to the items. The second phase uses the table that the first
// one left in the dialog, so their order is fixed. Wall and processor time are taken around each.
int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::filesystem::path dir = BenchHome("csv");
    QApplication app(argc, argv);
    TNoPrompts prompts;
    SetPromptService(&prompts);
    ClearDataFolderCache();
    Config().RestoreDefaults();
    TLang::SetLanguage("en");

    constexpr int kLines = 100000;
    const std::string file = (dir / "data.csv").string();
    {
        std::ofstream out(file, std::ios::binary);
        for (int i = 0; i < kLines; ++i) {
            // Ten fields per line, the last nine quoted: name0;"field 1";"field 2" and so on up to
            // "field 9".
            out << "name" << i;
            for (int f = 1; f < 10; ++f) out << ";\"field " << f << "\"";
            out << "\r\n";
        }
    }
    TBatchList items;
    for (int i = 0; i < kLines; ++i) items.Add(new TRenInfo("/bench/item" + std::to_string(i) + ".jpg", true));

    TfrmCSVImportData dialog(nullptr);
    dialog.Items = items.Items();
    dialog.resize(900, 600);
    dialog.show();
    QApplication::processEvents();

    const double cpu0 = CpuMs();
    const auto t0 = Clock::now();
    dialog.edtFilename->setText(QString::fromStdString(file));
    // Run at once, so that the wait of a deferred timer is not counted as loading time.
    FlushDeferTimers();
    // Forces the preview to be drawn inside the timed part instead of at some later paint event.
    dialog.lstCSV->viewport()->repaint();
    QApplication::processEvents();
    const auto t1 = Clock::now();
    const double cpu1 = CpuMs();
    const int rows = dialog.lstCSV->model()->rowCount();
    const int columns = dialog.lstCSV->model()->columnCount();

    const double cpu2 = CpuMs();
    const auto h0 = Clock::now();
    TfrmCSVImportData::AssignCsvValues(dialog.Table(), items.Items());
    const auto h1 = Clock::now();
    const double cpu3 = CpuMs();
    // Checks the far end of the data: value 10 of the last item has to be the tenth field, whose
    // text is field 9 because the first field is the name.
    const bool last = items.GetItem(kLines - 1)->GetCsvValue(10) == "field 9";

    std::printf("preview of %d lines, %d columns: %.1f ms, processor %.1f ms (limit 1000)\n", rows, columns,
                Ms(t0, t1), cpu1 - cpu0);
    std::printf("hand-over to %d items: %.1f ms, processor %.1f ms (limit 300), last item right: %s\n", kLines,
                Ms(h0, h1), cpu3 - cpu2, last ? "yes" : "no");
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    // Linux gives ru_maxrss in kB, so dividing by 1024 yields MB. The peak covers the whole
    // process, including the making of the file and the items.
    std::printf("peak memory: %.1f MB\n", ru.ru_maxrss / 1024.0);
    dialog.hide();
    items.Clear();
    SetPromptService(nullptr);
    std::filesystem::remove_all(dir);
    return 0;
}
