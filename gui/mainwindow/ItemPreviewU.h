#pragma once
// The preview side panel: the current item's file name and folder as links and its
// picture, from the same sources as the thumbnail grid, at the size of the panel.
#include <cstdint>
#include <string>

#include "SidePanelFrame.h"

class QLabel;

namespace morv {

class TLinkLabel;

class TfrmItemPreview : public TSidePanelFrame {
public:
    explicit TfrmItemPreview(QWidget* parent);

    void ShowItem(TRenInfo* item) override;
    void SetNoItem() override { ShowItem(nullptr); }
    void lblFilenameClick();
    void lblPathClick();

    std::string CurrentPath;
    // Pictures decoded so far (the same item again decodes nothing).
    int DecodeCount = 0;
    // The picture shown (null when none).
    const QImage& Picture() const { return picture_; }
    // The picture is being made by a worker; shown when it comes.
    bool PicturePending() const { return ticket_ != 0; }
    ~TfrmItemPreview() override;

    QWidget* pnlTop = nullptr;
    TLinkLabel* lblFilename = nullptr;
    TLinkLabel* lblPath = nullptr;
    TLinkLabel* lblNoPreview = nullptr;
    QWidget* pnlClient = nullptr;
    QLabel* imgPreview = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowPicture();
    QImage picture_;
    uint64_t ticket_ = 0;
};

}  // namespace morv
