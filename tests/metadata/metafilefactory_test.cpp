// Reader registry by extension.
#include <gtest/gtest.h>

#include <typeinfo>

#include "TestUtil.h"
#include "aiffmeta.h"
#include "asfmeta.h"
#include "bmpmeta.h"
#include "emlmeta.h"
#include "epubmeta.h"
#include "exemeta.h"
#include "exiftoolmeta.h"
#include "flacmeta.h"
#include "gifmeta.h"
#include "icometa.h"
#include "ivfmeta.h"
#include "jpeg2000meta.h"
#include "jpegmeta.h"
#include "matroskameta.h"
#include "metafilefactory.h"
#include "mp3meta.h"
#include "mpegmeta.h"
#include "msgmeta.h"
#include "odfmeta.h"
#include "oggmeta.h"
#include "ooxmlmeta.h"
#include "orfmeta.h"
#include "otfmeta.h"
#include "pdfmeta.h"
#include "pngmeta.h"
#include "psdmeta.h"
#include "qtffmeta.h"
#include "rafmeta.h"
#include "riffmeta.h"
#include "rw2meta.h"
#include "svgmeta.h"
#include "tiffmeta.h"
#include "xcfmeta.h"

using namespace morv;

namespace {

// One reader with one set of kinds and the extensions that share them. A reader whose kinds depend
// on the extension has several rows. A null type marks extensions that have kinds but no reader.
struct Row {
    const std::type_info* type;
    TMetaFileTypes kinds;
    std::vector<std::string> exts;
};

// Table copies these sets when it is first called from a test, by which time they have been
// constructed.
const TMetaFileTypes I(mftImage), V(mftVideo), A(mftAudio), D(mftDocument), O(mftOther);

// The whole table, as it must stand.
const std::vector<Row>& Table() {
    // Built once, on the first call. The type_info pointers stay valid because such objects live
    // until the program ends.
    static const std::vector<Row> rows = {
        {&typeid(TJpegMeta), I, {".jpg", ".jpeg", ".jpe", ".jif", ".jfif", ".jfi", ".mpo", ".jps"}},
        {&typeid(TPngMeta), I, {".png", ".apng"}},
        {&typeid(TGifMeta), I, {".gif"}},
        {&typeid(TBmpMeta), I, {".bmp"}},
        {&typeid(TTiffMeta), I, {".tiff", ".tif", ".dng", ".cr2", ".3fr", ".arw", ".srf", ".sr2", ".pef",
                                 ".dcr", ".kdc", ".erf", ".nrw", ".nef", ".fff", ".srw"}},
        {&typeid(TOrfMeta), I, {".orf"}},
        {&typeid(TRW2Meta), I, {".rw2", ".rwl"}},
        {&typeid(TAsfMeta), V, {".wmv", ".asf"}},
        {&typeid(TAsfMeta), A, {".wma"}},
        {&typeid(TRiffMeta), V, {".avi"}},
        {&typeid(TRiffMeta), I, {".webp"}},
        {&typeid(TRiffMeta), A, {".wav", ".wave"}},
        {&typeid(TQtffMeta), V, {".mov", ".m4v", ".qt"}},
        {&typeid(TQtffMeta), A, {".m4a", ".m4b", ".m4p", ".aax"}},
        {&typeid(TQtffMeta), I, {".heic", ".cr3", ".heif", ".hif", ".avci", ".avif"}},
        {&typeid(TQtffMeta), V | A, {".mp4"}},
        {&typeid(TIcoMeta), I, {".ico", ".cur"}},
        {&typeid(TPsdMeta), I, {".psd"}},
        {&typeid(TMp3Meta), A, {".mp3"}},
        {&typeid(TXcfMeta), I, {".xcf"}},
        {&typeid(TSvgMeta), I, {".svg"}},
        {&typeid(TFlacMeta), A, {".flac"}},
        {&typeid(TOOXmlMeta), D, {".docx", ".docm", ".pptx", ".pptm", ".xlsx", ".xlsm"}},
        {&typeid(TOdfMeta), D, {".odt", ".odp", ".ods"}},
        {&typeid(TAiffMeta), A, {".aif", ".aiff", ".aifc"}},
        {&typeid(TExeMeta), O, {".exe", ".dll"}},
        {&typeid(TOtfMeta), O, {".otf", ".ttf"}},
        {&typeid(TJpeg2000Meta), I, {".jp2", ".jxl", ".jpf", ".jpx", ".jpm"}},
        {&typeid(TJpeg2000Meta), V, {".mj2", ".mjp2"}},
        {&typeid(TOggMeta), A, {".ogg", ".opus", ".oga"}},
        {&typeid(TOggMeta), V, {".ogv"}},
        {&typeid(TMatroskaMeta), V, {".mkv", ".webm"}},
        {&typeid(TMatroskaMeta), A, {".mka"}},
        {&typeid(TMpegMeta), V, {".mpg", ".mpeg", ".m2v"}},
        {&typeid(TIvfMeta), V, {".ivf"}},
        {&typeid(TEPubMeta), D, {".epub"}},
        {&typeid(TEmlMeta), D, {".eml"}},
        {&typeid(TMsgMeta), D, {".msg"}},
        {&typeid(TRafMeta), I, {".raf"}},
        {&typeid(TPdfMeta), D, {".pdf"}},
        {&typeid(TExifToolMeta), I, {".ai", ".arq", ".bpg", ".ciff", ".crw", ".flif", ".k25", ".lif",
                                     ".mrw", ".pcd", ".pct", ".pcx", ".psp", ".rwz"}},
        {&typeid(TExifToolMeta), A, {".aa", ".ape", ".wv"}},
        {&typeid(TExifToolMeta), V, {".crm", ".mts", ".m2ts"}},
        {&typeid(TExifToolMeta), D, {".doc", ".xls", ".ppt", ".dot", ".rtf"}},
        {nullptr, D, {".txt", ".csv"}},
    };
    return rows;
}

}  // namespace

TEST(MetaFileFactory, EveryExtensionGetsItsReaderAndMediaSet) {
    std::size_t count = 0;
    for (const auto& row : Table()) {
        for (const auto& ext : row.exts) {
            ++count;
            // Called before the check for a null type, so that rows without a reader also prove
            // that none is created.
            auto r = TMetaFileFactory::CreateForExtension(ext);
            EXPECT_EQ(TMetaFileFactory::GetMediaType(ext), row.kinds) << ext;
            if (!row.type) {
                EXPECT_EQ(r, nullptr) << ext;
                // Without this skip the ASSERT_NE below would fail for ".txt" and end the test.
                continue;
            }
            // Must be an ASSERT, since the lines below dereference the reader.
            ASSERT_NE(r, nullptr) << ext;
            // typeid of the dereferenced pointer gives the class of the object itself, so a class
            // derived from the expected one would fail too.
            EXPECT_EQ(typeid(*r), *row.type) << ext;
            EXPECT_EQ(r->MediaTypes, row.kinds) << ext;
            // The dictionary and the child list keep the kinds in fields of their own, so each is
            // checked separately from the reader.
            EXPECT_EQ(r->Values.MediaTypes, row.kinds) << ext;
            EXPECT_EQ(r->Children.MediaTypes, row.kinds) << ext;
        }
    }
    // Guards the table itself: a row lost or added by accident changes the sum. Change this number
    // together with the rows. An extension registered in the factory but absent from the table is
    // not noticed here.
    EXPECT_EQ(count, 125u);
}

TEST(MetaFileFactory, LookupByFileName) {
    // The extension is matched without regard to case, and the file need not exist, since only the
    // name is used.
    auto jpg = TMetaFileFactory::CreateForFile("/photos/IMG_1.JPG");
    ASSERT_NE(jpg, nullptr);
    EXPECT_EQ(typeid(*jpg), typeid(TJpegMeta));
    EXPECT_EQ(jpg->MediaTypes, TMetaFileTypes(mftImage));

    auto mp4 = TMetaFileFactory::CreateForFile("clip.MP4");
    ASSERT_NE(mp4, nullptr);
    EXPECT_TRUE(mp4->MediaTypes.Contains(mftVideo) && mp4->MediaTypes.Contains(mftAudio));

    // A null reader does not mean an unknown kind: ".txt" still counts as a document.
    EXPECT_EQ(TMetaFileFactory::CreateForFile("notes.txt"), nullptr);
    EXPECT_EQ(TMetaFileFactory::GetMediaType(".TXT"), TMetaFileTypes(mftDocument));
    // Names that lead to no registered extension. Only the part after the last dot counts, a dot
    // at the start of the name begins no extension, and dots in directory names are passed over.
    for (const char* name : {"data.xyz", "report.", "archive.tar.gz", "noext", ".bashrc", "dir.jpg/file"}) {
        EXPECT_EQ(TMetaFileFactory::CreateForFile(name), nullptr) << name;
        EXPECT_EQ(TMetaFileFactory::GetMediaType(TMetaFileFactory::ExtractExt(name)),
                  TMetaFileTypes(mftUnknown))
            << name;
    }
    // A trailing dot is returned as it is, while a name without an extension gives an empty
    // string.
    EXPECT_EQ(TMetaFileFactory::ExtractExt("report."), ".");
    EXPECT_EQ(TMetaFileFactory::ExtractExt("archive.tar.gz"), ".gz");
    EXPECT_EQ(TMetaFileFactory::ExtractExt("/a.b/.bashrc"), "");
    EXPECT_EQ(TMetaFileFactory::ExtractExt("/a.b/c"), "");
}

TEST(MetaFileFactory, RegisteringAnExtensionTwiceRaises) {
    // ".JPG" collides with the ".jpg" already registered, so the check ignores case here too.
    EXPECT_THROW(TMetaFileFactory::Register(MetaClassOf<TJpegMeta>(), {".JPG"}, TMetaFileTypes(mftImage)),
                 EListError);
}

TEST(MetaFileFactory, FileTypeDescriptionFallbacks) {
    morvtest::TempDir dir;
    // No desktop type database: the override table, then the upper-cased extension.
    setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    setenv("XDG_DATA_DIRS", (dir / "none").c_str(), 1);
    EXPECT_EQ(TMetaFileFactory::GetShellTypeName("a.jpg"), "");
    // ".jps" has an entry in the override table, ".xyz" has none and falls back to its upper-cased
    // extension, and a name without an extension leaves nothing to show.
    EXPECT_EQ(TMetaFileFactory::GetFileTypeDescription("photo.JPS"), "JPEG Stereo image");
    EXPECT_EQ(TMetaFileFactory::GetFileTypeDescription("a.xyz"), ".XYZ");
    EXPECT_EQ(TMetaFileFactory::GetFileTypeDescription("noext"), "");
}

TEST(MetaFileFactory, FileTypeDescriptionFromTheDesktopDatabase) {
    morvtest::TempDir dir;
    // Each line gives weight, type and pattern. Two types claim *.tst, and the one with weight 50
    // must win over the one with 40.
    morvtest::WriteFile(dir / "mime/globs2",
                        "# comment\n50:image/x-test:*.tst\n40:image/x-weak:*.tst\n"
                        "50:application/x-long:*.lng\n");
    // The German comment stands first, so taking the first element would give "Testbild". The one
    // without a language is wanted.
    morvtest::WriteFile(dir / "mime/image/x-test.xml",
                        "<?xml version=\"1.0\"?><mime-type xmlns=\"http://www.freedesktop.org/standards/"
                        "shared-mime-info\" type=\"image/x-test\"><comment xml:lang=\"de\">Testbild</comment>"
                        "<comment>Test image</comment></mime-type>");
    // A description of 100 characters, to show the limit of 79 checked below.
    morvtest::WriteFile(dir / "mime/application/x-long.xml",
                        "<mime-type type=\"application/x-long\"><comment>" + std::string(100, 'x') +
                            "</comment></mime-type>");
    setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    setenv("XDG_DATA_DIRS", (dir / "none").c_str(), 1);
    // The pattern is written in lower case and must still match the capitals of the name.
    EXPECT_EQ(TMetaFileFactory::GetFileTypeDescription("x.TST"), "Test image");
    EXPECT_EQ(TMetaFileFactory::GetShellTypeName("x.lng"), std::string(79, 'x'));
    // No pattern covers this extension, so the fallback applies even though a database is present.
    EXPECT_EQ(TMetaFileFactory::GetFileTypeDescription("x.none"), ".NONE");
}
