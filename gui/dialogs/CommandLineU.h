#pragma once
// "Command line configuration": composes a command of the console program from form fields,
// shows it live, copies it or saves it as a shell script. Runs and stores nothing.
#include <QDialog>
#include <string>

#include "CommandLineComposer.h"

class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace morv {

class TfrmCommandLine : public QDialog {
public:
    explicit TfrmCommandLine(QWidget* owner);  // FormCreate

    QLineEdit* edtMethodListFile = nullptr;
    QPushButton* btnMethodListFile = nullptr;
    QComboBox* cbItemTypes = nullptr;
    QRadioButton* rbItemsFromPath = nullptr;
    QLabel* lblPath = nullptr;
    QLineEdit* edtPath = nullptr;
    QPushButton* btnPath = nullptr;
    QCheckBox* chkAlsoAddSubs = nullptr;
    QLabel* lblItemMask = nullptr;
    QLineEdit* edtItemKask = nullptr;
    QLabel* lblRegexItemMask = nullptr;
    QLineEdit* edtRegexItemMask = nullptr;
    QRadioButton* rbListOfItems = nullptr;
    QLabel* lblItems = nullptr;
    QPlainTextEdit* edtItems = nullptr;
    QRadioButton* rbFileContainingItems = nullptr;
    QLabel* lblFileContainingItems = nullptr;
    QLineEdit* edtFileContainingItems = nullptr;
    QPushButton* btnFileContainingItems = nullptr;
    QComboBox* cbItemOrder = nullptr;
    QCheckBox* chkItemOrderReverse = nullptr;
    QLineEdit* edtOutputToLog = nullptr;
    QPushButton* btnOutputToLog = nullptr;
    QComboBox* cbBatchMode = nullptr;
    QLabel* lblDestinationFolder = nullptr;
    QLineEdit* edtDestinationFolder = nullptr;
    QPushButton* btnDestinationFolder = nullptr;
    QPlainTextEdit* edtCommand = nullptr;
    QPushButton* btnCopyCommand = nullptr;
    QPushButton* btnSaveToBatFile = nullptr;
    QPushButton* btnClose = nullptr;

    // The fields as the composer reads them.
    TCommandLineFields Fields() const;
    std::string Command() const;

    void ControlChanged();
    void btnMethodListFileClick();
    void btnPathClick();
    void btnFileContainingItemsClick();
    void btnOutputToLogClick();
    void btnDestinationFolderClick();
    void btnCopyCommandClick();
    void btnSaveToBatFileClick();

protected:
    void showEvent(QShowEvent* event) override;  // FormShow

private:
    // A line edit that updates the command when it changes.
    QLineEdit* Line(const char* name);
    void BuildItemSourceRows(QGridLayout& grid, int& row);
    void BuildItemListRows(QGridLayout& grid, int& row);
    void BuildOutputRows(QGridLayout& grid, int& row);
    void BuildCommandRow(QGridLayout& grid, int& row);
    QHBoxLayout* BuildButtons();
    void ConnectControls();
    bool building_ = true;
};

}  // namespace morv
