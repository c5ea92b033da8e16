#pragma once
// The item-details side panel: file name, folder and type of the selected item, and a
// table of tag names and values by group, with a filter, the tag of the chosen row, copy
// commands and writing a changed value back through the outside metadata tool.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ExifToolUtil.h"
#include "ItemDetailsRows.h"
#include "QueuedCall.h"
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
    // The outside tool reads the shown item's values on a worker; the Exiftool group fills
    // when it ends.
    bool ExifToolReading() const { return readTicket_ != 0; }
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
    // True when the item's tool values are there; otherwise their read is asked for.
    bool EnsureExifToolValues();
    bool InExifToolGroup() const;
    // One tool run over the paths of one item, made on the window's thread.
    struct TToolRead {
        uint64_t Ticket = 0;
        TExifToolUtil Tool;
        std::vector<std::string> Files;
    };
    void StartToolRead(TToolRead read);
    void ToolReadDone(uint64_t ticket, const std::string& text, const std::string& error);
    void ForgetToolRead();
    std::unique_ptr<TTagParser> FTagParser;
    TDetailsModel* model_ = nullptr;
    // Workers hand their output back through it; released when the frame goes.
    TQueuedCallGuardPtr guard_;
    // The read for the shown item, running or waiting (0: none).
    uint64_t readTicket_ = 0;
    std::string readFilename_;  // the item's path when its read was asked for
    uint64_t nextTicket_ = 1;
    // One run at a time: a read asked for meanwhile waits here, and only the newest.
    bool toolRunning_ = false;
    std::optional<TToolRead> waitingRead_;
};

}  // namespace morv
