#pragma once
// The buttons and groups of the window's toolbar.
#include <QString>
#include <vector>

class QIcon;
class QMenu;
class QToolButton;
class QWidget;

namespace morv {

// The theme icon of a toolbar button (by its name); null for a button without one.
QIcon ToolbarIcon(const QString& buttonName);
// Theme icons for the menu items of the window that have one (by their names).
void ApplyMenuIcons(QWidget& root);
// A flat button until hovered, with its theme icon when it has one; with a menu, a click
// drops the menu down.
QToolButton* ToolbarButton(QWidget* parent, const char* name, const QString& caption, QMenu* menu = nullptr);
// A toolbar button at the height of the group buttons (normal sizing).
QToolButton* MenuButton(QWidget* parent, const char* name, const QString& caption, QMenu* menu = nullptr);
// A group: the buttons in a row, the caption below them (its label named `name` + "Title").
QWidget* MenuGroup(QWidget* parent, const char* name, const QString& caption, std::vector<QToolButton*> buttons);
// A MenuButton added at the end of a group's row.
QToolButton* GroupButton(QWidget* group, const char* name, const QString& caption);

}  // namespace morv
