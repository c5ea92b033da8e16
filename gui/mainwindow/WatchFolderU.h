#pragma once
// The watch-folder side panel: a folder whose new files are added to the list as they
// appear and whose deleted files leave it.
#include <memory>
#include <string>
#include <vector>

#include "SidePanelFrame.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace morv {

class TDirectoryWatch;
class TMorvMain;

class TfrmWatchFolder : public TSidePanelFrame {
public:
    TfrmWatchFolder(TMorvMain* main, QWidget* parent);
    ~TfrmWatchFolder() override;

    void btnFolderClick();
    void btnStartClick();
    void btnStopClick();
    bool IsWatching() const;
    void StopWatching() { btnStopClick(); }
    void UpdateControls();
    void PrepareShow() override { UpdateControls(); }

    // The panel's change handler (also after a resync): drops the files the last real
    // batch made (its progress window's new paths), adds the rest, removes the deleted ones.
    void TakeChanges(const std::vector<std::string>& added, const std::vector<std::string>& deleted);

    std::unique_ptr<TDirectoryWatch> Watch;

    QLabel* lblDescription = nullptr;
    QLabel* lblBeta = nullptr;
    QWidget* pnlControls = nullptr;
    QLineEdit* edtFolder = nullptr;
    QToolButton* btnFolder = nullptr;
    QLineEdit* edtFilenameMask = nullptr;
    QLineEdit* edtRegEx = nullptr;
    QCheckBox* chkIncludeSubfolders = nullptr;
    QPushButton* btnStart = nullptr;
    QPushButton* btnStop = nullptr;

private:
    void SetPanelButtonPicture(bool watching);
    TMorvMain* main_;
};

}  // namespace morv
