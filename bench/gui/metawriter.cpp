// The metadata batch writer over real JPEGs beside a shell loop that writes the same field
// with ExifTool and reads it back, file by file (what the writer does per row).
//   bench_metawriter [count]   (default 20)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchGui.h"
#include "ExifToolUtil.h"
#include "MetaDataBatch.h"
#include "RenInfo.h"

using namespace morv;
using namespace morvbench;

namespace {

void MakeJpegs(const std::filesystem::path& folder, int count) {
    std::filesystem::create_directories(folder);
    const std::string first = (folder / "f0.jpg").string();
    std::system(("convert -size 640x480 plasma: '" + first + "' && exiftool -q -overwrite_original -Artist=Ann '" +
                 first + "'").c_str());
    for (int i = 1; i < count; ++i)
        std::filesystem::copy_file(first, folder / ("f" + std::to_string(i) + ".jpg"));
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 20;
    const std::filesystem::path home = BenchHome("metawriter");
    const std::filesystem::path a = home / "a", b = home / "b";
    MakeJpegs(a, count);
    MakeJpegs(b, count);

    // The shell loop: write, then read the field back, one file at a time.
    auto start = Clock::now();
    std::system(("for f in '" + b.string() + "'/*.jpg; do exiftool -q -overwrite_original -Artist=Bob \"$f\"; "
                 "exiftool -args -fast \"$f\" > /dev/null; done").c_str());
    const double loop = Ms(start, Clock::now());

    std::vector<std::unique_ptr<TRenInfo>> owned;
    TRenInfoList items;
    for (int i = 0; i < count; ++i) {
        owned.push_back(std::make_unique<TRenInfo>((a / ("f" + std::to_string(i) + ".jpg")).string(), true));
        owned.back()->ReadFileInfo();
        items.push_back(owned.back().get());
    }
    TExifToolUtil tool;
    TMetaDataBatch batch;
    batch.Load(items, tool);
    batch.ChooseField("Artist");
    for (TMetaDataItem& row : batch.Rows) row.NewValue = "Bob";
    start = Clock::now();
    const TMetaDataBatchCounts counts = batch.Write(tool);
    const double writer = Ms(start, Clock::now());

    std::printf("%d JPEGs: writer %.0f ms (%d OK), exiftool write/read loop %.0f ms, ratio %.2f\n", count, writer,
                counts.Ok, loop, writer / loop);
    std::filesystem::remove_all(home);
    return 0;
}
