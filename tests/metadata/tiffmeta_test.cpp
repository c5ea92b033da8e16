// TIFF reader and the readers that differ from it only by their magic: byte
// fixtures for the header rules and damaged files, and files written by
// ImageMagick and ExifTool compared with what ExifTool reads from them.
#include "tiffmeta.h"

#include <gtest/gtest.h>

#include <memory>

#include "MetaBlockBuilders.h"
#include "MetaTestUtil.h"
#include "TestUtil.h"
#include "exif.h"
#include "iptc.h"
#include "metafilefactory.h"
#include "orfmeta.h"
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

// A TIFF structure with Make and Model in IFD0 and the given magic.
std::string CameraTiff(uint16_t magic, bool be = false) {
    // The magic is a parameter so that the same directory can be offered to readers that accept
    // different numbers; be selects Motorola byte order.
    TiffBuilder t(be, magic);
    const int ifd0 = t.AddIfd();
    t.Ascii(ifd0, 0x010F, "Maker");
    t.Ascii(ifd0, 0x0110, "Model One");
    // Orientation 8 is the value that the readers report as "Rotate 270 CW".
    t.Short(ifd0, 0x0112, 8);
    return t.Build();
}


}  // namespace

// The extension picks the reader, and the reader decides which magic it takes. The RW2 and ORF
// readers accept their own number and also the plain 42, while .tif takes 42 only. Byte order
// makes no difference to the decision.
TEST(TiffMeta, MagicDecidesWhichReaderReadsTheHeader) {
    struct Case {
        const char* ext;
        uint16_t magic;
        bool be;
        bool read;
    } cases[] = {
        {".tif", 42, false, true},     {".tif", 42, true, true},     {".tif", 85, false, false},
        {".tif", 20306, false, false}, {".rw2", 85, false, true},    {".rw2", 42, false, true},
        {".orf", 20306, false, true},  {".orf", 20306, true, true},  {".orf", 42, false, true},
        {".orf", 21330, false, false}, {".dng", 43, false, false},   {".nef", 42, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ext) + " magic " + std::to_string(c.magic) + (c.be ? " MM" : " II"));
        auto r = ReadBytesAs(c.ext, CameraTiff(c.magic, c.be));
        // A refused magic still leaves the one Exif child in place. Only its contents are missing,
        // so callers find the same structure in both cases.
        ASSERT_EQ(r->Children.Count(), 1u);
        TExif* exif = r->FindChild<TExif>();
        ASSERT_NE(exif, nullptr);
        EXPECT_EQ(exif->Priority, 4);
        // The reader holds no values itself. What GetValue returns below comes from the Exif
        // child.
        EXPECT_TRUE(r->Values.Count() == 0);
        // A refused header shows up as an empty answer, not as an exception.
        EXPECT_EQ(r->GetValue("Make"), c.read ? "Maker" : "");
        EXPECT_EQ(r->GetValue("Orientation"), c.read ? "Rotate 270 CW" : "");
    }
    // These are the numbers particular to each reader. That the other two also take 42 is shown by
    // the table above, not by this method.
    EXPECT_EQ(TTiffMeta().GetTiffMagic(), 42);
    EXPECT_EQ(TRW2Meta().GetTiffMagic(), 85);
    EXPECT_EQ(TOrfMeta().GetTiffMagic(), 20306);
}

TEST(TiffMeta, OlympusFileStartsWithIIRO) {
    const std::string orf = CameraTiff(20306);
    // 20306 is 0x4F52. In Intel order the low byte comes first, so 52 4F is written, which reads
    // "RO" after the "II" mark.
    EXPECT_EQ(orf.substr(0, 4), "IIRO");
    auto r = ReadBytesAs(".orf", orf);
    EXPECT_EQ(r->GetValue("Model"), "Model One");
    // "IIRS" of older Olympus files is not taken.
    std::string rs = orf;
    // With this byte the magic becomes 0x5352, or 21330, the number refused for .orf in the table
    // of the test above.
    rs[3] = 'S';
    EXPECT_EQ(ReadBytesAs(".orf", rs)->GetValue("Model"), "");
}

TEST(TiffMeta, PreviewNamedByTheFirstDirectoryBecomesTheEmbeddedRange) {
    const std::string preview = morvtest::ExifJpeg("", 16, 12);
    // The offset is a parameter because it is known only after the structure has been built once.
    // Its value does not change the size of the result, as a Long takes four bytes whatever it
    // holds.
    auto build = [&](uint32_t at) {
        TiffBuilder t(false);
        const int ifd0 = t.AddIfd();
        t.Ascii(ifd0, 0x010F, "DngCam");
        // Tag 513 holds where the preview starts and tag 514 how many bytes it has.
        t.Long(ifd0, 513, at);
        t.Long(ifd0, 514, static_cast<uint32_t>(preview.size()));
        return t.Build();
    };
    // The first build, with offset 0, serves only to measure the structure. The preview is
    // appended right behind it, so that size is also the offset to store.
    const uint32_t at = static_cast<uint32_t>(build(0).size());
    const std::string file = build(at) + preview;

    morvtest::TempDir dir;
    const std::string path = dir / "photo.dng";
    // The test needs a real file because the stream is opened from a path after the load.
    morvtest::WriteFile(path, file);
    auto r = TMetaFileFactory::CreateForFile(path);
    r->LoadFromFile(path);
    // The offset counts from the start of the file.
    EXPECT_EQ(r->EmbeddedOffset, at);
    EXPECT_EQ(r->EmbeddedLength, static_cast<int64_t>(preview.size()));
    auto s = r->GetEmbeddedStream(path);
    // The assertion guards the dereference below: a missing stream ends the test here.
    ASSERT_NE(s, nullptr);
    // Comparing all bytes catches a range that is shifted or cut, which the two numbers alone
    // could miss.
    EXPECT_EQ(s->Data(), preview);
}

TEST(TiffMeta, DamagedFilesEndTheReadWithWhatWasRead) {
    TiffBuilder t(false);
    const int ifd0 = t.AddIfd();
    const int exifIfd = t.AddIfd();
    t.Ascii(ifd0, 0x010F, "Maker");
    t.Ascii(ifd0, 0x0110, "Model One");
    // The date sits in a second directory, so the cuts below also fall inside a nested directory
    // and its pointer.
    t.Pointer(ifd0, 34665, exifIfd);
    t.Ascii(exifIfd, 0x9003, "2021:07:04 10:20:30");
    const std::string good = t.Build();

    // Every cut of the file: no crash, and values only from the bytes that exist.
    for (std::size_t n = 0; n < good.size(); ++n) {
        SCOPED_TRACE(n);
        // n stays below the full size, so each pass reads a file that lacks at least its last
        // byte. The cut at 0 is an empty file.
        auto r = ReadBytesAs(".tif", good.substr(0, n));
        const std::string make = r->GetValue("Make");
        // rfind with position 0 tests for a prefix: "Mak" passes as a text cut short, while bytes
        // that were never in the file fail.
        EXPECT_TRUE(make.empty() || std::string("Maker").rfind(make, 0) == 0) << make;
    }

    // A directory whose entry count runs past the end: the entries that exist are read.
    TiffBuilder t2(false);
    const int d = t2.AddIfd();
    t2.Ascii(d, 0x010F, "Maker");
    // The directory holds one entry but claims 200, so the reader runs out of data after the real
    // one.
    t2.SetCountOverride(d, 200);
    std::string error;
    auto r = ReadBytesAs(".tif", t2.Build(), &error);
    EXPECT_EQ(r->GetValue("Make"), "Maker");
    // The read ends with an error, yet the Make read before it stays available.
    EXPECT_EQ(error, "Stream read error");
}

TEST(TiffMeta, LoopsAndHugeCountsAllocateNothingBeyondTheFile) {
    // IFD0 names itself as the next directory and as its own Exif directory.
    TiffBuilder t(true);
    const int ifd0 = t.AddIfd();
    t.Ascii(ifd0, 0x010F, "Loop");
    // Tag 34665 points to the Exif directory, here back to the directory that contains it.
    t.Pointer(ifd0, 34665, ifd0);
    // The second loop goes through the link to the next directory, so both ways of reaching a
    // directory need a guard against repeats.
    t.SetNext(ifd0, ifd0);
    std::string error;
    auto r = ReadBytesAs(".tif", t.Build(), &error);
    EXPECT_EQ(r->GetValue("Make"), "Loop");
    // Meeting a directory again ends that branch quietly. It does not count as a read error.
    EXPECT_EQ(error, "");

    // Counts of about 4 GB for a text, an XMP packet and an IPTC block in a
    // file of a few hundred bytes.
    TiffBuilder big(false);
    const int b = big.AddIfd();
    // This entry comes first and is sound, so it shows that values read before the bad counts
    // survive.
    big.Ascii(b, 0x010F, "Big");
    // The count 0xFFFFFFF0 is 4294967280. A reader that reserved the memory before checking the
    // file size would ask for nearly 4 GB for each of these three entries.
    big.Raw(b, 0x0110, 2, 0xFFFFFFF0u, 8);
    big.Raw(b, 700, 1, 0xFFFFFFF0u, 8);
    big.Raw(b, 33723, 7, 0xFFFFFFF0u, 8);
    // The variable is shared with the first read, so it is emptied to keep the two results apart.
    error.clear();
    r = ReadBytesAs(".tif", big.Build(), &error);
    EXPECT_EQ(r->GetValue("Make"), "Big");
    EXPECT_EQ(error, "Stream read error");
}

TEST(TiffMeta, LyingExtensionsStoreNothing) {
    // Signature, then IHDR: length, type, 13 bytes of data and a (wrong) CRC.
    static const char kPng[] = "\x89PNG\r\n\x1A\n\0\0\0\x0D" "IHDR\0\0\0\x01\0\0\0\x01\x08\x00\0\0\0" "\0\0\0\0";
    // The length is given explicitly because the data contains zero bytes. Built from the pointer
    // alone, the string would end after the 8-byte signature.
    const std::string png(kPng, sizeof kPng - 1);
    for (const char* ext : {".tif", ".rw2", ".orf", ".dng"}) {
        SCOPED_TRACE(ext);
        std::string error;
        auto r = ReadBytesAs(ext, png, &error);
        // A foreign signature is not an error for these readers: the load returns normally and
        // leaves everything empty.
        EXPECT_EQ(error, "");
        EXPECT_EQ(r->Values.Count(), 0u);
        // The Exif child must exist even here, because the two lines below dereference it.
        ASSERT_NE(r->FindChild<TExif>(), nullptr);
        EXPECT_EQ(r->FindChild<TExif>()->Values.Count(), 0u);
        EXPECT_TRUE(r->FindChild<TExif>()->Children.Empty());
    }
}

// ---- files written by ImageMagick and ExifTool ----

TEST(TiffMetaDifferential, AgreesWithExifToolOnGeneratedFiles) {
    // Without both tools there are no files to compare, so the test is reported as skipped and not
    // as failed.
    if (!HaveTool("convert") || !HaveTool("exiftool")) GTEST_SKIP() << "ImageMagick or ExifTool missing";
    morvtest::TempDir dir;
    struct Fixture {
        const char* name;
        std::vector<std::string> convert;
        std::vector<std::string> exiftool;
    } fixtures[] = {
        {"plain", {"-size", "40x30", "xc:red"}, {}},
        {"motorola-gray", {"-size", "17x9", "gradient:", "-colorspace", "Gray", "-endian", "MSB"}, {}},
        {"full",
         {"-size", "64x48", "gradient:blue-white", "-compress", "LZW"},
         {"-DateTimeOriginal=2021:07:04 10:20:30", "-CreateDate=2021:07:04 10:20:31",
          "-ModifyDate=2022:01:02 03:04:05", "-Make=Canon", "-Model=Canon EOS 5D", "-Orientation#=6",
          "-GPSLatitude=51.5073", "-GPSLatitudeRef=N", "-XMP:Title=Tower Bridge", "-XMP:Subject=london",
          "-XMP:Subject=bridge", "-IPTC:ObjectName=Bridge", "-IPTC:Keywords=london", "-IPTC:Keywords=river"}},
        {"motorola-camera",
         {"-size", "33x21", "xc:blue", "-endian", "MSB"},
         {"-Make=NIKON CORPORATION", "-Model=NIKON D750", "-Orientation#=3",
          "-DateTimeOriginal=1999:12:31 23:59:59", "-Artist=Ann"}},
        {"xmp-disagrees", {"-size", "8x8", "xc:white"}, {"-EXIF:Make=ExifMaker", "-XMP:Make=XmpMaker"}},
    };
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        const std::string path = dir / (std::string(f.name) + ".tif");
        morvtest::MakeImage(path, f.convert, f.exiftool);
        // -n asks ExifTool for plain numbers instead of descriptions, and -G puts the group in
        // front of each key, as in "EXIF:Make". The output is an array with one object per file,
        // hence the [0].
        const nlohmann::json j = nlohmann::json::parse(RunTool({"exiftool", "-j", "-n", "-G", path}))[0];
        auto reader = TMetaFileFactory::CreateForFile(path);
        // The dynamic_cast checks that the factory chose the TIFF reader, or a class derived from
        // it, by the extension.
        ASSERT_NE(dynamic_cast<TTiffMeta*>(reader.get()), nullptr);
        ASSERT_NO_THROW(reader->LoadFromFile(path));
        TExif* exif = reader->FindChild<TExif>();
        ASSERT_NE(exif, nullptr);
        // A key that ExifTool does not report is compared with an empty string, so a value that
        // only our reader finds fails the test too.
        auto expectKey = [&](const char* tool, const std::string& ours) {
            EXPECT_EQ(ours, j.contains(tool) ? Str(j[tool]) : "") << tool;
        };
        expectKey("EXIF:ImageWidth", Own(*exif, "ImageWidth"));
        // ExifTool calls this value ImageHeight, while the Exif block keeps it under the TIFF name
        // ImageLength.
        expectKey("EXIF:ImageHeight", Own(*exif, "ImageLength"));
        expectKey("EXIF:Make", exif->Values.ContainsKey("Make") ? Own(*exif, "Make") : "");
        expectKey("EXIF:Model", exif->Values.ContainsKey("Model") ? Own(*exif, "Model") : "");
        expectKey("EXIF:DateTimeOriginal", exif->GetValue("DateTimeOriginal"));
        expectKey("EXIF:ModifyDate", exif->GetValue("DateTime"));
        expectKey("EXIF:CreateDate", exif->GetValue("DateTimeDigitized"));
        expectKey("EXIF:Artist", exif->GetValue("Artist"));
        // Our reader gives a text and ExifTool a number, so the text is turned back into its
        // number. A file without orientation counts as 0.
        EXPECT_EQ(OrientationNumber(exif->GetValue("Orientation")),
                  j.contains("EXIF:Orientation") ? j["EXIF:Orientation"].get<int>() : 0);
        // Only fixtures with a date are compared, since there is nothing to parse in the others.
        if (j.contains("EXIF:DateTimeOriginal")) {
            EXPECT_EQ(reader->GetDate("DateTimeOriginal"),
                      TMetaData::ParseDate(j["EXIF:DateTimeOriginal"].get<std::string>()));
        }
        // The blocks that the directories carry, and what the whole reader answers.
        TMetaData* xmp = exif->FindChild<TXmp>();
        // Both pointers may be null, as in the plain fixture that has neither block. The checks
        // below turn that into an empty string.
        TMetaData* iptc = exif->FindChild<TIptc>();
        expectKey("XMP:Title", xmp ? xmp->GetValue("Title") : "");
        expectKey("XMP:Subject", xmp ? xmp->GetValue("Subject") : "");
        expectKey("IPTC:Keywords", iptc ? iptc->GetValue("Keywords") : "");
        expectKey("IPTC:ObjectName", iptc ? iptc->GetValue("ObjectName") : "");
        // This asks the whole reader, not the Exif child. In the xmp-disagrees fixture both blocks
        // have a Make, and the answer has to be "ExifMaker".
        expectKey("EXIF:Make", reader->GetValue("Make"));
        EXPECT_FALSE(reader->HasEmbeddedData());
    }
}

TEST(TiffMetaDifferential, RenamedPngStoresNothing) {
    if (!HaveTool("convert")) GTEST_SKIP() << "ImageMagick missing";
    morvtest::TempDir dir;
    const std::string path = dir / "x.tif";
    // The png: prefix fixes the output format. Without it ImageMagick would go by the .tif
    // extension and write a real TIFF.
    RunTool({"convert", "-size", "4x4", "xc:red", "png:" + path});
    auto r = TMetaFileFactory::CreateForFile(path);
    ASSERT_NO_THROW(r->LoadFromFile(path));
    EXPECT_EQ(r->GetValue("ImageWidth"), "");
    EXPECT_EQ(r->FindChild<TExif>()->Values.Count(), 0u);
}
