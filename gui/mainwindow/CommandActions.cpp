/*
 * Creates actions from command rows and keeps actions and buttons in step in both directions.
 * BindButton makes a button follow an existing action, and ButtonAction makes an action for a
 * button that has none. Both record the pair in a dynamic property of the button, which
 * BoundAction reads, so a button's action can be found without a separate table.
 */
#include "CommandActions.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QVariant>
#include <memory>

#include "KeyTable.h"
#include "MainU.h"
#include "QtText.h"
#include "ToolbarButtons.h"

namespace morv {

namespace {

constexpr const char* kBoundAction = "CommandAction";

void SetBoundAction(QAbstractButton* button, QAction* action) {
    button->setProperty(kBoundAction, QVariant::fromValue(static_cast<QObject*>(action)));
}

}  // namespace

QAction* MakeCommandAction(TMorvMain& main, QObject* owner, const TCommandRow& row) {
    auto* a = new QAction(row.TextName ? UIQ(row.TextName, row.Caption) : QString(), owner);
    a->setObjectName(QString::fromLatin1(row.Name));
    // The icon is looked up by object name, so the name has to be set first.
    a->setIcon(ToolbarIcon(a->objectName()));
    a->setCheckable(row.Checkable);
    ShowActionShortcut(a, row.Shortcut);
    // The row's function is copied into the lambda, so the row itself may be temporary. With main
    // as the context object, the connection ends when the main window is destroyed.
    if (row.Run) QObject::connect(a, &QAction::triggered, &main, [&main, run = row.Run] { main.Guarded(run); });
    return a;
}

// A row without a name becomes a separator. Separators are returned too, so the index of an action
// equals the index of its row.
std::vector<QAction*> AddCommandRows(TMorvMain& main, QMenu* menu, std::initializer_list<TCommandRow> rows) {
    std::vector<QAction*> actions;
    for (const TCommandRow& row : rows) {
        if (!row.Name) {
            actions.push_back(menu->addSeparator());
            continue;
        }
        QAction* a = MakeCommandAction(main, menu, row);
        menu->addAction(a);
        actions.push_back(a);
    }
    return actions;
}

QMenu* AddSubMenu(QMenu* menu, const char* name, const QString& caption) {
    QMenu* sub = menu->addMenu(caption);
    // The name goes on the submenu's action, the object that appears in the parent menu, not on
    // the QMenu.
    if (name) sub->menuAction()->setObjectName(QString::fromLatin1(name));
    return sub;
}

void ShowActionShortcut(QAction* action, uint16_t code) {
    if (!action) return;
    // With the widget context the key acts only while a widget holding the action has focus, so
    // the action does not claim it for the whole window.
    action->setShortcutContext(Qt::WidgetShortcut);
    action->setShortcut(KeySequenceOfShortcut(code));
}

// Only the first combination of a key sequence is converted, and 0 stands for no shortcut. The
// empty test must precede the index.
uint16_t ActionShortcut(const QAction* action) {
    if (!action || action->shortcut().isEmpty()) return 0;
    const QKeyCombination k = action->shortcut()[0];
    return ShortcutOfKey(k.key(), k.keyboardModifiers());
}

void BindButton(QAbstractButton* button, QAction* action, bool keepSymbol) {
    if (!button || !action) return;
    SetBoundAction(button, action);
    // A symbol button keeps its face and gets the text as a tooltip. Others show iconText, which
    // Qt by default derives without mnemonic and dots: "&Open..." gives "Open".
    if (keepSymbol) button->setToolTip(action->text());
    else button->setText(action->iconText());
    if (!action->icon().isNull()) button->setIcon(action->icon());
    button->setEnabled(action->isEnabled());
    // Must come before setChecked, which a button that is not checkable ignores.
    button->setCheckable(action->isCheckable());
    button->setChecked(action->isChecked());
    // Only what changes in the action changes the button: what other code set on the
    // button itself (a caption of its own, a hidden button) stays until then.
    struct TShown {
        QString Text;
        bool Enabled;
    };
    // Shared ownership lets this state outlive the function inside the lambda. QAction::changed
    // also fires for other properties, so comparing with the last seen values tells which one
    // changed.
    auto shown = std::make_shared<TShown>(TShown{action->text(), action->isEnabled()});
    QObject::connect(action, &QAction::changed, button, [button, action, keepSymbol, shown] {
        if (action->text() != shown->Text) {
            shown->Text = action->text();
            if (keepSymbol) button->setToolTip(action->text());
            else button->setText(action->iconText());
        }
        if (action->isEnabled() != shown->Enabled) {
            shown->Enabled = action->isEnabled();
            button->setEnabled(shown->Enabled);
        }
    });
    // These two cannot loop, since setChecked does not emit clicked. From unchecked, a click
    // checks the button, trigger checks the action, and its toggled signal sets the button to the
    // value it already has.
    QObject::connect(action, &QAction::toggled, button, &QAbstractButton::setChecked);
    QObject::connect(button, &QAbstractButton::clicked, action, [action] { action->trigger(); });
}

QAction* BoundAction(const QAbstractButton* button) {
    return button ? qobject_cast<QAction*>(button->property(kBoundAction).value<QObject*>()) : nullptr;
}

// A later call returns the same action, because the new one is recorded on the button. The button
// is its parent and so frees it.
QAction* ButtonAction(QAbstractButton* button) {
    if (!button) return nullptr;
    if (QAction* a = BoundAction(button)) return a;
    auto* a = new QAction(button);
    a->setObjectName(button->objectName());
    SetBoundAction(button, a);
    // Copied before the signals are connected, so taking over the initial state sets nothing off.
    SyncButtonAction(a);
    QObject::connect(button, &QAbstractButton::toggled, a, &QAction::setChecked);
    QObject::connect(a, &QAction::triggered, button, [button] { button->click(); });
    return a;
}

void SyncButtonAction(QAction* action) {
    // Only an action whose parent is a button is synchronised; one that belongs to a menu or
    // window is left untouched.
    auto* button = action ? qobject_cast<QAbstractButton*>(action->parent()) : nullptr;
    if (!button) return;
    action->setText(button->text());
    action->setIcon(button->icon());
    action->setCheckable(button->isCheckable());
    action->setChecked(button->isChecked());
    action->setEnabled(button->isEnabled());
    // isHidden is used because isVisible is also false while a parent window is not shown, which
    // would hide the action of a button that is merely not on screen yet.
    action->setVisible(!button->isHidden());
}

}  // namespace morv
