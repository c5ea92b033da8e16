#pragma once
// The side-panel frames of the main window: item details, item preview and folder
// watching. Each shows its caption until its panel's unit fills it.
//
// Hosting: the five side panels of the window (pnlMethods, FileInfoPanel, PreviewPanel,
// pnlFolderPanel, FolderWatchPanel) are plain widgets with a vertical layout, moved between
// the left and right columns by the layout (MainLayoutU); a frame fills its panel. Before
// its panel is shown by its button, and 200 ms after the current item stops changing while
// the panel is visible, the window calls ShowItem with the current item (or null).
// PrepareShow runs before the watch panel is shown.
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace morv {

class TRenInfo;

class TSidePanelFrame : public QFrame {
public:
    TSidePanelFrame(const QString& name, const QString& caption, QWidget* parent) : QFrame(parent) {
        setObjectName(name);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        label_ = new QLabel(caption, this);
        label_->setAlignment(Qt::AlignCenter);
        label_->setWordWrap(true);
        layout->addWidget(label_);
    }
    // Nothing is selected: the frame shows its empty state.
    virtual void SetNoItem() {}
    // The current item of the window's view (null: none).
    virtual void ShowItem(TRenInfo* item) { (void)item; }
    // The panel is about to be shown by its button.
    virtual void PrepareShow() {}

private:
    QLabel* label_;
};

class TfrmItemDetails : public TSidePanelFrame {
public:
    explicit TfrmItemDetails(QWidget* parent)
        : TSidePanelFrame(QStringLiteral("frmItemDetails"), QStringLiteral("No item selected"), parent) {}
};

class TfrmItemPreview : public TSidePanelFrame {
public:
    explicit TfrmItemPreview(QWidget* parent)
        : TSidePanelFrame(QStringLiteral("frmItemPreview"), QStringLiteral("No item selected"), parent) {}
};

class TfrmWatchFolder : public TSidePanelFrame {
public:
    explicit TfrmWatchFolder(QWidget* parent)
        : TSidePanelFrame(QStringLiteral("frmWatchFolder"), QString(), parent) {}
    bool IsWatching() const { return watching_; }
    void StopWatching() { watching_ = false; }

protected:
    bool watching_ = false;
};

}  // namespace morv
