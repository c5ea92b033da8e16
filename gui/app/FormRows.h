#pragma once
// Rows that many forms build alike: a column or row of check boxes or radio buttons, a row
// of push buttons at the bottom right of a dialog and the "..." button beside a file or
// folder field.
#include <QBoxLayout>
#include <QString>
#include <initializer_list>

class QPushButton;
class QWidget;

namespace morv {

// One check box or radio button of a column or row: where the form keeps it, its object
// name and its caption.
template <class TButton>
struct TRowToggle {
    TButton** Button;
    const char* Name;
    QString Caption;
};

// The check boxes or radio buttons in order, made as children of `parent` in that order
// and added to `layout`.
template <class TButton>
void AddToggles(QWidget& parent, QBoxLayout& layout, std::initializer_list<TRowToggle<TButton>> toggles) {
    for (const TRowToggle<TButton>& t : toggles) {
        auto* button = new TButton(t.Caption, &parent);
        button->setObjectName(QString::fromLatin1(t.Name));
        layout.addWidget(button);
        *t.Button = button;
    }
}

// One button of a button row: where the form keeps it, its object name (nullptr: none),
// its caption and whether it is the dialog's default button.
struct TRowButton {
    QPushButton** Button;
    const char* Name;
    QString Caption;
    bool Default = false;
};

// A stretch and then the buttons in order, made as children of `parent` in that order; the
// row is added to `layout` and returned.
QHBoxLayout* AddButtonRow(QWidget& parent, QBoxLayout& layout, std::initializer_list<TRowButton> buttons);

// The "..." button of a file or folder field, at least 45 pixels wide, with its object name
// when one is given.
QPushButton* NewBrowseButton(QWidget& parent, const char* name = nullptr);

}  // namespace morv
