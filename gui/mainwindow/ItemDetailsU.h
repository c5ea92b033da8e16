#pragma once
// The item-details side panel: file name, folder and type of the selected item, and a
// table of tag names and values by group, with a filter, the tag of the chosen row, copy
// commands and writing a changed value back through the outside metadata tool.
#include <memory>
#include <string>
#include <vector>

#include "ItemDetailsRows.h"
#include "SidePanelFrame.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTimer;

namespace morv {

class TLinkLabel;
class TTagParser;
class TDetailsModel;

class TfrmItemDetails : public TSidePanelFrame {
public:
    explicit TfrmItemDetails(QWidget* parent);
    ~TfrmItemDetails() override;

    void SetItem(TRenInfo* item);
    void SetNoItem() override { SetItem(nullptr); }
    void ShowItem(TRenInfo* item) override { SetItem(item); }
    TRenInfo* ShownItem() const override { return FItem; }

    // Handlers.
    void cbGroupSelect();
    void edtFilterKeyUp();
    void FilterTimerTimer();
    void FileInfoFilenameClick();
    void FileInfoDirectoryClick();
    void FileInfoFiletypeClick();
    void lblExifToolWebsiteClick();
    void lstMetadataSelectCell(int row);
    void PopupListPopup();
    void mniCopyClick();
    void mniCopyTagClick();
    void mniCopyTableClick();
    void btnCopyTagClick();
    void mniChangeValueClick();
    void FillTable();

    // State, for the window and tests.
    TRenInfo* FItem = nullptr;
    TDetailsRows FRows;
    std::vector<TDetailsGroup> Groups;
    // How many times the rows were made (a repeated item makes none).
    int LoadCount = 0;
    // The web site of the outside tool.
    static constexpr const char* kExifToolWebsite = "https://exiftool.org/";

    QWidget* pnlFileInfoDetails = nullptr;
    TLinkLabel* FileInfoFilename = nullptr;
    TLinkLabel* FileInfoDirectory = nullptr;
    TLinkLabel* FileInfoFiletype = nullptr;
    QWidget* pnlFileInfoMetdata = nullptr;
    QComboBox* cbGroup = nullptr;
    QLineEdit* edtFilter = nullptr;
    QStackedWidget* pnlGridOrMsg = nullptr;
    QTableView* lstMetadata = nullptr;
    QWidget* pnlMsg = nullptr;
    QLabel* lblMsg = nullptr;
    QWidget* pnlExifTool = nullptr;
    TLinkLabel* lblExifToolWebsite = nullptr;
    QLabel* lblExifToolDescription = nullptr;
    QWidget* pnlTag = nullptr;
    QLineEdit* edtTag = nullptr;
    QPushButton* btnCopyTag = nullptr;
    QTimer* FilterTimer = nullptr;
    QMenu* PopupList = nullptr;
    QAction* mniCopy = nullptr;
    QAction* mniCopyTag = nullptr;
    QAction* mniCopyTable = nullptr;
    QAction* mniChangeValue = nullptr;

    // The rows the grid shows now (after the filter).
    const TDetailsRows& ShownRows() const;
    // The grid's selected row and column (-1 when none).
    int SelectedRow() const;
    int SelectedColumn() const;
    void SelectCell(int row, int column);

private:
    void ShowNoItem();
    void LoadItem();
    void FillGroups();
    void ShowRows();
    void EnsureExifToolValues();
    bool InExifToolGroup() const;
    std::unique_ptr<TTagParser> FTagParser;
    TDetailsModel* model_ = nullptr;
};

}  // namespace morv
