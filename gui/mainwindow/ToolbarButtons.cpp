/*
 * Builds toolbar buttons and captioned groups, and gives buttons and menu actions their theme
 * icons. The object name ties it together: it is the key into one icon table, so it must be set
 * before an icon is looked up. ToolbarButton does the basic work, MenuButton adds a height to it,
 * and GroupButton places a MenuButton in a group made by MenuGroup. That last step relies on the
 * group's button row being the first item of its layout.
 */
#include "ToolbarButtons.h"

#include <QAction>
#include <QBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

namespace morv {

namespace {

// The freedesktop icon of each toolbar command, with a second name for themes without the first.
struct TToolbarIcon {
    // The object name of the button or action, matched exactly and with case. Renaming a widget
    // without changing its entry here loses the icon.
    const char* Button;
    const char* Icon;
    const char* Fallback;
};
// The table is searched from the top and the first match wins, so a second entry with the same
// name would have no effect.
constexpr TToolbarIcon kToolbarIcons[] = {
    {"btnAddFiles", "document-open", "document-new"},
    {"btnAddFolders", "folder-open", "folder"},
    {"TBItem6", "view-refresh", "view-refresh"},
    {"btnClearList", "edit-clear-all", "edit-clear"},
    {"mniImport", "document-import", "document-open"},
    {"btnExport", "document-export", "document-save-as"},
    {"btnSettings", "configure", "preferences-system"},
    {"btnAbout", "help-about", "help-about"},
    {"btnHelp", "help-contents", "help-browser"},
    {"btnUndoBatch", "edit-undo", "edit-undo"},
    {"mnimetadata", "document-properties", "document-properties"},
    {"mniToolsMore", "overflow-menu", "view-more"},
    {"btnCommandPalette", "search", "edit-find"},
    // Menu items.
    {"mniMoveTop", "go-top", "go-top"},
    {"mniMoveUp", "go-up", "go-up"},
    {"mniMoveDown", "go-down", "go-down"},
    {"mniMoveBottom", "go-bottom", "go-bottom"},
    {"mniSelectAll", "edit-select-all", "edit-select-all"},
    {"mniSearch", "edit-find", "edit-find"},
    {"mniListCopyValue", "edit-copy", "edit-copy"},
    {"mniRemoveErrors", "edit-delete", "list-remove"},
    {"Open1", "system-run", "system-run"},
    {"mniOpenContainingFolder", "document-open-folder", "folder-open"},
    {"mniOverrideNewName", "edit-rename", "document-edit"},
    {"mniSortByPattern", "view-sort", "view-sort-ascending"},
    {"mniThumbnailsList", "view-list-details", "view-list-details"},
    {"mniThumbnailsGrid", "view-list-icons", "view-list-icons"},
    {"mniUserGuide", "help-contents", "help-browser"},
    {"mniForum", "internet-web-browser", "applications-internet"},
    {"mniAbout", "help-about", "help-about"},
    {"mniSettings", "configure", "preferences-system"},
    {"mniUndoBatch", "edit-undo", "edit-undo"},
    {"mniCheckNewVersion", "update-none", "system-software-update"},
    {"mniExit", "application-exit", "application-exit"},
    {"mniGPSValues", "mark-location", "find-location"},
    {"mnicommandlineconfig", "utilities-terminal", "utilities-terminal"},
    // The add-method commands, one per method kind.
    {"mniAddMethod_newname", "edit-rename", "insert-text"},
    {"mniAddMethod_newcase", "format-text-uppercase", "format-text-bold"},
    {"mniAddMethod_move", "transform-move", "go-jump"},
    {"mniAddMethod_remove", "list-remove", "list-remove"},
    {"mniAddMethod_removepattern", "edit-clear", "edit-delete"},
    {"mniAddMethod_renumber", "format-list-ordered", "view-sort-ascending"},
    {"mniAddMethod_replace", "edit-find-replace", "edit-find-replace"},
    {"mniAddMethod_add", "list-add", "list-add"},
    {"mniAddMethod_list", "view-list-text", "format-justify-left"},
    {"mniAddMethod_listreplace", "document-replace", "edit-paste"},
    {"mniAddMethod_swap", "exchange-positions", "object-flip-horizontal"},
    {"mniAddMethod_trim", "edit-cut", "edit-cut"},
    {"mniAddMethod_timestamp", "chronometer", "x-office-calendar"},
    {"mniAddMethod_script", "text-x-script", "text-x-script"},
};

}  // namespace

QIcon ToolbarIcon(const QString& buttonName) {
    // The fallback icon is used when the theme lacks the first name. If it lacks both, the result
    // is a null icon, just as for an unknown name, and callers test for that with isNull().
    for (const TToolbarIcon& i : kToolbarIcons)
        if (buttonName == QLatin1String(i.Button))
            return QIcon::fromTheme(QString::fromLatin1(i.Icon), QIcon::fromTheme(QString::fromLatin1(i.Fallback)));
    return {};
}

void ApplyMenuIcons(QWidget& root) {
    // The search covers all descendants of root that exist at this moment; actions created later
    // need another call. Icons already set are kept, and an action without a table entry simply
    // stays without one.
    for (QAction* a : root.findChildren<QAction*>())
        if (a->icon().isNull() && !a->objectName().isEmpty()) a->setIcon(ToolbarIcon(a->objectName()));
}

QToolButton* ToolbarButton(QWidget* parent, const char* name, const QString& caption, QMenu* menu) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setIcon(ToolbarIcon(b->objectName()));
    // The style is chosen once, from the icon just found. A button without an icon shows its text
    // alone instead of leaving an empty space above it.
    b->setToolButtonStyle(b->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    if (menu) {
        b->setMenu(menu);
        // With InstantPopup a plain click opens the menu at once and does not trigger the button's
        // own action.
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
        // The row does not belong to the group's layout yet, so addWidget alone would not give the
        // button its new parent at this point.
        b->setParent(g);
        row->addWidget(b);
    }
    // The row has to go in before the caption, because GroupButton looks for it at item 0.
    v->addLayout(row);
    auto* title = new QLabel(caption, g);
    title->setObjectName(QString::fromLatin1(name) + QStringLiteral("Title"));
    title->setAlignment(Qt::AlignCenter);
    QFont f = title->font();
    // The caption is smaller than the buttons' text: a 10 point font becomes 8.5 points.
    f.setPointSizeF(f.pointSizeF() * 0.85);
    title->setFont(f);
    // Disabling the label only makes it look dimmed; it takes no input anyway.
    title->setEnabled(false);
    v->addWidget(title);
    return g;
}

// In a group of another shape, for instance with a widget as its first item, the casts give null.
// The button is then still created as a child of the group, but no layout places it.
QToolButton* GroupButton(QWidget* group, const char* name, const QString& caption) {
    QToolButton* b = MenuButton(group, name, caption);
    // The group's buttons are the first row of its layout.
    if (auto* v = qobject_cast<QBoxLayout*>(group->layout()))
        if (v->count() > 0)
            if (auto* row = qobject_cast<QBoxLayout*>(v->itemAt(0)->layout())) row->addWidget(b);
    return b;
}

}  // namespace morv
