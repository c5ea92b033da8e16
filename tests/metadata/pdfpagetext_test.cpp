// PDF page text extraction.
#include <gtest/gtest.h>

#include <chrono>

#include "MetaTestUtil.h"
#include "PdfBuilder.h"
#include "TestUtil.h"
#include "pdfmeta.h"

using namespace morv;
using morvtest::PdfBuilder;
using morvtest::SimplePdf;
using morvtest::TempDir;
using morvtest::WriteFile;

namespace {

// Runs the extraction on a fresh reader and an in-memory file. The two checks run on every call,
// so each document built here also proves that GetPageTexts leaves no parsed objects or file text
// behind in the reader.
std::vector<std::string> Pages(const std::string& bytes) {
    TPdfMeta r;
    TMemoryStream s(bytes);
    std::vector<std::string> pages;
    r.GetPageTexts(pages, s);
    EXPECT_TRUE(r.Objects.empty());
    EXPECT_TRUE(r.FileText.empty());
    return pages;
}

// The placeholder keeps a document that yields no page apart from a page whose text is empty.
// Cases that expect "" would otherwise pass when the page was not found at all.
std::string Page1(const std::string& content) {
    auto pages = Pages(SimplePdf({content}));
    return pages.empty() ? "<no page>" : pages[0];
}

// Comparisons through this function cover the characters and their order but not blanks or line
// breaks, which two extractors may place differently. The cast matters because std::isspace is
// undefined for negative values, and UTF-8 bytes above 0x7F are negative where char is signed.
std::string NoSpace(const std::string& s) {
    std::string out;
    for (char c : s)
        if (!std::isspace(static_cast<unsigned char>(c))) out += c;
    return out;
}

// The PostScript source makes four pages: mixed fonts and spacing operators, a TrueType font with
// scattered positions, a blank page from a bare showpage, and forty numbered lines.
TEST(PdfPageTextTest, GhostscriptFilesAgreeWithPdftotext) {
    if (!morvtest::HaveTool("gs") || !morvtest::HaveTool("pdftotext")) GTEST_SKIP() << "gs or pdftotext missing";
    TempDir dir;
    WriteFile(dir / "doc.ps",
              "%!PS\n/reencode { findfont dup length dict begin { 1 index /FID ne { def } { pop pop } ifelse } forall\n"
              "  /Encoding ISOLatin1Encoding def currentdict end definefont pop } def\n"
              "/HelvL /Helvetica reencode /TimesL /Times-Italic reencode\n"
              "/HelvL findfont 11 scalefont setfont\n"
              "72 720 moveto (The quick brown fox jumps over the lazy dog.) show\n"
              "72 706 moveto 2 0 (Spaced out with ashow) ashow\n"
              "72 692 moveto 3 0 32 (Word spacing via widthshow) widthshow\n"
              "/Courier findfont 10 scalefont setfont 72 678 moveto (Courier: 0123456789 !@#$%^&*\\(\\)) show\n"
              "/TimesL findfont 10 scalefont setfont 72 664 moveto (Accents: \\351t\\351, na\\357ve, \\374ber) show\n"
              "showpage\n"
              "/DejaVuSans findfont 12 scalefont setfont 72 720 moveto (A TrueType font: caf\\351 & more) show\n"
              "/Times-Bold findfont 20 scalefont setfont 300 400 moveto (Big bold) show\n"
              "100 300 moveto (Left) show 400 300 moveto (Right) show\nshowpage\n"
              "showpage\n"
              "/Helvetica findfont 9 scalefont setfont\n"
              "1 1 40 { /i exch def 72 760 i 12 mul sub moveto (Line number ) show i 10 string cvs show } for\n"
              "showpage\n");
    // The exit code is asserted, not just expected, because the loops below need doc.pdf to exist.
    ASSERT_EQ(std::system(("gs -q -dNOPAUSE -dBATCH -sFONTPATH=/usr/share/fonts/truetype/dejavu -sDEVICE=pdfwrite "
                           "-sOutputFile='" + dir / "doc.pdf" + "' '" + dir / "doc.ps" + "' >/dev/null 2>&1")
                              .c_str()),
              0);
    std::vector<std::string> files = {dir / "doc.pdf"};
    // The qpdf copies hold the same text in other file layouts. If qpdf is absent or a run fails,
    // that copy is left out and the test goes on with the Ghostscript file.
    if (morvtest::HaveTool("qpdf")) {
        // Packed into object streams, and with every stream left uncompressed.
        if (std::system(("qpdf --object-streams=generate '" + dir / "doc.pdf" + "' '" + dir / "packed.pdf" + "'").c_str()) == 0)
            files.push_back(dir / "packed.pdf");
        if (std::system(("qpdf --qdf --compress-streams=n --object-streams=disable '" + dir / "doc.pdf" + "' '" +
                         dir / "plain.pdf" + "'").c_str()) == 0)
            files.push_back(dir / "plain.pdf");
    }
    for (const std::string& f : files) {
        SCOPED_TRACE(f);
        TPdfMeta r;
        TBufferedFileStream s(f);
        std::vector<std::string> pages;
        r.GetPageTexts(pages, s);
        // Asserted because pages[1] and pages[2] are indexed below.
        ASSERT_EQ(pages.size(), 4u);
        for (std::size_t p = 1; p <= pages.size(); ++p) {
            // pdftotext counts pages from 1 and the vector from 0, hence pages[p - 1]. Passing the
            // same number to -f and -l limits the output to one page, so a difference is reported
            // for the page it belongs to.
            std::string theirs = morvtest::RunCapture("pdftotext -q -f " + std::to_string(p) + " -l " +
                                                      std::to_string(p) + " '" + f + "' -");
            EXPECT_EQ(NoSpace(pages[p - 1]), NoSpace(theirs)) << "page " << p;
        }
        // NoSpace hides lost blanks, so this line checks them in one known phrase, along with the
        // accented letter as UTF-8. The next line checks that the blank page keeps its place in
        // the list with an empty text.
        EXPECT_NE(pages[1].find("caf\xC3\xA9 & more"), std::string::npos);
        EXPECT_EQ(pages[2], "");
    }
}

TEST(PdfPageTextTest, ContentsArrayObjectAgreesWithPdftotext) {
    if (!morvtest::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext missing";
    TempDir dir;
    WriteFile(dir / "paper.pdf", morvtest::PaperWithImageXmp());
    std::vector<std::string> files = {dir / "paper.pdf"};
    // Rewritten by qpdf, the array object sits in a compressed object stream.
    if (morvtest::HaveTool("qpdf") &&
        std::system(("qpdf --object-streams=generate '" + dir / "paper.pdf" + "' '" + dir / "packed.pdf" + "'").c_str()) == 0)
        files.push_back(dir / "packed.pdf");
    for (const std::string& f : files) {
        SCOPED_TRACE(f);
        TPdfMeta r;
        TBufferedFileStream s(f);
        std::vector<std::string> pages;
        r.GetPageTexts(pages, s);
        ASSERT_EQ(pages.size(), 1u);
        // The exact text comes first because it fixes the CR LF between the two streams. The
        // pdftotext comparison after it ignores white space and would not notice if that break
        // were gone.
        EXPECT_EQ(pages[0], "Abstract. The first stream of the page.\r\nThe second stream goes on.");
        EXPECT_EQ(NoSpace(pages[0]), NoSpace(morvtest::RunCapture("pdftotext -q '" + f + "' -")));
    }
}

TEST(PdfPageTextTest, TextOperators) {
    struct Case {
        const char* what;
        const char* content;
        const char* expected;
    };
    // Some results worth tracing: in TJ arrays -20 adds nothing, -250 adds a blank, and -300 -400
    // in a row still add just one. A Td before the first text gives no break, and T* T* at the end
    // leaves a single CR LF. The hex string ending in 6F2 has an odd digit count, so the last
    // digit is read as 20, a blank. In "(x) 0 0 m Tj" the string is no longer directly before Tj,
    // so x is not shown.
    const std::vector<Case> cases = {
        {"positioning gives line breaks", "BT /F1 12 Tf 72 700 Td (Hello) Tj 0 -14 Td (World) Tj ET", "Hello\r\nWorld"},
        {"wide gaps give one blank", "BT /F1 12 Tf [(Hel) -20 (lo) -250 (World) -300 -400 (!)] TJ ET", "Hello World !"},
        {"gaps with a fraction give none", "BT /F1 12 Tf [(Hel) -20 (lo) -250.5 (World)] TJ ET", "HelloWorld"},
        {"quote operators", "BT /F1 12 Tf 14 TL (a) Tj (b) ' 1 2 (c) \" ET", "a\r\nb\r\nc"},
        {"T* and TD", "BT (a) Tj T* (b) Tj 0 -5 TD (c) Tj T* T* ET", "a\r\nb\r\nc\r\n"},
        {"Tm and ET run together", "BT 1 0 0 1 72 700 Tm (one) Tj ET BT 1 0 0 1 72 600 Tm (two) Tj ET", "onetwo"},
        {"escapes and octal bytes", "BT (\\(x\\) caf\\351 \\101\\102\\\\) Tj ET", "(x) caf\xC3\xA9 AB\\"},
        {"hex strings", "BT <48 65 6C6C 6F2> Tj ET", "Hello "},
        {"comments are passed over", "BT % (hidden) Tj\n(shown) Tj ET", "shown"},
        {"operators without operands", "BT Tj TJ ' ET", ""},
        {"other operators stay operands", "BT (x) 0 0 m Tj (y) Tj ET", "y"},
        {"dictionary tokens", "BT << /MCID 0 >> BDC (marked) Tj EMC ET", "marked"},
        {"unbalanced brackets end the data", "BT (open Tj [ (x", ""},
        {"a font not on the page decodes as WinAnsi", "BT /F9 10 Tf (\\200) Tj ET", "\xE2\x82\xAC"},
    };
    for (const Case& c : cases) EXPECT_EQ(Page1(c.content), c.expected) << c.what;
}

// A one-page document with fonts F1 (object 4, its ToUnicode map object 6 when
// given) and F2 (object 5), and F3 written out in the resources.
std::string FontDoc(const std::string& content, const std::string& f1, const std::string& f2,
                    const std::string& cmap1) {
    PdfBuilder b;
    b.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>").Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    // F3 is a direct dictionary without an object number of its own. Its ToUnicode entry points at
    // object 4, which is F1's font object. If the reader took that inner key for a font name,
    // "/ToUnicode 1 Tf" would select F1 and its map, and the last case of the font test would give
    // x instead of the raw byte 1.
    b.Obj(3, "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 4 0 R /F2 5 0 R /F3 << /Type /Font "
             "/ToUnicode 4 0 R >> >> >> "
             "/Contents 8 0 R >>");
    b.Obj(4, f1).Obj(5, f2);
    // F1 may still refer to object 6 when no map is given. The reference then leads nowhere, and
    // the text has to fall back to one WinAnsi character per byte.
    if (!cmap1.empty()) b.Stream(6, "", cmap1, true);
    b.Stream(8, "", content, true);
    return b.Build();
}

// The code space range is fixed at two bytes, yet the tests also pass bodies with one-byte and
// four-byte codes. The expected texts therefore rest on the code lengths in the mapping entries
// and not on this range.
std::string CMap(const std::string& body) {
    return "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
           "1 begincodespacerange <0000> <FFFF> endcodespacerange\n" + body +
           "\nendcmap CMapName currentdict /CMap defineresource pop end end";
}

TEST(PdfPageTextTest, FontsEncodingsAndToUnicodeMaps) {
    const std::string identity = "<< /Type /Font /Subtype /Type0 /Encoding /Identity-H >>";
    const std::string mapped = "<< /Type /Font /Encoding << /BaseEncoding /WinAnsiEncoding >> /ToUnicode 6 0 R >>";
    // Traces for the less obvious cases: with 0003 to 0005 starting at 0041, the codes give A, B
    // and C, while 0006 is unmapped and falls apart into bytes 00 and 06, shown as ? and 06. In
    // the bfrange array the name /skip uses up no code, so 02 maps to y and 03 to fi. In the
    // bfchar list the first entry for 0A wins, the empty code is ignored, and D83DDE00 is a
    // surrogate pair for one character. A lone D83D becomes U+FFFD.
    struct Case {
        const char* what;
        std::string content;
        std::string cmap;  // ToUnicode body of F1
        std::string expected;
    };
    // Codes without a mapping in F1 are one WinAnsi character per byte (0 gives '?').
    const std::vector<Case> cases = {
        {"Identity-H without a map gives UTF-16 units", "BT /F2 12 Tf <004800E9D83D> Tj ET", "",
         "H\xC3\xA9\xEF\xBF\xBD"},
        {"font names ignore case", "BT /f2 12 Tf <0041> Tj /F1 1 Tf <0041> Tj ET", "", "A?A"},
        {"bfrange with a start value", "BT /F1 12 Tf <0003000400050006> Tj ET",
         "1 beginbfrange\n<0003> <0005> <0041>\nendbfrange", "ABC?\x06"},
        {"bfrange with an array", "BT /F1 12 Tf <01020304> Tj ET",
         "1 beginbfrange\n<01> <03> [<0078> /skip (\\000y) <00660069>]\nendbfrange", "xyfi\x04"},
        {"bfchar with odd and even destinations", "BT /F1 12 Tf <0A0B0C> Tj ET",
         "4 beginbfchar\n<0A> <E9>\n<0B> <D83DDE00>\n<0A> <0041>\n<> <0042>\nendbfchar",
         "\xC3\xA9\xF0\x9F\x98\x80\x0C"},
        {"longer codes are tried first", "BT /F1 12 Tf <0102> Tj ET",
         "2 beginbfchar\n<01> <0061>\n<0102> <0062>\nendbfchar", "b"},
        {"fonts written out in the resources are not used", "BT /F3 12 Tf (\\200) Tj /ToUnicode 1 Tf <01> Tj ET",
         "1 beginbfchar\n<01> <0078>\nendbfchar", "\xE2\x82\xAC\x01"},
    };
    for (const Case& c : cases) {
        auto pages = Pages(FontDoc(c.content, mapped, identity, c.cmap.empty() ? "" : CMap(c.cmap)));
        ASSERT_EQ(pages.size(), 1u) << c.what;
        EXPECT_EQ(pages[0], c.expected) << c.what;
    }
}

TEST(PdfPageTextTest, PagesContentsAndResources) {
    // Two content streams each ending with text: joined by a line break.
    PdfBuilder two;
    two.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>").Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    // Object 9 is never added. The reference to it has to be passed over without adding a break of
    // its own, so exactly one CR LF stands between the texts.
    two.Obj(3, "<< /Type /Page /Parent 2 0 R /Contents [5 0 R 9 0 R 6 0 R] >>");
    two.Stream(5, "", "BT (first) Tj ET", true).Stream(6, "", "BT (second) Tj ET", false);
    EXPECT_EQ(Pages(two.Build()), (std::vector<std::string>{"first\r\nsecond"}));

    // /Contents referring to an array object, and a page without contents.
    PdfBuilder arr;
    arr.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>").Obj(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    // Page 3 reaches its stream in two steps, through array object 7. Page 4 still gets an entry,
    // an empty one, so that list positions keep matching page numbers.
    arr.Obj(3, "<< /Type /Page /Contents 7 0 R >>").Obj(4, "<< /Type /Page >>").Obj(7, "[5 0 R]");
    arr.Stream(5, "", "BT (x) Tj ET");
    EXPECT_EQ(Pages(arr.Build()), (std::vector<std::string>{"x", ""}));

    // Nested page-tree nodes give their pages depth first; resources come from a parent.
    PdfBuilder tree;
    tree.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    tree.Obj(2, "<< /Type /Pages /Kids [10 0 R 3 0 R 11 0 R] /Resources << /Font << /F1 4 0 R >> >> >>");
    tree.Obj(3, "<< /Type /Pages /Parent 2 0 R /Kids [12 0 R 13 0 R] >>");
    tree.Obj(4, "<< /Type /Font /Subtype /Type0 /Encoding /Identity-H >>");
    for (int n = 10; n <= 13; ++n) {
        tree.Obj(n, "<< /Type /Page /Parent " + std::string(n == 12 || n == 13 ? "3" : "2") + " 0 R /Contents " +
                        std::to_string(n + 10) + " 0 R >>");
        // The decimal sum is pasted in as hex digits: n = 10 gives 0041, the letter A, and 11 to
        // 13 give B, C and D. The kids order 10, 3 (12, 13), 11 thus reads A, C, D, B. The
        // two-byte codes need F1, which is declared only on the top node, so pages 12 and 13 must
        // look two levels up.
        tree.Stream(n + 10, "", "BT /F1 9 Tf <00" + std::to_string(31 + n) + "> Tj ET");
    }
    EXPECT_EQ(Pages(tree.Build()), (std::vector<std::string>{"A", "C", "D", "B"}));

    // Without a usable root, page objects in file order.
    PdfBuilder noRoot;
    // The objects are added as 5 and then 3 while the expected texts are three, five, so the order
    // of the Obj calls does not decide the result. The root named in Build, object 99, does not
    // exist.
    noRoot.Obj(5, "<< /Type /Page /Contents 7 0 R >>").Obj(3, "<< /Type /Page /Contents 6 0 R >>");
    noRoot.Stream(6, "", "BT (three) Tj ET").Stream(7, "", "BT (five) Tj ET");
    EXPECT_EQ(Pages(noRoot.Build("/Root 99 0 R")), (std::vector<std::string>{"three", "five"}));
    // A root whose page tree gives no page stops there.
    PdfBuilder emptyTree;
    // Here /Kids refers to an array object, which yields no page, although /Contents may do the
    // same. Page object 3 exists, so an empty result also shows that a root with a page tree rules
    // out the search through all page objects.
    emptyTree.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>").Obj(2, "<< /Type /Pages /Kids 4 0 R >>");
    emptyTree.Obj(4, "[3 0 R]").Obj(3, "<< /Type /Page >>");
    EXPECT_TRUE(Pages(emptyTree.Build()).empty());

    EXPECT_TRUE(Pages("").empty());
    EXPECT_TRUE(Pages("no pdf at all").empty());
}

TEST(PdfPageTextTest, HostileStructuresStayBounded) {
    const auto start = std::chrono::steady_clock::now();
    // Page-tree nodes that are their own kids and each other's parents.
    PdfBuilder cycle;
    cycle.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    // The walk enters 2, then 3, where the kids 2 and 3 are already open and only page 5 counts,
    // giving "". Back in 2 it passes over 2 itself and takes page 4, giving x. The parent links
    // form a loop as well, so the search for inherited resources has to end by itself.
    cycle.Obj(2, "<< /Type /Pages /Kids [3 0 R 2 0 R 4 0 R] /Parent 3 0 R >>");
    cycle.Obj(3, "<< /Type /Pages /Kids [2 0 R 3 0 R 5 0 R] /Parent 2 0 R >>");
    cycle.Obj(4, "<< /Type /Page /Parent 3 0 R /Contents 6 0 R >>").Obj(5, "<< /Type /Page /Parent 4 0 R >>");
    cycle.Stream(6, "", "BT (x) Tj ET");
    EXPECT_EQ(Pages(cycle.Build()), (std::vector<std::string>{"", "x"}));

    // A deep chain of nodes, each with one more level below.
    PdfBuilder deep;
    deep.Obj(1, "<< /Type /Catalog /Pages 10 0 R >>");
    for (int n = 10; n < 5000; ++n)
        deep.Obj(n, "<< /Type /Pages /Kids [" + std::to_string(n + 1) + " 0 R] /Parent " + std::to_string(n + 1) + " 0 R >>");
    deep.Obj(5000, "<< /Type /Page /Parent 5000 0 R >>");
    EXPECT_TRUE(Pages(deep.Build()).empty());  // deeper than the walk goes

    // A ToUnicode range over every 4-byte code, and a page shown many times over.
    const std::string bigRange = CMap("1 beginbfrange\n<00000000> <FFFFFFFF> <0041>\nendbfrange");
    PdfBuilder wide;
    wide.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    // The same page listed 2000 times gives 2000 texts, unlike a tree node met again inside
    // itself. The font's range covers 2^32 codes, so writing it out entry by entry would not
    // finish within the time limit below. Code 00000001 is one past the range start and maps to
    // 0041 + 1, the letter B.
    for (int k = 0; k < 2000; ++k) kids += "3 0 R ";
    wide.Obj(2, "<< /Type /Pages /Kids [" + kids + "] >>");
    wide.Obj(3, "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>");
    wide.Obj(4, "<< /Type /Font /ToUnicode 6 0 R >>");
    wide.Stream(5, "", "BT /F1 9 Tf <00000001> Tj ET", true).Stream(6, "", bigRange, true);
    auto pages = Pages(wide.Build());
    ASSERT_EQ(pages.size(), 2000u);
    EXPECT_EQ(pages[0], "B");
    // The clock started before the first document, so the limit covers all three, including
    // building them.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST(PdfPageTextTest, EncryptedFilesGiveEmptyPages) {
    PdfBuilder b;
    b.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>").Obj(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    b.Obj(3, "<< /Type /Page /Contents 5 0 R >>").Obj(4, "<< /Type /Page >>");
    // Read without decryption, these bytes would come out as WinAnsi characters. The expected
    // empty text shows that the content is left alone, while both pages are still counted.
    b.Stream(5, "", "BT (\\223\\001\\377) Tj ET");
    b.Obj(6, "<< /Filter /Standard /V 2 /R 3 >>");
    EXPECT_EQ(Pages(b.Build("/Root 1 0 R /Encrypt 6 0 R")), (std::vector<std::string>{"", ""}));
}

}  // namespace
