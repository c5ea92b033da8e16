// PNG, GIF, BMP, ICO, PSD, XCF and SVG readers on files written by ImageMagick
// and ExifTool (XCF by the byte writer below), compared with what ExifTool reads
// from them; and damaged or misnamed files, which give empty values only.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "MetaBlockBuilders.h"
#include "MetaTestUtil.h"
#include "TestUtil.h"
#include "metafilefactory.h"

using namespace morv;
using morvtest::HaveTool;
using morvtest::RunTool;
using morvtest::Str;
using morvtest::U32BE;

namespace {

// One generated input. MakeImage gets the ImageMagick arguments first and then the ExifTool
// options; an empty second list means that no tags are asked for.
struct Fixture {
    const char* file;                   // name with the extension that picks the reader
    std::vector<std::string> convert;   // ImageMagick arguments before the output file
    std::vector<std::string> exiftool;  // ExifTool writing options
};

// The # after Orientation makes ExifTool take the raw number 6 instead of the text it would
// otherwise expect. The comparison below also works on the number.
const std::vector<std::string> kPhotoTags = {"-DateTimeOriginal=2021:07:04 10:20:30", "-Make=Canon",
                                             "-Model=EOS 5D", "-Orientation#=6", "-XMP:Title=Tower Bridge"};

// The set varies layout as well as format: an interlaced PNG with alpha, animations with two and
// three frames, a GIF marked 87a, BMP headers of several kinds, and an icon holding several sizes.
// The dimensions are mostly unequal, so swapping width and height shows up as a mismatch.
std::vector<Fixture> Fixtures() {
    return {
        {"gray.png", {"-size", "1x1", "xc:gray50", "-colorspace", "Gray"}, {}},
        {"photo.png", {"-size", "32x24", "gradient:red-blue"}, kPhotoTags},
        {"interlaced.png", {"-size", "9x7", "xc:red", "-interlace", "PNG", "-alpha", "on"}, {"-XMP:Title=Adam"}},
        {"anim.apng", {"-delay", "10", "-size", "6x4", "xc:red", "-size", "6x4", "xc:blue"}, {}},
        {"anim.gif", {"-delay", "10", "-size", "6x4", "xc:red", "-size", "6x4", "xc:blue", "-delay", "25",
                      "-size", "6x4", "xc:green", "-loop", "0"}, {"-XMP:Title=Moving"}},
        {"still.gif", {"-size", "5x3", "xc:green"}, {}},
        {"old.gif", {"-size", "5x3", "xc:green", "-set", "gif:version", "87a"}, {}},
        {"v3.bmp", {"-size", "17x5", "xc:blue", "-type", "TrueColor"}, {}},
        {"os2.bmp", {"-size", "17x5", "xc:blue"}, {}},  // written as BMP2: below
        {"v5.bmp", {"-size", "19x3", "xc:blue", "-alpha", "on"}, {}},
        {"multi.ico", {"-size", "64x64", "xc:red", "-define", "icon:auto-resize=48,32,16"}, {}},
        {"photo.psd", {"-size", "30x20", "xc:blue"}, {"-DateTimeOriginal=2020:01:02 03:04:05", "-Make=PsdCam",
                                                      "-Orientation#=3", "-XMP:Title=Layered",
                                                      "-IPTC:ObjectName=Obj"}},
        {"gray.psd", {"-size", "8x9", "xc:gray", "-colorspace", "Gray"}, {}},
    };
}

// An XCF file of version 11 with the three metadata parasites GIMP writes.
std::string XcfFile() {
    // XCF strings carry a length that counts their closing zero: "exif-data" has 9 characters, so
    // 10 is written, then the text, then the zero.
    auto str = [](const std::string& s) { return U32BE(static_cast<uint32_t>(s.size() + 1)) + s + '\0'; };
    // A parasite is its name, a flags word, the data length and the data. No zero is added to the
    // data, which is why the comment text below brings its own.
    auto para = [&](const std::string& name, const std::string& data) {
        return str(name) + U32BE(1) + U32BE(static_cast<uint32_t>(data.size())) + data;
    };
    morvtest::TiffBuilder t(false);
    t.AddIfd();
    // Tag 0x010F is Make and 0x0112 is Orientation. The XMP packet below holds the title and the
    // date instead, so both blocks must be read for the comparison to succeed.
    t.Ascii(0, 0x010F, "GimpCam");
    t.Short(0, 0x0112, 8);
    const std::string xmp =
        "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
        "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
        "xmlns:dc='http://purl.org/dc/elements/1.1/' xmlns:exif='http://ns.adobe.com/exif/1.0/' "
        "exif:DateTimeOriginal='2019-05-06T07:08:09'><dc:title><rdf:Alt><rdf:li xml:lang='x-default'>Gimped"
        "</rdf:li></rdf:Alt></dc:title></rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
    // The explicit length 6 keeps both zeros after "Exif"; a plain literal would end at the first
    // one. The XMP parasite starts with the ten characters GIMP_XMP_1, which a reader has to step
    // over to reach the packet.
    const std::string parasites = para("gimp-comment", std::string("Made by hand") + '\0') +
                                  para("exif-data", std::string("Exif\0\0", 6) + t.Build()) +
                                  para("gimp-metadata", "GIMP_XMP_1" + xmp);
    // The 13 characters of the magic and a zero are followed by width 123 and height 45. The
    // truncation test relies on that 123.
    std::string s = "gimp xcf v011" + std::string(1, '\0') + U32BE(123) + U32BE(45) + U32BE(0) + U32BE(150);
    s += U32BE(17) + U32BE(1) + "\x01";
    // The parasite property gives its total byte length first, so the parasites must be built
    // before this line.
    s += U32BE(21) + U32BE(static_cast<uint32_t>(parasites.size())) + parasites;
    // Property 0 with length 0 closes the property list. The 16 zero bytes are two empty 64-bit
    // pointers, the width used by version 11, ending the layer list and the channel list.
    return s + U32BE(0) + U32BE(0) + std::string(16, '\0');
}

// The rect has a width as well, 10, while the truncation test accepts 120 or nothing for this
// file. A nested width must therefore not be taken for the width of the image.
const char kSvg[] =
    "<?xml version='1.0' encoding='UTF-8'?>\n"
    "<svg xmlns='http://www.w3.org/2000/svg' width='120' height='80px' viewBox='0 0 120 80'>"
    "<title>Logo</title><rect width='10' height='10'/></svg>\n";

}  // namespace

// Each file is read by ExifTool and by the reader its name selects. A key that the tool doesn't
// report must be empty in the reader too, apart from the exceptions made in the loop.
TEST(ImageMetaDifferential, AgreesWithExifToolOnCommonKeys) {
    if (!HaveTool("convert") || !HaveTool("exiftool")) GTEST_SKIP() << "ImageMagick or ExifTool missing";
    morvtest::TempDir dir;
    std::vector<std::string> files;
    for (const auto& f : Fixtures()) {
        const std::string path = dir / f.file;
        const std::string name = f.file;
        // The prefix overrides the format ImageMagick would derive from the extension, so a file
        // named .bmp can be written as BMP2 and still be picked up by the BMP reader.
        morvtest::MakeImage(path, f.convert, f.exiftool, name == "os2.bmp" ? "BMP2:" : name == "anim.apng" ? "APNG:" : "");
        files.push_back(path);
    }
    // These two need no converter: their bytes come from this source and are the same on each run.
    morvtest::WriteFile(dir / "gimp.xcf", XcfFile());
    morvtest::WriteFile(dir / "logo.svg", kSvg);
    files.push_back(dir / "gimp.xcf");
    files.push_back(dir / "logo.svg");

    for (const auto& path : files) {
        SCOPED_TRACE(path);
        // ExifTool prints a JSON array with one object for each file, hence the [0]. The option -n
        // asks for raw values, such as 6 for an orientation instead of its description.
        const nlohmann::json j = nlohmann::json::parse(RunTool({"exiftool", "-j", "-n", path}))[0];
        auto reader = TMetaFileFactory::CreateForFile(path);
        // A fatal assertion, because the pointer is used right after it. It leaves the whole test,
        // so the remaining files are not compared.
        ASSERT_NE(reader, nullptr);
        ASSERT_NO_THROW(reader->LoadFromFile(path));
        for (const char* key : {"ImageWidth", "ImageHeight", "Make", "Model", "DateTimeOriginal", "Title",
                                "FrameCount", "GIFVersion", "BitDepth", "ObjectName"}) {
            // The tool counts the frames of animations only; and it reads the bit
            // depth of more formats than these readers do.
            const std::string k = key;
            if (k == "FrameCount" && !j.contains(key)) continue;
            // The search is for ".png" with its dot, so gray.png matches but anim.apng does not,
            // and the animation's bit depth is left out.
            if (k == "BitDepth" && path.find(".png") == std::string::npos) continue;
            // The key is looked up before it is indexed, since operator[] on a constant JSON
            // object requires that the key exists.
            std::string tool = j.contains(key) ? Str(j[key]) : "";
            // "2021:07:04 10:20:30" has 19 characters; a fraction or time zone behind it is cut
            // off before parsing.
            if (std::string(key) == "DateTimeOriginal" && tool.size() > 19) tool.resize(19);
            std::string ours = reader->GetValue(key);
            // Dates are compared as parsed values, because the two sides may separate the parts
            // differently. When the reader has no date, the text comparison runs instead and fails
            // if the tool found one.
            if (std::string(key) == "DateTimeOriginal" && !ours.empty())
                EXPECT_EQ(reader->GetDate(key), TMetaData::ParseDate(tool)) << ours;
            else
                EXPECT_EQ(ours, tool) << key;
        }
        // The reader gives the orientation as text, so it is turned back into its number: the 6
        // written to photo.png must come back as 6.
        if (j.contains("Orientation"))
            EXPECT_EQ(morvtest::OrientationNumber(reader->GetValue("Orientation")), j["Orientation"].get<int>());
        else
            EXPECT_EQ(reader->GetValue("Orientation"), "");
        // ExifTool's names for the counts of an animated PNG differ from the reader's. A play
        // count of 0 means endless repetition and must read "infinite"; other counts must match as
        // they are.
        if (j.contains("AnimationFrames")) {
            EXPECT_EQ(reader->GetValue("FrameCount"), Str(j["AnimationFrames"]));
            const std::string plays = Str(j["AnimationPlays"]);
            EXPECT_EQ(reader->GetValue("Plays"), plays == "0" ? "infinite" : plays);
        }
        if (j.contains("Duration"))
            EXPECT_NEAR(std::stod(reader->GetValue("Duration")), j["Duration"].get<double>(), 1e-9);
        // The item's size: the frame's own size wins over embedded dimensions.
        if (j.contains("ImageSize")) {
            // With -n the tool writes width and height separated by a blank, such as "32 24" for
            // photo.png, so the reader's two values are joined in the same way.
            const std::string size = Str(j["ImageSize"]);
            EXPECT_EQ(reader->GetValue("ImageWidth") + " " + reader->GetValue("ImageHeight"), size);
        }
    }
}

// Wrong content under an extension must yield no width, and cut content must yield no wrong one.
// An exception of type Exception is accepted in both parts, since the values are checked
// afterwards either way.
TEST(ImageMetaDifferential, DamagedAndMisnamedFilesGiveEmptyValues) {
    if (!HaveTool("convert")) GTEST_SKIP() << "ImageMagick missing";
    morvtest::TempDir dir;
    const std::string png = dir / "src.png";
    RunTool({"convert", "-size", "40x30", "gradient:red-blue", png});
    const std::string gif = dir / "src.gif";
    RunTool({"convert", "-size", "40x30", "xc:red", gif});
    const std::string psd = dir / "src.psd";
    RunTool({"convert", "-size", "40x30", "xc:red", psd});
    // The three sources share the size 40x30, so one expected width, "40", serves them all.
    const std::string sources[] = {png, gif, psd};
    const char* exts[] = {".png", ".gif", ".bmp", ".ico", ".psd", ".xcf", ".svg", ".tif", ".jpg"};
    const std::string svg = kSvg;
    const std::string xcf = XcfFile();

    // A file whose extension lies: the reader of that extension finds nothing
    // (the same format under its own name is read).
    for (const auto& src : sources) {
        const std::string bytes = morvtest::ReadFile(src);
        // The part from the last dot on, ".png" for src.png, is the one extension in the list
        // under which the bytes must still be readable.
        const std::string own = src.substr(src.rfind('.'));
        for (const char* ext : exts) {
            SCOPED_TRACE(src + " as " + ext);
            const std::string path = dir / ("lying" + std::string(ext));
            // The three sources take turns under the same nine names, so the file left by the
            // previous source is removed before the new bytes are written.
            std::remove(path.c_str());
            morvtest::WriteFile(path, bytes);
            auto reader = TMetaFileFactory::CreateForFile(path);
            ASSERT_NE(reader, nullptr);
            try {
                reader->LoadFromFile(path);
            } catch (const Exception&) {
                // The SVG reader reports what is not XML.
            }
            if (own == ext)
                EXPECT_EQ(reader->GetValue("ImageWidth"), "40");
            else
                EXPECT_EQ(reader->GetValue("ImageWidth"), "");
        }
    }

    // Truncated files: only what could be read, never more than the file holds.
    for (const std::string& whole : {morvtest::ReadFile(png), morvtest::ReadFile(gif), morvtest::ReadFile(psd), xcf, svg}) {
        // The fixed cuts fall at or near the start, where signatures and sizes are stored; the
        // last two lose half the file or one byte. The braces give the list elements one common
        // type.
        for (std::size_t cut : {std::size_t{0}, std::size_t{5}, std::size_t{12}, std::size_t{25}, whole.size() / 2,
                                whole.size() - 1}) {
            // Skips a fixed cut that is longer than the data. It would also catch size() - 1 of an
            // empty string, which wraps round to a huge number.
            if (cut > whole.size()) continue;
            const std::string part = whole.substr(0, cut);
            // Each part goes through its own reader and four foreign ones, chosen by extension
            // alone because the bytes stay in memory.
            for (const char* ext : {".png", ".gif", ".psd", ".xcf", ".svg"}) {
                auto reader = TMetaFileFactory::CreateForExtension(ext);
                TMemoryStream s(part);
                try {
                    reader->LoadFromStream(s);
                } catch (const Exception&) {
                }
                const std::string w = reader->GetValue("ImageWidth");
                // The widths allowed are those of the complete inputs: 40 for the three images,
                // 123 for the XCF and 120 for the SVG. Another number would have been made up from
                // damaged bytes.
                EXPECT_TRUE(w.empty() || w == "40" || w == "123" || w == "120") << ext << " cut " << cut << ": " << w;
            }
        }
    }
}
