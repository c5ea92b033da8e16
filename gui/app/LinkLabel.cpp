/*
 * Makes a text label behave like a link for both mouse and keyboard: the constructor sets cursor,
 * focus and colours, and both event handlers end in OnClick, which may be unset.
 */
#include "LinkLabel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace morv {

TLinkLabel::TLinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setCursor(Qt::PointingHandCursor);
    // Tab must reach the label for keyPressEvent to get its keys.
    setFocusPolicy(Qt::TabFocus);
    // The scheme's link colour (blue in the light scheme).
    SetLinkColor(QApplication::palette().color(QPalette::Link), true);
}

void TLinkLabel::SetLinkColor(const QColor& color, bool underline) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
    QFont f = font();
    f.setUnderline(underline);
    setFont(f);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing the button outside the label cancels the click. The base handler still runs after
    // OnClick, so the callback must not delete the label.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick) OnClick();
    QLabel::mouseReleaseEvent(event);
}

void TLinkLabel::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && OnClick) {
        OnClick();
        return;
    }
    QLabel::keyPressEvent(event);
}

}  // namespace morv
