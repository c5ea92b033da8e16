// PDF reader: header, information dictionary, page count and XMP.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include "MetaTestUtil.h"
#include "PdfBuilder.h"
#include "TestUtil.h"
#include "ZipBuilder.h"
#include "metafilefactory.h"
#include "pdfmeta.h"
#include "xmp.h"

using namespace morv;
using morvtest::Own;
using morvtest::PdfBuilder;
using morvtest::SimplePdf;
using morvtest::TempDir;
using morvtest::WriteFile;

namespace {

// Runs PDF texts through TPdfMeta and checks the version, information values, page count and XMP
// it stores. PdfBuilder and SimplePdf make most documents, with object numbers and dictionaries
// chosen per test, and Ghostscript and qpdf make real ones where installed. Read parses from
// memory and also checks that the object list and file text are emptied after every successful
// read. Tests that expect an exception use their own reader, because Read would lose it. The last
// test calls the static dictionary helpers directly.
std::unique_ptr<TPdfMeta> Read(const std::string& bytes) {
    auto r = std::make_unique<TPdfMeta>();
    TMemoryStream s(bytes);
    r->LoadFromStream(s);
    EXPECT_TRUE(r->Objects.empty());
    EXPECT_TRUE(r->FileText.empty());
    return r;
}

// A two-page document written by Ghostscript with its information set by pdfmark.
bool MakeGhostscriptPdf(const std::string& dir, const std::string& pdf) {
    // Each showpage ends a page, giving two, and the closing pdfmark fills the information
    // dictionary with the texts the test compares. The file must be written before gs is started
    // on it.
    WriteFile(dir + "/doc.ps",
              "%!PS\n/Helvetica findfont 14 scalefont setfont\n"
              "72 700 moveto (Hello World from page one) show\n72 680 moveto (Second line) show\nshowpage\n"
              "/Times-Roman findfont 12 scalefont setfont\n72 700 moveto (Page two) show\nshowpage\n"
              "[ /Title (Quarterly Report) /Author (Jane Doe) /Subject (Numbers) /Keywords (alpha, beta)"
              " /Creator (Test Suite) /DOCINFO pdfmark\n");
    // True only if gs exits with status 0. The paths are put in single quotes for the shell, so
    // they must not contain one themselves.
    return std::system(("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile='" + pdf + "' '" + dir +
                        "/doc.ps' >/dev/null 2>&1").c_str()) == 0;
}

TEST(PdfMetaTest, GhostscriptFileAgreesWithExifTool) {
    if (!morvtest::HaveTool("gs") || !morvtest::HaveTool("exiftool")) GTEST_SKIP() << "gs or exiftool missing";
    TempDir dir;
    const std::string pdf = dir / "report.pdf";
    ASSERT_TRUE(MakeGhostscriptPdf(dir.path(), pdf));
    // The packed copy joins the list only if qpdf is there and succeeds; otherwise the test still
    // covers the plain file.
    std::vector<std::string> files = {pdf};
    // The same document with its objects packed into compressed object streams.
    if (morvtest::HaveTool("qpdf") &&
        std::system(("qpdf --object-streams=generate '" + pdf + "' '" + dir / "packed.pdf" + "'").c_str()) == 0)
        files.push_back(dir / "packed.pdf");

    for (const std::string& f : files) {
        // Adds the file name to every failure below, which would otherwise look the same for both
        // files.
        SCOPED_TRACE(f);
        auto r = morvtest::LoadByExtension<TPdfMeta>(f);
        auto j = morvtest::ExifToolJson(f);
        morvtest::ExpectAgreesWithExifTool(*r, j,
                                           {{"Title", "Title"}, {"Author", "Author"}, {"Subject", "Subject"},
                                            {"Producer", "Producer"}, {"PageCount", "PageCount"},
                                            {"PDFVersion", "PDFVersion"}});
        EXPECT_EQ(Own(*r, "Keywords"), "alpha, beta");
        EXPECT_EQ(Own(*r, "Creator"), "Test Suite");
        // The two sides write dates differently and under different keys, so both are parsed and
        // compared as times.
        EXPECT_EQ(r->GetDate("CreationDate"), TMetaData::ParseDate(j["CreateDate"].get<std::string>()));
        EXPECT_EQ(r->GetDate("ModDate"), TMetaData::ParseDate(j["ModifyDate"].get<std::string>()));
        // Ghostscript writes an XMP packet too; it sits below the reader's own values.
        ASSERT_NE(r->FindChild<TXmp>(), nullptr);
        EXPECT_EQ(Own(*r->FindChild<TXmp>(), "Title"), "Quarterly Report");
        // DocumentID is looked up with GetValue, which also searches the XMP child. If the tool
        // reports none, both sides are empty.
        EXPECT_EQ(r->GetValue("DocumentID"), j.value("DocumentID", std::string()));
    }
}

TEST(PdfMetaTest, InformationValuesAndTheirEncodings) {
    // The info text goes into the information dictionary as it stands, so a backslash meant for
    // the PDF is doubled here.
    struct Case {
        const char* what;
        std::string info;
        const char* key;
        const char* expected;
    };
    // Octal \351 is byte E9, é, and \101 is A, while the closing \n is trimmed. A byte-order mark
    // or a zero byte reveals UTF-16: 0048 reads as H, but "CV" stays as two letters. The pair D83D
    // DE00 joins into one character of four UTF-8 bytes. A high surrogate without its partner
    // becomes "?" and must not swallow the A after it. The five undefined WinAnsi bytes become
    // five question marks.
    const std::vector<Case> cases = {
        {"literal with escapes", "/Title (Caf\\351 \\(1\\)\\\\ \\101\\n)", "Title", "Caf\xC3\xA9 (1)\\ A"},
        {"UTF-16 with mark", "/Title <FEFF004700E4D83DDE00>", "Title", "G\xC3\xA4\xF0\x9F\x98\x80"},
        {"UTF-16 without mark", "/Title <0048006900210021>", "Title", "Hi!!"},
        {"two letters are no UTF-16", "/Title (CV)", "Title", "CV"},
        {"two bytes with a zero are", "/Title <0041>", "Title", "A"},
        {"UTF-16 little-endian", "/Title <FFFE4F006B00>", "Title", "Ok"},
        {"lone high surrogate", "/Title <FEFFD83D0041>", "Title", "?A"},
        {"undefined WinAnsi bytes", "/Title <41818D8F909D80>", "Title", "A?????\xE2\x82\xAC"},
        {"reference stays as text", "/Title 12 0 R", "Title", "12 0 R"},
        {"name value", "/Trapped /True", "Trapped", "True"},
        {"name with hex escape", "/Trapped /Fa#6Cse", "Trapped", "False"},
        {"full date with zone", "/CreationDate (D:20240115103000+01'00')", "CreationDate", "2024-01-15T10:30:00+01:00"},
        {"negative zone", "/ModDate (D:20240115103000-05'30')", "ModDate", "2024-01-15T10:30:00-05:30"},
        {"year only", "/CreationDate (D:2024)", "CreationDate", "2024-01-01T00:00:00"},
        {"universal time", "/CreationDate (D:20240115103000Z)", "CreationDate", "2024-01-15T10:30:00Z"},
        {"too short for a date", "/CreationDate (D:20)", "CreationDate", "D:20"},
        {"empty string", "/Subject ()", "Subject", "<none>"},
        {"trailing blanks cut", "/Author (Bob   )", "Author", "Bob"},
    };
    for (const Case& c : cases) {
        auto r = Read(SimplePdf({"BT ET"}, c.info));
        // A date of at least a year is filled up with first month, first day and midnight, so
        // D:2024 gives 2024-01-01T00:00:00. Shorter text is kept as written, and a zone is added
        // only if the file states one. An empty string stores nothing.
        EXPECT_EQ(Own(*r, c.key), c.expected) << c.what;
    }
}

TEST(PdfMetaTest, SignatureVersionAndPageCount) {
    const std::string pdf = SimplePdf({"", "", ""}, "/Title (T)");
    EXPECT_EQ(Own(*Read(pdf), "PDFVersion"), "1.4");
    EXPECT_EQ(Own(*Read(pdf), "PageCount"), "3");
    // The signature may follow some leading bytes: 100 are tolerated, 1100 are not, and then
    // nothing is read at all, not even the version.
    EXPECT_EQ(Own(*Read(std::string(100, 'j') + pdf), "Title"), "T");
    EXPECT_EQ(Read(std::string(1100, 'j') + pdf)->Values.Count(), 0u);
    EXPECT_EQ(Read("")->Values.Count(), 0u);
    EXPECT_EQ(Read("%PDF")->Values.Count(), 0u);

    // A wrong /Count falls back to counting page objects.
    PdfBuilder b;
    // The tree lists three kids but says 0, so the expected 3 can come only from counting.
    b.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>").Obj(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 0 >>");
    for (int n = 3; n <= 5; ++n) b.Obj(n, "<< /Type /Page /Parent 2 0 R >>");
    EXPECT_EQ(Own(*Read(b.Build()), "PageCount"), "3");
    // No page objects at all: no page count.
    EXPECT_EQ(Own(*Read(PdfBuilder().Obj(1, "<< /Type /Catalog >>").Build()), "PageCount"), "<none>");
    // Without a catalog the page objects are counted.
    PdfBuilder noRoot;
    // Object 5 is a /Pages node and must not be taken for a page, so the count is 2. Comparing
    // only the beginning of the type name would give 3.
    noRoot.Obj(3, "<< /Type /Page >>").Obj(4, "<< /Type /Page >>").Obj(5, "<< /Type /Pages /Kids [3 0 R] >>");
    EXPECT_EQ(Own(*Read(noRoot.Build("")), "PageCount"), "2");
}

TEST(PdfMetaTest, IncrementalUpdatesKeepTheFirstObjectOfANumber) {
    std::string pdf = SimplePdf({""}, "/Title (Old)");
    // The appended section defines number 3 again and points /Info at it, but an object whose
    // number is already known is not replaced. Changing how objects are collected changes this
    // result.
    pdf += "3 0 obj\n<< /Title (New) >>\nendobj\ntrailer\n<< /Root 1 0 R /Info 3 0 R >>\n%%EOF\n";
    EXPECT_EQ(Own(*Read(pdf), "Title"), "Old");
}

TEST(PdfMetaTest, ObjectStreams) {
    // Objects 3 and 4 live in a compressed object stream (object 5).
    const std::string info = "<< /Title (Packed) /Author (P) >> ", catalog = "<< /Type /Catalog /Pages 6 0 R >>";
    // An object stream starts with pairs of number and offset, the offsets counted from /First.
    // Object 3 is at 0 and object 4 right after the 34 bytes of info, so the header reads "3 0 4
    // 34 ".
    const std::string head = "3 0 4 " + std::to_string(info.size()) + " ";
    // /First is written as 9 below. If the info text grew to 100 bytes or more, the header would
    // be longer and the stream would be wrong.
    ASSERT_EQ(head.size(), 9u);
    const std::string packed = head + info + catalog;
    PdfBuilder b;
    b.Stream(5, "<< /Type /ObjStm /N 2 /First 9 >>", packed, true);
    // /Kids is empty and there are no page objects, so a count of 7 can come only from following
    // the packed catalog to this dictionary.
    b.Obj(6, "<< /Type /Pages /Kids [] /Count 7 >>");
    auto r = Read(b.Build("/Root 4 0 R /Info 3 0 R"));
    EXPECT_EQ(Own(*r, "Title"), "Packed");
    EXPECT_EQ(Own(*r, "PageCount"), "7");

    // The same stream without compression is not looked into.
    PdfBuilder plain;
    plain.Stream(5, "<< /Type /ObjStm /N 2 /First 9 >>", packed, false);
    EXPECT_EQ(Own(*Read(plain.Build("/Root 4 0 R /Info 3 0 R")), "Title"), "<none>");

    // An object in the file beats the same number in an object stream; a header that
    // promises more entries than it holds drops the last one it has.
    PdfBuilder both;
    // /N promises three entries but the header has two pairs, so object 4, the catalog, is lost.
    // With no page objects to count either, PageCount is absent.
    both.Stream(5, "<< /Type /ObjStm /N 3 /First 9 >>", packed, true);
    // This object comes after the stream in the file and still wins, so precedence does not depend
    // on position.
    both.Obj(3, "<< /Title (In file) >>");
    EXPECT_EQ(Own(*Read(both.Build("/Root 4 0 R /Info 3 0 R")), "Title"), "In file");
    EXPECT_EQ(Own(*Read(both.Build("/Root 4 0 R /Info 3 0 R")), "PageCount"), "<none>");

    // Object streams that hold object streams, or refer to each other: the packed
    // ones are not expanded again, so nothing loops.
    const std::string inner = morvtest::ZlibDeflate("9 0 << /Title (Deep) >>");
    const std::string outer = "7 0 << /Type /ObjStm /N 1 /First 4 /Filter /FlateDecode /Extends 8 0 R >>\nstream\n" +
                              inner + "\nendstream";
    PdfBuilder nested;
    // /Extends names the stream itself, so a reader that followed it without a check would never
    // finish.
    nested.Stream(8, "<< /Type /ObjStm /N 1 /First 4 /Extends 8 0 R >>", outer, true);
    nested.Obj(1, "<< /Type /Catalog >>");
    auto n = Read(nested.Build("/Root 1 0 R /Info 9 0 R"));
    // Object 7 is unpacked but not expanded, so /Info points to an object that is never found.
    EXPECT_EQ(Own(*n, "Title"), "<none>");
}

TEST(PdfMetaTest, XmpPacketsAndWhatWins) {
    const std::string xmp =
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
        "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">"
        "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Xmp Title</rdf:li></rdf:Alt></dc:title>"
        "<pdf:Producer>Xmp Producer</pdf:Producer></rdf:Description></rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>";
    PdfBuilder b;
    b.Obj(1, "<< /Type /Catalog /Pages 2 0 R /Metadata 6 0 R >>").Obj(2, "<< /Type /Pages /Kids [] /Count 1 >>");
    // Title is in both places and Producer only in the packet, so the two checks show which source
    // wins and that the other still fills gaps.
    b.Obj(3, "<< /Title (Info Title) >>");
    b.Stream(6, "<< /Type /Metadata /Subtype /XML >>", xmp, true);
    auto r = Read(b.Build("/Root 1 0 R /Info 3 0 R"));
    EXPECT_EQ(r->GetValue("Title"), "Info Title");  // own values before the child
    EXPECT_EQ(r->GetValue("Producer"), "Xmp Producer");
    ASSERT_NE(r->FindChild<TXmp>(), nullptr);
    EXPECT_EQ(r->FindChild<TXmp>()->Priority, 2);

    // A packet that does not parse ends the read; the values stored before stay.
    PdfBuilder bad;
    bad.Obj(1, "<< /Type /Catalog /Pages 2 0 R /Metadata 6 0 R >>").Obj(2, "<< /Type /Pages /Kids [] /Count 1 >>");
    bad.Obj(3, "<< /Title (Kept) >>");
    bad.Stream(6, "<< /Type /Metadata /Subtype /XML >>", "<x:xmpmeta><rdf:RDF>", false);
    // A reader of its own, because the values stored before the exception are checked after it.
    TPdfMeta reader;
    TMemoryStream s(bad.Build("/Root 1 0 R /Info 3 0 R"));
    EXPECT_THROW(reader.LoadFromStream(s), EXmlError);
    EXPECT_EQ(Own(reader, "Title"), "Kept");
    // The working objects must be released when an exception ends the read, too.
    EXPECT_TRUE(reader.Objects.empty());
    // A metadata stream that does not inflate is passed over.
    PdfBuilder broken;
    // Data that cannot be inflated never gets to the XML parser, so unlike the packet above it
    // raises nothing and just adds no child.
    broken.Obj(1, "<< /Type /Catalog /Metadata 6 0 R >>");
    broken.Obj(6, "<< /Type /Metadata /Subtype /XML /Filter /FlateDecode >>\nstream\nnot zlib\nendstream");
    EXPECT_EQ(Read(broken.Build())->Children.Count(), 0u);
}

TEST(PdfMetaTest, TheDocumentsXmpIsTheCatalogsOnly) {
    // An image's packet is the image's: it titles nothing, as ExifTool reads the file.
    const std::string bytes = morvtest::PaperWithImageXmp();
    auto r = Read(bytes);
    EXPECT_EQ(r->GetValue("Title"), "");
    EXPECT_EQ(r->FindChild<TXmp>(), nullptr);
    EXPECT_EQ(r->GetValue("Author"), "A. Writer");
    if (morvtest::HaveTool("exiftool")) {
        TempDir dir;
        WriteFile(dir / "paper.pdf", bytes);
        const auto j = morvtest::ExifToolJson(dir / "paper.pdf");
        EXPECT_FALSE(j.contains("Title"));
        morvtest::ExpectAgreesWithExifTool(*r, j, {{"Author", "Author"}, {"Producer", "Producer"}, {"PageCount", "PageCount"}});
    }
}

TEST(PdfMetaTest, EncryptedFilesKeepTheirCipherTextOut) {
    // Strings of an encrypted file are cipher text: none of them becomes a value.
    PdfBuilder b;
    b.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>").Obj(2, "<< /Type /Pages /Kids [] /Count 2 >>");
    // Encryption covers strings, not names or numbers. Title and Author are strings, one in hex
    // and one with escapes, and must be dropped; the name /False and the page count stay readable.
    b.Obj(3, "<< /Title <8A7F3C0011> /Author (\\323\\001x) /Trapped /False >>");
    b.Obj(4, "<< /Filter /Standard /V 2 /R 3 /O <00> /U <00> /P -4 >>");
    auto r = Read(b.Build("/Root 1 0 R /Info 3 0 R /Encrypt 4 0 R /ID [<01> <01>]"));
    EXPECT_EQ(Own(*r, "Encrypted"), "Yes");
    EXPECT_EQ(Own(*r, "Title"), "<none>");
    EXPECT_EQ(Own(*r, "Author"), "<none>");
    EXPECT_EQ(Own(*r, "Trapped"), "False");
    EXPECT_EQ(Own(*r, "PageCount"), "2");
    // A file that only mentions the name is marked but read as usual.
    auto m = Read(SimplePdf({""}, "/Title (Plain) /Note /EncryptMetadata"));
    EXPECT_EQ(Own(*m, "Encrypted"), "Yes");
    EXPECT_EQ(Own(*m, "Title"), "Plain");

    // Returns instead of skipping, as the checks on built files have already run.
    if (!morvtest::HaveTool("gs") || !morvtest::HaveTool("qpdf")) return;
    TempDir dir;
    ASSERT_TRUE(MakeGhostscriptPdf(dir.path(), dir / "plain.pdf"));
    ASSERT_EQ(std::system(("qpdf --encrypt '' owner 256 -- '" + dir / "plain.pdf" + "' '" + dir / "enc.pdf" + "'")
                              .c_str()),
              0);
    TPdfMeta enc;
    enc.LoadFromFile(dir / "enc.pdf");
    EXPECT_EQ(Own(enc, "Encrypted"), "Yes");
    EXPECT_EQ(Own(enc, "PageCount"), "2");
    // GetValue also covers children, so no title may arrive through the document's XMP either.
    EXPECT_EQ(enc.GetValue("Title"), "");
}

// Linux reports this peak in kilobytes. It never falls, so a difference of two calls shows only
// how far the peak was pushed up in between.
long MaxRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

TEST(PdfMetaTest, DamagedStructuresEndNothingButThemselves) {
    // A cross-reference offset past the end and a missing trailer do not matter:
    // the objects are found by their headers.
    std::string pdf = SimplePdf({"", ""}, "/Title (Still here)");
    // "startxref\n" has 10 characters, so everything from the offset to the end of the file is
    // replaced.
    pdf.replace(pdf.rfind("startxref\n") + 10, std::string::npos, "99999999\n%%EOF\n");
    EXPECT_EQ(Own(*Read(pdf), "Title"), "Still here");
    EXPECT_EQ(Own(*Read(pdf), "PageCount"), "2");
    // Headers without an end, unbalanced dictionaries and a truncated file.
    const std::string cut = SimplePdf({"BT (x) Tj ET"}, "/Title (Cut)");
    // Even the shortest cut, 20 bytes, holds the signature line. The version is the one value that
    // every cut must still give.
    for (std::size_t n : {std::size_t(20), cut.size() / 3, cut.size() / 2, cut.size() - 30}) {
        auto r = Read(cut.substr(0, n));
        EXPECT_EQ(Own(*r, "PDFVersion"), "1.4") << n;
    }
    EXPECT_EQ(Own(*Read("%PDF-1.7\n1 0 obj << /Title (x) \n2 0 obj << << >>\nendobj\n3 0 obj"), "PDFVersion"), "1.7");

    // Streams that inflate to gigabytes are cut off: nothing is kept of them and
    // memory stays bounded.
    uint32_t crc;
    // 78 DA is the two-byte header of zlib data, which FlateDecode expects in front of the
    // deflated bytes.
    const std::string bomb = "\x78\xDA" + morvtest::DeflatedZeros(2048, crc);
    PdfBuilder b;
    b.Obj(1, "<< /Type /Catalog /Pages 2 0 R /Metadata 5 0 R >>").Obj(2, "<< /Type /Pages /Kids [] /Count 4 >>");
    b.Obj(3, "<< /Title (Bomb) >>");
    b.Obj(5, "<< /Type /Metadata /Subtype /XML /Filter /FlateDecode >>\nstream\n" + bomb + "\nendstream");
    // The same data serves as XMP in object 5 and as an object stream here, so both ways of
    // inflating have to stop at a limit.
    b.Obj(6, "<< /Type /ObjStm /N 1 /First 5 /Filter /FlateDecode >>\nstream\n" + bomb + "\nendstream");
    // Taken after the data is built, so its cost is not charged to the reader. The limit below is
    // 400 MiB.
    const long before = MaxRssKb();
    auto r = Read(b.Build("/Root 1 0 R /Info 3 0 R"));
    EXPECT_LT(MaxRssKb() - before, 400 * 1024);
    EXPECT_EQ(Own(*r, "Title"), "Bomb");
    EXPECT_EQ(Own(*r, "PageCount"), "4");
    EXPECT_EQ(r->Children.Count(), 0u);
}

TEST(PdfMetaTest, DictionaryAndValueAccess) {
    // Brackets are placed where they must not count: "]" in a string and as hex 5D inside the
    // array, an escaped ")" in a string, and ">>" after a % comment.
    const std::string_view d = "<< /Type /Page /Kids [1 0 R (a]b) <5D>] /Str (a(b)c\\)) /Hex <41 42> /Sub << /A 1 >> "
                               "/N 12 /Neg -3 /F 1.5 /Ref 7 0 R %c >>\n/Last>> trailing";
    // The ">>" in the comment is passed over, so the dictionary ends after /Last and the trailing
    // text is left out.
    EXPECT_EQ(TPdfMeta::ExtractDict(d), d.substr(0, d.find(" trailing")));
    EXPECT_EQ(TPdfMeta::ExtractDict("<< /A (>>) /B <3E3E> >>"), "<< /A (>>) /B <3E3E> >>");
    // The inner dictionary closes but the outer one does not, which gives an empty result, not a
    // partial one.
    EXPECT_EQ(TPdfMeta::ExtractDict("<< /A << /B 1 >>"), "");
    // Page is the value of /Type, not a key: any name in the dictionary matches, but only as a
    // whole, so "Pag" and "Pages" fail.
    EXPECT_TRUE(TPdfMeta::HasKey(d, "Page"));
    EXPECT_FALSE(TPdfMeta::HasKey(d, "Pag"));
    EXPECT_FALSE(TPdfMeta::HasKey(d, "Pages"));
    EXPECT_EQ(TPdfMeta::GetValueText(d, "Kids"), "[1 0 R (a]b) <5D>]");
    EXPECT_EQ(TPdfMeta::GetValueText(d, "Str"), "(a(b)c\\))");
    EXPECT_EQ(TPdfMeta::GetValueText(d, "Hex"), "<41 42>");
    EXPECT_EQ(TPdfMeta::GetValueText(d, "Sub"), "<< /A 1 >>");
    EXPECT_EQ(TPdfMeta::GetValueText(d, "Ref"), "7 0 R");
    EXPECT_EQ(TPdfMeta::GetValueText(d, "Type"), "/Page");
    EXPECT_EQ(TPdfMeta::GetValueText(d, "Missing"), "");
    EXPECT_EQ(TPdfMeta::GetInt(d, "N"), 12);
    EXPECT_EQ(TPdfMeta::GetInt(d, "Neg"), -3);
    // Only a plain integer counts. 1.5 gives 0, not 1, and the reference 7 0 R gives 0, not its
    // object number.
    EXPECT_EQ(TPdfMeta::GetInt(d, "F"), 0);
    EXPECT_EQ(TPdfMeta::GetInt(d, "Ref"), 0);
    int32_t num = 0, gen = 0;
    EXPECT_TRUE(TPdfMeta::GetRef(d, "Ref", num, gen));
    EXPECT_EQ(num, 7);
    EXPECT_FALSE(TPdfMeta::GetRef(d, "N", num, gen));
    // Blanks between hex digits are ignored and a missing last digit counts as zero, so the final
    // 4 becomes 40, which is "@".
    EXPECT_EQ(TPdfMeta::DecodeTextValue("<4142 4>"), "AB@");
    // Blanks outside the brackets go, those inside stay. Text too short to hold both pairs, such
    // as "<<>", comes back unchanged.
    EXPECT_EQ(TPdfMeta::StripDictBrackets("  << /F1 5 0 R >> "), " /F1 5 0 R ");
    EXPECT_EQ(TPdfMeta::StripDictBrackets("<<>>"), "");
    EXPECT_EQ(TPdfMeta::StripDictBrackets("<<>"), "<<>");
}

}  // namespace
