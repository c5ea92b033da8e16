#pragma once
// The window's commands as actions. Each command is one QAction, made once from a row of a
// table: its name (the form's component name, also the action's object name), its caption
// (a UI text, without any key), its handler, its designed key and whether it is a toggle;
// its image is the theme icon of its name (ToolbarIcon). The menus, the compact menus, the
// toolbar buttons and the palette all use that action, so caption, image, check mark,
// enabled state and visibility are the same everywhere.
//
// Keys: only the window's key handler runs shortcuts (a command's key may work only while
// its context control has the focus). An action shows its key (menus print it in their key
// column) under the widget context, and is never added to a widget that takes the focus:
// its buttons follow it through BindButton instead, so the toolkit never dispatches a key.
#include <QString>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

class QAbstractButton;
class QAction;
class QMenu;
class QObject;

namespace morv {

class TMorvMain;

struct TCommandRow {
    const char* Name = nullptr;      // null: a separator
    const char* TextName = nullptr;  // the caption's UI text name ("mainu.mnisettings"); null: set later
    const char* Caption = nullptr;   // its English text
    std::function<void()> Run;       // run through TMorvMain::Guarded
    uint16_t Shortcut = 0;           // the designed key, a shortcut code
    bool Checkable = false;
};

// The action of a row, owned by owner.
QAction* MakeCommandAction(TMorvMain& main, QObject* owner, const TCommandRow& row);
// The rows' actions appended to the menu in order (a row without a name adds a separator);
// the actions are owned by the menu. Returns them in row order, separators included.
std::vector<QAction*> AddCommandRows(TMorvMain& main, QMenu* menu, std::initializer_list<TCommandRow> rows);
// A sub-menu appended to the menu; its menu item gets the name when one is given.
QMenu* AddSubMenu(QMenu* menu, const char* name, const QString& caption);
// Shows the key on the action (none for 0) without letting the toolkit dispatch it.
void ShowActionShortcut(QAction* action, uint16_t code);
// The key an action shows, as a shortcut code (0 for none).
uint16_t ActionShortcut(const QAction* action);

// A button that shows and runs its command's action: the button's image, enabled state,
// visibility and check mark follow the action, and so does its caption unless it keeps its
// own symbol (then the caption is its hint); a click triggers the action.
void BindButton(QAbstractButton* button, QAction* action, bool keepSymbol = false);
// The action a button was bound to (null when none).
QAction* BoundAction(const QAbstractButton* button);
// The action of a button that another unit made and runs: it takes the button's caption,
// image, check mark, enabled state and visibility (again whenever a menu that holds it
// opens), and triggering it clicks the button. Made once per button.
QAction* ButtonAction(QAbstractButton* button);
// Brings an action made by ButtonAction (its parent is its button) up to date with it.
void SyncButtonAction(QAction* action);

}  // namespace morv
