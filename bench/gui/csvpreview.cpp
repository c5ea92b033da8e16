// Times the CSV import preview of a 100,000-line file whose rows name the files of the
// bench_gather tree: load, decode, split, the existence test of every row and the list.
//
//   bench_csvpreview [folder] [work folder]   (defaults /tmp/morv-bench-gather, /tmp)
#include <QApplication>
#include <QLineEdit>
#include <QTreeView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "CSVImportU.h"
#include "MorvApplication.h"
#include "QtText.h"

using namespace morv;

int main(int argc, char** argv) {
    const std::string root = argc > 1 ? argv[1] : "/tmp/morv-bench-gather";
    const std::string work = argc > 2 ? argv[2] : "/tmp";
    const std::string csv = work + "/morv-bench-preview.csv";
    {
        std::ofstream f(csv, std::ios::binary);
        char line[128];
        for (int i = 0; i < 100000; ++i) {
            std::snprintf(line, sizeof line, "folder%03d/file%05d.dat;new %05d.dat\r\n", i / 1000, i, i);
            f << line;
        }
    }
    TMorvApplication app(argc, argv);
    double best = 1e9;
    std::size_t rows = 0;
    for (int run = 0; run < 3; ++run) {
        TfrmCSVImport dialog(nullptr);
        dialog.edtBaseFolder->setText(ToQ(root));
        dialog.show();
        QApplication::processEvents();
        dialog.edtFilename->setText(ToQ(csv));
        const auto a = std::chrono::steady_clock::now();
        dialog.LoadFileTimerTimer();
        dialog.lstCSV->repaint();
        QApplication::processEvents();
        const auto b = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(b - a).count());
        rows = dialog.Rows().size();
    }
    std::printf("csv preview: %zu rows in %.3f s (best of 3; goal: under 0.4 s)\n", rows, best);
    return 0;
}
