// Raw camera readers built on TIFF and on a preview JPEG: Panasonic (RW2),
// Olympus (ORF) and Fujifilm (RAF). Files come from the byte generators of
// MetaBlockBuilders.h; ExifTool reads the same files for comparison.
#include <gtest/gtest.h>

#include <memory>

#include "MetaBlockBuilders.h"
#include "MetaTestUtil.h"
#include "TestUtil.h"
#include "exif.h"
#include "metafilefactory.h"
#include "orfmeta.h"
#include "rafmeta.h"
#include "rw2meta.h"
#include "xmp.h"

using namespace morv;
using morvtest::HaveTool;
using morvtest::OrientationNumber;
using morvtest::Own;
using morvtest::ReadBytesAs;
using morvtest::RunTool;
using morvtest::Str;
using morvtest::TiffBuilder;

namespace {

// EXIF block of a camera's preview JPEG.
std::string PreviewExif(const std::string& make, const std::string& model, bool be = true) {
    // DateTimeOriginal and the sensitivity go into the sub-directory, which is reachable only
    // through pointer tag 34665. A test that finds either of them therefore also proves that the
    // reader followed the pointer.
    TiffBuilder t(be);
    const int ifd0 = t.AddIfd();
    const int exifIfd = t.AddIfd();
    t.Ascii(ifd0, 0x010F, make);
    t.Ascii(ifd0, 0x0110, model);
    t.Short(ifd0, 0x0112, 1);
    t.Ascii(ifd0, 0x0132, "2023:03:04 05:06:07");
    t.Pointer(ifd0, 34665, exifIfd);
    t.Ascii(exifIfd, 0x9003, "2023:03:04 05:06:07");
    t.Short(exifIfd, 0x8827, 200);
    return t.Build();
}

// A Panasonic raw file: the raw directory with Make, Model and Orientation and
// the preview JPEG as tag 46. previewAt replaces the preview's offset.
std::string Rw2File(const std::string& preview, uint16_t magic = 85, uint32_t previewAt = 0) {
    // The default magic of 85 stands where plain TIFF has 42. The raw directory is little-endian
    // regardless of the byte order inside the preview's EXIF block, so one file can mix both
    // orders.
    TiffBuilder t(false, magic);
    const int ifd0 = t.AddIfd();
    t.Undefined(ifd0, 0x0001, "0310");
    t.Short(ifd0, 0x0002, 4016);
    t.Short(ifd0, 0x0003, 3016);
    t.Ascii(ifd0, 0x010F, "Panasonic");
    t.Ascii(ifd0, 0x0110, "DC-G9");
    t.Short(ifd0, 0x0112, 6);
    // Zero means no override, and the preview bytes are stored along with their entry. Any other
    // value writes an entry of type 7 with the true size but the given offset, and the preview
    // bytes themselves are left out of the file.
    if (previewAt)
        t.Raw(ifd0, 0x002E, 7, static_cast<uint32_t>(preview.size()), previewAt);
    else
        t.Undefined(ifd0, 0x002E, preview);
    return t.Build();
}


}  // namespace

// ---- Panasonic raw ----

TEST(RW2Meta, RawDirectoryWinsAndPreviewOnlyKeysAreAdded) {
    // Make and Model clash with those of the raw directory, while the dates and the sensitivity
    // exist only here. One file thus covers both which block wins and what is merged.
    const std::string preview = morvtest::ExifJpeg(PreviewExif("Preview Maker", "Preview Model"), 160, 120);
    const std::string file = Rw2File(preview);
    auto r = ReadBytesAs(".rw2", file);
    ASSERT_NE(dynamic_cast<TRW2Meta*>(r.get()), nullptr);
    // A single child means the preview's EXIF values were merged into the raw directory's TExif
    // instead of being added beside it as a second block.
    ASSERT_EQ(r->Children.Count(), 1u);
    TExif* exif = r->FindChild<TExif>();
    EXPECT_EQ(Own(*exif, "Make"), "Panasonic");
    EXPECT_EQ(Own(*exif, "Model"), "DC-G9");
    // The raw directory holds 6 and the preview holds 1, so this text can only come from the raw
    // directory.
    EXPECT_EQ(Own(*exif, "Orientation"), "Rotate 90 CW");
    EXPECT_EQ(Own(*exif, "PanasonicRawVersion"), "0310");
    EXPECT_EQ(Own(*exif, "SensorWidth"), "4016");
    // Only in the preview's EXIF block, its sub-directory included.
    EXPECT_EQ(Own(*exif, "DateTimeOriginal"), "2023:03:04 05:06:07");
    EXPECT_EQ(Own(*exif, "DateTime"), "2023:03:04 05:06:07");
    EXPECT_EQ(Own(*exif, "PhotographicSensitivity"), "200");
    // The preview is the embedded range.
    EXPECT_EQ(r->EmbeddedLength, static_cast<int64_t>(preview.size()));
    // Comparing the bytes pins EmbeddedOffset as a position counted from the start of the raw
    // file.
    EXPECT_EQ(file.substr(static_cast<std::size_t>(r->EmbeddedOffset), preview.size()), preview);
    // Keys copied from the preview keep their display spelling.
    EXPECT_EQ(MetaKeyRegistry().at("datetimeoriginal").Name, "DateTimeOriginal");
}

// The preview is optional to the reader. A range that does not fit into the file is ignored
// without an error, while a preview that can be fetched but breaks midway reports its error. The
// raw directory's Make has to survive in each case.
TEST(RW2Meta, PreviewOutsideTheFileOrBrokenKeepsTheRawValues) {
    const std::string preview = morvtest::ExifJpeg(PreviewExif("P", "Q"));
    // The second case cuts half a preview off the end of the file, so the offset still points
    // inside and only offset plus length overruns. The third replaces the last 14 bytes of the
    // preview with two zero bytes, which cannot begin a JPEG marker because markers start with
    // 0xFF.
    struct Case {
        const char* name;
        std::string file;
        const char* error;
        const char* date;
    } cases[] = {
        {"offset past the end", Rw2File(preview, 85, 0x7FFFFFF0u), "", ""},
        {"length past the end", Rw2File(preview).substr(0, Rw2File(preview).size() - preview.size() / 2), "", ""},
        // A preview whose segment walk fails after its EXIF block: what it gave stays.
        {"damaged preview",
         Rw2File(preview.substr(0, preview.size() - 14) + std::string("\x00\x00", 2)), "Invalid marker",
         "2023:03:04 05:06:07"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // The object comes back even when the read fails, with the message placed in error, so
        // values gathered before the failure can still be examined.
        auto r = ReadBytesAs(".rw2", c.file, &error);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(r->GetValue("Make"), "Panasonic");
        // The raw directory has no date of its own, so an empty result shows that nothing was
        // taken from the preview.
        EXPECT_EQ(r->GetValue("DateTimeOriginal"), c.date);
    }
}

// ---- Olympus raw ----

TEST(OrfMeta, ReadsTheTiffStructureOfAnOlympusFile) {
    // 20306 is 0x4F52, so a little-endian header carries the bytes 'R' and 'O' where plain TIFF
    // stores 42. Apart from that the structure is ordinary TIFF, pointer tag included.
    TiffBuilder t(false, 20306);
    const int ifd0 = t.AddIfd();
    const int exifIfd = t.AddIfd();
    t.Ascii(ifd0, 0x010F, "OLYMPUS IMAGING CORP.");
    t.Ascii(ifd0, 0x0110, "E-M5");
    t.Short(ifd0, 0x0112, 3);
    t.Pointer(ifd0, 34665, exifIfd);
    t.Ascii(exifIfd, 0x9003, "2014:01:02 03:04:05");
    auto r = ReadBytesAs(".orf", t.Build());
    ASSERT_NE(dynamic_cast<TOrfMeta*>(r.get()), nullptr);
    EXPECT_EQ(r->GetValue("Make"), "OLYMPUS IMAGING CORP.");
    EXPECT_EQ(r->GetValue("Orientation"), "Rotate 180");
    EXPECT_EQ(r->GetDate("DateTimeOriginal"), TMetaData::ParseDate("2014:01:02 03:04:05"));
}

// ---- Fujifilm raw ----

TEST(RafMeta, PreviewExifBecomesTheChildAndThePreviewTheRange) {
    // The metadata is nested three deep: the preview JPEG holds this EXIF block, which holds an
    // XMP packet in tag 700. The objects checked below mirror that nesting.
    TiffBuilder t(true);
    const int ifd0 = t.AddIfd();
    const int exifIfd = t.AddIfd();
    t.Ascii(ifd0, 0x010F, "FUJIFILM");
    t.Ascii(ifd0, 0x0110, "X-T2");
    t.Pointer(ifd0, 34665, exifIfd);
    t.Ascii(exifIfd, 0x9003, "2019:08:07 06:05:04");
    t.Bytes(ifd0, 700,
            "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
            "<rdf:Description xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmp:Rating='4'/></rdf:RDF></x:xmpmeta>");
    const std::string preview = morvtest::ExifJpeg(t.Build(), 320, 240);
    const std::string file = morvtest::RafFile(preview);
    auto r = ReadBytesAs(".raf", file);
    ASSERT_NE(dynamic_cast<TRafMeta*>(r.get()), nullptr);
    // RafFile() places the preview at byte 108, and the range is expected to be relative to the
    // whole file.
    EXPECT_EQ(r->EmbeddedOffset, 108);
    EXPECT_EQ(r->EmbeddedLength, static_cast<int64_t>(preview.size()));
    // The EXIF child alone came over (the preview's own frame values did not),
    // with its own XMP child.
    ASSERT_EQ(r->Children.Count(), 1u);
    TExif* exif = r->FindChild<TExif>();
    ASSERT_NE(exif, nullptr);
    EXPECT_EQ(exif->Priority, 4);
    // The key is in lower case here and in mixed case below; lookup must not depend on the
    // spelling.
    EXPECT_EQ(r->GetValue("make"), "FUJIFILM");
    EXPECT_EQ(r->GetValue("DateTimeOriginal"), "2019:08:07 06:05:04");
    // GetValue() yields an empty string for a missing key. The preview's frame is 320 pixels wide,
    // so a leaked frame value would show up here.
    EXPECT_EQ(r->GetValue("ImageWidth"), "");
    ASSERT_NE(exif->FindChild<TXmp>(), nullptr);
    // The rating sits in a grandchild, so GetValue() on the root has to search below its direct
    // children.
    EXPECT_EQ(r->GetValue("Rating"), "4");
    EXPECT_TRUE(exif->MediaTypes.Contains(mftImage));
}

// Input that is too short or has the wrong signature is not an error: the reader returns no values
// and no range. An error is expected only when a declared preview cannot be read in full.
TEST(RafMeta, SignatureSizeAndPreviewRules) {
    const std::string exifPreview = morvtest::ExifJpeg(PreviewExif("FUJIFILM", "X100V"));
    // In the "preview past the end" case the file stops at byte 200 with the preview starting at
    // 108, which leaves 92 bytes. The range is still expected, so it must be recorded before the
    // preview is read. The "lying extension" case is 204 bytes long, enough to pass the size
    // limit, so there the signature decides.
    struct Case {
        const char* name;
        std::string file;
        const char* error;
        const char* make;
        bool range;
    } cases[] = {
        {"good", morvtest::RafFile(exifPreview), "", "FUJIFILM", true},
        {"94 bytes", morvtest::RafFile("").substr(0, 94), "", "", false},
        {"95 bytes, no preview", morvtest::RafFile("").substr(0, 95), "", "", false},
        {"no trailing blank", morvtest::RafFile(exifPreview, "FUJIFILMCCD-RAWX"), "", "", false},
        {"preview without EXIF", morvtest::RafFile(morvtest::ExifJpeg("")), "", "", true},
        {"preview past the end", morvtest::RafFile(exifPreview).substr(0, 200), "Stream read error", "", true},
        {"no preview", morvtest::RafFile("") + std::string(16, 'x'), "", "", false},
        {"lying extension", std::string("\xFF\xD8\xFF\xD9") + std::string(200, '\0'), "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto r = ReadBytesAs(".raf", c.file, &error);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(r->GetValue("Make"), c.make);
        EXPECT_EQ(r->EmbeddedOffset != 0 && r->EmbeddedLength != 0, c.range);
    }
}

TEST(RafMeta, HugePreviewLengthAllocatesNothing) {
    std::string file = morvtest::RafFile(morvtest::ExifJpeg(PreviewExif("FUJIFILM", "X")));
    // Bytes 88 to 91 hold the preview length in big-endian order. The new value is about 4 GiB,
    // far more than the file contains.
    file.replace(88, 4, morvtest::U32BE(0xFFFFFF00u));
    std::string error;
    auto r = ReadBytesAs(".raf", file, &error);
    EXPECT_EQ(error, "Stream read error");
    // The declared length is kept although the read failed. It must not pass through a signed
    // 32-bit type, where 0xFFFFFF00 would turn into -256.
    EXPECT_EQ(r->EmbeddedLength, 0xFFFFFF00LL);
    EXPECT_TRUE(r->Children.Empty());
}

// ---- against ExifTool ----

TEST(RawMetaDifferential, AgreesWithExifToolOnGeneratedFiles) {
    if (!HaveTool("exiftool")) GTEST_SKIP() << "ExifTool missing";
    morvtest::TempDir dir;
    TiffBuilder orf(false, 20306);
    const int o0 = orf.AddIfd();
    const int oExif = orf.AddIfd();
    orf.Ascii(o0, 0x010F, "OLYMPUS CORPORATION");
    orf.Ascii(o0, 0x0110, "E-M1MarkII");
    orf.Short(o0, 0x0112, 8);
    // This date is one second earlier than DateTimeOriginal below, so mixing up the two tags would
    // fail the comparison.
    orf.Ascii(o0, 0x0132, "2018:02:03 04:05:06");
    orf.Pointer(o0, 34665, oExif);
    orf.Ascii(oExif, 0x9003, "2018:02:03 04:05:07");
    // The RW2 preview is built little-endian, the RAF preview big-endian by default, so both byte
    // orders are compared. The ORF file has no preview.
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"camera.rw2", Rw2File(morvtest::ExifJpeg(PreviewExif("Panasonic", "DC-G9", false), 160, 120))},
        {"camera.orf", orf.Build()},
        {"camera.raf", morvtest::RafFile(morvtest::ExifJpeg(PreviewExif("FUJIFILM", "X-T2"), 320, 240))},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const std::string path = dir / f.name;
        morvtest::WriteFile(path, f.bytes);
        // ExifTool prints a JSON array with one object per file, hence the [0]. The -n switch
        // turns off its readable texts, so Orientation arrives as a number.
        const nlohmann::json j = nlohmann::json::parse(RunTool({"exiftool", "-j", "-n", path}))[0];
        auto r = TMetaFileFactory::CreateForFile(path);
        ASSERT_NO_THROW(r->LoadFromFile(path));
        for (const char* key : {"Make", "Model", "DateTimeOriginal"}) {
            ASSERT_TRUE(j.contains(key)) << key << " " << j.dump();
            EXPECT_EQ(r->GetValue(key), Str(j[key])) << key;
        }
        ASSERT_TRUE(j.contains("ModifyDate"));
        // Tag 0x0132 is DateTime in the EXIF standard but ModifyDate in ExifTool's output.
        EXPECT_EQ(r->GetValue("DateTime"), Str(j["ModifyDate"]));
        ASSERT_TRUE(j.contains("Orientation"));
        // The reader returns a text such as "Rotate 90 CW", which has to be mapped back to its
        // EXIF number before the two can be compared.
        EXPECT_EQ(OrientationNumber(r->GetValue("Orientation")), j["Orientation"].get<int>());
        // ExifTool names the embedded JPEG differently from format to format. JpgFromRawLength is
        // preferred when present, and without either name the length is not compared.
        if (j.contains("PreviewImageLength") || j.contains("JpgFromRawLength")) {
            const auto length = j.contains("JpgFromRawLength") ? j["JpgFromRawLength"] : j["PreviewImageLength"];
            EXPECT_EQ(r->EmbeddedLength, length.get<int64_t>());
        }
    }
}
