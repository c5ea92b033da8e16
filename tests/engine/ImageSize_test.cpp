// The item's canonical picture size from real files: the frame's own size beats
// the EXIF dimensions of a resized or cropped copy, while a TIFF-based file whose
// first directory is a thumbnail keeps EXIF's pixel dimensions. Tags, sorting by
// the size column and scripts all see the same values.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "../metadata/MetaBlockBuilders.h"
#include "../metadata/MetaTestUtil.h"
#include "BatchList.h"
#include "BatchMethod_Script_QuickJS.h"
#include "ItemSort.h"
#include "RenInfo.h"
#include "TagTestUtil.h"
#include "TestUtil.h"
#include "column.h"
#include "uConfig.h"
#include "uTagParser.h"

using namespace morv;
using morvtest::HaveTool;
using morvtest::RunTool;

namespace {

struct SizeCase {
    const char* file;
    std::vector<std::string> convert;  // ImageMagick arguments before the output file
    std::vector<std::string> exif;     // ExifTool writing options
};

// A TIFF-based raw file: IFD0 is a 160x120 preview, the EXIF directory names
// the real picture of 4000x3000.
std::string RawWithThumbnailFirst() {
    morvtest::TiffBuilder t(false);
    const int ifd0 = t.AddIfd();
    const int exif = t.AddIfd();
    t.Long(ifd0, 0x00FE, 1);  // reduced-resolution image
    t.Long(ifd0, 0x0100, 160);
    t.Long(ifd0, 0x0101, 120);
    t.Ascii(ifd0, 0x010F, "RawCam");
    t.Pointer(ifd0, 0x8769, exif);
    t.Long(exif, 0xA002, 4000);
    t.Long(exif, 0xA003, 3000);
    return t.Build();
}

}  // namespace

TEST(ImageSize, FrameSizeBeatsEmbeddedDimensions) {
    if (!HaveTool("convert") || !HaveTool("exiftool")) GTEST_SKIP() << "ImageMagick or ExifTool missing";
    morvtest::ResetTagState();
    Config().ImageDontAnalyze = false;
    morvtest::TempDir dir;
    const std::vector<SizeCase> cases = {
        {"resized.jpg", {"-size", "180x135", "xc:red"}, {"-ExifImageWidth=3264", "-ExifImageHeight=2448", "-Make=Apple"}},
        {"cropped.jpg", {"-size", "640x480", "xc:blue"}, {"-ExifImageWidth=400", "-ExifImageHeight=300"}},
        {"nodims.jpg", {"-size", "33x21", "xc:green"}, {"-Make=Canon"}},
        {"equal.jpg", {"-size", "50x40", "xc:gray"}, {"-ExifImageWidth=50", "-ExifImageHeight=40"}},
        {"exif.png", {"-size", "70x20", "xc:white"}, {"-ExifImageWidth=700", "-ExifImageHeight=200"}},
    };
    TBatchList list;
    std::vector<std::pair<int, int>> expected;
    for (const auto& c : cases) {
        const std::string path = dir / c.file;
        morvtest::MakeImage(path, c.convert, c.exif);
        const nlohmann::json j =
            nlohmann::json::parse(RunTool({"exiftool", "-j", "-n", "-ImageWidth", "-ImageHeight", path}))[0];
        expected.emplace_back(j["ImageWidth"].get<int>(), j["ImageHeight"].get<int>());
        auto* item = new TRenInfo(path, true);
        item->ReadFileInfo();
        list.Add(item);
    }
    morvtest::WriteFile(dir / "raw.dng", RawWithThumbnailFirst());
    auto* raw = new TRenInfo(dir / "raw.dng", true);
    raw->ReadFileInfo();
    const bool tiffRead = raw->MetaReader && !raw->MetaReader->GetValue("Make").empty();
    list.Add(raw);
    expected.emplace_back(4000, 3000);  // EXIF's pixel dimensions, not the preview's

    for (int i = 0; i < list.Count(); ++i) {
        TRenInfo& item = *list.GetItem(i);
        SCOPED_TRACE(item.Filename);
        if (&item == raw && !tiffRead) continue;  // no TIFF reader in this build
        const auto [w, h] = expected[static_cast<size_t>(i)];
        EXPECT_EQ(item.Width(), w);
        EXPECT_EQ(item.Height(), h);
        EXPECT_EQ(EvaluateTagPattern("<Width>x<Height>", item, i), std::to_string(w) + "x" + std::to_string(h));
        // The centimetres follow the same width at the item's resolution.
        TRenInfo probe("/p/probe.jpg", true);
        probe.SetWidth(w);
        probe.SetDPI(item.DPI());
        EXPECT_EQ(EvaluateTagPattern("<Img Width::cm>", item, i), EvaluateTagPattern("<Img Width::cm>", probe, 0));
        // The raw keys still give what the file says.
        if (std::string(item.Filename).find("resized") != std::string::npos)
            EXPECT_EQ(item.MetaDataValue("PixelXDimension"), "3264");
    }
    if (!tiffRead) std::cout << "[ note ] raw-style case skipped: the TIFF reader stores nothing in this build\n";

    // Sorting by the width column puts the items in the order of their sizes.
    TColumn column(ctMetaData, "Width");
    ASSERT_TRUE(SortItemsByColumn(list, column, false));
    std::vector<int> widths;
    for (TRenInfo* item : list.Items())
        if (item != raw || tiffRead) widths.push_back(item->Width());
    EXPECT_TRUE(std::is_sorted(widths.begin(), widths.end()));
    std::vector<int> toolWidths;
    for (size_t i = 0; i < expected.size(); ++i)
        if (i + 1 < expected.size() || tiffRead) toolWidths.push_back(expected[i].first);
    std::sort(toolWidths.begin(), toolWidths.end());
    EXPECT_EQ(widths, toolWidths);
    for (TRenInfo* item : list.Items())
        if (item != raw || tiffRead) EXPECT_EQ(item->MetaDataValue("Width"), std::to_string(item->Width()));

    // Scripts read the same numbers.
    TBatchMethod_Script_QuickJS engine;
    engine.Items = list.Items();
    engine.Script = "return item.width + 'x' + item.height;";
    engine.ApplyTo = TApplyTo::nameandextension;
    engine.Execute();
    EXPECT_EQ(TBatchMethod_Script_QuickJS::ErrorText(), "");
    for (TRenInfo* item : list.Items())
        if (item != raw || tiffRead)
            EXPECT_EQ(item->NewName, std::to_string(item->Width()) + "x" + std::to_string(item->Height()));
    list.Clear();
}
