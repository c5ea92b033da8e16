#pragma once
// "Add folder": asked when folders are dropped on or handed to the main window: add the
// files inside them, or the folders themselves as items.
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace morv {

class TfrmAddFolderChoice : public QDialog {
public:
    explicit TfrmAddFolderChoice(QWidget* owner);  // FormCreate
    ~TfrmAddFolderChoice() override;               // FormDestroy: the choices are saved

    QRadioButton* rbAddFiles = nullptr;
    QCheckBox* chkIncludeSubfolders = nullptr;
    QLabel* lblMask = nullptr;
    QLineEdit* edtMask = nullptr;
    QLabel* lblRegEx = nullptr;
    QLineEdit* edtRegEx = nullptr;
    QCheckBox* chkNotMatching = nullptr;
    QRadioButton* rbAddFolders = nullptr;
    QCheckBox* chkAddRootFolders = nullptr;
    QCheckBox* chkAddSubfolders = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void AddRadioOptionClick();
    void edtRegExChange();
    void btnOKClick();
};

}  // namespace morv
