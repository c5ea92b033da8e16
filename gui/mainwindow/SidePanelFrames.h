#pragma once
// The side-panel frames of the main window: item details, item preview and folder
// watching. Each shows its caption until its panel's unit fills it.
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace morv {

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
