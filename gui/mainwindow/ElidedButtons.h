#pragma once
// Buttons that end their caption in an ellipsis when their layout makes them narrower than
// the caption (a long translation in a narrow panel), instead of cutting it at both sides.
#include <QPushButton>
#include <QToolButton>

namespace morv {

class TElidedToolButton : public QToolButton {
public:
    // extraWidth is added to the width the caption asks for.
    explicit TElidedToolButton(QWidget* parent, int extraWidth = 0);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int extra_;
};

class TElidedPushButton : public QPushButton {
public:
    TElidedPushButton(const QString& text, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace morv
