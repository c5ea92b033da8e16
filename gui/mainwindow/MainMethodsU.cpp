// The main window's method panels and method-list files.
#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "BatchMethod.h"
#include "BatchMethodConditionU.h"
#include "BatchMethodPersist.h"
#include "BatchMethodRegistry.h"
#include "BatchMethod_OutputFolder.h"
#include "BatchMethod_Script.h"
#include "CommandActions.h"
#include "ElidedButtons.h"
#include "GuiHelper.h"
#include "LoadScriptU.h"
#include "MainU.h"
#include "MethodHeaderFrameU.h"
#include "MethodList.h"
#include "MethodTitle.h"
#include "NameCollisionRule.h"
#include "PlatformUtils.h"
#include "PromptService.h"
#include "QtText.h"
#include "StuffPaths.h"
#include "ToolbarButtons.h"
#include "lang.h"
#include "uConfig.h"

namespace morv {

namespace {

// Keeps the main window's list of batch methods in step with its panels, buttons, menus and saved
// list files. Inserts, moves and deletes go through MethodPanels and then call
// UpdateMethodListState, which renumbers the panels and enables the commands that fit the selected
// one. BeginMethodUpdate and EndMethodUpdate hold that refresh back while a file adds many
// methods. BuildMethodButtons creates the buttons and menus that the later handlers use, so it has
// to run before them. MethodListFile and the title label remember which file the list belongs to,
// until the list is cleared or a method is deleted.
constexpr int kMaxMethodsLoaded = 500;
constexpr size_t kMaxRecentMethodLists = 20;
// The short form of the load menu lists this many recent files; the "More" command reopens it with
// the full list.
constexpr int kRecentShownFirst = 6;
const char* const kMethodListFilter = "Morvane files (*.morv)|*.morv|All files (*.*)|*.*";

// Cuts at the last '/': "/a/b/list.morv" gives "/a/b". A path without a slash gives an empty
// folder. The slash itself is dropped.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Pauses the method bookkeeping and the panel layout for a block.
class TMethodUpdate {
public:
    // Painting stops before the update count rises, and the destructor undoes both in reverse. The
    // count nests, so a block inside another one does not refresh the list early.
    explicit TMethodUpdate(TMorvMain& w) : w_(w) {
        w_.pnlMethodList->setUpdatesEnabled(false);
        w_.BeginMethodUpdate();
    }
    ~TMethodUpdate() {
        // EndMethodUpdate can throw, and an exception leaving a destructor would end the program,
        // so it is swallowed here. Painting is switched on again afterwards in either case, when
        // the buttons and headers are already up to date.
        try {
            w_.EndMethodUpdate();
        } catch (...) {
        }
        w_.pnlMethodList->setUpdatesEnabled(true);
    }
    TMethodUpdate(const TMethodUpdate&) = delete;
    TMethodUpdate& operator=(const TMethodUpdate&) = delete;

private:
    TMorvMain& w_;
};

// Looks at active scripts alone: a list whose scripts are all switched off loads without a
// question.
bool AnyActiveScript(const TBatchMethodOwnedList& methods) {
    for (const auto& m : methods)
        if (m->Active && dynamic_cast<const TBatchMethodScript*>(m.get())) return true;
    return false;
}

}  // namespace

// Hands out the function itself by reference, so a caller can put another one in place of the
// dialog. The loaders read its result as 2 to leave script methods out, 0 to load them switched
// off, and any other value to load them as saved.
std::function<int(TMorvMain&)>& TMorvMain::AskLoadScript() {
    static std::function<int(TMorvMain&)> ask = [](TMorvMain& w) { return TfrmLoadScript::AskLoadScript(&w); };
    return ask;
}

// Runs the command at once, which is why callers may pass lambdas that capture by reference.
// Exceptions derived from std::exception end here as a message instead of travelling into Qt's
// event loop; others pass through.
void TMorvMain::Guarded(const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& e) {
        AppException(e.what());
    }
}

// Connects the panels' events to the window. A change in a panel refreshes its own title first and
// then restarts the test.
void TMorvMain::WireMethodPanels() {
    MethodPanels->OnTitleClick = [this](TMethodUI* ui) { ToggleMethodPanel(ui); };
    MethodPanels->OnDelete = [this](TMethodUI* ui) { DeleteMethodPanel(ui); };
    MethodPanels->OnChange = [this](TMethodUI* ui) {
        if (ui && ui->Header) ui->Header->UpdateTitle();
        MethodChange();
    };
    // Set on the class rather than on one condition frame, so it can be called at a time when
    // there are no panels; hence the check.
    TfrmBatchMethodCondition::TitlesChanged() = [this] {
        if (MethodPanels) MethodPanels->UpdateHeaders();
    };
}

// ---- Buttons and menus ----------------------------------------------------------------

void TMorvMain::BuildMethodButtons() {
    // Has to come first: it creates AddMethodPopup and, through BuildMethodPopup, the AddMethod1
    // and Changeto1 submenus that the loop below fills.
    BuildMethodToolBar();
    auto* grid = static_cast<QGridLayout*>(MethodBar->layout());
    int i = 0;
    for (const TMethodIndexEntry& m : TMethodList::MethodIndex()) {
        // An entry with an empty id stands for a separator. It goes into the three menus but takes
        // no cell in the button grid, as i is not raised.
        if (m.MethodId.empty()) {
            AddMethodPopup->addSeparator();
            AddMethod1->addSeparator();
            Changeto1->addSeparator();
            continue;
        }
        // One action adds a method of the kind: the button bar's button, the add-method menu
        // and the method panels' "Add Method" menu.
        const std::string id = m.MethodId;
        // The same action object serves both add menus and the button, so its caption, icon and
        // enabled state need setting in one place only.
        auto* add = new QAction(ToQ(m.Caption), AddMethodPopup);
        add->setObjectName(QStringLiteral("mniAddMethod_") + ToQ(id));
        add->setData(ToQ(id));
        add->setIcon(ToolbarIcon(add->objectName()));
        connect(add, &QAction::triggered, this, [this, id] { Guarded([&] { AddMethod(id); }); });
        AddMethodPopup->addAction(add);
        AddMethod1->addAction(add);
        auto* b = new TElidedPushButton(QString(), MethodBar);
        b->setObjectName(QStringLiteral("btnMethod_") + ToQ(id));
        BindButton(b, add);
        b->setToolTip(b->text());
        // Three buttons to a row: the fourth button has i = 3 and lands in row 3 / 3 = 1, column 3
        // % 3 = 0.
        grid->addWidget(b, i / 3, i % 3);
        ++i;
        // A separate action from the one above, because choosing a kind here replaces the selected
        // method instead of adding one.
        QAction* c = Changeto1->addAction(ToQ(m.Caption));
        c->setData(ToQ(id));
        c->setIcon(add->icon());
        connect(c, &QAction::triggered, this, [this, id] { Guarded([&] { ChangeMethodKind(id); }); });
    }
}

namespace {

// A button of the method toolbar: a compact symbol (its caption is the hint), or the caption.
struct TMethodToolRow {
    // Points to the window's field for the button, so that one helper can create any of them and
    // store it in the right place.
    QToolButton* TMorvMain::*Button;
    const char* Symbol;
    TCommandRow Command;
};

// Creates the action from the row, ties the button to it and stores the button in the window's
// field. Callers rely on that field straight afterwards, for example to attach a drop-down menu.
QToolButton* MethodToolButton(TMorvMain& w, QWidget* bar, const TMethodToolRow& row) {
    auto* b = new TElidedToolButton(bar);
    b->setObjectName(QString::fromLatin1(row.Command.Name));
    QAction* a = MakeCommandAction(w, bar, row.Command);
    // A row without a symbol, such as Load or Save, gets no text here and passes false below, so
    // that it shows its caption. The hint is the action's text in both cases.
    if (row.Symbol) b->setText(QString::fromUtf8(row.Symbol));
    BindButton(b, a, row.Symbol != nullptr);
    b->setToolTip(a->text());
    bar->layout()->addWidget(b);
    w.*row.Button = b;
    return b;
}

// The drop-down menu of a method toolbar button.
QMenu* ButtonMenu(QToolButton* b, const char* name, QToolButton::ToolButtonPopupMode mode) {
    auto* menu = new QMenu(b);
    menu->setObjectName(QString::fromLatin1(name));
    b->setMenu(menu);
    b->setPopupMode(mode);
    return menu;
}

}  // namespace

void TMorvMain::BuildMethodToolBar() {
    MethodToolBar = new QWidget(pnlMethods);
    MethodToolBar->setObjectName(QStringLiteral("MethodToolBar"));
    auto* row = new QHBoxLayout(MethodToolBar);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);
    const TMethodToolRow moves[] = {
        {&TMorvMain::mniAddBatchMethod, "+", {"mniAddBatchMethod", UIN("mainu.mniaddbatchmethod", "Add"), {}}},
        {&TMorvMain::mniDeleteBatchMethod, "\u2212",
         {"mniDeleteBatchMethod", UIN("mainu.mnideletebatchmethod", "Delete"), [this] { mniDeleteBatchMethodClick(); }}},
        {&TMorvMain::mniClearBatchMethods, "\u2715",
         {"mniClearBatchMethods", UIN("mainu.mniclearbatchmethods", "Clear"), [this] { mniClearBatchMethodsClick(); }}},
        {&TMorvMain::mniBatchMethodsTop, "\u2912",
         {"mniBatchMethodsTop", UIN("mainu.mnibatchmethodstop", "Top"), [this] { mniBatchMethodsTopClick(); }}},
        {&TMorvMain::mniBatchMethodsUp, "\u2191",
         {"mniBatchMethodsUp", UIN("mainu.mnibatchmethodsup", "Up"), [this] { mniBatchMethodsUpClick(); }}},
        {&TMorvMain::mniBatchMethodsDown, "\u2193",
         {"mniBatchMethodsDown", UIN("mainu.mnibatchmethodsdown", "Down"), [this] { mniBatchMethodsDownClick(); }}},
        {&TMorvMain::mniBatchMethodsBottom, "\u2913",
         {"mniBatchMethodsBottom", UIN("mainu.mnibatchmethodsbottom", "Bottom"), [this] { mniBatchMethodsBottomClick(); }}},
    };
    // Fills mniAddBatchMethod and the other fields, so it must run before the menu is attached on
    // the next line.
    for (const TMethodToolRow& r : moves) MethodToolButton(*this, MethodToolBar, r);
    // With InstantPopup a press opens the menu directly and does not trigger the button's own
    // action, which is why the "Add" row has no handler.
    AddMethodPopup = ButtonMenu(mniAddBatchMethod, "AddMethodPopup", QToolButton::InstantPopup);
    row->addStretch(1);
    MethodToolButton(*this, MethodToolBar,
                     {&TMorvMain::mniBatchMethodsLoad, nullptr,
                      {"mniBatchMethodsLoad", UIN("mainu.mnibatchmethodsload", "Load"), [this] { mniMethodListLoadClick(); }}});
    BuildMethodsLoadMenu();
    MethodToolButton(*this, MethodToolBar,
                     {&TMorvMain::mniBatchMethodsSave, nullptr,
                      {"mniBatchMethodsSave", UIN("mainu.mnibatchmethodssave", "Save"), [this] { mniBatchMethodsSaveClick(); }}});
    // MenuButtonPopup splits the button: its main part runs the save command, the arrow beside it
    // opens this menu.
    PopupMethodsSave = ButtonMenu(mniBatchMethodsSave, "PopupMethodsSave", QToolButton::MenuButtonPopup);
    const std::vector<QAction*> save = AddCommandRows(*this, PopupMethodsSave, {
        {"mniMethodListSave", UIN("mainu.mnimethodlistsave", "Save as..."), [this] { mniBatchMethodsSaveClick(); }},
        // Captioned with the file it overwrites when the menu opens.
        {"mniMethodListSaveOverwrite", nullptr, nullptr, [this] { mniMethodListSaveOverwriteClick(); }},
    });
    // Taken by position, so the index must follow the order of the rows above.
    mniMethodListSaveOverwrite = save[1];
    mniMethodListSaveOverwrite->setText(ToQ(lang::txtoverwrite()));
    connect(PopupMethodsSave, &QMenu::aboutToShow, this, [this] { PopupMethodsSavePopup(); });
    // Index 1 puts the toolbar after the first item of the panel's layout. With a layout of
    // another type the cast gives null and the toolbar is not inserted.
    if (auto* layout = qobject_cast<QVBoxLayout*>(pnlMethods->layout())) layout->insertWidget(1, MethodToolBar);
    BuildMethodPopup();
}

void TMorvMain::BuildMethodsLoadMenu() {
    PopupMethodsLoad = ButtonMenu(mniBatchMethodsLoad, "PopupMethodsLoad", QToolButton::MenuButtonPopup);
    const std::vector<QAction*> load = AddCommandRows(*this, PopupMethodsLoad, {
        {"mniMethodListLoad", UIN("mainu.mnimethodlistload", "Load..."), [this] { mniMethodListLoadClick(); }},
        {"mniMethodListAppendTop", UIN("mainu.mnimethodlistappendtop", "Append at top..."),
         [this] { mniMethodListAppendTopClick(); }},
        {"mniMethodListAppendBottom", UIN("mainu.mnimethodlistappendbottom", "Append at bottom..."),
         [this] { mniMethodListAppendBottomClick(); }},
        {},
        {},
        {"mniMethodsListMoreRecent", UIN("mainu.mnimethodslistmorerecent", "More"), [this] { mniMethodsListMoreRecentClick(); }},
        {"mniMethodsClearRecent", UIN("mainu.mnimethodsclearrecent", "Clear recently opened..."),
         [this] { mniMethodsClearRecentClick(); }},
    });
    // The empty rows count as well: load[3] and load[4] are the two separators, between which
    // PopupMethodsLoadPopup puts the recent files. Adding a row above them shifts these four
    // indexes.
    mniMethodListLoadMoreSep = load[3];
    mniMethodListLoadMoreSep2 = load[4];
    mniMethodsListMoreRecent = load[5];
    mniMethodsClearRecent = load[6];
    mniMethodsClearRecent->setVisible(false);
    connect(PopupMethodsLoad, &QMenu::aboutToShow, this, [this] { PopupMethodsLoadPopup(); });
    connect(mniBatchMethodsLoad, &QToolButton::pressed, this, [this] { mniBatchMethodsLoadMouseDown(); });
}

// The pop-up menu of the method panels.
void TMorvMain::BuildMethodPopup() {
    PopupMethod = new QMenu(this);
    PopupMethod->setObjectName(QStringLiteral("PopupMethod"));
    AddMethod1 = PopupMethod->addMenu(UIQ("mainu.addmethod1", "Add Method"));
    AddMethod1->setObjectName(QStringLiteral("AddMethod1"));
    Changeto1 = PopupMethod->addMenu(UIQ("mainu.changeto1", "Change Method to"));
    Changeto1->setObjectName(QStringLiteral("Changeto1"));
    const std::vector<QAction*> a = AddCommandRows(*this, PopupMethod, {
        {"mniDuplicateMethod", UIN("mainu.mniduplicatemethod", "Duplicate"), [this] { mniDuplicateMethodClick(); }},
        {"mniChangeDescription", UIN("mainu.mnichangedescription", "Description..."), [this] { mniChangeDescriptionClick(); }},
        {"mniMethodHelp", UIN("mainu.mnimethodhelp", "Help"), [this] { mniMethodHelpClick(); }},
        {},
        {"mniMethodDelete", UIN("mainu.mnimethoddelete", "Delete"), [this] { mniDeleteBatchMethodClick(); }},
        {"mniMethodClear", UIN("mainu.mnimethodclear", "Clear"), [this] { mniClearBatchMethodsClick(); }},
        {},
        {"mniPopupTop", UIN("mainu.mnimethodtop", "Top"), [this] { mniBatchMethodsTopClick(); }},
        {"mniPopupUp", UIN("mainu.mnimethodup", "Up"), [this] { mniBatchMethodsUpClick(); }},
        {"mniPopupDown", UIN("mainu.mnimethoddown", "Down"), [this] { mniBatchMethodsDownClick(); }},
        {"mniPopupBottom", UIN("mainu.mnimethodbottom", "Bottom"), [this] { mniBatchMethodsBottomClick(); }},
        {},
        {"mniMethodCheckAll", UIN("mainu.mnimethodcheckall", "Check all"), [this] { SetAllMethodsActive(true); }},
        {"mniMethodUncheckAll", UIN("mainu.mnimethoduncheckall", "Uncheck all"), [this] { SetAllMethodsActive(false); }},
    });
    // Separators take an index here too: three commands, a separator, Delete, Clear and another
    // separator make Top number 7. These four are kept because PopupMethodOldPopup enables them to
    // fit the selection.
    mniPopupTop = a[7];
    mniPopupUp = a[8];
    mniPopupDown = a[9];
    mniPopupBottom = a[10];
    connect(PopupMethod, &QMenu::aboutToShow, this, [this] { PopupMethodOldPopup(); });
}

// ---- Panels ---------------------------------------------------------------------------

int TMorvMain::InsertMethodPanel(std::unique_ptr<TBatchMethod> method, bool expand, int position) {
    // Inside a method update (a list load) the panel is paused already; resuming it after
    // every insert would walk all its children each time.
    const bool pause = pnlMethodList->updatesEnabled();
    if (pause) pnlMethodList->setUpdatesEnabled(false);
    // Switches painting on again on every way out, an exception included, but only if this call
    // was the one that switched it off.
    struct TResume {
        QWidget* w;
        bool on;
        ~TResume() {
            if (on) w->setUpdatesEnabled(true);
        }
    } resume{pnlMethodList, pause};
    // A negative position means "after the selected panel", or at the end when none is selected.
    // With panel 2 of 5 selected the new one goes to 3. Callers that need the real end must pass
    // the count.
    if (position < 0) {
        const int sel = MethodPanels->SelectedIndex();
        position = sel >= 0 ? sel + 1 : MethodPanels->Count();
    }
    // A position past the end would be out of range for the insert, so it is cut to the count,
    // which appends.
    position = std::min(position, MethodPanels->Count());
    TMethodUI* ui = MethodPanels->InsertMethod(position, std::move(method));
    ui->Header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->Header, &QWidget::customContextMenuRequested, this,
            [this, h = ui->Header](const QPoint& pos) { PopupMethod->popup(h->mapToGlobal(pos)); });
    // The others are closed before the new one opens, so that a single panel is open and counts as
    // selected.
    if (expand) {
        for (int i = 0; i < MethodPanels->Count(); ++i)
            if ((*MethodPanels)[i] != ui && (*MethodPanels)[i]->Expanded) (*MethodPanels)[i]->SetExpanded(false);
        ui->Expand();
    }
    UpdateMethodListState();
    // During a list load the view does not scroll after each insert; a single added method is
    // brought into view at once.
    if (MethodUpdateCount == 0) sbMethods->ensureWidgetVisible(ui->Panel);
    return position;
}

// Returns the index where the panel ended up. Settings passed in win; without them the stored
// defaults of the kind are used, unless the configuration asks for blank methods. If there are
// none of either, the method keeps the values it was created with.
int TMorvMain::AddMethodOfKind(const std::string& methodId, bool expand, const TJSON* settings) {
    std::unique_ptr<TBatchMethod> m = CreateBatchMethod(methodId);
    // An id that yields no method ends in an exception, which Guarded turns into a message for the
    // menu commands.
    if (!m) throw Exception("Cannot resolve batch method from UI component");
    if (!settings && Config().MainMethodDefaultConfig != mdcBlank) settings = Config().GetMethodDefaults(m->GetMethodId());
    if (settings) m->LoadFromJSON(*settings);
    return InsertMethodPanel(std::move(m), expand, -1);
}

void TMorvMain::AddMethod(const std::string& methodId) {
    const int sel = MethodPanels->SelectedIndex();
    // The selected method's settings are stored as defaults before the new one is created. A
    // second method of the same kind can then start from what the user has just set up.
    if (sel >= 0) {
        TBatchMethod* m = (*MethodPanels)[sel]->Method;
        Config().SetMethodDefaults(m->GetMethodId(), m->SaveToJSON());
        Config().Save();
    }
    AddMethodOfKind(methodId, true, nullptr);
    RestartAutoTest();
}

// Does not restart the test itself; its callers do so. An index out of range, such as -1 for no
// selection, is ignored.
void TMorvMain::DeleteMethod(int index) {
    if (index < 0 || index >= MethodPanels->Count()) return;
    TBatchMethod* m = (*MethodPanels)[index]->Method;
    // The settings are read before Remove, since the method is gone after it and m would dangle.
    Config().SetMethodDefaults(m->GetMethodId(), m->SaveToJSON());
    Config().Save();
    MethodPanels->Remove(index);  // the method dies here, after its frame let go of it
    // Opens the method that moved into the gap, or the new last one. Deleting index 2 of 5 opens
    // the old number 3, now at 2; deleting index 4 opens index 3. An emptied list has nothing to
    // open.
    if (MethodPanels->Count() > 0) (*MethodPanels)[std::min(index, MethodPanels->Count() - 1)]->Expand();
    UpdateMethodListState();
    // Scrolls to the panel before the gap. Index 0 has none before it, so nothing scrolls then.
    if (index > 0 && index - 1 < MethodPanels->Count()) sbMethods->ensureWidgetVisible((*MethodPanels)[index - 1]->Panel);
    // The list no longer matches the file it was loaded from, so the file name leaves the title
    // and the overwrite command is hidden.
    SetMethodListFile("");
}

void TMorvMain::DeleteMethodPanel(TMethodUI* ui) {
    const int index = MethodPanels->IndexOf(ui);
    if (index < 0) return;
    DeleteMethod(index);
    RestartAutoTest();
}

void TMorvMain::MoveMethod(int fromIndex, int toIndex) {
    const int last = MethodPanels->Count() - 1;
    // Callers lean on this check: Up from the first panel asks for -1, Down from the last one for
    // the count, and both end here without a refresh or a new test.
    if (fromIndex == toIndex || fromIndex < 0 || toIndex < 0 || fromIndex > last || toIndex > last) return;
    MethodPanels->Move(fromIndex, toIndex);
    UpdateMethodListState();
    // The moved panel, now at toIndex.
    sbMethods->ensureWidgetVisible((*MethodPanels)[toIndex]->Panel);
    RestartAutoTest();
}

// Lets ToggleAccordion work out the wanted states on a plain list first, then touches only the
// panels whose state differs. Panels that stay as they are do no layout work.
void TMorvMain::ToggleMethodPanel(TMethodUI* ui) {
    std::vector<bool> expanded;
    for (int i = 0; i < MethodPanels->Count(); ++i) expanded.push_back((*MethodPanels)[i]->Expanded);
    ToggleAccordion(expanded, MethodPanels->IndexOf(ui));
    for (int i = 0; i < MethodPanels->Count(); ++i)
        if ((*MethodPanels)[i]->Expanded != expanded[static_cast<size_t>(i)])
            (*MethodPanels)[i]->SetExpanded(expanded[static_cast<size_t>(i)]);
    UpdateMethodListState();
}

void TMorvMain::MethodChange() { RestartAutoTest(); }


// Brings the empty-list hint, the panel numbers and the commands in line with the list. It can be
// called at any time: inside an update or before the widgets exist it returns at once, and
// EndMethodUpdate makes up for the calls skipped in an update.
void TMorvMain::UpdateMethodListState() {
    if (MethodUpdateCount > 0 || !pnlNoMethodsFound || !MethodPanels) return;
    const int count = MethodPanels->Count();
    pnlNoMethodsFound->setVisible(Config().MainHelpGettingStarted && count == 0);
    pnlMethodList->setVisible(count > 0);
    // The open panel is the selected one; -1 means that all are closed. With three methods and the
    // last one open, selected is 2, so Top and Up are enabled while Down and Bottom are not.
    int selected = -1;
    for (int i = 0; i < count; ++i) {
        TMethodUI* ui = (*MethodPanels)[i];
        ui->Index = i;
        ui->Header->Index = i;
        if (ui->Expanded) selected = i;
    }
    // Numbers and kind counts in one pass, so "auto" summaries follow at once.
    MethodPanels->UpdateHeaders();
    // The panels can exist before the toolbar is built; then there are no buttons to set yet.
    if (!mniDeleteBatchMethod) return;
    // On the commands' actions, which their buttons and the palette follow.
    for (auto [button, on] : {std::pair{mniDeleteBatchMethod, selected >= 0}, {mniClearBatchMethods, count > 0},
                              {mniBatchMethodsSave, count > 0}, {mniBatchMethodsUp, selected > 0},
                              {mniBatchMethodsTop, selected > 0},
                              {mniBatchMethodsDown, selected >= 0 && selected < count - 1},
                              {mniBatchMethodsBottom, selected >= 0 && selected < count - 1}})
        BoundAction(button)->setEnabled(on);
}

void TMorvMain::BeginMethodUpdate() { ++MethodUpdateCount; }

// Only the outermost end refreshes. An end without a begin throws, as the count would otherwise
// drop below zero.
void TMorvMain::EndMethodUpdate() {
    if (MethodUpdateCount == 0) throw Exception("Update count cannot be decremented.");
    if (--MethodUpdateCount == 0) UpdateMethodListState();
}

// Stores the methods' settings as defaults before they go. LoadMethodList calls this too, so the
// file name is empty until the load has finished.
void TMorvMain::ClearMethodList() {
    if (MethodPanels) MethodPanels->SaveDefaultsAndClear();
    UpdateMethodListState();
    SetMethodListFile("");
}

void TMorvMain::SetAllMethodsActive(bool value) {
    for (int i = 0; i < MethodPanels->Count(); ++i) {
        (*MethodPanels)[i]->Method->Active = value;
        (*MethodPanels)[i]->Header->UpdateTitle();
    }
    RestartAutoTest();
}

// Removes the selected method, adds one of the new kind by the usual placing rule and moves it
// back to the old place. If the removal leaves nothing selected, changing index 2 of 5 appends at
// 4 and then moves 4 to 2.
void TMorvMain::ChangeMethodKind(const std::string& methodId) {
    const int sel = MethodPanels->SelectedIndex();
    if (sel < 0) return;
    MethodPanels->Remove(sel);
    const int at = AddMethodOfKind(methodId, true, nullptr);
    if (at != sel) MoveMethod(at, sel);
    UpdateMethodListState();
    RestartAutoTest();
}

void TMorvMain::mniDuplicateMethodClick() {
    const int sel = MethodPanels->SelectedIndex();
    if (sel < 0) return;
    TBatchMethod* m = (*MethodPanels)[sel]->Method;
    // A full copy of the settings, passed on explicitly so that neither the stored defaults nor
    // the blank setting affects the duplicate.
    const TJSON settings = m->SaveToJSON();
    const int at = AddMethodOfKind(m->GetMethodId(), true, &settings);
    // With the original still selected the copy is inserted at sel + 1 already, and no move is
    // needed.
    if (at != sel + 1 && at != MethodPanels->Count() - 1) MoveMethod(at, sel + 1);
    UpdateMethodListState();
    RestartAutoTest();
}

void TMorvMain::mniChangeDescriptionClick() {
    const int sel = MethodPanels->SelectedIndex();
    if (sel < 0) return;
    TMethodUI* ui = (*MethodPanels)[sel];
    // Edited in a copy: on cancel the method keeps its old description.
    std::string text = ui->Method->Description;
    if (!Prompts().InputBox(this, lang::txtdescription(), lang::inputmessagedescription(), text)) return;
    ui->Method->Description = text;
    ui->Header->UpdateTitle();
}

void TMorvMain::mniMethodHelpClick() {
    const int sel = MethodPanels->SelectedIndex();
    if (sel >= 0) TAppGuiHelper::ShowContextHelp(this, (*MethodPanels)[sel]->Frame);
}

void TMorvMain::mniDeleteBatchMethodClick() {
    const int sel = MethodPanels->SelectedIndex();
    if (sel < 0) return;
    DeleteMethod(sel);
    RestartAutoTest();
}

void TMorvMain::mniClearBatchMethodsClick() {
    if (Prompts().MessageBox(this, AppTitle(), lang::msg_confirm_clearmethodlist(), TMsgDlgType::mtConfirmation,
                             mbYes | mbNo) != mrYes)
        return;
    ClearMethodList();
    RestartAutoTest();
}

void TMorvMain::mniBatchMethodsTopClick() { MoveMethod(MethodPanels->SelectedIndex(), 0); }
// Needs no check for a missing selection: -1 is passed on as the source index and MoveMethod
// ignores it.
void TMorvMain::mniBatchMethodsUpClick() {
    const int sel = MethodPanels->SelectedIndex();
    MoveMethod(sel, sel - 1);
}
void TMorvMain::mniBatchMethodsDownClick() {
    const int sel = MethodPanels->SelectedIndex();
    if (sel >= 0) MoveMethod(sel, sel + 1);
}
void TMorvMain::mniBatchMethodsBottomClick() { MoveMethod(MethodPanels->SelectedIndex(), MethodPanels->Count() - 1); }

void TMorvMain::PopupMethodOldPopup() {
    const int sel = MethodPanels->SelectedIndex();
    const int last = MethodPanels->Count() - 1;
    mniPopupTop->setEnabled(sel > 0);
    mniPopupUp->setEnabled(sel > 0);
    mniPopupDown->setEnabled(sel >= 0 && sel < last);
    mniPopupBottom->setEnabled(sel >= 0 && sel < last);
}

// ---- Files ----------------------------------------------------------------------------

void TMorvMain::LoadMethodList(const std::string& path, bool fromUser) {
    // Read into temporaries first: a file that cannot be read leaves the methods, the
    // rule, the mode and the folder as they are.
    TBatchMethodOwnedList methods;
    // Stays null when the file brings no rule; the code below then leaves the rule manager's
    // values alone and ticks row 0.
    std::unique_ptr<TNameCollisionRule> rule;
    // Mode, folder and pair renaming start from the current values, so whatever the load does not
    // set stays as it is.
    TBatchMode mode = BatchMode;
    std::string folder = OutputFolderMethod->OutputFolder;
    bool pairRename = Config().RenamePairRename;
    TBatchMethodPersist::LoadFromFile(path, methods, rule, mode, folder, pairRename);

    // Starts after the read, so a failed read has nothing to resume. From here to the end of the
    // method the inserts neither paint nor refresh the list state.
    TMethodUpdate update(*this);
    ClearMethodList();
    BatchMode = mode;
    Config().RenamePairRename = pairRename;
    OutputFolderMethod->OutputFolder = folder;
    edtOutputFolder->setText(ToQ(folder));
    // findData gives -1 for a mode that the box does not list; the first entry is chosen then.
    cbBatchMode->setCurrentIndex(std::max(0, cbBatchMode->findData(static_cast<int>(mode))));
    if (rule) {
        CollisionRuleManager->Separator = rule->Separator;
        CollisionRuleManager->Pattern = rule->Pattern;
        CollisionRuleManager->StartValue = rule->StartValue;
    }
    const int row = rule ? CollisionRuleManager->IndexOfRule(*rule) : 0;
    for (QAction* a : mnNameCollisionRule->actions()) a->setChecked(a->data().toInt() == row);
    UpdatePairRenamingControls();
    mnNameCollisionRuleChange();  // the rule object, its edits and a new test
    // A file with 620 methods gives the warning with both numbers, and the first 500 are loaded.
    // The cut comes before the script question, so scripts beyond it do not raise one.
    if (static_cast<int>(methods.size()) > kMaxMethodsLoaded) {
        Prompts().MessageBox(this, AppTitle(),
                             FormatCounts(lang::msg_warn_toomanymethods(),
                                          {static_cast<int>(methods.size()), kMaxMethodsLoaded}),
                             TMsgDlgType::mtWarning, mbOK);
        methods.resize(kMaxMethodsLoaded);
    }
    // Asked once for the whole file, and only for a load by the user. Other loads use 1, which
    // keeps scripts as they were saved.
    const int answer = fromUser && AnyActiveScript(methods) ? AskLoadScript()(*this) : 1;
    for (size_t i = 0; i < methods.size(); ++i) {
        if (fromUser && dynamic_cast<TBatchMethodScript*>(methods[i].get())) {
            // Once the user has chosen to leave scripts out, inactive ones are dropped as well.
            if (answer == 2) continue;
            if (answer == 0) methods[i]->Active = false;
        }
        // Only the last method of the file is inserted open. The list was cleared before, so with
        // nothing selected position -1 appends and the file's order is kept.
        InsertMethodPanel(std::move(methods[i]), i + 1 == methods.size(), -1);
    }
    // Has to follow ClearMethodList, which empties the file name that is set again here.
    if (fromUser) AddRecentMethodList(path);
}

// Takes only the methods from the file; its rule, mode, folder and pair renaming are read into
// locals and dropped. Position 0 puts them at the top, a negative one at the end.
void TMorvMain::AppendMethodList(const std::string& path, int position) {
    TBatchMethodOwnedList methods;
    std::unique_ptr<TNameCollisionRule> rule;
    TBatchMode mode = BatchMode;
    std::string folder;
    bool pairRename = false;
    TBatchMethodPersist::LoadFromFile(path, methods, rule, mode, folder, pairRename);
    TMethodUpdate update(*this);
    const int answer = AnyActiveScript(methods) ? AskLoadScript()(*this) : 1;
    // The real end is worked out here, because InsertMethodPanel would take -1 as "after the
    // selected panel".
    int at = position < 0 ? MethodPanels->Count() : std::min(position, MethodPanels->Count());
    for (auto& m : methods) {
        if (dynamic_cast<TBatchMethodScript*>(m.get())) {
            if (answer == 2) continue;
            if (answer == 0) m->Active = false;
        }
        InsertMethodPanel(std::move(m), false, at);
        // Moves on after each insert so that the file's order is kept: A and B appended at 0 end
        // up at 0 and 1. A skipped script does not use up a position.
        ++at;
    }
}

void TMorvMain::SaveMethodList(const std::string& path, bool remember) {
    // Stands in when the window has no rule object, so that SaveToFile gets a valid reference. It
    // must live until that call returns.
    const TNameCollisionRuleFail fallback;
    const TNameCollisionRule& rule = CollisionRule ? *CollisionRule : static_cast<const TNameCollisionRule&>(fallback);
    TBatchMethodPersist::SaveToFile(path, MethodPanels->Methods(), rule, BatchMode, OutputFolderMethod->OutputFolder,
                                    Config().RenamePairRename);
    if (remember) AddRecentMethodList(path);
}

void TMorvMain::AddRecentMethodList(const std::string& path) {
    AddRecentPath(Config().MethodsRecent, path, kMaxRecentMethodLists);
    SetMethodListFile(path);
}

// The plain caption is taken from the label before the first file name is added to it. Later calls
// build on that copy, so the title reads "caption: second" and not "caption: first: second". An
// empty path restores the caption and clears the hint.
void TMorvMain::SetMethodListFile(const std::string& path) {
    MethodListFile = path;
    if (!path.empty()) {
        if (MethodsTitleCaption.empty()) MethodsTitleCaption = FromQ(lblRenamingMethods->text());
        lblRenamingMethods->setText(ToQ(MethodsTitleCaption + ": " + MethodListDisplayName(path)));
        lblRenamingMethods->setToolTip(ToQ(path));
    } else if (!MethodsTitleCaption.empty()) {
        lblRenamingMethods->setText(ToQ(MethodsTitleCaption));
        lblRenamingMethods->setToolTip(QString());
    }
}

// A file that no longer exists is reported and dropped from the recent list. The path must not be
// a reference into that list, since remove compares with it while shifting the entries; the menu
// passes its own copy.
void TMorvMain::LoadRecentMethodList(const std::string& path) {
    if (TPlatformUtils::FileExists(path)) {
        LoadMethodList(path, true);
        RestartAutoTest();
        return;
    }
    Prompts().MessageBox(this, AppTitle(), lang::msg_error_filenotfound() + ": " + path, TMsgDlgType::mtError, mbOK);
    auto& recent = Config().MethodsRecent;
    recent.erase(std::remove(recent.begin(), recent.end(), path), recent.end());
}

namespace {
TFileDialogRequest MethodListDialog(const std::string& title, const std::string& folder, const std::string& name) {
    TFileDialogRequest r;
    r.Title = title;
    r.Filter = kMethodListFilter;
    r.InitialFolder = folder;
    r.FileName = name;
    r.DefaultExt = ".morv";
    return r;
}
}  // namespace

// Returns an empty string on cancel or when the chosen file does not exist, and the callers stop
// then. The folder is remembered only for a file that exists.
static std::string ChooseMethodListFile(TMorvMain& w) {
    const std::vector<std::string> files = Prompts().OpenFiles(
        &w, MethodListDialog(UIText("mainu.dlgopenbatchmethodlist", "Open batch method"), Config().MainMethodsFolder, ""));
    if (files.empty() || !TPlatformUtils::FileExists(files.front())) return {};
    Config().MainMethodsFolder = FolderOf(files.front());
    return files.front();
}

void TMorvMain::mniMethodListLoadClick() {
    const std::string file = ChooseMethodListFile(*this);
    if (file.empty()) return;
    LoadMethodList(file, true);
    RestartAutoTest();
}

void TMorvMain::mniMethodListAppendTopClick() {
    const std::string file = ChooseMethodListFile(*this);
    if (file.empty()) return;
    AppendMethodList(file, 0);
    RestartAutoTest();
}

void TMorvMain::mniMethodListAppendBottomClick() {
    const std::string file = ChooseMethodListFile(*this);
    if (file.empty()) return;
    AppendMethodList(file, -1);
    RestartAutoTest();
}

void TMorvMain::mniBatchMethodsSaveClick() {
    if (MethodPanels->Count() == 0) return;
    // A list that came from a file proposes that file's folder and name; a new one starts in the
    // last used folder without a name.
    TFileDialogRequest r = MethodListFile.empty()
                               ? MethodListDialog(UIText("mainu.dlgsavebatchmethodlist", "Save batch method"),
                                                  Config().MainMethodsFolder, "")
                               : MethodListDialog(UIText("mainu.dlgsavebatchmethodlist", "Save batch method"),
                                                  FolderOf(MethodListFile), PathLastPart(MethodListFile));
    r.OverwritePrompt = true;
    std::string file = Prompts().SaveFile(this, r);
    if (file.empty()) return;
    // Looks for a dot in the name alone, so one in a folder name does not count. "/a.b/list"
    // becomes "/a.b/list.morv", while "list.txt" stays as typed.
    if (PathLastPart(file).find('.') == std::string::npos) file += ".morv";
    Config().MainMethodsFolder = FolderOf(file);
    SaveMethodList(file, true);
}

void TMorvMain::mniMethodListSaveOverwriteClick() {
    if (MethodListFile.empty()) return;
    const std::string text = FormatTexts(lang::msg_confirm_overwritefile(), {MethodListFile});
    if (Prompts().MessageBox(this, AppTitle(), text, TMsgDlgType::mtConfirmation, mbYes | mbNo) != mrYes) return;
    SaveMethodList(MethodListFile, true);
}

void TMorvMain::PopupMethodsSavePopup() {
    mniMethodListSaveOverwrite->setText(ToQ(lang::txtoverwrite() + " " + PathLastPart(MethodListFile) + "..."));
    mniMethodListSaveOverwrite->setVisible(!MethodListFile.empty());
}

// Puts the menu into its short form: "More" is offered if there are recent files, and the clear
// command is hidden. PopupMethodsLoadPopup reads the visibility of "More" to decide how many files
// to list.
void TMorvMain::mniBatchMethodsLoadMouseDown() {
    mniMethodsListMoreRecent->setVisible(!Config().MethodsRecent.empty());
    mniMethodsClearRecent->setVisible(false);
}

void TMorvMain::PopupMethodsLoadPopup() {
    const QList<QAction*> actions = PopupMethodsLoad->actions();
    const int from = static_cast<int>(actions.indexOf(mniMethodListLoadMoreSep));
    const int to = static_cast<int>(actions.indexOf(mniMethodListLoadMoreSep2));
    // Removes the entries of the last opening, which lie between the two separators. The loop runs
    // over a copy of the action list, so removing from the menu does not shift the indexes.
    for (int i = from + 1; i < to; ++i) {
        PopupMethodsLoad->removeAction(actions[i]);
        actions[i]->deleteLater();
    }
    const auto& recent = Config().MethodsRecent;
    size_t shown = recent.size();
    // With "More" on offer, 20 recent files are cut to the first 6, while 4 are listed in full.
    // Once "More" has been chosen it is hidden, and the whole list appears.
    if (mniMethodsListMoreRecent->isVisible() && recent.size() > 5) shown = kRecentShownFirst;
    for (size_t i = 0; i < shown && i < recent.size(); ++i) {
        // A copy for the lambda: loading the file changes the recent list, and a reference into it
        // would not survive that.
        const std::string path = recent[i];
        auto* a = new QAction(ToQ(PathLastPart(path)), PopupMethodsLoad);
        a->setData(ToQ(path));
        a->setToolTip(ToQ(path));
        connect(a, &QAction::triggered, this, [this, path] { Guarded([&] { LoadRecentMethodList(path); }); });
        PopupMethodsLoad->insertAction(mniMethodListLoadMoreSep2, a);
    }
    mniMethodListLoadMoreSep->setVisible(!recent.empty());
    mniMethodListLoadMoreSep2->setVisible(!recent.empty());
}

void TMorvMain::mniMethodsListMoreRecentClick() {
    mniMethodsListMoreRecent->setVisible(false);
    mniMethodsClearRecent->setVisible(true);
    // Waits until control is back in the event loop, so that the menu in which "More" was chosen
    // can close before it is opened again. The button may have been hidden by then, hence the
    // check.
    QTimer::singleShot(0, this, [this] {
        if (mniBatchMethodsLoad->isVisible()) mniBatchMethodsLoad->showMenu();
    });
}

void TMorvMain::mniMethodsClearRecentClick() {
    if (Prompts().MessageBox(this, AppTitle(), lang::msg_confirm_clearrecentmethods(), TMsgDlgType::mtConfirmation,
                             mbYes | mbNo) != mrYes)
        return;
    // Empties the history only; the methods and the name of the current file stay. The
    // configuration is saved at once.
    Config().MethodsRecent.clear();
    Config().Save();
}

}  // namespace morv
