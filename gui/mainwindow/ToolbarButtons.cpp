#include "ToolbarButtons.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

namespace morv {

QToolButton* ToolbarButton(QWidget* parent, const char* name, const QString& caption, QMenu* menu) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    if (menu) {
        b->setMenu(menu);
        b->setPopupMode(QToolButton::InstantPopup);
    }
    return b;
}

QToolButton* MenuButton(QWidget* parent, const char* name, const QString& caption, QMenu* menu) {
    QToolButton* b = ToolbarButton(parent, name, caption, menu);
    b->setMinimumHeight(30);
    return b;
}

QWidget* MenuGroup(QWidget* parent, const char* name, const QString& caption, std::vector<QToolButton*> buttons) {
    auto* g = new QWidget(parent);
    g->setObjectName(QString::fromLatin1(name));
    auto* v = new QVBoxLayout(g);
    v->setContentsMargins(2, 2, 2, 2);
    v->setSpacing(0);
    auto* row = new QHBoxLayout();
    row->setSpacing(2);
    for (QToolButton* b : buttons) {
        b->setParent(g);
        row->addWidget(b);
    }
    v->addLayout(row);
    auto* title = new QLabel(caption, g);
    title->setObjectName(QString::fromLatin1(name) + QStringLiteral("Title"));
    title->setAlignment(Qt::AlignCenter);
    QFont f = title->font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    title->setFont(f);
    title->setEnabled(false);
    v->addWidget(title);
    return g;
}

QToolButton* GroupButton(QWidget* group, const char* name, const QString& caption) {
    QToolButton* b = MenuButton(group, name, caption);
    // The group's buttons are the first row of its layout.
    if (auto* v = qobject_cast<QBoxLayout*>(group->layout()))
        if (v->count() > 0)
            if (auto* row = qobject_cast<QBoxLayout*>(v->itemAt(0)->layout())) row->addWidget(b);
    return b;
}

}  // namespace morv
