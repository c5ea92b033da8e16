#pragma once
// A label that acts as a link: hand cursor, link colour and underline, OnClick on a click.
#include <QLabel>
#include <functional>

namespace morv {

class TLinkLabel : public QLabel {
public:
    explicit TLinkLabel(const QString& text, QWidget* parent = nullptr);
    std::function<void()> OnClick;
    // Blue and underlined, or in the given colour (the dark scheme's).
    void SetLinkColor(const QColor& color, bool underline);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace morv
