/*
 * Makes push buttons as children of the given widget, which owns them at once, even before its
 * layout is installed.
 */
#include "FormRows.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace morv {

QHBoxLayout* AddButtonRow(QWidget& parent, QBoxLayout& layout, std::initializer_list<TRowButton> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // Creation order is also Qt's default tab order, so the list order decides both the place and
    // the tabbing.
    for (const TRowButton& b : buttons) {
        auto* button = new QPushButton(b.Caption, &parent);
        if (b.Name) button->setObjectName(QString::fromLatin1(b.Name));
        if (b.Default) button->setDefault(true);
        row->addWidget(button);
        *b.Button = button;
    }
    layout.addLayout(row);
    return row;
}

QPushButton* NewBrowseButton(QWidget& parent, const char* name) {
    auto* button = new QPushButton(QStringLiteral("..."), &parent);
    if (name) button->setObjectName(QString::fromLatin1(name));
    button->setMinimumWidth(45);
    return button;
}

}  // namespace morv
