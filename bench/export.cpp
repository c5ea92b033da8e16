// Times the export writers over 100,000 items with four columns (Filename, Path, Size,
// Modified Date), the list being read from a folder tree first (not timed).
//
//   bench_export [folder] [output folder]   (defaults /tmp/morv-bench-gather, /tmp)
//
// The tree is the one bench_gather builds (100 folders of 1000 empty files).
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "BatchList.h"
#include "ExportList.h"
#include "RenInfo.h"
#include "StuffScan.h"
#include "column.h"

using namespace morv;

namespace {

double Seconds(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// Calls f the given number of times and keeps the smallest time, since other work on the machine
// can only lengthen a run. The start value of 1e9 seconds is replaced by the first real time: with
// runs of 0.31, 0.28 and 0.30 s the result is 0.28.
template <class F>
double Best(int runs, F&& f) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto a = std::chrono::steady_clock::now();
        f();
        best = std::min(best, Seconds(a, std::chrono::steady_clock::now()));
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string root = argc > 1 ? argv[1] : "/tmp/morv-bench-gather";
    const std::string out = argc > 2 ? argv[2] : "/tmp";
    std::vector<std::string> paths;
    // The *.dat mask keeps bench_gather's .complete marker out of the list, so that only the
    // generated files count as items.
    FindFilesInFolder(root, true, paths, {"*.dat"}, "", false, nullptr);
    TBatchList list;
    for (auto& path : paths) {
        auto* item = new TRenInfo(std::move(path), true);
        item->ReadFileInfo();
        list.Add(item);
    }
    // The export columns are plain pointers to the objects that owned hands back from Add, so
    // owned has to stay alive until the last export has run.
    TColumnList owned;
    TExportColumns columns;
    for (TColumnType t : {ctFilename, ctPath, ctSize, ctModifiedDate})
        columns.push_back(&owned.Add(TColumn::CreateWithType(t, "")));
    TExportList exporter(list);
    const int runs = 3;
    TExportListCsvOptions csv;
    csv.Columns = columns;
    TExportListJsonOptions json;
    json.Columns = columns;
    TExportListHtmlOptions html;
    html.Columns = columns;
    const double csvSec = Best(runs, [&] { exporter.ExportCsv(out + "/morv-bench-export.csv", csv); });
    const double jsonSec = Best(runs, [&] { exporter.ExportJson(out + "/morv-bench-export.json", json); });
    const double htmlSec = Best(runs, [&] { exporter.ExportHtml(out + "/morv-bench-export.html", html); });
    // Only the encoding changes here; the columns and other options stay as in the first CSV run,
    // so the gap between the two CSV times is the cost of writing UTF-16.
    csv.Encoding = TFileEncoding::feUtf16LE;
    const double csv16Sec = Best(runs, [&] { exporter.ExportCsv(out + "/morv-bench-export16.csv", csv); });
    std::printf("items: %d, columns: 4 (best of %d)\n", list.Count(), runs);
    std::printf("csv: %.3f s\ncsv utf-16: %.3f s\njson: %.3f s\nhtml: %.3f s\n", csvSec, csv16Sec, jsonSec, htmlSec);
    list.Clear();
    return 0;
}
