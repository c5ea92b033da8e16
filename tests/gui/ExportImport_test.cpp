// The export dialog, the CSV import of new names and their main-window commands.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QValidator>
#include <QToolButton>
#include <QAction>
#include <QMenu>
#include <QTreeView>

#include "BatchList.h"
#include "BatchMethod.h"
#include "BatchMethod_List.h"
#include "CSVImportU.h"
#include "DeferTimer.h"
#include "ExportU.h"
#include "GuiTestUtil.h"
#include "MainU.h"
#include "MethodList.h"
#include "RenInfo.h"
#include "WindowRun.h"
#include "column.h"

using namespace morv;
using namespace morvtest;

namespace {

// Drives the real export and import dialogs through their widgets and checks what comes out: files
// on disk, saved settings, and the main window's list. Where a dialog runs modally, the test first
// queues a lambda with AnswerModal, plus answers for the save-file and message boxes; the lambda
// then works the dialog while ShowModal or the window command is waiting. So answers must be
// queued before the call that opens the dialog. TGuiSandbox comes first in the tests that touch
// settings or widgets, and OwnedList supplies rows for an export without needing the files to
// exist.
struct OwnedList {
    TBatchList list;
    // Runs before the list member itself is destroyed, so tests need no cleanup of the items made
    // with new in Add.
    ~OwnedList() { list.Clear(); }
    void Add(const std::string& path, bool checked = true) {
        auto* item = new TRenInfo(path, true);
        list.Add(item);
        // Set after the item is in the list, so the caller's choice stands whatever Add does to
        // the item.
        item->Checked = checked;
        item->SetErrorCode(0);  // not run yet
    }
};

bool OkEnabled(TfrmExport& d) { return d.btnOK->isEnabled(); }

}  // namespace

TEST(ExportDialog, FirstUseDefaultsAndTheOkRules) {
    TGuiSandbox box;
    TfrmExport d(nullptr);
    // isVisible is false for a child of a hidden window, so without this the visibility checks
    // below would prove nothing.
    d.show();
    EXPECT_TRUE(d.rbFormatCsv->isChecked());
    EXPECT_EQ(d.edtCsvColumnSeparator->text(), ";");
    EXPECT_TRUE(d.chkCsvHeader->isChecked());
    EXPECT_EQ(d.edtCsvQuote->text(), "\"");
    EXPECT_EQ(d.cbCsvEncoding->currentText(), "utf-8");
    EXPECT_TRUE(d.rbColumnsActive->isChecked());
    EXPECT_FALSE(d.lstCustomFields->isVisible());
    ASSERT_EQ(d.lstCustomFields->count(), 12);  // the file columns without Index, and Metadata
    EXPECT_EQ(d.lstCustomFields->item(11)->text(), "Metadata");
    for (int i = 0; i < d.lstCustomFields->count(); ++i)
        EXPECT_EQ(d.lstCustomFields->item(i)->checkState(), Qt::Checked);
    // The defaults are otherwise complete; the empty file name alone keeps OK off.
    EXPECT_FALSE(OkEnabled(d));
    d.edtFilename->setText("/tmp/x.csv");
    EXPECT_TRUE(OkEnabled(d));
    // Custom with no field checked exports nothing: OK is off, whatever the format but text.
    d.rbColumnsCustom->setChecked(true);
    EXPECT_TRUE(d.lstCustomFields->isVisible());
    d.miCustomFieldsSelectNoneClick();
    EXPECT_FALSE(OkEnabled(d));
    // Text takes its field from its own combo box, so an empty custom selection no longer blocks
    // OK and the fields panel is hidden. Going back to JSON brings the rule back.
    d.rbFormatTxt->setChecked(true);
    EXPECT_TRUE(OkEnabled(d));
    EXPECT_FALSE(d.pnlFields->isVisible());
    d.rbFormatJson->setChecked(true);
    EXPECT_FALSE(OkEnabled(d));
    d.lstCustomFields->item(0)->setCheckState(Qt::Checked);
    EXPECT_TRUE(OkEnabled(d));
    // Separator and quote take one ASCII character.
    d.edtCsvColumnSeparator->clear();
    // Two UTF-8 bytes but one QString character, so its length fits and the refusal must come from
    // the ASCII rule. validate takes both arguments by non-const reference, hence the variables.
    QString wide = QString::fromUtf8("\xC3\xA9");
    int pos = 0;
    EXPECT_EQ(d.edtCsvColumnSeparator->validator()->validate(wide, pos), QValidator::Invalid);
    EXPECT_EQ(d.edtCsvQuote->validator()->validate(wide, pos), QValidator::Invalid);
    // Real key events pass through the validator, which setText would bypass. The comma is taken
    // and "|" is refused because the field is full.
    QTest::keyClicks(d.edtCsvColumnSeparator, ",|");
    EXPECT_EQ(d.edtCsvColumnSeparator->text(), ",");
    d.edtJsonIndentation->clear();
    // The letters are refused, "1" and "2" go in, and "3" would make a third digit, so "12" is
    // left.
    QTest::keyClicks(d.edtJsonIndentation, "a12x3");
    EXPECT_EQ(d.edtJsonIndentation->text(), "12");
}

TEST(ExportDialog, OkWritesTheCsvAndRemembersEveryChoice) {
    TGuiSandbox box;
    const std::string e = box.Dir.path() + "/e/";
    OwnedList items;
    for (const char* n : {"a b.txt", "c.txt", "x;y.txt"}) items.Add(e + n);
    // Unchecked, so z.txt must be absent from the exported rows.
    items.Add(e + "z.txt", false);
    TColumnList active;
    // Error is an active column, yet the expected header has just Filename and Path: the export
    // leaves it out.
    for (TColumnType t : {ctFilename, ctPath, ctError}) active.Add(TColumn::CreateWithType(t, ""));
    const std::string out = box.Dir.path() + "/list.csv";
    {
        TfrmExport d(nullptr);
        d.ActiveColumns = &active;
        d.Items = &items.list;
        box.Prompts.AnswerModal([&](QDialog&) {
            // Opens the save-file prompt, which is answered with the path queued below before
            // ShowModal starts.
            d.btnFilename->click();
            d.lstCustomFields->item(1)->setCheckState(Qt::Unchecked);  // remembered, not used
            d.btnOK->click();
            // mrNone leaves the result to the dialog, so the mrOK seen by ShowModal comes from the
            // OK button.
            return mrNone;
        });
        box.Prompts.AnswerSaveFile(out);
        EXPECT_EQ(Prompts().ShowModal(d), mrOK);
    }
    // A blank or the separator inside a value brings quotes, so "a b.txt" and "x;y.txt" have them
    // and c.txt does not. Path is still written although its box was unchecked, because the active
    // columns were chosen.
    EXPECT_EQ(ReadFile(out), "Filename;Path\r\n\"a b.txt\";" + e + "\r\nc.txt;" + e + "\r\n\"x;y.txt\";" + e + "\r\n");
    EXPECT_TRUE(box.Prompts.Unexpected.empty());
    // Wipes the values in memory first, so the checks below can pass only on what was really
    // stored.
    Config().RestoreDefaults();
    Config().Load();
    EXPECT_EQ(Config().ExportFormat, "csv");
    EXPECT_EQ(Config().ExportFields, "active");
    EXPECT_EQ(Config().ExportCsvEncoding, "utf-8");  // the entry's own name
    // All the names are stored in list order, including the unchecked Path.
    EXPECT_EQ(Config().ExportFieldsNames,
              "Filename;Path;New Path;Error;Extension;Created Date;New Created Date;Modified Date;New Modified "
              "Date;Size;Metadata");
    // The next dialog starts with that field unchecked.
    TfrmExport again(nullptr);
    EXPECT_EQ(again.lstCustomFields->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(again.lstCustomFields->item(0)->checkState(), Qt::Checked);
}

TEST(ExportDialog, FieldNamesKeepSemicolonsAndQuotes) {
    const std::vector<std::string> names{"Plain", "a;b", "it's", ""};
    // A semicolon or a quote makes a name quoted, with inner quotes doubled: it's becomes 'it''s'.
    // The empty last name adds nothing after its separator, so the text ends in ";" and the split
    // must still return four names.
    EXPECT_EQ(TfrmExport::JoinFieldNames(names), "Plain;'a;b';'it''s';");
    EXPECT_EQ(TfrmExport::SplitFieldNames(TfrmExport::JoinFieldNames(names)), names);
}

TEST(ExportDialog, UnwritablePathIsNamedAndTheDialogStaysOpen) {
    TGuiSandbox box;
    OwnedList items;
    items.Add(box.Dir.path() + "/a.txt");
    TColumnList active = TColumnList::CreateDefaultColumns();
    // The folder is not created, so the file cannot be opened for writing.
    const std::string target = box.Dir.path() + "/missing/folder/out.json";
    TfrmExport d(nullptr);
    d.ActiveColumns = &active;
    d.Items = &items.list;
    box.Prompts.AnswerModal([&](QDialog&) {
        d.rbFormatJson->setChecked(true);
        d.edtFilename->setText(QString::fromStdString(target));
        d.btnOK->click();
        EXPECT_TRUE(d.isVisible());
        // Closes the dialog after the failed OK. Had OK accepted it, ShowModal would not give
        // mrCancel.
        return mrCancel;
    });
    box.Prompts.AnswerMessage(mrOK);
    EXPECT_EQ(Prompts().ShowModal(d), mrCancel);
    const auto texts = box.Prompts.Texts("message");
    ASSERT_EQ(texts.size(), 1u);
    // rfind from position 0 is a starts-with test.
    EXPECT_EQ(texts[0].rfind("Error\r\r", 0), 0u);
    EXPECT_NE(texts[0].find(target), std::string::npos);
    EXPECT_EQ(Config().ExportFormat, "json");  // the settings were saved before the write
}

TEST(CsvImportDialog, PreviewChecksFoundRowsAndNamesBadLines) {
    TGuiSandbox box;
    const std::string base = box.Dir.path() + "/photos";
    WriteFile(base + "/a.jpg", "x");
    WriteFile(base + "/c.jpg", "x");
    const std::string csv = box.Dir.path() + "/names.csv";
    // The literal is split after the byte-order mark because the "a" of a.jpg would be read as one
    // more hex digit of \xBF. The four lines are a found file, a missing one whose new name has a
    // folder, one with a byte invalid in UTF-8, and quoted values holding the separator.
    WriteFile(csv, "\xEF\xBB\xBF" "a.jpg;b.jpg\r\nmissing.jpg;/else/m.jpg\r\nbad\xFF.jpg;z.jpg\r\n\"c.jpg\";\"new;name.jpg\"\r\n");
    TfrmCSVImport d(nullptr);
    d.show();
    EXPECT_FALSE(d.btnOK->isEnabled());
    d.edtBaseFolder->setText(QString::fromStdString(base));
    d.edtFilename->setText(QString::fromStdString(csv));
    EXPECT_TRUE(d.LoadFileTimer->isActive());
    // Loading waits for a timer, so the event loop has to run until the rows arrive.
    QTRY_VERIFY_WITH_TIMEOUT(d.Rows().size() == 4u, 2000);
    const auto& rows = d.Rows();
    EXPECT_EQ(rows[0].OriginalName, "a.jpg");  // no byte-order mark left
    EXPECT_EQ(d.StatusText(rows[0]), "OK");
    // The folder of "/else/m.jpg" is dropped; just the file name counts.
    EXPECT_EQ(rows[1].NewName, "m.jpg");
    EXPECT_EQ(d.StatusText(rows[1]), "Cannot find source file");
    // A missing source is reported but stays checked, so it is still among the names returned
    // below. A line that fails to decode is unchecked and left out.
    EXPECT_TRUE(rows[1].Checked);
    EXPECT_FALSE(rows[2].Checked);
    EXPECT_EQ(d.StatusText(rows[2]), "Line 3 is not valid in the chosen encoding");
    // The undecodable byte is shown as U+FFFD, whose UTF-8 form is EF BF BD.
    EXPECT_EQ(d.lstCSV->model()->data(d.lstCSV->model()->index(2, 0)).toString().toStdString(), "bad\xEF\xBF\xBD.jpg");
    // A bad row cannot be checked by hand either.
    EXPECT_FALSE(d.lstCSV->model()->setData(d.lstCSV->model()->index(2, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(d.btnOK->isEnabled());
    EXPECT_EQ(d.GetOriginalFilenames(),
              (std::vector<std::string>{base + "/a.jpg", base + "/missing.jpg", base + "/c.jpg"}));
    EXPECT_EQ(d.GetNewFilenames(), (std::vector<std::string>{"b.jpg", "m.jpg", "new;name.jpg"}));
    // The header box re-parses after its timer; the first line is no row then.
    d.chkFirstLineHeader->setChecked(true);
    EXPECT_TRUE(d.ParseFileTimer->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(d.Rows().size() == 3u, 2000);
}

TEST(CsvImportDialog, EncodingsAndRememberedChoices) {
    TGuiSandbox box;
    const std::string csv = box.Dir.path() + "/w.csv";
    // The length is given because the text holds zero bytes: a two-byte mark and five UTF-16
    // little-endian characters make 12.
    WriteFile(csv, std::string("\xFF\xFE/\0x\0,\0\xE9\0\n\0", 12));
    {
        TfrmCSVImport d(nullptr);
        d.show();
        d.cbEncoding->setCurrentIndex(1);
        d.edtColumnSeparator->setText(",");
        d.udNewFilenameColumn->setValue(2);
        d.edtFilename->setText(QString::fromStdString(csv));
        // Calls the timer's handler directly, so the rows are there at once without waiting.
        d.LoadFileTimerTimer();
        ASSERT_EQ(d.Rows().size(), 1u);
        EXPECT_EQ(d.Rows()[0].OriginalName, "/x");
        EXPECT_EQ(d.Rows()[0].NewName, "\xC3\xA9");
        // ANSI is Windows-1252: the same bytes read as text of their own.
        d.cbEncoding->setCurrentIndex(2);
        d.LoadFileTimerTimer();
        ASSERT_FALSE(d.Rows().empty());
        // FF and FE are the letters U+00FF and U+00FE in Windows-1252, two UTF-8 bytes for each,
        // hence the four bytes compared.
        EXPECT_EQ(d.Rows()[0].OriginalName.substr(0, 4), "\xC3\xBF\xC3\xBE");
    }
    Config().RestoreDefaults();
    Config().Load();
    // OK was not pressed in this test, so the choices are kept without it.
    EXPECT_EQ(Config().CsvImportEncoding, 2);
    EXPECT_EQ(Config().CsvImportSeparator, ",");
}

TEST(MainWindowExportImport, FilesFromCsvAddsTheFoundFilesAndAListMethodInStep) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    const std::string base = box.Dir.path() + "/t";
    WriteFile(base + "/one.txt", "1");
    WriteFile(base + "/three.txt", "3");
    const std::string csv = box.Dir.path() + "/n.csv";
    WriteFile(csv, "one.txt;uno.txt\nmissing.txt;dos.txt\nthree.txt;tres.txt\n");
    std::vector<std::string> paths;
    std::vector<std::string> names;
    box.Prompts.AnswerModal([&](QDialog& dialog) {
        // A cast to a reference throws if some other dialog was opened, instead of going on with a
        // null pointer.
        auto& d = dynamic_cast<TfrmCSVImport&>(dialog);
        d.edtBaseFolder->setText(QString::fromStdString(base));
        d.edtFilename->setText(QString::fromStdString(csv));
        d.LoadFileTimerTimer();
        d.btnOK->click();
        return mrNone;
    });
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  const QList<QAction*> menu = w.PopupImport->actions();
                  auto* filesFromCsv = w.findChild<QAction*>(QStringLiteral("mniImportFilesCSVFile"));
                  // A failed ASSERT leaves just this lambda; the test goes on, and the empty paths
                  // and names then fail below.
                  ASSERT_NE(filesFromCsv, nullptr);
                  // value gives null for an index past the end, so a short menu fails the check
                  // instead of crashing.
                  EXPECT_EQ(menu.value(0), filesFromCsv);
                  EXPECT_EQ(menu.value(1), w.findChild<QAction*>(QStringLiteral("mniImportCsvData")));
                  filesFromCsv->trigger();
                  // Copied into locals of the test so that the results can be compared after the
                  // window has closed.
                  for (TRenInfo* i : w.CurrentItems->Items()) paths.push_back(i->Filename);
                  auto* list = dynamic_cast<TBatchMethodList*>(w.MethodPanels->Methods().back());
                  if (list) names = list->NewNames;
              }),
              0);
    EXPECT_EQ(paths, (std::vector<std::string>{base + "/one.txt", base + "/three.txt"}));
    // "dos.txt" goes together with its missing file. If it stayed, the names would shift and
    // three.txt would be paired with it.
    EXPECT_EQ(names, (std::vector<std::string>{"uno.txt", "tres.txt"}));
    EXPECT_TRUE(box.Prompts.Unexpected.empty());
}

TEST(MainWindowExportImport, ExportButtonOpensTheDialogOverTheCurrentList) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    const std::string a = box.Dir.path() + "/a.txt";
    WriteFile(a, "x");
    const std::string out = box.Dir.path() + "/list.txt";
    box.Prompts.AnswerModal([&](QDialog& dialog) {
        auto& d = dynamic_cast<TfrmExport&>(dialog);
        d.rbFormatTxt->setChecked(true);
        EXPECT_GT(d.cbTxtField->count(), 0);
        // Chosen by its text, so the test does not depend on the order of the fields.
        d.cbTxtField->setCurrentIndex(d.cbTxtField->findText("Path"));
        d.edtFilename->setText(QString::fromStdString(out));
        d.btnOK->click();
        return mrNone;
    });
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  w.AddItems({a}, 0);
                  w.btnExport->click();
              }),
              0);
    // Text export writes the bare value with CRLF and no header; the Path of a.txt is its folder
    // with the closing slash.
    EXPECT_EQ(ReadFile(out), box.Dir.path() + "/\r\n");
    EXPECT_TRUE(box.Prompts.Unexpected.empty());
}
