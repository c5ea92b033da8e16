// End-to-end runs of morvc over documents: values of PDF, Office, OpenDocument and
// EPUB files name the files, and scripts read the page texts of PDF files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConsoleTestUtil.h"
#include "PdfBuilder.h"
#include "ZipBuilder.h"

using namespace morvtest;
using Lines = std::vector<std::string>;

namespace {

// These tests build one small file per document format and check the names morvc gives them. The
// fixture fills the folder with five files; a test then writes a method list, runs morvc over the
// folder and compares its result lines exactly, order included. Four files carry readable values,
// and the fifth shows what remains of a pattern when there are none.
class DocumentsE2E : public TConsoleTest {
protected:
    void SetUp() override {
        In = Path("in");
        // Two pages, so the page count is 2. The Td on the second page moves down a line, which
        // splits its text into two lines.
        WriteFile(In + "/report.pdf",
                  SimplePdf({"BT /F1 12 Tf (First page) Tj ET", "BT /F1 12 Tf (Second) Tj 0 -14 Td (page) Tj ET"},
                            "/Title (Quarterly) /Author (Ann)"));
        WriteFile(In + "/letter.docx",
                  BuildZip({{"docProps/core.xml",
                             "<cp:coreProperties xmlns:cp=\"c\" xmlns:dc=\"d\"><dc:title>Letter</dc:title>"
                             "<dc:creator>Jane</dc:creator></cp:coreProperties>"},
                            {"docProps/app.xml", "<Properties><Pages>5</Pages></Properties>"}}));
        WriteFile(In + "/minutes.odt",
                  BuildZip({{"meta.xml", "<office:document-meta xmlns:office=\"o\" xmlns:dc=\"d\" xmlns:meta=\"m\">"
                                         "<office:meta><dc:title>Minutes</dc:title><meta:document-statistic "
                                         "meta:page-count=\"3\"/></office:meta></office:document-meta>"}}));
        WriteFile(In + "/book.epub",
                  BuildZip({{"OEBPS/content.opf", "<package><metadata xmlns:dc=\"d\"><dc:title>Book</dc:title>"
                                                  "<dc:creator>Bo</dc:creator></metadata></package>"}}));
        // Its tags come out empty, while the result is still OK.
        WriteFile(In + "/broken.docx", "not an archive");
        List = Path("list.morv");
    }
    // The list must be written before the run, which reads it through -e.
    TMorvcResult RunNewName(const std::string& mask) {
        WriteMethodList(List, {NewNameMethod(mask)});
        return Run({"-v", "-e", List, "-p", In});
    }
    std::string Res(const std::string& from, const std::string& to) const {
        return "Result: OK, \"" + In + "/" + from + "\" -> \"" + In + "/" + to + "\"";
    }
    std::string In;
    std::string List;
};

TEST_F(DocumentsE2E, DocumentValuesNameTheFiles) {
    // A file fills only the tags it has values for: the PDF has an author, the DOCX and the EPUB a
    // creator, so putting both tags side by side yields one name.
    TMorvcResult r = RunNewName("<Title> by <Author><Creator>, <Pages>p");
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    EXPECT_EQ(r.ResultLines(), (Lines{Res("book.epub", "Book by Bo, p.epub"),
                                      Res("broken.docx", " by , p.docx"),
                                      Res("letter.docx", "Letter by Jane, 5p.docx"),
                                      Res("minutes.odt", "Minutes by , 3p.odt"),
                                      Res("report.pdf", "Quarterly by Ann, 2p.pdf")}));
}

TEST_F(DocumentsE2E, ScriptsReadThePageTexts) {
    // Page 2 reads "Second", CR LF, "page", so the replacement gives "Second+page". Page 0 stands
    // for the whole text: 10 and 12 characters plus 2 more, as one CR LF between the pages would
    // add, make 24.
    const std::string script = "var f = item.filename; return app.readFilePdf(f, 2).replace(/\\r\\n/g, '+')"
                               " + '_' + app.readFilePdf(f, 0).length;";
    WriteMethodList(List, {ordered_json{{"methodname", "script"}, {"active", true}, {"script", script},
                                        {"prescript", ""}, {"applyto", "name"}}});
    TMorvcResult r = Run({"-v", "-e", List, "-p", In, "-msk", "*.pdf"});
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    EXPECT_EQ(r.ResultLines(), (Lines{Res("report.pdf", "Second+page_24.pdf")}));
}

}  // namespace
