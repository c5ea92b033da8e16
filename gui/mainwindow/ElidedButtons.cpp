#include "ElidedButtons.h"

#include <QStyleOptionButton>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <algorithm>

namespace morv {

namespace {

// The caption as it fits: beside what the button keeps for itself (a menu arrow's part) and
// half the padding it has at its full width, as the style centres the caption.
QString FittedText(const QWidget& button, const QString& text, int fullWidth, int reserved) {
    if (button.width() >= fullWidth) return text;
    const QFontMetrics fm = button.fontMetrics();
    const int padding = std::max(0, fullWidth - reserved - fm.horizontalAdvance(text));
    return fm.elidedText(text, Qt::ElideRight, std::max(0, button.width() - reserved - padding / 2));
}

}  // namespace

TElidedToolButton::TElidedToolButton(QWidget* parent, int extraWidth) : QToolButton(parent), extra_(extraWidth) {}

QSize TElidedToolButton::sizeHint() const {
    QSize s = QToolButton::sizeHint();
    s.rwidth() += extra_;
    return s;
}

void TElidedToolButton::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    const int arrow =
        popupMode() == MenuButtonPopup ? style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &opt, this) : 0;
    opt.text = FittedText(*this, text(), QToolButton::sizeHint().width(), arrow);
    p.drawComplexControl(QStyle::CC_ToolButton, opt);
}

TElidedPushButton::TElidedPushButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

void TElidedPushButton::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    opt.text = FittedText(*this, text(), sizeHint().width(), 0);
    p.drawControl(QStyle::CE_PushButton, opt);
}

}  // namespace morv
