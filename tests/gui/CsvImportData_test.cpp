// The CSV data import (row n to item n, read by the csv tag) and the CSV settings dialog,
// with the prompts answering and the deferring timers flushed.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

#include "BatchList.h"
#include "BatchMethod.h"
#include "BatchMethodRegistry.h"
#include "CSVImportDataU.h"
#include "CSVSettingsU.h"
#include "DeferTimer.h"
#include "GuiTestUtil.h"
#include "JsonUtil.h"
#include "MainU.h"
#include "QtText.h"

using namespace morv;
using morvtest::ReadFile;
using morvtest::TGuiSandbox;
using morvtest::WriteFile;

namespace {

// The items are made with new and handed to the list, and the destructor empties the list again.
// Their paths name no real files, as the tests work on names and CSV values alone. Names count
// from 1, so List[0] is item1.jpg.
struct TItems {
    TBatchList List;
    explicit TItems(int n) {
        for (int i = 1; i <= n; ++i) List.Add(new TRenInfo("/p/item" + std::to_string(i) + ".jpg", true));
    }
    ~TItems() { List.Clear(); }
};

// The new names a New Name pattern gives the items.
std::vector<std::string> NewNames(TBatchList& list, const std::string& pattern) {
    // Each item's new name and path are first set back to its present ones, so the result of an
    // earlier pattern cannot leak in. The returned names keep the extension: a pattern that yields
    // "b" gives "b.jpg".
    auto m = CreateBatchMethod("newname");
    m->LoadFromJSON(TJSON{{"mask", pattern}});
    for (TRenInfo* it : list.Items()) {
        it->NewName.assign(it->Name()).append(it->Extension());
        it->SetNewPath(it->Path());
    }
    m->Apply(list, true);
    std::vector<std::string> out;
    for (TRenInfo* it : list.Items()) out.push_back(it->NewName);
    return out;
}

// Setting the name merely starts the timer, which the check confirms; the file is read when the
// timers are flushed. Separator, header and encoding set before this call are already in place for
// the first read.
void Open(TfrmCSVImportData& d, const std::string& file) {
    d.edtFilename->setText(ToQ(file));
    EXPECT_TRUE(d.LoadFileTimer->isActive());
    FlushDeferTimers();
}

// The configuration is read from disk, not from memory, so this shows what was really stored. It
// has to follow the closing of the dialog, since parsing a missing or empty file throws.
TJSON SavedConfig(const TGuiSandbox& box) { return TJSON::parse(ReadFile(box.ConfigFile())); }

}  // namespace

TEST(CsvImportData, RowsGoToItemsInOrderAndFeedTheCsvTag) {
    TGuiSandbox box;
    const std::string file = box.Dir / "data.csv";
    WriteFile(file, "a;b\r\nc;d\r\n");
    TItems items(3);
    // There are three items and two rows. The third item has values from before, and no row for it
    // must mean that they stay, not that they are cleared.
    items.List[2]->SetCsvValues({"old", "kept"});
    {
        TfrmCSVImportData d(nullptr);
        d.Items = items.List.Items();
        d.edtColumnSeparator->setText(QStringLiteral(";"));
        Open(d, file);
        // The line end after the last row does not open a third, empty row.
        EXPECT_EQ(d.lstCSV->model()->rowCount(), 2);
        // Without a header line the columns are captioned by number from 1, so section 1 reads
        // "2", the number used in the csv tag.
        EXPECT_EQ(d.lstCSV->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("2"));
        // This must hold before the click, because click() on a disabled button does nothing and
        // the import would silently not happen.
        ASSERT_TRUE(d.btnOK->isEnabled());
        d.btnOK->click();
        EXPECT_EQ(d.result(), mrOK);
    }
    // The tag's column counts from 1, so 2 picks "b" from the row "a;b". The third item gives
    // "kept", the second of its old values.
    EXPECT_EQ(NewNames(items.List, "<Csv:2>"), (std::vector<std::string>{"b.jpg", "d.jpg", "kept.jpg"}));
    const TJSON cfg = SavedConfig(box);
    EXPECT_EQ(cfg["csvimport.separator"], ";");
    EXPECT_EQ(cfg["csvimport.encoding"], 0);
}

TEST(CsvImportData, HeaderCaptionsEncodingsAndTimers) {
    TGuiSandbox box;
    const std::string file = box.Dir / "h.csv";
    // UTF-16 little-endian with its mark.
    std::string bytes = "\xFF\xFE";
    // Each of these ASCII characters becomes two bytes with the low byte first, so a zero byte
    // follows it.
    for (char c : std::string("Name,Date\nx,1\n")) bytes += std::string(1, c) + '\0';
    WriteFile(file, bytes);
    TfrmCSVImportData d(nullptr);
    d.edtColumnSeparator->setText(QStringLiteral(","));
    d.chkFirstLineHeader->setChecked(true);
    d.cbEncoding->setCurrentIndex(1);
    Open(d, file);
    // The model pointer is held across the later re-parse, so the dialog has to refill this model
    // and not put a new one in its place.
    QAbstractItemModel* m = d.lstCSV->model();
    // With the header option the first line supplies the captions, after the column number, and no
    // longer counts as a row: two lines give one row.
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("1: Name"));
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("2: Date"));
    ASSERT_EQ(m->rowCount(), 1);
    EXPECT_EQ(m->index(0, 0).data().toString(), QStringLiteral("x"));
    // The separator re-parses only when its timer fires.
    d.edtColumnSeparator->setText(QStringLiteral(";"));
    EXPECT_TRUE(d.ParseFileTimer->isActive());
    // Until the flush the old split is still shown. Afterwards no line holds a ";", so "Name,Date"
    // becomes one column.
    EXPECT_EQ(m->columnCount(), 2);
    FlushDeferTimers();
    EXPECT_EQ(m->columnCount(), 1);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("1: Name,Date"));
}

TEST(CsvImportData, BadFilesGiveAStatusAndNoImport) {
    TGuiSandbox box;
    TfrmCSVImportData d(nullptr);
    Open(d, box.Dir / "missing.csv");
    EXPECT_FALSE(d.btnOK->isEnabled());
    EXPECT_EQ(d.lstCSV->model()->rowCount(), 0);
    EXPECT_NE(FromQ(d.lblStatus->text()).find("File not found"), std::string::npos);

    const std::string bad = box.Dir / "bad.csv";
    // The length is given because the text has a zero byte inside: 8 bytes for the first line and
    // 7 for the second. Without it the string would end at that zero.
    WriteFile(bad, std::string("ok;caf\xE9\nnul;\0x\n", 15));
    Open(d, bad);
    EXPECT_TRUE(d.btnOK->isEnabled());
    // The lone byte E9 is no valid UTF-8 and is shown as the replacement character U+FFFD. That is
    // a warning in the status, not an error: the import stays possible.
    EXPECT_EQ(d.lstCSV->model()->index(0, 1).data().toString(), QString::fromUtf8("caf\xEF\xBF\xBD"));
    EXPECT_NE(FromQ(d.lblStatus->text()).find("not valid in the chosen encoding"), std::string::npos);
    // Read as ANSI the same bytes are good text.
    d.cbEncoding->setCurrentIndex(2);
    FlushDeferTimers();
    EXPECT_EQ(d.lstCSV->model()->index(0, 1).data().toString(), QString::fromUtf8("caf\xC3\xA9"));

    Open(d, box.Dir.path());  // a folder is no file
    EXPECT_FALSE(d.btnOK->isEnabled());
    // The failures above are told in the status label; none of them may open a message.
    EXPECT_TRUE(box.Prompts.Unexpected.empty());
}

TEST(CsvImportData, TooManyColumnsShowsTheErrorAndKeepsTheRowsBefore) {
    TGuiSandbox box;
    const std::string file = box.Dir / "wide.csv";
    std::string wide = "f";
    // One "f" and 2048 times ";f" make 2049 columns, one more than allowed.
    for (int i = 1; i < 2049; ++i) wide += ";f";
    WriteFile(file, "a;b\n" + wide + "\n");
    TfrmCSVImportData d(nullptr);
    // The answer is prepared before the file is opened, since the message appears while Open
    // flushes the timers.
    box.Prompts.AnswerMessage(mrOK);
    Open(d, file);
    ASSERT_EQ(box.Prompts.Texts("message").size(), 1u);
    EXPECT_EQ(box.Prompts.Texts("message")[0], "Error\r\rToo many columns: 2049. Maximum is 2048");
    // Reading stops at the wide row, but "a;b" before it is kept and can still be imported.
    EXPECT_EQ(d.lstCSV->model()->rowCount(), 1);
    EXPECT_TRUE(d.btnOK->isEnabled());
}

TEST(CsvImportData, CancelStoresTheChoicesButNoValues) {
    TGuiSandbox box;
    const std::string file = box.Dir / "c.csv";
    WriteFile(file, "a,b\n");
    TItems items(1);
    {
        TfrmCSVImportData d(nullptr);
        d.Items = items.List.Items();
        d.edtColumnSeparator->setText(QStringLiteral(","));
        d.chkFirstLineHeader->setChecked(true);
        d.cbEncoding->setCurrentIndex(3);
        Open(d, file);
        d.btnCancel->click();
        EXPECT_EQ(d.result(), mrCancel);
    }
    // Null means that the item was given no values at all, which differs from an empty list of
    // values.
    EXPECT_EQ(items.List[0]->CsvValues(), nullptr);
    const TJSON cfg = SavedConfig(box);
    EXPECT_EQ(cfg["csvimport.separator"], ",");
    EXPECT_EQ(cfg["csvimport.header"], true);
    EXPECT_EQ(cfg["csvimport.encoding"], 3);
    // The next dialog starts from them.
    TfrmCSVImportData again(nullptr);
    EXPECT_EQ(again.edtColumnSeparator->text(), QStringLiteral(","));
    EXPECT_TRUE(again.chkFirstLineHeader->isChecked());
    EXPECT_EQ(again.cbEncoding->currentIndex(), 3);
}

TEST(CsvImportData, MainWindowImportsIntoItsItems) {
    TGuiSandbox box;
    // The configuration must be written and loaded before the window is constructed below.
    box.WriteChosenConfig();
    Config().Load();
    const std::string folder = box.Dir / "items";
    std::filesystem::create_directories(folder);
    for (const char* f : {"a.txt", "b.txt"}) WriteFile(folder + "/" + f, "x");
    const std::string file = box.Dir / "d.csv";
    WriteFile(file, "one;1\ntwo;2\n");
    TMorvMain w;
    w.AddItems({folder + "/a.txt", folder + "/b.txt"}, 0);
    ASSERT_EQ(w.CurrentItems->Count(), 2);
    // The handler is set before the menu action is triggered, because the modal dialog opens
    // inside that trigger. The cast relies on the CSV import dialog being the one that opens.
    box.Prompts.AnswerModal([&](QDialog& dialog) {
        auto& d = static_cast<TfrmCSVImportData&>(dialog);
        EXPECT_EQ(d.Items.size(), 2u);
        Open(d, file);
        // The click gives the dialog its result, so the handler returns mrNone instead of a result
        // of its own.
        d.btnOK->click();
        return mrNone;
    });
    w.findChild<QAction*>(QStringLiteral("mniImportCsvData"))->trigger();
    EXPECT_TRUE(box.Prompts.Unexpected.empty()) << (box.Prompts.Unexpected.empty() ? "" : box.Prompts.Unexpected[0]);
    // Items count from 0 and CSV columns from 1: item 1 with column 1 is the second row's "two",
    // item 0 with column 2 the first row's "1".
    EXPECT_EQ(w.CurrentItems->GetItem(1)->GetCsvValue(1), "two");
    EXPECT_EQ(w.CurrentItems->GetItem(0)->GetCsvValue(2), "1");
}

TEST(CsvSettings, AccessorsAndEveryCloseStores) {
    TGuiSandbox box;
    {
        TfrmCSVSettings d(nullptr);
        // With nothing stored, these are the dialog's defaults.
        EXPECT_EQ(d.GetDelimiter(), ";");
        EXPECT_EQ(d.GetQuote(), "\"");
        EXPECT_TRUE(d.GetHeader());
        d.edtDelimiter->clear();
        d.edtQuote->clear();
        d.cbEncoding->setCurrentIndex(1);
        d.chkQuoteAll->setChecked(true);
        // An empty delimiter falls back to ";", since columns need one, while an empty quote is a
        // valid choice and stays empty.
        EXPECT_EQ(d.GetDelimiter(), ";");
        EXPECT_EQ(d.GetQuote(), "");
        EXPECT_EQ(d.GetEncoding(), TFileEncoding::feUtf16LE);
        d.btnCancel->click();
    }
    const TJSON cfg = SavedConfig(box);
    // The raw text of the field is stored, not the fallback that GetDelimiter gives.
    EXPECT_EQ(cfg["csvsettings.separator"], "");
    EXPECT_EQ(cfg["csvsettings.quote"], "");
    EXPECT_EQ(cfg["csvsettings.encoding"], 1);
    EXPECT_EQ(cfg["csvsettings.quoteall"], true);
    TfrmCSVSettings again(nullptr);
    EXPECT_EQ(again.cbEncoding->currentIndex(), 1);
    EXPECT_TRUE(again.GetQuoteAll());
    again.edtDelimiter->setText(QStringLiteral(","));
    again.btnOK->click();
    EXPECT_EQ(again.result(), mrOK);
    EXPECT_EQ(SavedConfig(box)["csvsettings.separator"], ",");
}
