#pragma once
// A CSV file loaded as a table of values. From the main window its row n goes to item n
// (the csv tag and the scripts' csv() read it); the List Replace editor only reads the
// table.
#include <QAbstractTableModel>
#include <QDialog>
#include <string>
#include <vector>

#include "CsvText.h"
#include "RenInfo.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

namespace morv {

class TDeferTimer;

// The parsed table as the preview shows it: the first field of a row is its caption.
class TCsvDataModel : public QAbstractTableModel {
public:
    explicit TCsvDataModel(QObject* parent) : QAbstractTableModel(parent) {}
    // Shows the table (not owned) again from scratch.
    void Reset(const TCsvData* data);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const TCsvData* data_ = nullptr;
};

class TfrmCSVImportData : public QDialog {
public:
    explicit TfrmCSVImportData(QWidget* owner);
    // Writes the remembered choices and saves the settings file (also after Cancel).
    ~TfrmCSVImportData() override;

    QLineEdit* edtFilename = nullptr;
    QPushButton* btnFilename = nullptr;
    QLineEdit* edtColumnSeparator = nullptr;
    QCheckBox* chkFirstLineHeader = nullptr;
    QComboBox* cbEncoding = nullptr;
    QLabel* lblDesc = nullptr;
    QLabel* lblStatus = nullptr;
    QTreeView* lstCSV = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    TDeferTimer* LoadFileTimer = nullptr;
    TDeferTimer* ParseFileTimer = nullptr;

    std::vector<std::string> Lines;
    // The main window's items in list order (not owned); empty from List Replace.
    TRenInfoList Items;

    // The table the preview shows.
    const TCsvData& Table() const { return data_; }

    void btnFilenameClick();
    void edtFilenameChange();
    void ControlChange();
    void LoadFileTimerTimer();
    void ParseFileTimerTimer();
    void btnOKClick();

    // Row n of the table becomes the CSV values of item n (rows beyond the items are
    // ignored, items beyond the rows keep what they had).
    static void AssignCsvValues(const TCsvData& data, const TRenInfoList& items);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int r) override;

private:
    void BuildFileRows(QBoxLayout& layout);
    void BuildPreview(QBoxLayout& layout);
    // The controls' values from the settings.
    void LoadSettings();
    void ConnectControls();
    void Parse();
    TCsvData data_;
    TCsvDataModel* model_ = nullptr;
    std::string loadNote_;
};

}  // namespace morv
