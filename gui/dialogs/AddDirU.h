#pragma once
// "Add Folder": a folder tree with a file mask, a regular-expression filter and "Include
// subfolders"; in its reduced form ("Select folder") the folder picker of the program.
#include <QDialog>
#include <string>
#include <vector>

class QBoxLayout;
class QCheckBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;
class QWidget;

namespace morv {

class TAddDir : public QDialog {
public:
    // FormCreate; the picker form keeps a placement of its own.
    // The tree opens at `startFolder` when it exists, else at the stored folder.
    explicit TAddDir(QWidget* owner, bool picker = false, const std::string& startFolder = {});
    ~TAddDir() override;               // the choices are saved when no close did it

    QTreeView* treeFolders = nullptr;
    QWidget* pnlBottom = nullptr;
    QLabel* lblMask = nullptr;
    QLineEdit* edtMask = nullptr;
    QCheckBox* chkIncludeSubFolders = nullptr;
    QLabel* lblRegExMatch = nullptr;
    QLineEdit* edtRegExMatch = nullptr;
    QCheckBox* chkNotMatching = nullptr;
    QPushButton* btnNewFolder = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void SetMultiSelect(bool multi);
    void SetMaskVisible(bool visible);
    void SetRegexVisible(bool visible);
    // Appends every selected folder that exists and is not in the list yet, in selection order.
    void GetSelectedFolders(std::vector<std::string>& list) const;
    // The tree's current folder (empty when none).
    std::string SelectedFolder() const;
    void SelectPath(const std::string& folder);

    void edtRegExMatchChange();
    void BShellTree1Click();
    void btnNewFolderClick();

    // The folder picker; empty when cancelled.
    static std::string SelectFolder(const std::string& startFolder, QWidget* owner);
    static std::string SelectExistingFolder(const std::string& startFolder, QWidget* owner);

protected:
    void done(int result) override;  // FormClose: placement and choices saved
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildFolderTree(QBoxLayout& layout);
    void BuildBottom(QBoxLayout& layout);
    // The controls' values from the settings.
    void LoadSettings(const std::string& startFolder);
    static std::string Pick(const std::string& startFolder, QWidget* owner, bool newFolder);
    void SaveChoices();
    QFileSystemModel* model_ = nullptr;
    bool saved_ = false;
    // The selected folder is brought into view again as the folders on its way are read,
    // until the user moves in the tree.
    bool followSelection_ = false;
};

}  // namespace morv
