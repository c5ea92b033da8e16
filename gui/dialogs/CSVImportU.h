#pragma once
// "CSV Import": a CSV file whose rows name existing files (or folders) and their new
// names, previewed with a found / not-found status; the checked rows go back to the
// main window as two parallel lists.
#include <QDialog>
#include <string>
#include <vector>

#include "CsvImportRows.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeView;

namespace morv {

class TCsvImportModel;
class TDeferTimer;

class TfrmCSVImport : public QDialog {
public:
    explicit TfrmCSVImport(QWidget* owner);  // FormCreate
    ~TfrmCSVImport() override;               // FormDestroy: the choices are saved

    bool IsFolders = false;  // set by the caller: the rows name folders

    QLineEdit* edtFilename = nullptr;
    QPushButton* btnFilename = nullptr;
    QLineEdit* edtColumnSeparator = nullptr;
    QSpinBox* udOrginalFilenameColumn = nullptr;  // edtOriginalFilenameColumn with its up-down
    QSpinBox* udNewFilenameColumn = nullptr;      // edtNewFilenameColumn with its up-down
    QLineEdit* edtBaseFolder = nullptr;
    QPushButton* btnBaseFolder = nullptr;
    QCheckBox* chkFirstLineHeader = nullptr;
    QComboBox* cbEncoding = nullptr;
    QTreeView* lstCSV = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    TDeferTimer* LoadFileTimer = nullptr;
    TDeferTimer* ParseFileTimer = nullptr;

    std::string StatusFound;
    std::string StatusNotFound;

    // The checked rows in list order: full original paths, and their new names.
    const std::vector<std::string>& GetOriginalFilenames();
    const std::vector<std::string>& GetNewFilenames();

    void FormShow();
    void btnFilenameClick();
    void btnBaseFolderClick();
    void LoadFileTimerTimer();
    void ParseFileTimerTimer();
    // Fills the preview from the loaded lines.
    void Parse();
    // The preview's rows, for the caller's checks and the tests.
    const std::vector<TCsvImportRow>& Rows() const;
    // The status cell of a row as shown.
    std::string StatusText(const TCsvImportRow& row) const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildFileRows(QBoxLayout& layout);
    void BuildList(QBoxLayout& layout);
    // The controls' values from the settings.
    void LoadSettings();
    void ConnectControls();
    void UpdateOK();
    std::vector<TCsvLine> Lines;
    std::vector<std::string> OriginalNames;
    std::vector<std::string> NewNames;
    TCsvImportModel* model_ = nullptr;
    bool shown_ = false;
};

}  // namespace morv
