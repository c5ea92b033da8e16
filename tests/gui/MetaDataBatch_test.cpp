// The metadata batch writer: rows and fields from the real ExifTool, the preview statuses,
// copies and case changes, the write with its read-back and counts, and the window.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <memory>

#include "ExifToolUtil.h"
#include "GuiTestUtil.h"
#include "MetaDataBatch.h"
#include "InsertTagWndU.h"
#include "MetaDataBatchFormU.h"
#include "ProcessUtil.h"
#include "Utf8.h"

using namespace morv;
using morvtest::TGuiSandbox;

namespace {

// Real JPEGs (ImageMagick, the Artist written by ExifTool) in the sandbox, items for them.
class MetaDataBatchTest : public ::testing::Test {
protected:
    // Reset before and again after each test, so that nothing TExifToolUtil keeps statically
    // passes from one test to another.
    void SetUp() override { TExifToolUtil::ResetCapabilities(); }
    void TearDown() override {
        // The list holds raw pointers into owned, so it is emptied first and never points at freed
        // items.
        list.clear();
        owned.clear();
        TExifToolUtil::ResetCapabilities();
    }
    // An empty artist skips the ExifTool call, which leaves a JPEG without the tag. The "jpg:"
    // prefix fixes the output format for ImageMagick. The item is added last, after the file has
    // its final content.
    TRenInfo* Jpeg(const std::string& name, const std::string& artist) {
        const std::string path = box.Dir / name;
        EXPECT_TRUE(morvtest::RunQuiet({"convert", "-size", "8x6", "xc:blue", "jpg:" + path}));
        if (!artist.empty()) {
            EXPECT_TRUE(morvtest::RunQuiet({"exiftool", "-q", "-overwrite_original", "-Artist=" + artist, path}));
        }
        return Add(path);
    }
    // Each item lives in its own heap block, so the returned pointer stays valid when owned grows
    // and moves its unique_ptrs.
    TRenInfo* Add(const std::string& path) {
        owned.push_back(std::make_unique<TRenInfo>(path, true));
        owned.back()->ReadFileInfo();
        list.push_back(owned.back().get());
        return owned.back().get();
    }
    // ExifTool's own reading of the file's Artist.
    std::string ArtistOf(const std::string& path) {
        // The output file is overwritten by each call. With -s3 ExifTool prints the bare value
        // without a tag name, so just the line end has to come off. The path stands in single
        // quotes for the shell and must not contain one.
        const std::string out = box.Dir / "artist.out";
        const std::string cmd = "exiftool -s3 -Artist '" + path + "' > '" + out + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        std::string text = morvtest::ReadFile(out);
        while (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }
    // Declared first and so destroyed last: the items are gone before their sandbox is.
    TGuiSandbox box;
    std::vector<std::unique_ptr<TRenInfo>> owned;
    TRenInfoList list;
};

// The texts come in row order, so one comparison checks both the number of rows and every status.
std::vector<std::string> Statuses(const TMetaDataBatch& b) {
    std::vector<std::string> out;
    for (const TMetaDataItem& r : b.Rows) out.push_back(r.StatusText);
    return out;
}

}  // namespace

TEST_F(MetaDataBatchTest, RowsFieldsAndUnsupportedExtensions) {
    Jpeg("a.jpg", "Ann");
    Jpeg("b.jpg", "");
    morvtest::WriteFile(box.Dir / "n.xyz", "x");
    Add(box.Dir / "n.xyz");
    TRenInfo* unchecked = Jpeg("c.jpg", "Cy");
    // Has to be set before Load, which passes over unchecked items. Of the four items added, a.jpg
    // and b.jpg become rows, n.xyz is reported by its extension and c.jpg leaves no trace.
    unchecked->Checked = false;
    TMetaDataBatch b;
    TExifToolUtil tool;
    b.Load(list, tool);
    ASSERT_EQ(b.Rows.size(), 2u);
    EXPECT_EQ(b.UnsupportedExtensions, std::vector<std::string>{".xyz"});
    EXPECT_EQ(b.UnsupportedText(), "These file extensions are not supported:\n.xyz");
    EXPECT_NE(std::find(b.Fields.begin(), b.Fields.end(), "Artist"), b.Fields.end());
    // FileName is read but not writable: not offered.
    EXPECT_EQ(std::find(b.Fields.begin(), b.Fields.end(), "FileName"), b.Fields.end());
    // The order ignores case. A plain byte comparison would put "Zoom" before "aperture", because
    // capitals have the lower codes.
    EXPECT_TRUE(std::is_sorted(b.Fields.begin(), b.Fields.end(), [](const std::string& x, const std::string& y) {
        return AsciiLowerCase(x) < AsciiLowerCase(y);
    }));
    b.ChooseField("Artist");
    // Choosing a field fills the new value with the original one, so a row nobody edits counts as
    // unchanged. A file without the tag gives an empty original.
    EXPECT_EQ(b.Rows[0].OriginalValue, "Ann");
    EXPECT_EQ(b.Rows[0].NewValue, "Ann");
    EXPECT_EQ(b.Rows[1].OriginalValue, "");
}

TEST_F(MetaDataBatchTest, PreviewCopiesAndCase) {
    Jpeg("a.jpg", "Ann");
    Jpeg("b.jpg", "Bo");
    Jpeg("c.jpg", "Cy");
    TMetaDataBatch b;
    TExifToolUtil tool;
    b.Load(list, tool);
    b.ChooseField("Artist");
    // The three rows cover three outcomes: a pattern that resolves to the base name of a.jpg, an
    // emptied value that would blank the field, and "Cy" left equal to its original.
    b.Rows[0].NewValue = "<Name>";
    b.Rows[1].NewValue = "";
    b.Preview();
    EXPECT_EQ(Statuses(b), (std::vector<std::string>{"New value: a", "New value: [Blank]", "New value: [No change]"}));
    EXPECT_EQ(b.Rows[0].StatusColor, TMetaStatusColor::mscDefault);
    EXPECT_EQ(b.Rows[1].StatusColor, TMetaStatusColor::mscWarning);
    EXPECT_EQ(b.Rows[2].StatusColor, TMetaStatusColor::mscUnchanged);
    EXPECT_EQ(b.Rows[0].NewValue, "<Name>");  // the pattern is kept
    // The tag is left unclosed. Just the start of the status is compared, so the wording of the
    // error may change, but its colour may not.
    b.Rows[2].NewValue = "<Name";
    b.Preview();
    EXPECT_EQ(b.Rows[2].StatusText.rfind("New value: [", 0), 0u) << b.Rows[2].StatusText;
    EXPECT_EQ(b.Rows[2].StatusColor, TMetaStatusColor::mscError);

    // Copy to all above from the first row changes nothing; below from the first, all.
    b.Rows[0].NewValue = "Zed";
    // The first argument is the source row, the other two the first and last target row, both
    // included. From 0 to -1 is an empty range, while 1 to 2 reaches both lower rows.
    b.SetNewValues(0, 0, -1);
    EXPECT_EQ(b.Rows[1].NewValue, "");
    b.SetNewValues(0, 1, 2);
    EXPECT_EQ(b.Rows[2].NewValue, "Zed");
    b.ChangeValueCase(TNewCaseType::upper);
    EXPECT_EQ(b.Rows[1].NewValue, "ZED");
    // Cancelled before the second row: it keeps its status.
    int seen = 0;
    // Here true means cancel. The counter gives 0 == 1, false, for the first row and 1 == 1, true,
    // for the second, which therefore still shows [Blank] although its new value is now "ZED".
    b.Preview([&] { return seen++ == 1; });
    EXPECT_EQ(b.Rows[0].StatusText, "New value: ZED");
    EXPECT_EQ(b.Rows[1].StatusText, "New value: [Blank]");
}

TEST_F(MetaDataBatchTest, WriteReadsBackAndCounts) {
    TRenInfo* a = Jpeg("a.jpg", "Ann");
    TRenInfo* b2 = Jpeg("b.jpg", "Al");
    TRenInfo* same = Jpeg("c.jpg", "Bob");
    // The extension is supported, so the file gets a row like the others and fails later, when the
    // field is written.
    morvtest::WriteFile(box.Dir / "broken.jpg", "not a jpeg at all");
    Add(box.Dir / "broken.jpg");
    const std::string samePath = box.Dir / "c.jpg";
    // Taken before Load and Write, to show afterwards that a row whose value already matches
    // leaves its file untouched.
    struct stat before {};
    ::stat(samePath.c_str(), &before);

    TMetaDataBatch batch;
    TExifToolUtil tool;
    batch.Load(list, tool);
    ASSERT_EQ(batch.Rows.size(), 4u);
    batch.ChooseField("Artist");
    for (TMetaDataItem& r : batch.Rows) r.NewValue = "Bob";
    const TMetaDataBatchCounts counts = batch.Write(tool);
    // The outcomes add up to the rows: 2 written, 1 already "Bob" and 1 failed make 4 processed.
    // The failing row does not keep the others from being written.
    EXPECT_EQ(counts.Processed, 4);
    EXPECT_EQ(counts.Ok, 2);
    EXPECT_EQ(counts.NotChanged, 1);
    EXPECT_EQ(counts.Errors, 1);
    EXPECT_EQ(Statuses(batch), (std::vector<std::string>{"OK", "OK", "No change", "Field write failed"}));
    EXPECT_EQ(ArtistOf(box.Dir / "a.jpg"), "Bob");
    EXPECT_EQ(ArtistOf(box.Dir / "b.jpg"), "Bob");
    // The item in memory must carry the new value too, not just the file. The tag is looked up by
    // its lower-case name.
    EXPECT_EQ(a->ExifToolValue("artist"), "Bob");
    EXPECT_EQ(b2->ExifToolValue("artist"), "Bob");
    (void)same;
    struct stat after {};
    ::stat(samePath.c_str(), &after);
    // Compared down to the nanosecond, since rewriting the file with the same Artist would leave
    // the value equal but move the time.
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(TMetaDataBatch::SummaryText(counts),
              "Batch write completed.\n\n4 items processed.\n2 OK.\n1 not changed.\n1 errors.");
}

TEST_F(MetaDataBatchTest, CancelStopsBeforeTheNextRow) {
    Jpeg("a.jpg", "Ann");
    Jpeg("b.jpg", "Al");
    TMetaDataBatch batch;
    TExifToolUtil tool;
    batch.Load(list, tool);
    batch.ChooseField("Artist");
    // The pattern resolves to "a" and "b", which differ from both stored artists, so without the
    // cancel both files would be written.
    for (TMetaDataItem& r : batch.Rows) r.NewValue = "<Name>";
    int rows = 0;
    // Here true means go on, the opposite of the Preview callback: 0 < 1 lets the first row
    // through, 1 < 1 stops before the second.
    const TMetaDataBatchCounts counts = batch.Write(tool, [&] { return rows++ < 1; });
    EXPECT_EQ(counts.Processed, 1);
    EXPECT_EQ(counts.Ok, 1);
    EXPECT_EQ(ArtistOf(box.Dir / "a.jpg"), "a");
    EXPECT_EQ(ArtistOf(box.Dir / "b.jpg"), "Al");
}

TEST_F(MetaDataBatchTest, WindowWritesAfterConfirmation) {
    Jpeg("a.jpg", "Ann");
    Jpeg("b.jpg", "Al");
    // Queued before the window opens, because the modal call does not return until this handler
    // has closed the window.
    box.Prompts.AnswerModal([](QDialog& d) {
        auto& f = dynamic_cast<TMetaDataBatchForm&>(d);
        EXPECT_FALSE(f.btnStart->isEnabled());
        EXPECT_FALSE(f.lstItems->isVisible());
        const int artist = f.cbMetaDataField->findText("Artist");
        EXPECT_GE(artist, 0);
        f.cbMetaDataField->setCurrentIndex(artist);
        // Qt emits activated for a user's choice and not for an index set in code, so the select
        // handler is called directly.
        f.cbMetaDataFieldSelect();
        EXPECT_TRUE(f.btnStart->isEnabled());
        EXPECT_TRUE(f.lstItems->isVisible());
        EXPECT_EQ(f.lstItems->rowCount(), 2);
        EXPECT_EQ(f.lstItems->item(0, 1)->text(), "Ann");
        // Column 1 holds the original value, 2 the new value and 5 the status.
        f.lstItems->item(0, 2)->setText("Bob");
        f.lstItems->setCurrentCell(0, 2);
        f.CopyValue(0);
        // Calling the timer's handler brings the statuses up to date without waiting for the
        // timer.
        f.UpdateNewValuesTimerTimer();
        EXPECT_EQ(f.lstItems->item(1, 5)->text(), "New value: Bob");
        // The confirmation and the summary are both answered inside this click, so the batch has
        // ended when it returns.
        QTest::mouseClick(f.btnStart, Qt::LeftButton);
        EXPECT_TRUE(f.btnClose->isVisible());
        EXPECT_FALSE(f.btnCancelBatch->isVisible());
        EXPECT_FALSE(f.btnStart->isEnabled());
        QTest::mouseClick(f.btnClose, Qt::LeftButton);
        return mrNone;
    });
    // Answers are queued in the order the questions come up.
    box.Prompts.AnswerMessage(mrYes);  // start changing metadata?
    box.Prompts.AnswerMessage(mrOK);   // the summary
    ShowMetaDataBatchWriter(nullptr, list);
    EXPECT_TRUE(box.Prompts.Unexpected.empty()) << box.Prompts.Unexpected.front();
    const std::vector<std::string> messages = box.Prompts.Texts("message");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "Start changing metadata?\n\nThis action cannot be reverted");
    EXPECT_EQ(messages[1], "Batch write completed.\n\n2 items processed.\n2 OK.\n0 not changed.\n0 errors.");
    EXPECT_EQ(ArtistOf(box.Dir / "b.jpg"), "Bob");
}

TEST_F(MetaDataBatchTest, EmptyAndOversizedListsAreRefused) {
    box.Prompts.AnswerMessage(mrOK);
    ShowMetaDataBatchWriter(nullptr, {});
    // One more than the limit. The size is refused before an item is used, so null pointers are
    // enough.
    TRenInfoList many(10001, nullptr);
    box.Prompts.AnswerMessage(mrOK);
    ShowMetaDataBatchWriter(nullptr, many);
    EXPECT_EQ(box.Prompts.Texts("message"),
              (std::vector<std::string>{"List is empty", "This functionality has a maximum capacity of 10000 items"}));
    EXPECT_TRUE(box.Prompts.Unexpected.empty());
}

// The edit button opens the text-field value editor on the row's new value.
TEST_F(MetaDataBatchTest, EditButtonUsesTheValueEditor) {
    Jpeg("a.jpg", "Ann");
    box.Prompts.AnswerModal([this](QDialog& d) {
        auto& f = dynamic_cast<TMetaDataBatchForm&>(d);
        f.cbMetaDataField->setCurrentIndex(f.cbMetaDataField->findText("Artist"));
        f.cbMetaDataFieldSelect();
        // Queued from inside the outer handler, because the editor opens during
        // lstItemsButtonClick, which waits for it to close.
        box.Prompts.AnswerModal([](QDialog& editor) {
            auto& wnd = dynamic_cast<TInsertTagWnd&>(editor);
            EXPECT_EQ(wnd.edtPattern->text(), "Ann");
            EXPECT_FALSE(wnd.rbNumericValue->isVisible());
            wnd.edtPattern->setText("<Name>_x");
            QTest::mouseClick(wnd.btnOK, Qt::LeftButton);
            return mrNone;
        });
        // The column comes first, then the row. The batch keeps the pattern as typed, and the
        // status shows it resolved: "<Name>_x" for a.jpg becomes "a_x".
        f.lstItemsButtonClick(3, 0);
        EXPECT_EQ(f.Batch.Rows[0].NewValue, "<Name>_x");
        f.UpdateNewValuesTimerTimer();
        EXPECT_EQ(f.lstItems->item(0, 5)->text(), "New value: a_x");
        // Leaves without starting the write, so no confirmation has to be queued.
        d.reject();
        return mrNone;
    });
    ShowMetaDataBatchWriter(nullptr, list);
    EXPECT_TRUE(box.Prompts.Unexpected.empty()) << box.Prompts.Unexpected.front();
}
