// The side panels' figures, with the window running offscreen.
//
//   bench_panels [grab-folder]
//
//  1. 10,000 empty files written into a watched folder: the time from the last file
//     written until all are in the list (each once), and the CPU the idle watch uses.
//  2. Preview of a 24-megapixel JPEG at 400 x 300 against a full decode and scale.
//  3. Details of the next item (JPEG with about 300 rows) and one filter keystroke.
//  4. The Exiftool group of the next item (values not read yet): the longest pause of the
//     window's event loop until the rows show, and the time until they show.
// With a folder, pictures of the four panels are saved there.
#include <QApplication>
#include <algorithm>
#include <QComboBox>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <unordered_set>
#include <vector>

#include "BatchList.h"
#include "BenchBox.h"
#include "FolderPanelU.h"
#include "ItemDetailsU.h"
#include "ItemPreviewU.h"
#include "MainU.h"
#include "ProgramStart.h"
#include "RenInfo.h"
#include "SidePanelHost.h"
#include "WatchFolderU.h"
#include "uThumbnailManager.h"

using namespace morv;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Adds user and system time over all threads of the process, so work done on a background thread
// is counted as well.
double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Each processEvents call returns early when nothing is pending, so this loop spins and uses the
// processor for its whole duration. That makes it unfit for the idle measurement, which sleeps
// instead.
void Pump(int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A JPEG whose XMP block holds `rows` properties of their own.
bool MakeRowJpeg(const std::string& path, int rows, int seed) {
    QImage image(320, 240, QImage::Format_RGB32);
    // Seeds 0 and 1 give red values of 0 and 40, so the two JPEGs differ in colour as well as in
    // metadata.
    image.fill(QColor(seed * 40 % 255, 90, 140));
    if (!image.save(QString::fromStdString(path), "JPEG")) return false;
    const std::string xmp = path + ".xmp";
    std::ofstream f(xmp);
    f << "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
         "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
         "<rdf:Description rdf:about='' xmlns:b='http://example.com/b/'>";
    // Each row gets its own property name, Field0 to Field279 for 280 rows. A value such as "value
    // 12 of 1" is what the filter texts in part 3 are meant to match.
    for (int i = 0; i < rows; ++i) f << "<b:Field" << i << ">value " << i << " of " << seed << "</b:Field" << i << ">";
    f << "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
    // Closing here puts the whole packet on disk before exiftool reads it; otherwise the stream
    // would stay open until the function returns.
    f.close();
    // The form -xmp<=FILE makes ExifTool take the XMP block from a file. The single quotes keep
    // the shell from reading < as a redirection.
    const std::string cmd = "exiftool -q -overwrite_original -Make=Canon -Model=EOS '-xmp<=" + xmp + "' '" + path +
                            "' >/dev/null 2>&1";
    // Any status but 0 counts as failure, including the shell's 127 when exiftool is not
    // installed. The caller then leaves the file out, and parts 3 and 4 are skipped because they
    // need two items.
    return std::system(cmd.c_str()) == 0;
}

}  // namespace

// The measurements run in callbacks inside RunMainWindow and write to locals of main captured by
// reference. Those locals are declared before the call and printed after it, so they outlive the
// callbacks.
int main(int argc, char** argv) {
    const std::string grab = argc > 1 ? argv[1] : "";
    const std::string box = morvbench::MakeWindowBox("morv-bench-panels");
    for (const char* d : {"/w", "/files"}) std::filesystem::create_directories(box + d);
    QApplication app(argc, argv);
    constexpr int kFiles = 10000;
    // The two values of -1 remain if the watch part never runs. The others start at 0 because they
    // are built up as sums or maxima.
    double lastToAllMs = -1, idleCpu = -1, previewMs = 0, fullMs = 0, detailsMs = 0, filterMs = 0;
    int listed = 0, unique = 0, rowCount = 0;
    double toolStallMs = 0, toolRowsMs = 0;
    int toolOpens = 0;
    const int code = RunMainWindow([&](TMorvMain& w) {
        w.OnStartupDone = [&] {
            // The zero timer puts the work off until control is back in the event loop, so it does
            // not run inside the startup callback. With w as context, the call is dropped if the
            // window is destroyed first.
            QTimer::singleShot(0, &w, [&] {
                w.activateWindow();
                QApplication::setActiveWindow(&w);
                Pump(50);
                // 1. Watching.
                TfrmWatchFolder& watch = *w.WatchFolderFrame;
                watch.edtFolder->setText(QString::fromStdString(box + "/w"));
                watch.btnStart->click();
                Pump(100);
                // The window sleeps too, so only the watch could use the processor.
                const double cpu0 = CpuSeconds();
                std::this_thread::sleep_for(std::chrono::seconds(1));
                // The sleep lasts one second, so the figure reads as a share of one core: 0.010
                // means 1 percent.
                idleCpu = CpuSeconds() - cpu0;
                // The writer thread sets this and the window thread reads it only after join(), so
                // no lock is needed.
                Clock::time_point lastWritten;
                // The files are created on a thread of their own so that the window can handle the
                // watch's events while they are still arriving.
                std::thread writer([&] {
                    for (int i = 0; i < kFiles; ++i) {
                        const std::string p = box + "/w/f" + std::to_string(i) + ".txt";
                        // O_EXCL makes the call fail if the name already exists. A file that can't
                        // be created is skipped, so the count stays short and the wait below runs
                        // to its limit.
                        const int fd = ::open(p.c_str(), O_CREAT | O_WRONLY | O_EXCL, 0644);
                        if (fd >= 0) ::close(fd);
                    }
                    lastWritten = Clock::now();
                });
                const auto start = Clock::now();
                // The 30 second limit ends the run even if some files never reach the list; the
                // printed count then shows how many did.
                while (w.CurrentItems->Count() < kFiles && Clock::now() - start < std::chrono::seconds(30)) {
                    // Offscreen there is no window manager to give the focus back after the
                    // add-items progress window.
                    if (QApplication::activeWindow() != &w) QApplication::setActiveWindow(&w);
                    QApplication::processEvents(QEventLoop::AllEvents, 5);
                }
                const auto done = Clock::now();
                writer.join();
                // The end time was taken before join(), so waiting for the writer thread is not
                // counted. After a timeout this is the time until the wait was given up.
                lastToAllMs = Ms(done - lastWritten);
                listed = w.CurrentItems->Count();
                std::unordered_set<std::string> seen;
                for (const TRenInfo* i : w.CurrentItems->Items()) seen.insert(i->Filename);
                // A file listed twice makes this smaller than the listed count; 10000 for both
                // means that each file arrived once.
                unique = static_cast<int>(seen.size());
                watch.btnStop->click();
                // Part 3 goes on only when the list holds exactly its two JPEGs, so the watched
                // files have to be gone by then.
                w.ClearItemList();

                // 2. Preview of a 24-megapixel JPEG.
                const std::string big = box + "/files/big.jpg";
                {
                    // 6000 x 4000 is 24 million pixels, about 92 MB at four bytes each. The
                    // enclosing block frees the image before anything is timed.
                    QImage image(6000, 4000, QImage::Format_RGB32);
                    for (int y = 0; y < image.height(); ++y) {
                        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                        // The colours change from pixel to pixel: x = 5, y = 3 gives red 5, green
                        // 3 and blue 5 ^ 3 = 6.
                        for (int x = 0; x < image.width(); ++x) line[x] = qRgb(x & 255, y & 255, (x ^ y) & 255);
                    }
                    image.save(QString::fromStdString(big), "JPEG", 90);
                }
                TRenInfo item(big, true);
                // The file's information is read before the clock starts, so the preview time does
                // not include it.
                item.ReadFileInfo();
                constexpr int kRuns = 5;
                for (int r = 0; r < kRuns; ++r) {
                    auto t0 = Clock::now();
                    const QImage p = ThumbnailManager().ExtractPicture(item, 400, 300);
                    // Adding a fifth of each run leaves the mean of the five runs in the sum, with
                    // no division afterwards.
                    previewMs += Ms(Clock::now() - t0) / kRuns;
                    t0 = Clock::now();
                    QImageReader reader(QString::fromStdString(big));
                    // The limit is in megabytes and leaves ample room for the 92 MB picture. It is
                    // a static setting, so it holds for each image reader in the process from here
                    // on.
                    reader.setAllocationLimit(1024);
                    // Keeping the aspect ratio makes the width decide: 6000 x 4000 becomes 400
                    // wide and about 267 high.
                    const QImage full = reader.read().scaled(400, 300, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                    fullMs += Ms(Clock::now() - t0) / kRuns;
                    if (p.isNull() || full.isNull()) std::fprintf(stderr, "preview failed\n");
                }

                // 3. Details of the next item.
                std::vector<std::string> jpegs;
                for (int i = 0; i < 2; ++i) {
                    const std::string p = box + "/files/rows" + std::to_string(i) + ".jpg";
                    if (MakeRowJpeg(p, 280, i)) jpegs.push_back(p);
                }
                w.AddItems(jpegs, 0);
                TfrmItemDetails& d = *w.ItemDetailsFrame;
                constexpr int kSwitches = 40;
                if (w.CurrentItems->Count() == 2) {
                    // Starting on item 1 makes the first timed switch, to item 0, a real change.
                    // From there i % 2 alternates, so no timed call sets the item already shown.
                    d.SetItem(w.CurrentItems->GetItem(1));
                    for (int i = 0; i < kSwitches; ++i) {
                        TRenInfo* next = w.CurrentItems->GetItem(i % 2);
                        const auto t0 = Clock::now();
                        d.SetItem(next);
                        detailsMs += Ms(Clock::now() - t0) / kSwitches;
                    }
                    rowCount = static_cast<int>(d.FRows.size());
                    // The texts grow the way someone would type them. There are seven, which is
                    // the divisor of the mean below, so the two must change together.
                    const char* keys[] = {"v", "va", "val", "valu", "value", "value 1", "value 12"};
                    for (const char* k : keys) {
                        d.edtFilter->setText(k);
                        const auto t0 = Clock::now();
                        // Calling the handler directly applies the filter without waiting for a
                        // timer. The clock starts after setText, so the edit field's own work is
                        // left out.
                        d.FilterTimerTimer();
                        filterMs += Ms(Clock::now() - t0) / 7;
                    }
                    // Part 4 waits until rows are shown, so it has to start without a filter text
                    // that could hide them.
                    d.edtFilter->clear();
                    d.FilterTimerTimer();
                }
                // 4. The Exiftool group of items whose tool values are not read yet.
                if (w.CurrentItems->Count() == 2) {
                    d.cbGroup->setCurrentIndex(d.cbGroup->findText(QStringLiteral("Exiftool")));
                    // QComboBox emits activated only for a user's choice, not for setCurrentIndex,
                    // so the selection handler is called by hand.
                    d.cbGroupSelect();
                    Pump(20);
                    std::vector<std::string> copies;
                    for (int i = 0; i < 6; ++i) {
                        const std::string p = box + "/files/tool" + std::to_string(i) + ".jpg";
                        std::error_code ec;
                        // Copies under new paths give items whose tool values have not been read
                        // yet. A copy that fails is left out.
                        if (std::filesystem::copy_file(jpegs[0], p, ec)) copies.push_back(p);
                    }
                    // The two JPEGs of part 3 are still listed, so the copies start at index 2.
                    const int first = w.CurrentItems->Count();
                    w.AddItems(copies, 0);
                    for (int i = first; i < w.CurrentItems->Count(); ++i) {
                        TRenInfo* next = w.CurrentItems->GetItem(i);
                        Clock::time_point last = Clock::now();
                        double stall = 0;
                        QTimer tick;
                        tick.setInterval(1);
                        // The timer is due every millisecond, so a longer gap between two ticks is
                        // time in which the event loop was held up. Ticks at 10 ms and 35 ms, for
                        // example, record a stall of 25 ms.
                        QObject::connect(&tick, &QTimer::timeout, [&] {
                            const Clock::time_point now = Clock::now();
                            stall = std::max(stall, Ms(now - last));
                            last = now;
                        });
                        tick.start();
                        Pump(20);
                        const auto t0 = Clock::now();
                        // Running SetItem from the event loop places it between two ticks, so any
                        // time it blocks shows up as a gap.
                        QTimer::singleShot(0, &d, [&] { d.SetItem(next); });
                        // Checking the item as well as the rows keeps rows left over from the
                        // previous item from ending the wait early.
                        while (d.ShownItem() != next || d.ShownRows().empty()) {
                            if (Clock::now() - t0 > std::chrono::seconds(15)) break;
                            QApplication::processEvents(QEventLoop::AllEvents, 5);
                        }
                        const double rows = Ms(Clock::now() - t0);
                        // One more tick has to fire to record a stall that ended just as the rows
                        // appeared.
                        Pump(5);
                        tick.stop();
                        // An item that showed no rows is left out of the stall, the mean time and
                        // the count of opened items.
                        if (d.ShownRows().empty()) continue;
                        // The stall is the worst over all items, while the row times are summed
                        // here and averaged after the loop.
                        toolStallMs = std::max(toolStallMs, stall);
                        toolRowsMs += rows;
                        ++toolOpens;
                    }
                    if (toolOpens > 0) toolRowsMs /= toolOpens;
                }
                if (!grab.empty()) {
                    std::filesystem::create_directories(grab);
                    w.ItemPreviewFrame->resize(420, 420);
                    w.ItemPreviewFrame->ShowItem(w.CurrentItems->GetItem(0));
                    d.resize(420, 600);
                    w.WatchFolderFrame->resize(420, 420);
                    FolderPanelFrame(w)->resize(420, 600);
                    FolderPanelFrame(w)->NavigateTo(box + "/files");
                    // The resized panels and the folder change get time to settle and paint before
                    // the pictures are taken.
                    Pump(300);
                    d.grab().save(QString::fromStdString(grab + "/details.png"));
                    w.ItemPreviewFrame->grab().save(QString::fromStdString(grab + "/preview.png"));
                    w.WatchFolderFrame->grab().save(QString::fromStdString(grab + "/watch.png"));
                    FolderPanelFrame(w)->grab().save(QString::fromStdString(grab + "/folders.png"));
                }
                w.close();
            });
        };
    });
    std::printf("watch: %d files listed (%d distinct) %.0f ms after the last was written; idle watch CPU %.3f s in 1 s\n",
                listed, unique, lastToAllMs, idleCpu);
    std::printf("preview 24 MP JPEG at 400x300: %.1f ms; full decode and scale: %.1f ms (%.1fx)\n", previewMs, fullMs,
                previewMs > 0 ? fullMs / previewMs : 0.0);
    std::printf("details of the next item (%d rows): %.2f ms; filter keystroke: %.2f ms\n", rowCount, detailsMs, filterMs);
    std::printf("exiftool group of the next item (%d opened): longest window stall %.1f ms; rows after %.1f ms\n",
                toolOpens, toolStallMs, toolRowsMs);
    std::filesystem::remove_all(box);
    return code;
}
