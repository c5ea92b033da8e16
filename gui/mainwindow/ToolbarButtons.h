#pragma once
// The buttons and groups of the window's toolbar.
#include <QString>
#include <vector>

class QMenu;
class QToolButton;
class QWidget;

namespace morv {

// A text-only button, flat until hovered; with a menu, a click drops the menu down.
QToolButton* ToolbarButton(QWidget* parent, const char* name, const QString& caption, QMenu* menu = nullptr);
// A toolbar button at the height of the group buttons (normal sizing).
QToolButton* MenuButton(QWidget* parent, const char* name, const QString& caption, QMenu* menu = nullptr);
// A group: the buttons in a row, the caption below them (its label named `name` + "Title").
QWidget* MenuGroup(QWidget* parent, const char* name, const QString& caption, std::vector<QToolButton*> buttons);
// A MenuButton added at the end of a group's row.
QToolButton* GroupButton(QWidget* group, const char* name, const QString& caption);

}  // namespace morv
