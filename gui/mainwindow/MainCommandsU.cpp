/*
 * Builds the main window's help, tools and import menus and its command palette, and routes the
 * window's keys to the palette's commands. The constructor creates the menus and palette controls,
 * then installs an application-wide event filter; BuildPalette is a separate step that collects
 * commands from menus and buttons, and while main_.Palette is null no palette command runs. A key
 * press goes from eventFilter to FormKeyDown, which looks the command up by shortcut and focus.
 * Text typed in the palette box is filtered into a list whose lines hold pointers to the palette's
 * commands. Focus drives the box: entering the edit opens it, and leaving starts a short timer
 * that closes it once neither edit nor list has focus.
 */
#include "MainCommandsU.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QPointer>
#include <algorithm>

#include "BatchList.h"
#include "CommandActions.h"
#include "CommandLineU.h"
#include "CommandPalette.h"
#include "GPSValuesU.h"
#include "GuiHelper.h"
#include "ItemsThumbnailGridHelper.h"
#include "ItemsViewHelper.h"
#include "KeyTable.h"
#include "MainLayoutU.h"
#include "MainU.h"
#include "MetaDataBatchFormU.h"
#include "PromptService.h"
#include "QtText.h"
#include "SettingsU.h"
#include "SidePanelFrames.h"
#include "SidePanelHost.h"
#include "ToolbarButtons.h"
#include "Utf8.h"
#include "lang.h"
#include "uConfig.h"

namespace morv {

namespace {

constexpr uint16_t kStartBatchShortcut = 0x78;  // F9
constexpr int kPaletteLineHeight = 20;
constexpr int kPaletteMaxWidth = 500;
constexpr int kPaletteListLeast = 320;  // the list shows whole captions over a narrow header

// The palette's list just below the edit, right-aligned with it, inside the window.
void PlacePaletteList(QWidget& form, QLineEdit& edit, QWidget& list, int width) {
    // The row's layout is brought up to date first, since the edit's position and width are read
    // right after and may just have been changed.
    if (QWidget* row = edit.parentWidget(); row && row->layout()) row->layout()->activate();
    const QPoint corner = edit.mapTo(&form, QPoint(edit.width(), edit.height() + 2));
    // At least 100 wide, otherwise no wider than the window less 8: a wish for 500 in a window 400
    // wide gives 392.
    const int w = std::max(100, std::min(width, form.width() - 8));
    // The left edge is clamped to 0, so near the window's left side the list stays inside and
    // gives up its right alignment. Its height is kept, but not below one line.
    list.setGeometry(std::max(0, corner.x() - w), corner.y(), w, std::max(list.height(), kPaletteLineHeight));
}

std::string PlainTitle(const QLabel* label, const std::string& fallback) {
    return label && !label->text().isEmpty() ? FromQ(label->text()) : fallback;
}

// The titles of the window's panels, for the settings' panel-position labels.
TPanelTitles PanelTitles(TMorvMain& main) {
    TPanelTitles titles = DefaultPanelTitles();
    // A stored methods caption wins over the label's text; the default title is used only when
    // both are empty.
    titles[0] = main.MethodsTitleCaption.empty() ? PlainTitle(main.lblRenamingMethods, titles[0])
                                                 : main.MethodsTitleCaption;
    auto title = [&main](const char* name, const std::string& fallback) {
        return PlainTitle(main.findChild<QLabel*>(QString::fromLatin1(name)), fallback);
    };
    // The label's text is preferred and the button's caption is the fallback. Title 3 has no label
    // lookup and takes its button's caption. Buttons 1 to 4 must exist by the time this runs.
    titles[1] = title("lblFileInfoPanelTitle", FromQ(main.LeftPanelButtons[1]->text()));
    titles[2] = title("lblPreviewPanelTitle", FromQ(main.LeftPanelButtons[2]->text()));
    titles[3] = FromQ(main.LeftPanelButtons[3]->text());
    titles[4] = title("lbFolderWatchTitle", FromQ(main.LeftPanelButtons[4]->text()));
    return titles;
}

}  // namespace

// The dialog sits behind a replaceable function, returned by reference so that callers can assign
// another one. An empty function is allowed: mniMetadataClick then does nothing.
std::function<void(TMorvMain&, TBatchList&)>& MetadataBatchDialog() {
    static std::function<void(TMorvMain&, TBatchList&)> hook = [](TMorvMain& main, TBatchList& items) {
        TMetaDataBatchForm form(&main, items.Items());
        Prompts().ShowModal(form);
    };
    return hook;
}
// Replaceable like the metadata hook. The result is true only when the form closes with mrOK, and
// mniGPSValuesClick does its follow-up step only then.
std::function<bool(TMorvMain&, TBatchList&)>& GpsValuesDialog() {
    static std::function<bool(TMorvMain&, TBatchList&)> hook = [](TMorvMain& main, TBatchList& items) {
        TGPSValuesForm form(&main);
        form.Items = &items;
        return Prompts().ShowModal(form) == mrOK;
    };
    return hook;
}
std::function<void(TMorvMain&)>& CommandLineDialog() {
    static std::function<void(TMorvMain&)> hook = [](TMorvMain& main) {
        TfrmCommandLine dialog(&main);
        Prompts().ShowModal(dialog);
    };
    return hook;
}

TMainCommands::TMainCommands(TMorvMain& main) : QObject(&main), main_(main) {
    // The order below matters: the event filter goes in last because eventFilter uses the
    // palette's list and timer, which BuildPaletteControls creates. A settings dialog function
    // that is already set is left alone.
    TAppGuiHelper::SetHelpKeyword(main_, "gettingstarted");
    if (!TMorvMain::SettingsDialog())
        TMorvMain::SettingsDialog() = [](TMorvMain& m) {
            // Palette and titles are read when the settings open, not when this function is
            // stored, so they match the window at that moment.
            return ShowSettingsDialog(&m, m.Palette.get(), PanelTitles(m));
        };
    BuildMenus();
    BuildPaletteControls();
    // The move buttons follow the current item (the side panels follow it in their host).
    if (QItemSelectionModel* sel = main_.lstItems->selectionModel())
        connect(sel, &QItemSelectionModel::currentChanged, this, [this] { UpdateItemButtons(); });
    // The grid has a single callback slot, so it is taken only while it is still free.
    if (TItemsThumbnailGridHelper* thumbs = main_.ThumbnailView(); thumbs && !thumbs->OnSelectionChanged)
        thumbs->OnSelectionChanged = [this](void*) { UpdateItemButtons(); };
    // Installed on the application, the filter sees the events of all its objects, other windows
    // included; eventFilter has to narrow them down itself.
    qApp->installEventFilter(this);
}

TMainCommands::~TMainCommands() { qApp->removeEventFilter(this); }

void TMainCommands::BuildMenus() {
    // Help: the program menu's update check and About are the help menu's too.
    PopupHelp = new QMenu(&main_);
    PopupHelp->setObjectName(QStringLiteral("PopupHelp"));
    const std::vector<QAction*> help = AddCommandRows(main_, PopupHelp, {
        {"mniUserGuide", UIN("mainu.mniuserguide", "&User guide..."), [this] { HelpGettingStartedClick(); }},
        {"mniForum", UIN("mainu.mniforum", "Visit the online &forum..."), [this] { mniForumClick(); }},
    });
    // The actions come back in the order of the rows above, so inserting or moving a row means
    // adapting these indexes.
    mniUserGuide = help[0];
    mniForum = help[1];
    // The same action objects as in the program menu, not copies: a change to their text or
    // enabled state shows in both menus.
    mniCheckNewVersion = main_.mniCheckNewVersion;
    PopupHelp->addAction(mniCheckNewVersion);
    PopupHelp->addSeparator();
    mniAbout = main_.mniAbout;
    PopupHelp->addAction(mniAbout);
    btnHelp = MenuButton(main_.pnlMenu, "btnHelp", UIQ("mainu.btnhelp", "Help"), PopupHelp);
    if (auto* row = qobject_cast<QBoxLayout*>(main_.pnlMenu->layout())) row->addWidget(btnHelp);
    // About lives in the help menu.
    main_.btnAbout->setVisible(false);

    // Tools: the program menu's undo window, the metadata writer and the More menu.
    BindButton(GroupButton(main_.pnlMenuTools, "btnUndoBatch", QString()), main_.mniUndoBatch);
    mnimetadata = GroupButton(main_.pnlMenuTools, "mnimetadata", QString());
    BindButton(mnimetadata, MakeCommandAction(main_, this, {"mnimetadata", UIN("mainu.mnimetadata", "Metadata"),
                                                            [this] { mniMetadataClick(); }}));
    PopupToolsMore = new QMenu(&main_);
    PopupToolsMore->setObjectName(QStringLiteral("PopupToolsMore"));
    const std::vector<QAction*> tools = AddCommandRows(main_, PopupToolsMore, {
        {"mniGPSValues", UIN("mainu.mnigpsvalues", "GPS Values"), [this] { mniGPSValuesClick(); }},
        {"mnicommandlineconfig", UIN("mainu.mnicommandlineconfig", "Command line configuration"),
         [this] { mniCommandLineConfigClick(); }},
    });
    // As with the help rows, the index is the row's position in the list above.
    mniGPSValues = tools[0];
    mnicommandlineconfig = tools[1];
    mniToolsMore = GroupButton(main_.pnlMenuTools, "mniToolsMore", UIQ("mainu.mnitoolsmore", "More"));
    // InstantPopup opens the menu on a plain press; with the tool button's default mode the user
    // would have to hold the button down.
    mniToolsMore->setPopupMode(QToolButton::InstantPopup);
    mniToolsMore->setMenu(PopupToolsMore);

    // Import: the window's button drops the import menu down.
    PopupImport = main_.PopupImport;
    mniImport = main_.mniImport;
    mniImport->setPopupMode(QToolButton::InstantPopup);
    mniImport->setMenu(PopupImport);
}

void TMainCommands::BuildPaletteControls() {
    QLineEdit* edit = main_.edtCommandPalette;
    btnCommandPalette = new QToolButton(edit->parentWidget());
    btnCommandPalette->setObjectName(QStringLiteral("btnCommandPalette"));
    btnCommandPalette->setText(UIQ("mainu.btncommandpalette", "Commands"));
    btnCommandPalette->setAutoRaise(true);
    if (auto* row = qobject_cast<QBoxLayout*>(edit->parentWidget()->layout())) {
        // The button goes directly after the edit: with the edit at index 2 it is inserted at 3.
        const int at = row->indexOf(edit);
        row->insertWidget(at + 1, btnCommandPalette);
        // The edit keeps its own width (the palette widens it while open).
        row->setStretchFactor(edit, 0);
    }
    // This is the resting width. edtCommandPaletteEnter loosens it and
    // CommandPaletteExitTimerTimer sets it again, so the values of 100 belong together.
    edit->setFixedWidth(100);
    connect(btnCommandPalette, &QToolButton::clicked, this, [this] { main_.edtCommandPalette->setFocus(); });
    // A child of the window rather than of the header row, so the list can lie over the panels
    // below without taking part in the row's layout.
    lstCommandPalette = new QListWidget(&main_);
    lstCommandPalette->setObjectName(QStringLiteral("lstCommandPalette"));
    lstCommandPalette->setVisible(false);
    // The list can take focus by mouse but not by Tab, so keyboard use stays in the edit, whose
    // keys eventFilter passes to edtCommandPaletteKeyDown.
    lstCommandPalette->setFocusPolicy(Qt::ClickFocus);
    connect(lstCommandPalette, &QListWidget::itemDoubleClicked, this, [this] { lstCommandPaletteDblClick(); });
    connect(edit, &QLineEdit::textChanged, this, [this] { edtCommandPaletteChange(); });
    CommandPaletteExitTimer = new QTimer(this);
    CommandPaletteExitTimer->setObjectName(QStringLiteral("CommandPaletteExitTimer"));
    // The delay lets focus arrive at its new widget before the close check. A click from the edit
    // into the list thus keeps the box open, and another start within the 100 ms begins the wait
    // again.
    CommandPaletteExitTimer->setInterval(100);
    CommandPaletteExitTimer->setSingleShot(true);
    connect(CommandPaletteExitTimer, &QTimer::timeout, this, [this] { CommandPaletteExitTimerTimer(); });
}

// ---- Gathering -------------------------------------------------------------------------

namespace {

// The commands of the window's menus and buttons, each run through its one action.
class TGatherer {
public:
    // Remembers the captions of the two toggle buttons so that MenuItems can skip menu entries
    // with the same text; BuildPalette adds these two separately through Toggle.
    TGatherer(TMorvMain& main, TCommandPalette& palette) : main_(main), p_(palette) {
        for (QAbstractButton* b : {static_cast<QAbstractButton*>(main_.mniPairRenaming),
                                   static_cast<QAbstractButton*>(main_.AutoRefresh)})
            if (b) toggles_.push_back(b->text());
    }

    // Walks a menu and its submenus recursively, extending the prefix with each submenu's caption.
    // The context is handed down unchanged, so the entries of a submenu are tied to the same
    // control as those of the top menu.
    void MenuItems(QMenu* menu, const std::string& prefix, const void* context) {
        static const char* const kExcluded[] = {"mniMoveSelected", "Add1", "LoadList1", "mniExportList", "ClearList1"};
        for (QAction* a : menu->actions()) {
            if (a->isSeparator()) continue;
            const QString name = a->objectName();
            // Exclusion goes by object name, which does not change with the interface language. It
            // is tested before the submenu step, so an excluded entry would take its whole submenu
            // with it.
            if (std::any_of(std::begin(kExcluded), std::end(kExcluded),
                            [&](const char* n) { return name == QLatin1String(n); }))
                continue;
            if (toggles_.contains(a->text())) continue;
            if (QMenu* sub = a->menu()) MenuItems(sub, TCommandPalette::MakeName(prefix, FromQ(a->text())), context);
            else Add(a, prefix, FromQ(a->text()), context, TControlCommand::TOwnerKind::okMenuItem);
        }
    }

    // A button with a menu contributes the menu's entries and no command of its own; one without a
    // menu becomes a command itself. A button with no caption at all is left out, together with
    // its menu.
    void ToolButton(QToolButton* b, const std::string& prefix, const void* listContext, const QMenu* listMenu) {
        const std::string caption = ButtonCaption(b);
        if (caption.empty()) return;
        if (QMenu* m = b->menu()) {
            // Only the list's own menu gets the list as context. Callers pass a null listMenu when
            // none applies; it can't match here because m is not null.
            MenuItems(m, TCommandPalette::MakeName(prefix, caption), m == listMenu ? listContext : nullptr);
            return;
        }
        Control(b, prefix, 0);
    }

    // A button's command; its hint keeps what it said (symbol buttons have no other caption)
    // and gains the key.
    void Control(QAbstractButton* b, const std::string& prefix, uint16_t shortcut) {
        if (!b) return;
        QAction* a = ButtonAction(b);
        TControlCommand* c = Add(a, prefix, ButtonCaption(b), nullptr, TControlCommand::TOwnerKind::okControl, shortcut);
        if (!c) return;
        // Replaces the handler set by Add with one that also updates the hint. Each call starts
        // from the hint captured here, so a new key replaces the old one: "Start" becomes "Start
        // (F9)", and with code 0 it is "Start" again. The guarded pointer covers a button deleted
        // before the command.
        c->OnShortcutApplied = [a, control = QPointer<QAbstractButton>(b), plain = b->toolTip()](uint16_t code) {
            ShowActionShortcut(a, code);
            if (!control) return;
            const QString key = code ? "(" + ToQ(ShortcutText(code)) + ")" : QString();
            control->setToolTip(plain.isEmpty() ? key : (key.isEmpty() ? plain : plain + ' ' + key));
        };
        // The handler is attached only after the command was created with its key, so it has to be
        // called once by hand to show that key.
        if (shortcut) c->OnShortcutApplied(shortcut);
    }

    // A button under a fixed name (its caption changes with the batch mode).
    void NamedControl(QAbstractButton* b, const std::string& prefix, const std::string& caption) {
        if (b) Add(ButtonAction(b), prefix, caption, nullptr, TControlCommand::TOwnerKind::okControl);
    }

    // "Toggle pair renaming", "Toggle auto test": the button's handler, no owner.
    void Toggle(QAbstractButton* b, const std::string& prefix) {
        if (!b) return;
        // The guarded pointer turns the command into a no-op if the action is deleted first. The
        // command gets no Owner, Context or shortcut handler here, unlike those made by Add.
        QPointer<QAction> a(ButtonAction(b));
        p_.AddControlCommand(prefix, lang::txttoggle() + " " + Utf8LowerCase(FromQ(b->text())), [a] {
            if (a) a->trigger();
        });
    }

    // A button's caption: its action's, else its own; its hint when that is only a symbol ("+").
    static std::string ButtonCaption(const QAbstractButton* b) {
        if (const QAction* a = BoundAction(b)) return FromQ(a->text());
        const QString text = b->text();
        // One letter or digit is enough to count as a word. "+" with the hint "Add" yields "Add",
        // while "+" without a hint stays "+". If both are empty the result is empty, and
        // ToolButton then skips the button.
        const bool word = std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
        return FromQ(word || b->toolTip().isEmpty() ? text : b->toolTip());
    }

private:
    // A command that triggers the action; a menu item's designed key is the action's.
    TControlCommand* Add(QAction* a, const std::string& prefix, const std::string& caption, const void* context,
                         TControlCommand::TOwnerKind kind, uint16_t shortcut = 0) {
        // For menu items the shortcut argument is ignored in favour of the key the action already
        // has.
        if (kind == TControlCommand::TOwnerKind::okMenuItem) shortcut = ActionShortcut(a);
        QPointer<QAction> action(a);
        TControlCommand* c = p_.AddControlCommand(prefix, caption, [action] {
            if (action) action->trigger();
        }, shortcut);
        // No command may come back, so callers of Add must check for null before using the result,
        // as Control does.
        if (!c) return nullptr;
        c->Owner = a;
        c->OwnerKind = kind;
        c->Context = context;
        c->OnShortcutApplied = [action](uint16_t code) { ShowActionShortcut(action, code); };
        return c;
    }

    TMorvMain& main_;
    TCommandPalette& p_;
    QStringList toggles_;
};

// The ten recent method lists under the load button's caption.
void AddRecentListCommands(TMorvMain& main, TCommandPalette& palette) {
    // The load button may be absent; the ten commands are then built with an empty caption.
    const std::string loadCaption =
        main.mniBatchMethodsLoad ? TGatherer::ButtonCaption(main.mniBatchMethodsLoad) : std::string();
    // All ten slots get a command, numbered 0 to 9, however many lists are stored now. The slot is
    // resolved when the command runs, so it follows later changes to the recent lists.
    for (int i = 0; i < 10; ++i) {
        auto c = std::make_unique<TRecentMethodListCommand>();
        c->Index = i;
        c->LoadCaption = loadCaption;
        c->Name = TCommandPalette::MakeName(loadCaption + " > " + lang::txtrecent(), std::to_string(i));
        c->OnExecute = [&main](TRecentMethodListCommand& r) {
            const auto& recent = Config().MethodsRecent;
            // An unfilled slot does nothing: with two stored lists, index 3 fails the size check.
            if (r.Index >= 0 && static_cast<size_t>(r.Index) < recent.size() && !recent[r.Index].empty()) {
                // The path is copied because `recent` refers to the live configuration; the copy
                // stays valid even if loading changes that list.
                const std::string path = recent[static_cast<size_t>(r.Index)];
                main.LoadRecentMethodList(path);
            }
        };
        palette.Add(std::move(c));
    }
}

}  // namespace

std::unique_ptr<TCommandPalette> TMainCommands::BuildPalette() {
    auto palette = std::make_unique<TCommandPalette>();
    // Reads the toggle captions on construction, so it must exist before the first menu is walked.
    TGatherer g(main_, *palette);
    // Passed as context for the list menu's entries, and the same pointer that ContextHasFocus
    // compares with main_.lstItems.
    const void* list = main_.lstItems;
    TMainLayout* layout = main_.Layout.get();
    const std::string listPrefix = layout ? FromQ(layout->GroupCaption(main_.pnlMenuList)) : "List";
    // 1. The compact toolbar's buttons with their menus.
    if (layout)
        for (QToolButton* b : layout->pnlSmallMenuToolbar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
            g.ToolButton(b, "", list, layout->PopupSmallMenuList);
    // 2. The item list's menu.
    g.MenuItems(main_.PopupList, listPrefix, list);
    // 3. The visible side-panel buttons.
    for (QToolButton* b : main_.LeftPanelButtons)
        if (b && b->isVisibleTo(main_.pnlLeftButtons)) g.Control(b, lang::txtshow(), 0);
    // The file and the folder list.
    g.NamedControl(main_.btnFileMode, listPrefix, lang::txtfiles());
    g.NamedControl(main_.btnFolderMode, listPrefix, lang::txtfolders());
    // 4.
    g.Control(main_.btnStartBatch, "", kStartBatchShortcut);
    // 5. The method toolbar.
    g.ToolButton(main_.mniAddBatchMethod, "", nullptr, nullptr);
    for (QToolButton* b : {main_.mniDeleteBatchMethod, main_.mniClearBatchMethods, main_.mniBatchMethodsTop,
                           main_.mniBatchMethodsUp, main_.mniBatchMethodsDown, main_.mniBatchMethodsBottom})
        if (b) g.ToolButton(b, lang::txtmethods(), nullptr, nullptr);
    for (QToolButton* b : {main_.mniBatchMethodsLoad, main_.mniBatchMethodsSave})
        if (b) g.ToolButton(b, "", nullptr, nullptr);
    // 6. Ten recent method lists.
    AddRecentListCommands(main_, *palette);
    // 7. The two toggles.
    const std::string options = layout ? FromQ(layout->GroupCaption(main_.pnlMenuOptions)) : "Options";
    g.Toggle(main_.mniPairRenaming, options);
    g.Toggle(main_.AutoRefresh, options);
    // Both calls work on the collected commands, so new sources of commands belong above this
    // point.
    palette->FinishBuild(Config().CommandPaletteRecent);
    palette->ApplyShortcuts(Config().KeyboardShortcuts);
    return palette;
}

// Shows the box and puts it in its resting state at once, without waiting for the timer. If the
// edit or the list has focus, the called method returns early and the box stays open.
void TMainCommands::PaletteResting() {
    main_.edtCommandPalette->setVisible(true);
    CommandPaletteExitTimerTimer();
}

// ---- Keys --------------------------------------------------------------------------------

bool TMainCommands::ContextHasFocus(const void* control) const {
    const QWidget* focus = QApplication::focusWidget();
    if (static_cast<const void*>(focus) == control) return true;
    // The list menu's commands act on the current view: the list or the thumbnail grid.
    return control == main_.lstItems && focus && focus == main_.grdItemThumbnails;
}

// Returns true when the key has been used up, which eventFilter passes on so that the focused
// control does not get it. F1 comes first, then the palette's key, then the commands. F1 with
// Shift, Ctrl or Alt is treated like any other shortcut.
bool TMainCommands::FormKeyDown(int qtKey, int modifiers) {
    const auto mods = Qt::KeyboardModifiers(modifiers);
    if (qtKey == Qt::Key_F1 && !(mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        TAppGuiHelper::ShowContextHelp(&main_, QApplication::focusWidget());
        return true;
    }
    const uint16_t code = ShortcutOfKey(qtKey, mods);
    // Code 0 means no shortcut. It must stop here, or it would match a palette key that is itself
    // 0.
    if (code == 0) return false;
    if (code == main_.PaletteShortCut) {
        main_.edtCommandPalette->setFocus();
        return true;
    }
    if (!main_.Palette) return false;
    // The lookup is given the focus test, so a key bound to a control's context can be judged by
    // where the focus is now.
    TCommand* c = main_.Palette->FindByShortcut(code, [this](const void* control) { return ContextHasFocus(control); });
    if (!c) return false;
    main_.Guarded([c] { c->Execute(); });
    return true;
}

bool TMainCommands::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // The palette box is served first, and only the keys it uses end here. Focus events and other
    // keys carry on, so the widgets still handle them.
    if (watched == main_.edtCommandPalette || watched == lstCommandPalette) {
        // Opens only while the list is hidden. Focus coming back from the list to the edit
        // therefore keeps the typed text and the lines.
        if (type == QEvent::FocusIn && watched == main_.edtCommandPalette && !lstCommandPalette->isVisible())
            edtCommandPaletteEnter();
        else if (type == QEvent::FocusOut)
            CommandPaletteExitTimer->start();
        else if (type == QEvent::KeyPress && watched == main_.edtCommandPalette &&
                 edtCommandPaletteKeyDown(static_cast<QKeyEvent*>(event)->key()))
            return true;
    }
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
    // The application filter also gets objects that are not widgets, which the cast turns into
    // null. An unhandled key climbs from the focused widget through its parents; accepting only
    // the focused widget and the window avoids a lookup at each step between.
    auto* w = qobject_cast<QWidget*>(watched);
    // The form sees the keys of its own controls first; other windows keep theirs.
    if (!w || w->window() != &main_ || (w != QApplication::focusWidget() && w != &main_)) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::ShortcutOverride) {
        // A key the handler runs is taken from the toolkit's shortcuts, so it runs once.
        const uint16_t code = ShortcutOfKey(key->key(), key->modifiers());
        // These tests mirror FormKeyDown, so a new kind of key handled there has to be added here
        // as well.
        const bool ours = key->key() == Qt::Key_F1 || (code != 0 && code == main_.PaletteShortCut) ||
                          (code != 0 && main_.Palette && main_.Palette->FindByShortcut(code, [this](const void* c) {
                               return ContextHasFocus(c);
                           }));
        // A button or the menu bar holding a menu would let the toolkit run a command's key
        // shown in that menu, also outside the command's context: taken as well, so only the
        // key handler decides.
        const bool heldMenu = (qobject_cast<QToolButton*>(w) && static_cast<QToolButton*>(w)->menu()) ||
                              qobject_cast<QMenuBar*>(w);
        const bool shown = heldMenu && code != 0 && main_.Palette &&
                           main_.Palette->FindByShortcut(code, [](const void*) { return true; });
        // Accepting tells the toolkit to deliver the key as a normal key press instead of running
        // a shortcut. That key press then comes through this filter again and reaches FormKeyDown.
        if (ours || shown) event->accept();
        return ours || shown;
    }
    if (key->key() == Qt::Key_Escape && watched == main_.edtCommandPalette) return false;
    return FormKeyDown(key->key(), static_cast<int>(key->modifiers()));
}

void TMainCommands::UpdateItemButtons() {
    SidePanelsCurrentItemChanged(main_);
    // The move buttons get true only when there is a current view and it has a current item; a
    // missing view counts as no item.
    if (main_.Layout) main_.Layout->UpdateListMoveItems(main_.CurrentView() && main_.CurrentView()->GetCurrentItem());
}

void TMainCommands::mniMetadataClick() {
    TBatchList* items = main_.CurrentItems;
    // A null list is counted as 0 items. The dereference below relies on MetaDataBatchAccepts
    // turning 0 down.
    if (!MetaDataBatchAccepts(items ? items->Items().size() : 0)) return;
    if (MetadataBatchDialog()) MetadataBatchDialog()(main_, *items);
}

void TMainCommands::mniGPSValuesClick() {
    if (!main_.CurrentItems || !GpsValuesDialog()) return;
    // TBItem6Click follows only a confirmed dialog; after a cancel nothing further happens.
    if (GpsValuesDialog()(main_, *main_.CurrentItems)) main_.TBItem6Click();
}

void TMainCommands::mniCommandLineConfigClick() {
    if (CommandLineDialog()) CommandLineDialog()(main_);
}

void TMainCommands::HelpGettingStartedClick() {
    TAppGuiHelper::OpenHelpPage("gettingstarted", "getting-started-button");
}

void TMainCommands::mniForumClick() { TAppGuiHelper::OpenWebPage("/forum_show"); }

// ---- The palette box ---------------------------------------------------------------------

void TMainCommands::edtCommandPaletteEnter() {
    QLineEdit* edit = main_.edtCommandPalette;
    // Clearing may signal a text change, but the list is still hidden, so edtCommandPaletteChange
    // returns at once. That is why it is called explicitly further down.
    edit->clear();
    QWidget* header = edit->parentWidget();
    // Free room is the header less the two mode buttons and a margin of 16. With a header of 700
    // and buttons of 60 each that is 564, which the next step cuts to 500; a header of 300 leaves
    // 164. A button that isn't found counts as 0.
    int width = header->width() - (main_.findChild<QWidget*>(QStringLiteral("btnFileMode"))
                                       ? main_.findChild<QWidget*>(QStringLiteral("btnFileMode"))->width()
                                       : 0) -
                (main_.findChild<QWidget*>(QStringLiteral("btnFolderMode"))
                     ? main_.findChild<QWidget*>(QStringLiteral("btnFolderMode"))->width()
                     : 0) -
                16;
    width = std::max(100, std::min(kPaletteMaxWidth, width));
    // The edit grows into the free room of its row only, so no panel is squeezed; the list
    // has the full width and ends under the edit's right edge.
    edit->setMinimumWidth(100);
    // Minimum and maximum replace the fixed resting width, so the layout may choose anything
    // between them.
    edit->setMaximumWidth(width);
    btnCommandPalette->setVisible(false);
    // In a narrow header with 164 free, the edit grows to 164 at most while the list asks for 320.
    const int listWidth = std::max(width, kPaletteListLeast);
    PlacePaletteList(main_, *edit, *lstCommandPalette, listWidth);
    lstCommandPalette->setVisible(true);
    // Placed a second time once control is back in the event loop, when the row has taken in the
    // wider edit and the hidden button. The box may have closed by then, hence the visibility
    // check.
    QTimer::singleShot(0, this, [this, listWidth] {
        if (lstCommandPalette->isVisible())
            PlacePaletteList(main_, *main_.edtCommandPalette, *lstCommandPalette, listWidth);
    });
    // The list overlaps other children of the window and has to be on top of them.
    lstCommandPalette->raise();
    // Must come after the list is shown, because a hidden list is not filled.
    edtCommandPaletteChange();
    edit->setPlaceholderText(ToQ(lang::txtcommandpalettehinttext()));
}

void TMainCommands::edtCommandPaletteChange() {
    if (!lstCommandPalette->isVisible() || !main_.Palette) return;
    // Repainting is held back while the lines are replaced, so the half-filled list is not drawn.
    lstCommandPalette->setUpdatesEnabled(false);
    lstCommandPalette->clear();
    for (const TPaletteLine& line : main_.Palette->Filter(FromQ(main_.edtCommandPalette->text()))) {
        auto* item = new QListWidgetItem(ToQ(line.Caption), lstCommandPalette);
        // The fixed line height is what the total height below is computed from; the width of 0
        // keeps long captions from demanding room.
        item->setSizeHint(QSize(0, kPaletteLineHeight));
        // The line runs its own command, also when two commands share a caption.
        item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(line.Command)));
    }
    // The first match is selected right away, so Enter runs it without an arrow key.
    if (lstCommandPalette->count() > 0) lstCommandPalette->setCurrentRow(0);
    lstCommandPalette->setUpdatesEnabled(true);
    const int lines = std::max(1, lstCommandPalette->count());
    // The list fits its lines but ends 8 above the window's bottom. Three lines give 3 * 20 + 4 =
    // 64. In a window 600 high with the list at 80, the limit is 512, so 30 lines wanting 604 are
    // cut to 512 and scroll. An empty result keeps the height of one line.
    const int maxHeight = std::max(kPaletteLineHeight, main_.height() - lstCommandPalette->y() - 8);
    lstCommandPalette->setFixedHeight(std::min(maxHeight, lines * kPaletteLineHeight + 4));
}

// True means the key was meant for the list and must not reach the edit. Enter is used up even
// when no line is selected, in which case the box simply stays open.
bool TMainCommands::edtCommandPaletteKeyDown(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            lstCommandPaletteDblClick();
            return true;
        case Qt::Key_Escape:
            // Closing is indirect: the edit loses focus, which starts the exit timer.
            FocusItemView();
            return true;
        case Qt::Key_Up: {
            // From row 2 the selection moves to 1. From row 0 it is removed, so Enter then runs
            // nothing until Down selects row 0 again; with no row selected, Up has no effect.
            const int row = lstCommandPalette->currentRow();
            if (row >= 0) lstCommandPalette->setCurrentRow(row - 1);
            if (row == 0) lstCommandPalette->setCurrentItem(nullptr);
            return true;
        }
        case Qt::Key_Down: {
            // With nothing selected the row is -1, so Down goes to row 0. On the last row it stays
            // there rather than wrapping round.
            const int row = lstCommandPalette->currentRow();
            if (row + 1 < lstCommandPalette->count()) lstCommandPalette->setCurrentRow(row + 1);
            return true;
        }
        default: return false;
    }
}

TCommand* TMainCommands::SelectedCommand() const {
    QListWidgetItem* item = lstCommandPalette->currentItem();
    // A current line is not enough, it must also be selected: the list can have a current item
    // without a selection.
    if (!item || !item->isSelected() || item->text().isEmpty() || !main_.Palette) return nullptr;
    // The stored pointer may outlive its command if the palette was replaced after the lines were
    // filled. It is only compared with the commands held now and is not dereferenced before a
    // match.
    auto* c = static_cast<TCommand*>(item->data(Qt::UserRole).value<void*>());
    // Only a command the palette still holds.
    for (const auto& own : main_.Palette->Commands)
        if (own.get() == c) return c;
    return nullptr;
}

// Serves both the double click and Enter from the edit.
void TMainCommands::lstCommandPaletteDblClick() {
    TCommand* c = SelectedCommand();
    if (!c) return;
    main_.Palette->NoteUse(c);
    // Focus returns to the items before the command runs, so a command that looks at the focus
    // finds the item view and not the palette box.
    FocusItemView();
    // Started before the command, so the box can close while the command is still showing a modal
    // dialog.
    CommandPaletteExitTimer->start();
    main_.Guarded([c] { c->Execute(); });
}

void TMainCommands::FocusItemView() {
    // A visible thumbnail grid takes precedence over the list.
    if (main_.grdItemThumbnails->isVisible()) main_.grdItemThumbnails->setFocus();
    else main_.lstItems->setFocus();
}

void TMainCommands::CommandPaletteExitTimerTimer() {
    // PaletteResting calls this method directly, so a wait still running is ended here too.
    CommandPaletteExitTimer->stop();
    QLineEdit* edit = main_.edtCommandPalette;
    // Focus may only have moved between edit and list, or come back within the delay; the box then
    // stays open. The next loss of focus starts the timer again.
    if (edit->hasFocus() || lstCommandPalette->hasFocus()) return;
    edit->setFixedWidth(100);
    lstCommandPalette->setVisible(false);
    // Emptying the box on closing is not a search, so the text change is kept from its listeners.
    edit->blockSignals(true);
    edit->clear();
    edit->blockSignals(false);
    btnCommandPalette->setVisible(true);
    const QString hint = ToQ(ShortcutText(main_.PaletteShortCut));
    // At rest the placeholder shows the key that opens the palette; it replaces the typing hint
    // set while the box was open.
    edit->setPlaceholderText(hint);
    edit->setToolTip(hint);
}

}  // namespace morv
