#pragma once
// "Export": the checked items of the main window's list into a text, CSV, JSON or HTML
// file; the format, file, fields and options are remembered in the settings.
#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "ExportList.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QAction;
class QPushButton;
class QRadioButton;
class QWidget;

namespace morv {

class TBatchList;
class TColumn;
class TColumnList;

class TfrmExport : public QDialog {
public:
    explicit TfrmExport(QWidget* owner);  // FormCreate
    ~TfrmExport() override;               // FormDestroy

    // Set by the caller before showing; not owned.
    const TColumnList* ActiveColumns = nullptr;
    bool ItemsAreFiles = true;
    TBatchList* Items = nullptr;

    int FormatIndex = 1;  // 0 text, 1 CSV, 2 JSON, 3 HTML

    QWidget* pnlFormat = nullptr;
    QRadioButton* rbFormatTxt = nullptr;
    QRadioButton* rbFormatCsv = nullptr;
    QRadioButton* rbFormatJson = nullptr;
    QRadioButton* rbFormatHtml = nullptr;
    QLineEdit* edtFilename = nullptr;
    QPushButton* btnFilename = nullptr;
    QWidget* pnlTxtFormat = nullptr;
    QComboBox* cbTxtEncoding = nullptr;
    QComboBox* cbTxtField = nullptr;
    QWidget* pnlCsvFormat = nullptr;
    QLineEdit* edtCsvColumnSeparator = nullptr;
    QCheckBox* chkCsvHeader = nullptr;
    QComboBox* cbCsvEncoding = nullptr;
    QLineEdit* edtCsvQuote = nullptr;
    QCheckBox* chkCsvQuoteAll = nullptr;
    QWidget* pnlJsonFormat = nullptr;
    QLineEdit* edtJsonIndentation = nullptr;
    QCheckBox* chkJsonCompact = nullptr;
    QWidget* pnlHtmlFormat = nullptr;
    QCheckBox* chkHtmlIncludeImages = nullptr;
    QRadioButton* rbHtmlDataLayoutTable = nullptr;
    QRadioButton* rbHtmlDataLayoutDetails = nullptr;
    QWidget* pnlFields = nullptr;
    QRadioButton* rbColumnsActive = nullptr;
    QRadioButton* rbColumnsCustom = nullptr;
    QListWidget* lstCustomFields = nullptr;  // item data: index into the custom columns
    QMenu* pmCustomFields = nullptr;
    QAction* miCustomFieldsSelectAll = nullptr;
    QAction* miCustomFieldsSelectNone = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void FormShow();
    void FormatChange();
    void ControlChange();
    void btnFilenameClick();
    // Remembers the choices, writes the file and closes with OK. A writer's exception
    // leaves the dialog open and reaches the caller.
    void btnOKClick();
    void miCustomFieldsSelectAllClick();
    void miCustomFieldsSelectNoneClick();

    // The column of a custom field item (owned by the dialog).
    const TColumn* CustomColumn(int row) const;

    // "export.fields.names": captions joined by ';', one holding ';' or '\'' enclosed in
    // '\'' with inner ones doubled; and back.
    static std::string JoinFieldNames(const std::vector<std::string>& names);
    static std::vector<std::string> SplitFieldNames(const std::string& text);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildFormatPanel(QBoxLayout& layout);
    void BuildTxtPanel(QBoxLayout& layout);
    void BuildCsvPanel(QBoxLayout& layout);
    void BuildJsonPanel(QBoxLayout& layout);
    void BuildHtmlPanel(QBoxLayout& layout);
    void BuildFieldsPanel(QBoxLayout& layout);
    // The controls' values from the settings.
    void LoadSettings();
    // The controls' values into the settings, saved.
    void SaveSettings();
    // The items into the chosen file in the chosen format.
    void WriteFile();
    void ConnectControls();
    void LoadCustomFields();
    TExportColumns ExportColumns() const;
    std::string FormatExtension() const;
    std::vector<std::unique_ptr<TColumn>> customColumns_;
    std::string dialogDefaultExt_;
    std::string dialogFilter_;
    bool shown_ = false;
    bool loadedForFiles_ = true;
};

}  // namespace morv
