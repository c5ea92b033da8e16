// The item views over 100,000 generated items with the default columns (offscreen):
// UpdateView, painting a 1920x1080 screen of rows at the top and at row 99,000, sorting
// by name, removing every second item, Copy > Table. Then thumbnails of generated
// 4000x3000 JPEGs: from EXIF thumbnails, by full decode and from the desktop's cache.
//   QT_QPA_PLATFORM=offscreen bench_views [jpeg count]   (default 500)
#include <QApplication>
#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QTableView>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "BatchList.h"
#include "ItemsListHelper.h"
#include "PngText.h"
#include "RenInfo.h"
#include "column.h"
#include "uThumbnailManager.h"

using namespace morv;
using Clock = std::chrono::steady_clock;

namespace {

// Expects the earlier point first; swapped arguments give a negative time.
double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// Calls f once and returns the wall time in milliseconds. What f returns is dropped, so callers
// bring results out through captured variables.
template <class F>
double Time(F&& f) {
    const auto t0 = Clock::now();
    f();
    return Ms(t0, Clock::now());
}

// Measures the steps in an order where each builds on the one before: fill the view, paint,
// scroll, sort, copy, then remove. Removal comes last because it halves the list that the other
// figures are based on. The paths are made up, and ReadFileInfo is not called on the items.
void ListBench() {
    const int count = 100000;
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back("/bench/folder/IMG_" + std::to_string(i) + ".jpg");
    // The fixed seed gives the same order on each run with the same standard library, so the sort
    // below starts from mixed but repeatable input.
    std::shuffle(names.begin(), names.end(), std::mt19937(7));
    TBatchList list;
    for (const std::string& n : names) list.Add(new TRenInfo(n, true));

    TColumnList columns = TColumnList::CreateDefaultColumns();
    QTableView grid;
    grid.resize(1920, 1080);
    // Declared after the list, the columns and the grid, so it is destroyed first, while the
    // objects it was given still exist.
    TItemsListHelper view;
    view.AttachGrid(&grid);
    view.SetColumns(&columns);
    grid.show();
    // Lets the grid finish showing and laying out before the items arrive, so that work is not
    // counted in the first UpdateView.
    QApplication::processEvents();
    view.Items = &list;
    const double first = Time([&] { view.UpdateView(); });
    // The second call finds the same items, so it shows what an update costs when nothing has
    // changed.
    const double again = Time([&] { view.UpdateView(); });
    // The image takes the size of the viewport, so it holds the rows without the headers and the
    // frame.
    QImage screen(grid.viewport()->size(), QImage::Format_RGB32);
    const auto paint = [&] {
        return Time([&] { grid.viewport()->render(&screen); });
    };
    paint();  // fonts and icons loaded once
    const double top = paint();
    // Row 99000 of 100000 leaves 1000 rows below it, enough to fill the screen. The events are
    // processed before the timed paint so that pending scroll work is not part of it.
    grid.scrollTo(grid.model()->index(99000, 1), QAbstractItemView::PositionAtTop);
    QApplication::processEvents();
    const double deep = paint();
    const double sort = Time([&] { view.SortByColumn(&columns[0]); });
    const double copy = Time([&] { view.CopyTable(0, view.ColumnCount() - 1, false); });
    // Collects the ranges first and hands them to the selection model in one call, instead of
    // 50,000 calls that would each update the selection.
    QItemSelection every;
    // Takes rows 0, 2, 4 up to 99998. No two of them touch, so they stay 50,000 separate one-row
    // ranges, and 50,000 items should be left after the removal.
    for (int r = 0; r < count; r += 2) every.select(grid.model()->index(r, 0), grid.model()->index(r, view.ColumnCount() - 1));
    grid.selectionModel()->select(every, QItemSelectionModel::Select);
    const double remove = Time([&] { view.RemoveSelected(); });
    printf("list of %d items: UpdateView %.2f ms (again %.2f ms); paint 1920x1080 at top %.2f ms, at row 99000 %.2f ms;\n"
           "  sort by name %.1f ms; Copy > Table %.1f ms; RemoveSelected of every second %.1f ms (%d left)\n",
           count, first, again, top, deep, sort, copy, remove, list.Count());
    // The view holds a plain pointer to the list, so it is detached before the list is emptied.
    view.Items = nullptr;
    list.Clear();
    columns.ClearColumns();
}

// Prepares two folders with `count` copies each and a desktop cache that covers the plain copies,
// then times three ways of getting thumbnails. The preparation is not part of the times.
void ThumbnailBench(int count) {
    char templ[] = "/tmp/morvthumbs.XXXXXX";
    if (!mkdtemp(templ)) return;
    const std::string root = templ;
    setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
    // One 4000x3000 JPEG with and one without an EXIF thumbnail, copied.
    QImage big(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < big.height(); ++y) {
        // Format_RGB32 stores one 32-bit value per pixel, which is what makes the cast to QRgb
        // valid.
        auto* line = reinterpret_cast<QRgb*>(big.scanLine(y));
        // Red and green rise slowly across the picture, for example red 127 at x = 2000 and 254 at
        // x = 3999. Blue is the low byte of x ^ y and changes from pixel to pixel, so the JPEG has
        // fine detail to decode instead of flat areas.
        for (int x = 0; x < big.width(); ++x) line[x] = qRgb(x * 255 / 4000, y * 255 / 3000, (x ^ y) & 0xFF);
    }
    big.save(QString::fromStdString(root + "/plain.jpg"), "JPEG", 85);
    // The small picture goes into a copy, which leaves plain.jpg without one for the full decode.
    const std::string cmd = "cd '" + root + "' && convert plain.jpg -resize 160x120 thumb.jpg && cp plain.jpg exif.jpg && "
                            "exiftool -q -overwrite_original '-ThumbnailImage<=thumb.jpg' exif.jpg";
    if (std::system(cmd.c_str()) != 0) printf("(could not add the EXIF thumbnail: ImageMagick and exiftool needed)\n");
    std::filesystem::create_directories(root + "/exif");
    std::filesystem::create_directories(root + "/plain");
    std::filesystem::create_directories(root + "/cache/thumbnails/normal");
    // Both sizes are 4:3, so keeping the aspect ratio gives exactly 128x96, within the 128 pixels
    // of the desktop's normal thumbnail size.
    QImage normal = big.scaled(128, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    normal.save(&buffer, "PNG");
    for (int i = 0; i < count; ++i) {
        const std::string n = "/IMG_" + std::to_string(i) + ".jpg";
        std::filesystem::copy_file(root + "/exif.jpg", root + "/exif" + n);
        std::filesystem::copy_file(root + "/plain.jpg", root + "/plain" + n);
        // Read from the finished copy, because a cached thumbnail counts as current only if its
        // stored time matches the file's.
        struct stat st {};
        ::stat((root + "/plain" + n).c_str(), &st);
        const std::string uri = QUrl::fromLocalFile(QString::fromStdString(root + "/plain" + n)).toEncoded().toStdString();
        // The encoded picture is shared by all entries; just the URI and time texts differ from
        // file to file.
        const std::string data = morvtest::WithPngTexts(png.toStdString(), {{"Thumb::URI", uri}, {"Thumb::MTime", std::to_string(st.st_mtime)}});
        FILE* f = fopen((root + "/cache/thumbnails/normal/" + TThumbnailManager::ShellThumbnailName(root + "/plain" + n)).c_str(), "wb");
        if (f) {
            fwrite(data.data(), 1, data.size(), f);
            fclose(f);
        }
    }
    TThumbnailManager& thumbs = ThumbnailManager();
    thumbs.MaxWidth = 150;
    thumbs.MaxHeight = 100;
    // Times one folder with new items, built and read before the clock starts. With hideCache the
    // cache variable names a folder that is not created here, so the prepared desktop thumbnails
    // are out of reach.
    const auto run = [&](const std::string& folder, const char* what, bool hideCache) {
        if (hideCache) setenv("XDG_CACHE_HOME", (root + "/nocache").c_str(), 1);
        else setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
        TBatchList list;
        for (int i = 0; i < count; ++i) {
            auto* item = new TRenInfo(root + folder + "/IMG_" + std::to_string(i) + ".jpg", true);
            item->ReadFileInfo();
            list.Add(item);
        }
        int made = 0;
        size_t bytes = 0;
        const double ms = Time([&] {
            for (TRenInfo* item : list.Items())
                if (const QImage* image = thumbs.GetThumbnail(*item)) {
                    // A null thumbnail is left out of both sums, so the average size covers just
                    // the pictures that were made.
                    ++made;
                    bytes += static_cast<size_t>(image->sizeInBytes());
                }
        });
        // The rate uses the number of items asked for, not the number made: 500 in 250 ms is 2000
        // per second. The check of made avoids a division by zero when no thumbnail came back.
        printf("thumbnails %-24s %d of %d in %.0f ms: %.0f per second, %.1f KB per cached thumbnail\n", what, made, count,
               ms, count * 1000.0 / ms, made ? bytes / 1024.0 / made : 0.0);
        list.Clear();
    };
    run("/exif", "from EXIF thumbnails:", true);
    run("/plain", "by full decode:", true);
    run("/plain", "from the desktop cache:", false);
    std::filesystem::remove_all(root);
}

}  // namespace

int main(int argc, char** argv) {
    // Qt needs the application object before the first widget, which ListBench creates.
    QApplication app(argc, argv);
    ListBench();
    // atoi gives 0 for text that is not a number, and max raises that to one file, so the rates do
    // not divide by zero.
    ThumbnailBench(argc > 1 ? std::max(1, atoi(argv[1])) : 500);
    return 0;
}
