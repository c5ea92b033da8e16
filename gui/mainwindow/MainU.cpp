/*
 * Builds the main window and carries it from creation through first show to the writing back of
 * its settings. The constructor runs a fixed sequence: language and colours, the first-use check,
 * controls, item lists and view helpers, then the stored configuration applied to all of it. The
 * first show runs FormShow, which queues the command-line items and then starts a timer whose
 * handler loads the method list and reports the start as done. List changes come back from the
 * view helpers through ItemsChanged and lstItemsCheckboxChanged. FormDestroy stores the state
 * while the controls still exist, and the destructor then stops the workers and releases views
 * before the controls go. Config(), the static window reference and the flags terminated_ and
 * methodsLoaded_ link these phases.
 */
#include "BatchRunner.h"
#include "UsageStatistics.h"
#include "BackgroundTasks.h"
#include "MainU.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <ctime>

#include "AboutU.h"
#include "BatchList.h"
#include "BatchMethod.h"
#include "BatchMethodPersist.h"
#include "BatchMethodRegistry.h"
#include "BatchMethod_OutputFolder.h"
#include "CommandPalette.h"
#include "DarkStyle.h"
#include "FirstUseU.h"
#include "GuiHelper.h"
#include "IniFile.h"
#include "ItemListCommands.h"
#include "ItemsListHelper.h"
#include "ItemsThumbnailGridHelper.h"
#include "KeyTable.h"
#include "MainCommandsU.h"
#include "MainLayoutU.h"
#include "MethodList.h"
#include "MorvApplication.h"
#include "NameCollisionRule.h"
#include "PlatformUtils.h"
#include "ProcessParams.h"
#include "PromptService.h"
#include "QtText.h"
#include "RenInfo.h"
#include "SidePanelFrames.h"
#include "StartupServices.h"
#include "StuffDates.h"
#include "StuffPaths.h"
#include "ToolbarButtons.h"
#include "CommandActions.h"
#include "column.h"
#include "lang.h"
#include "uConfig.h"
#include "uVersion.h"

namespace morv {

namespace {

// The stored columns were captioned when the settings were read, before the language was
// known: their captions again in the current language.
void CaptionColumnsAgain() {
    for (TColumnList* list : {&Config().ColumnsFiles, &Config().ColumnsFolders})
        for (int i = 0; i < list->Count(); ++i) (*list)[i].SetColumnType((*list)[i].ColumnType);
}

// Returns the pointer by reference, so the same function reads and assigns it. The pointer does
// not own the window: it is null before the constructor runs and again once the window is
// destroyed or its creation has failed.
TMorvMain*& MainRef() {
    static TMorvMain* main = nullptr;
    return main;
}

// The density at which panel sizes are stored. ScaleForMonitor gets it as the base when sizes are
// read from the configuration.
constexpr int kPPI = 96;

// Thrown from CheckFirstUse inside the constructor, so it ends the creation of the window instead
// of showing as a warning.
const char* const kPortableWriteError =
    "Morvane is running in portable mode but does not have permission to write to its folder. \r\n\r\n"
    "Please move the program to a location where you have write access or install the regular version of "
    "Morvane. ";

// The label is looked up in the finished bar by its object name, so the caller's pointer becomes
// null if the bar has no label of that name.
QWidget* PanelTitle(QWidget* parent, const char* name, const QString& caption, QLabel** label = nullptr) {
    QWidget* bar = PanelTitleBar(parent, name, caption);
    if (label) *label = bar->findChild<QLabel*>(QString::fromLatin1(name));
    return bar;
}

}  // namespace

// Set at the start of the constructor, so a caller reached during creation may get a window whose
// controls do not exist yet.
TMorvMain* TMorvMain::Instance() { return MainRef(); }

// One shared slot for the settings dialog, empty until someone assigns it. The constructor enables
// the settings menu entry and button by whether it is filled at that moment, so it has to be
// assigned before the window is created.
std::function<bool(TMorvMain&)>& TMorvMain::SettingsDialog() {
    static std::function<bool(TMorvMain&)> dialog;
    return dialog;
}

TMorvMain::TMorvMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MorvMain"));
    resize(1200, 760);
    MainRef() = this;
    TAppGuiHelper::SetMainForm(this);
    // Counterpart of StopBackgroundTasks in the destructor.
    RestartBackgroundTasks();
    BatchRunnerServices().SendBatchStatistics = &TUsageStatistics::SendBatchStatistics;
    try {
        // 1. The application's exception handler.
        if (TMorvApplication* app = TMorvApplication::Instance())
            app->OnException = [this](const std::string& message) { AppException(message); };
        // 2. The hand-over receiver.
        InstallWindowProcHook();
        setAcceptDrops(true);
        // The language and the colour scheme come before any caption or colour is made,
        // the first-use dialog's included.
        TLang::SetLanguage(Config().Language);
        TAppGuiHelper::ApplyColorScheme();
        // 3. Portable write check and first use.
        CheckFirstUse();
        // Comes after the language is set and before CreateViewHelpers hands the file columns to
        // the grid.
        CaptionColumnsAgain();
        // The steps below use what this makes: CreateItemLists needs pnlMethodList, and
        // CreateViewHelpers needs both grids, the search column box and the two popup menus.
        BuildControls();
        // 4. The toolbar's scale starts with the layout (15).
        // 5, 6. Item lists and the method list.
        CreateItemLists();
        // 7. Not wider than 80 % of the desktop.
        LimitWidthToDesktop();
        // 8, 9. View helpers.
        CreateViewHelpers();
        // 10, 11. Side-panel buttons.
        PrepareSidePanelButtons();
        // 12. Side-panel frames.
        InstallSidePanels(*this);
        // 13.
        setWindowTitle(ToQ(kProgramName));
        // 14. The language was set before the first caption.
        // 15. Help, tools and import menus, then the compact menus.
        Commands = std::make_unique<TMainCommands>(*this);
        // Made before ApplyConfig, which skips its layout colours and layout settings while Layout
        // is null.
        Layout = std::make_unique<TMainLayout>(*this);
        Layout->BuildCompactMenus();
        // 16. The settings applied (the previous version was offered with the first use).
        ApplyConfig();
        // 17.
        TAppGuiHelper::RestoreWindowSize(*this);
        // 18.
        SetItemMode(!Config().MainFolderMode);
        // 19. Collision rule.
        CreateCollisionRule();
        // Follows CreateCollisionRule, so the rule and its manager exist by now.
        InitBatchRoad();
        // 20. Panel sizes.
        ApplyPanelWidths();
        // 21. Wider toolbar groups for longer texts.
        if (!TLang::IsEnglish()) WidenToolbarGroups();
        // 22.
        listHelper_->RebuildColumns();
        // 23. Methods folder.
        if (Config().MainMethodsFolder.empty() || !TPlatformUtils::DirectoryExists(Config().MainMethodsFolder))
            Config().MainMethodsFolder = GetAppFilePath(TAppFileKind::afkProgramMethodsFolder);
        // 24. Output-folder method with its remembered settings.
        CreateOutputFolderMethod();
        // 25. Method buttons.
        BuildMethodButtons();
        // 26. Shortcuts.
        mniSearch->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
        // Packs the shortcut into 16 bits: the modifier flag combined with the character code of
        // the letter, here 'P' = 0x50, for Ctrl+P.
        PaletteShortCut = static_cast<uint16_t>(kShortcutCtrl | 'P');
        mniSelectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
        // The settings entries work once the settings dialog is there.
        mniSettings->setEnabled(static_cast<bool>(SettingsDialog()));
        btnSettings->setEnabled(mniSettings->isEnabled());
        // 27. Command palette.
        Palette = Commands->BuildPalette();
        ApplyMenuIcons(*this);
        // 28. Outside metadata tool.
        StartupServices().LoadToolCapabilities();
    } catch (...) {
        // C++ does not run the destructor of an object whose constructor throws, so the references
        // held outside the window have to be withdrawn here. The exception then goes on to the
        // creator.
        ForgetHalfBuiltWindow();
        throw;
    }
}

// ---- Steps of the creation ---------------------------------------------------------------

void TMorvMain::CreateItemLists() {
    // The window owns both lists. CurrentItems is a plain pointer to the one in use and starts at
    // the files, in step with FileMode.
    FileItems = std::make_unique<TBatchList>();
    FolderItems = std::make_unique<TBatchList>();
    CurrentItems = FileItems.get();
    FileMode = true;
    MethodPanels = std::make_unique<TMethodList>();
    MethodPanels->Container = pnlMethodList;
    // The lambda reads CurrentItems at the moment of the call, so the method list follows a switch
    // between files and folders. A copied pointer would stay on the file list.
    MethodPanels->CurrentItems = [this] { return CurrentItems; };
    WireMethodPanels();
}

// Shrinks the width and leaves the height alone. On a desktop 1366 wide the limit is 1092.8,
// rounded to 1093, so the initial 1200 becomes 1093; on one 1920 wide the limit is 1536 and 1200
// stays. A desktop width of 0 changes nothing, where the comparison alone would shrink the window
// to nothing.
void TMorvMain::LimitWidthToDesktop() {
    const TDesktopInfo desk = TAppGuiHelper::CurrentDesktop();
    const int maxWidth = static_cast<int>(std::lround(desk.Width * 0.8));
    if (desk.Width > 0 && width() > maxWidth) resize(maxWidth, height());
}

// Sets up the table and the thumbnail grid over the controls from BuildControls. Both helpers
// report to the same two handlers, so the rest of the window need not know which view a change
// came from.
void TMorvMain::CreateViewHelpers() {
    listHelper_ = std::make_unique<TItemsListHelper>();
    listHelper_->AttachGrid(lstItems);
    listHelper_->SearchColumnCombo = cbSearchColumn;
    listHelper_->ListPopup = PopupList;
    listHelper_->ColumnsPopup = PopupColumns;
    listHelper_->SetColumns(&Config().ColumnsFiles);
    listHelper_->OnChange = [this](TItemsViewHelper&) { ItemsChanged(); };
    listHelper_->OnCheckChanged = [this](void*) { lstItemsCheckboxChanged(); };
    thumbHelper_ = std::make_unique<TItemsThumbnailGridHelper>();
    thumbHelper_->AttachGrid(grdItemThumbnails);
    thumbHelper_->ListPopup = PopupList;
    thumbHelper_->OnChange = [this](TItemsViewHelper&) { ItemsChanged(); };
    thumbHelper_->OnCheckChanged = [this](void*) { lstItemsCheckboxChanged(); };
    // A non-owning pointer to the active view. It starts at the table, which is also the page the
    // stacked widget shows first.
    currentView_ = listHelper_.get();
    // Built from both helpers, therefore made after them and released before them in the
    // destructor.
    listCommands_ = std::make_unique<TItemListCommands>(*this, *listHelper_, *thumbHelper_, currentView_);
}

// Each side-panel button's hint is its caption, a right-hand twin's that of its left-hand one.
void TMorvMain::PrepareSidePanelButtons() {
    // One counter indexes both arrays, so they must have the same length and the same panel order.
    for (size_t i = 0; i < LeftPanelButtons.size(); ++i) {
        LeftPanelButtons[i]->setToolTip(LeftPanelButtons[i]->text());
        RightPanelButtons[i]->setToolTip(LeftPanelButtons[i]->text());
    }
    // Passes on the lower bound of 200 that BuildSidePanels gives the left panel.
    pnlRight->setMinimumWidth(pnlLeft->minimumWidth());
}

// The fail rule, the manager, and one checkable row of the rule menu per kind.
void TMorvMain::CreateCollisionRule() {
    CollisionRule = std::make_unique<TNameCollisionRuleFail>();
    CollisionRuleManager = std::make_unique<TNameCollisionRuleManager>();
    // Emptied first, so a repeated call does not double the rows.
    mnNameCollisionRule->clear();
    int row = 0;
    for (const std::string& caption : CollisionRuleManager->GetCaptions()) {
        QAction* a = mnNameCollisionRule->addAction(ToQ(caption));
        a->setCheckable(true);
        // The first row starts ticked. This line has to read row before the next one increments
        // it.
        a->setChecked(row == 0);
        // Stores the row's index, counted from 0 in the order of GetCaptions, so a triggered
        // action can be traced back to its kind.
        a->setData(row++);
    }
}

// Derives a minimum width from the group's preferred one: a Tools group that asks for 120 pixels
// gets at least 180 at factor 1.5, an Add group of 200 gets 240 at 1.2. The constructor calls this
// when the language is not English.
void TMorvMain::WidenToolbarGroups() {
    for (auto [group, factor] :
         {std::pair{pnlMenuOptions, 1.5}, {pnlMenuTools, 1.5}, {pnlMenuAdd, 1.2}, {pnlMenuList, 1.2}})
        group->setMinimumWidth(static_cast<int>(std::lround(group->sizeHint().width() * factor)));
}

// A null result means nothing is stored under this method's id, and the method keeps the settings
// it was constructed with. FormDestroy writes its settings back under the same id.
void TMorvMain::CreateOutputFolderMethod() {
    OutputFolderMethod = std::make_unique<TBatchMethodOutputFolder>();
    if (const TJSON* defaults = Config().GetMethodDefaults(OutputFolderMethod->GetMethodId()))
        OutputFolderMethod->LoadFromJSON(*defaults);
}

// A creation that raised leaves no reference to the half-built window behind.
void TMorvMain::ForgetHalfBuiltWindow() {
    // The handler captures this window and would otherwise be called on freed memory after the
    // throw.
    if (TMorvApplication* app = TMorvApplication::Instance()) app->OnException = nullptr;
    // Compared first, so that a reference which by now points to a different window is left alone.
    if (MainRef() == this) MainRef() = nullptr;
    if (TAppGuiHelper::MainForm() == this) TAppGuiHelper::SetMainForm(nullptr);
    // Creation may have failed before the lists were made, so either can still be null.
    if (FileItems) FileItems->Clear();
    if (FolderItems) FolderItems->Clear();
}

// Takes things down in dependency order. Qt deletes the child controls in the base class
// destructor, after this body, so the helpers released here still find their grids alive. Settings
// are not saved here; that is FormDestroy's work.
TMorvMain::~TMorvMain() {
    // Workers get no window after this; their transfers end within a second.
    if (updateGuard_) updateGuard_->Release();
    // The workers are stopped before the views and item lists below are emptied. The argument is a
    // time limit in milliseconds.
    StopBackgroundTasks(1000);
    if (TMorvApplication* app = TMorvApplication::Instance()) app->OnException = nullptr;
    // 8. Views, item lists, methods and the window's own objects.
    if (currentView_) currentView_->ClearItems();
    // Follows the clearing of the active view, so the view lets go of its items before the lists
    // give them up.
    if (FileItems) FileItems->Clear();
    if (FolderItems) FolderItems->Clear();
    listCommands_.reset();
    listHelper_.reset();
    thumbHelper_.reset();
    MethodPanels.reset();
    if (MainRef() == this) MainRef() = nullptr;
    if (TAppGuiHelper::MainForm() == this) TAppGuiHelper::SetMainForm(nullptr);
}

// ---- Controls --------------------------------------------------------------------------

namespace {

// Constructing the layout with the widget as parent installs it there, and the widget owns it; the
// caller must not delete the result. A spacing of -1, which some callers pass, leaves the distance
// to the widget style.
QVBoxLayout* Column(QWidget* w, int margin, int spacing) {
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(margin, margin, margin, margin);
    l->setSpacing(spacing);
    return l;
}

}  // namespace

// Must run before BuildToolbarGroups, whose About button is bound to the mniAbout action made
// here.
void TMorvMain::BuildProgramMenu(TMorvMain& w) {
    w.mnProgram = w.menuBar()->addMenu(UIQ("mainu.mnprogram", "&Program"));
    const std::vector<QAction*> a = AddCommandRows(w, w.mnProgram, {
        {"mniSettings", UIN("mainu.mnisettings", "Settings..."), [&w] { w.mniSettingsClick(); }},
        {"mniUndoBatch", UIN("mainu.mniundobatch", "Undo batch"), [&w] { w.mniUndoBatchClick(); }},
        {"mniCheckNewVersion", UIN("mainu.michecknewversion", "Check for &new version..."),
         [&w] { w.mniCheckNewVersionClick(); }},
        {},
        {"mniAbout", UIN("mainu.mniabout", "&About..."), [&w] { w.mniAboutClick(); }},
        {},
        {"mniExit", UIN("mainu.mniexit", "Exit"), [&w] { w.close(); }},
    });
    // The indexes count the empty rows too: row 3 is empty, so About is a[4]. A row inserted above
    // shifts all indexes after it, and these assignments have to move with it.
    w.mniSettings = a[0];
    w.mniUndoBatch = a[1];
    w.mniCheckNewVersion = a[2];
    w.mniAbout = a[4];
}

namespace {

// A toolbar button of the window's field that shows and runs its command's action.
struct TToolbarRow {
    // Names the window's field that receives the button, so one table can fill different fields.
    QToolButton* TMorvMain::*Button;
    TCommandRow Command;
};

// Makes the action first, takes the button's caption from it, binds the two and stores the button
// in the field the row names. A click on the button therefore runs the row's command through the
// action.
QToolButton* CommandButton(TMorvMain& w, QWidget* parent, const TToolbarRow& row) {
    QAction* a = MakeCommandAction(w, &w, row.Command);
    QToolButton* b = MenuButton(parent, row.Command.Name, a->text());
    BindButton(b, a);
    w.*row.Button = b;
    return b;
}

}  // namespace

// The toolbar's groups: Add, List, Options and Tools.
void TMorvMain::BuildToolbarGroups(TMorvMain& w, QBoxLayout& mainLayout) {
    w.pnlMenu = new QWidget(w.centralWidget());
    w.pnlMenu->setObjectName(QStringLiteral("pnlMenu"));
    auto* menuRow = new QHBoxLayout(w.pnlMenu);
    // Tight, so every group fits beside the side panels at the default window width.
    menuRow->setContentsMargins(2, 2, 2, 2);
    // Applies between the groups.
    menuRow->setSpacing(2);
    // The order matters: the groups below pick the buttons by index, b[0] and b[1] for Add, b[2]
    // to b[4] for List and b[5] for Options. A new row belongs at the end, or the indexes must
    // change with it.
    const TToolbarRow rows[] = {
        {&TMorvMain::btnAddFiles, {"btnAddFiles", UIN("mainu.btnaddfiles", "Add files"), [&w] { w.mniAddFilesClick(); }}},
        {&TMorvMain::btnAddFolders,
         {"btnAddFolders", UIN("mainu.btnaddfolders", "Add folders"), [&w] { w.mniAddFoldersClick(); }}},
        {&TMorvMain::TBItem6, {"TBItem6", UIN("mainu.tbitem6", "Refresh"), [&w] { w.TBItem6Click(); }}},
        {&TMorvMain::btnClearList, {"btnClearList", UIN("mainu.btnclearlist", "Clear"), [&w] { w.ClearItemList(); }}},
        {&TMorvMain::btnExport, {"btnExport", UIN("mainu.btnexport", "Export"), [&w] { w.ListSaveClick(); }}},
        {&TMorvMain::btnSettings, {"btnSettings", UIN("mainu.btnsettings", "Settings"), [&w] { w.mniSettingsClick(); }}},
    };
    std::vector<QToolButton*> b;
    for (const TToolbarRow& row : rows) b.push_back(CommandButton(w, w.pnlMenu, row));
    // Has no command of its own, so it stands outside the table. BuildControls calls
    // BuildImportMenu directly after the toolbar.
    w.mniImport = MenuButton(w.pnlMenu, "mniImport", UIQ("mainu.mniimport", "Import"));
    // About is the program menu's command; the help menu offers it.
    w.btnAbout = MenuButton(w.pnlMenu, "btnAbout", QString());
    BindButton(w.btnAbout, w.mniAbout);
    // Set after the binding, so the short caption has the last word over the text of the bound
    // action.
    w.btnAbout->setText(UIQ("mainu.btnabout", "About"));
    w.pnlMenuAdd = MenuGroup(w.pnlMenu, "pnlMenuAdd", UIQ("mainu.pnlmenuadd", "Add"), {b[0], b[1]});
    w.pnlMenuList = MenuGroup(w.pnlMenu, "pnlMenuList", UIQ("mainu.pnlmenulist", "List"), {b[2], b[3], b[4], w.mniImport});
    w.pnlMenuOptions = MenuGroup(w.pnlMenu, "pnlMenuOptions", UIQ("mainu.pnlmenuoptions", "Options"), {b[5]});
    w.pnlMenuTools = MenuGroup(w.pnlMenu, "pnlMenuTools", UIQ("mainu.pnlmenutools", "Tools"), {w.btnAbout});
    // Left to right in this order; the stretch after them keeps the groups together at the left.
    for (QWidget* g : {w.pnlMenuAdd, w.pnlMenuList, w.pnlMenuOptions, w.pnlMenuTools}) menuRow->addWidget(g);
    menuRow->addStretch(1);
    mainLayout.addWidget(w.pnlMenu);
}

namespace {

// The side-panel buttons of both columns (a panel's button shows in the column of its side).
void BuildSidePanelButtons(TMorvMain& w, QWidget* body) {
    // Parallel to captions below: the same index must mean the same panel in both, as the loop
    // joins them. The names also form the object names, such as btnLeftPanelPreview.
    static const char* const kNames[5] = {"Methods", "ItemDetails", "Preview", "Folders", "WatchFolder"};
    const QString captions[5] = {UIQ("mainu.btnleftpanelmethods", "Methods"),
                                 UIQ("mainu.btnleftpanelitemdetails", "Details"),
                                 UIQ("mainu.btnleftpanelpreview", "Preview"), UIQ("mainu.btnleftpanelfolders", "Folders"),
                                 UIQ("mainu.btnleftpanelwatchfolder", "Watch")};
    w.pnlLeftButtons = new QWidget(body);
    w.pnlLeftButtons->setObjectName(QStringLiteral("pnlLeftButtons"));
    w.pnlRightButtons = new QWidget(body);
    w.pnlRightButtons->setObjectName(QStringLiteral("pnlRightButtons"));
    QVBoxLayout* leftCol = Column(w.pnlLeftButtons, 2, 2);
    QVBoxLayout* rightCol = Column(w.pnlRightButtons, 2, 2);
    for (size_t i = 0; i < 5; ++i) {
        // The joined name is a temporary that lives until the end of this statement, so MenuButton
        // must not keep the pointer.
        w.LeftPanelButtons[i] = MenuButton(w.pnlLeftButtons, (std::string("btnLeftPanel") + kNames[i]).c_str(), captions[i]);
        w.RightPanelButtons[i] =
            MenuButton(w.pnlRightButtons, (std::string("btnRightPanel") + kNames[i]).c_str(), captions[i]);
        w.LeftPanelButtons[i]->setCheckable(true);
        w.RightPanelButtons[i]->setCheckable(true);
        leftCol->addWidget(w.LeftPanelButtons[i]);
        rightCol->addWidget(w.RightPanelButtons[i]);
        // All panels start on the left, so the right-hand twins and, after the loop, their whole
        // column are hidden. Both levels have to be shown again before a right-hand button can
        // appear.
        w.RightPanelButtons[i]->setVisible(false);
    }
    // Index 0 is the methods panel, the one side panel not hidden when it is built.
    w.LeftPanelButtons[0]->setChecked(true);
    leftCol->addStretch(1);
    rightCol->addStretch(1);
    w.pnlRightButtons->setVisible(false);
}

}  // namespace

// The method list with its help text and the method button bar.
QWidget* TMorvMain::BuildMethodList(TMorvMain& w, QWidget* parent) {
    // Nests the scroll area, a holder, and inside the holder the method container with the help
    // text under it. The trailing stretch keeps both at the top when there is room to spare.
    w.sbMethods = new QScrollArea(parent);
    w.sbMethods->setObjectName(QStringLiteral("sbMethods"));
    w.sbMethods->setWidgetResizable(true);
    w.sbMethods->setFrameShape(QFrame::NoFrame);
    // Created without a parent; setWidget below hands its ownership to the scroll area.
    auto* methodHolder = new QWidget();
    auto* holderLayout = Column(methodHolder, 0, -1);
    // The container CreateItemLists passes to the method list, which is why the controls have to
    // be built first.
    w.pnlMethodList = new QWidget(methodHolder);
    w.pnlMethodList->setObjectName(QStringLiteral("pnlMethodList"));
    Column(w.pnlMethodList, 4, 2);
    holderLayout->addWidget(w.pnlMethodList);
    auto* none = new QLabel(UIQ("mainu.lblnomethodsfound", "No renaming methods yet. Add one below."), methodHolder);
    none->setObjectName(QStringLiteral("pnlNoMethodsFound"));
    none->setAlignment(Qt::AlignCenter);
    none->setWordWrap(true);
    // Kept as a window field because ApplyConfig shows it by the number of methods and the
    // getting-started box hides it.
    w.pnlNoMethodsFound = none;
    holderLayout->addWidget(none);
    holderLayout->addStretch(1);
    w.sbMethods->setWidget(methodHolder);
    return w.sbMethods;
}

QWidget* TMorvMain::BuildMethodButtonBar(TMorvMain& w, QWidget* parent) {
    w.pnlMethodsAdd = new QWidget(parent);
    w.pnlMethodsAdd->setObjectName(QStringLiteral("pnlMethodsAdd"));
    auto* addLayout = Column(w.pnlMethodsAdd, 4, -1);
    auto* addCaption = new QLabel(UIQ("mainu.lbladdmethod", "Add method"), w.pnlMethodsAdd);
    addCaption->setObjectName(QStringLiteral("lblAddMethod"));
    addLayout->addWidget(addCaption);
    w.MethodBar = new QWidget(w.pnlMethodsAdd);
    w.MethodBar->setObjectName(QStringLiteral("MethodBar"));
    // The grid installs itself as the layout of MethodBar, so the pointer is not kept and the next
    // lines fetch it through layout(). No buttons are placed here; the constructor calls
    // BuildMethodButtons once the settings are applied.
    new QGridLayout(w.MethodBar);
    w.MethodBar->layout()->setContentsMargins(0, 0, 0, 0);
    w.MethodBar->layout()->setSpacing(2);
    addLayout->addWidget(w.MethodBar);
    return w.pnlMethodsAdd;
}

namespace {

// The four other side panels, empty until their frames are installed.
void BuildPanelHolders(TMorvMain& w) {
    // Appends a hidden, named panel to the layout of pnlLeft. That layout must already exist:
    // BuildSidePanels creates it with the methods panel in it, so these four come below the
    // methods panel.
    auto panel = [&w](const char* name) {
        auto* p = new QWidget(w.pnlLeft);
        p->setObjectName(QString::fromLatin1(name));
        Column(p, 0, -1);
        p->setVisible(false);
        w.pnlLeft->layout()->addWidget(p);
        return p;
    };
    w.FileInfoPanel = panel("FileInfoPanel");
    w.PreviewPanel = panel("PreviewPanel");
    w.pnlFolderPanel = panel("pnlFolderPanel");
    w.FolderWatchPanel = panel("FolderWatchPanel");
}

// The list header: search, search column and the palette's edit.
void BuildListHeader(TMorvMain& w, QBoxLayout& centerLayout) {
    w.pnlListMenu = new QWidget(w.Panel3);
    w.pnlListMenu->setObjectName(QStringLiteral("pnlListMenu"));
    auto* row = new QHBoxLayout(w.pnlListMenu);
    row->setContentsMargins(4, 4, 4, 4);
    w.edtSearch = new QLineEdit(w.pnlListMenu);
    w.edtSearch->setObjectName(QStringLiteral("edtSearch"));
    w.edtSearch->setPlaceholderText(UIQ("mainu.edtsearch", "Search"));
    w.cbSearchColumn = new QComboBox(w.pnlListMenu);
    w.cbSearchColumn->setObjectName(QStringLiteral("cbSearchColumn"));
    w.edtCommandPalette = new QLineEdit(w.pnlListMenu);
    w.edtCommandPalette->setObjectName(QStringLiteral("edtCommandPalette"));
    w.edtCommandPalette->setPlaceholderText(ToQ(lang::txtcommandpalettehinttext()));
    // A hidden widget takes no room in the layout, so the search edit, the column box and the
    // empty stretch share the row 2 : 1 : 1 until this edit is shown.
    w.edtCommandPalette->setVisible(false);
    row->addWidget(w.edtSearch, 2);
    row->addWidget(w.cbSearchColumn, 1);
    row->addStretch(1);
    row->addWidget(w.edtCommandPalette, 2);
    centerLayout.addWidget(w.pnlListMenu);
}

void BuildItemViews(TMorvMain& w, QBoxLayout& centerLayout) {
    // A stacked widget shows one page at a time and starts with the first one added. The table is
    // added first and so matches the initial currentView_.
    w.pnlViews = new QStackedWidget(w.Panel3);
    w.pnlViews->setObjectName(QStringLiteral("pnlViews"));
    // The view helpers set the grids up.
    w.lstItems = new QTableView(w.pnlViews);
    w.lstItems->setObjectName(QStringLiteral("lstItems"));
    w.grdItemThumbnails = new QTableView(w.pnlViews);
    w.grdItemThumbnails->setObjectName(QStringLiteral("grdItemThumbnails"));
    w.pnlViews->addWidget(w.lstItems);
    w.pnlViews->addWidget(w.grdItemThumbnails);
    centerLayout.addWidget(w.pnlViews, 1);
}

// The panel offers help for an empty window. Whether it shows is decided in ApplyConfig and
// ItemsChanged: the setting has to be on and both item lists empty.
void BuildHelpGettingStarted(TMorvMain& w, QBoxLayout& centerLayout) {
    w.pnlHelpGettingStarted = new QWidget(w.Panel3);
    w.pnlHelpGettingStarted->setObjectName(QStringLiteral("pnlHelpGettingStarted"));
    auto* helpRow = new QHBoxLayout(w.pnlHelpGettingStarted);
    helpRow->setContentsMargins(8, 6, 8, 6);
    w.btnHelpGettingStarted =
        new QPushButton(UIQ("mainu.btnhelpgettingstarted", "Help getting started"), w.pnlHelpGettingStarted);
    w.btnHelpGettingStarted->setObjectName(QStringLiteral("btnHelpGettingStarted"));
    w.chkHelpGettingStarted = new QCheckBox(UIQ("mainu.chkhelpgettingstarted", "Show at start"), w.pnlHelpGettingStarted);
    w.chkHelpGettingStarted->setObjectName(QStringLiteral("chkHelpGettingStarted"));
    // Ticked before the handler below is connected, so this does not write to the configuration.
    w.chkHelpGettingStarted->setChecked(true);
    helpRow->addWidget(w.btnHelpGettingStarted);
    helpRow->addSpacing(16);
    helpRow->addWidget(w.chkHelpGettingStarted);
    helpRow->addStretch(1);
    QObject::connect(w.btnHelpGettingStarted, &QPushButton::clicked, &w,
                     [] { TAppGuiHelper::OpenHelpPage("gettingstarted", "getting-started-button"); });
    // Unticked: stored at once and both help panels go away.
    QObject::connect(w.chkHelpGettingStarted, &QCheckBox::toggled, &w, [&w](bool on) {
        // ApplyConfig also sets this box from the configuration, which raises the same signal. The
        // values are equal then, and returning here keeps the mere display of a setting from
        // saving the file.
        if (Config().MainHelpGettingStarted == on) return;
        Config().MainHelpGettingStarted = on;
        Config().Save();
        // Ticking stores the setting without showing anything here; the getting-started panel
        // follows at the next ItemsChanged or ApplyConfig.
        if (!on) {
            w.pnlHelpGettingStarted->setVisible(false);
            if (w.pnlNoMethodsFound) w.pnlNoMethodsFound->setVisible(false);
        }
    });
    centerLayout.addWidget(w.pnlHelpGettingStarted);
}

// The batch bar: batch mode, output folder, collision rule and the start button.
// One row; what does not fit beside the rest in a narrow window goes to a second row under
// it (TMorvMain::FitBatchBar).
void BuildBatchBar(TMorvMain& w, QBoxLayout& mainLayout) {
    w.pnlBatch = new QWidget(w.centralWidget());
    w.pnlBatch->setObjectName(QStringLiteral("pnlBatch"));
    auto* batchRows = new QVBoxLayout(w.pnlBatch);
    batchRows->setContentsMargins(6, 4, 6, 4);
    batchRows->setSpacing(4);
    w.pnlBatchRow = new QWidget(w.pnlBatch);
    w.pnlBatchRow->setObjectName(QStringLiteral("pnlBatchRow"));
    auto* batchRow = new QHBoxLayout(w.pnlBatchRow);
    batchRow->setContentsMargins(0, 0, 0, 0);
    w.pnlBatchWrap = new QWidget(w.pnlBatch);
    w.pnlBatchWrap->setObjectName(QStringLiteral("pnlBatchWrap"));
    auto* wrapRow = new QHBoxLayout(w.pnlBatchWrap);
    wrapRow->setContentsMargins(0, 0, 0, 0);
    // The leading stretch pushes whatever is moved into this second row to the right.
    wrapRow->addStretch(1);
    w.pnlBatchWrap->setVisible(false);
    batchRows->addWidget(w.pnlBatchRow);
    batchRows->addWidget(w.pnlBatchWrap);
    w.cbBatchMode = new QComboBox(w.pnlBatchRow);
    w.cbBatchMode->setObjectName(QStringLiteral("cbBatchMode"));
    // Filled again after the settings dialog has been accepted.
    TAppGuiHelper::FillBatchModeCombo(*w.cbBatchMode);
    w.edtOutputFolder = new QLineEdit(w.pnlBatchRow);
    w.edtOutputFolder->setObjectName(QStringLiteral("edtOutputFolder"));
    w.edtOutputFolder->setPlaceholderText(ToQ(lang::txtfolder()));
    w.btnNameCollisionRule = new QToolButton(w.pnlBatchRow);
    w.btnNameCollisionRule->setObjectName(QStringLiteral("btnNameCollisionRule"));
    w.btnNameCollisionRule->setText(UIQ("mainu.btnnamecollisionrule", "Name collision"));
    // A click opens the menu at once; the button has no action of its own. The menu made next
    // stays empty until CreateCollisionRule adds its rows.
    w.btnNameCollisionRule->setPopupMode(QToolButton::InstantPopup);
    w.mnNameCollisionRule = new QMenu(w.btnNameCollisionRule);
    w.mnNameCollisionRule->setObjectName(QStringLiteral("mnNameCollisionRule"));
    w.btnNameCollisionRule->setMenu(w.mnNameCollisionRule);
    w.btnStartBatch = new QPushButton(UIQ("mainu.btnstartbatch", "Start batch"), w.pnlBatchRow);
    w.btnStartBatch->setObjectName(QStringLiteral("btnStartBatch"));
    w.btnStartBatch->setMinimumWidth(140);
    w.btnStartBatch->setDefault(true);
    batchRow->addWidget(w.cbBatchMode);
    // The folder edit takes the row's spare width, as the other three have no stretch.
    batchRow->addWidget(w.edtOutputFolder, 1);
    batchRow->addWidget(w.btnNameCollisionRule);
    batchRow->addWidget(w.btnStartBatch);
    mainLayout.addWidget(w.pnlBatch);
}

// The timer belongs to the window and fires once per start. It is returned stopped, so the caller
// sets the interval and decides when it begins.
QTimer* Timer(TMorvMain& w, const char* name) {
    auto* t = new QTimer(&w);
    t->setObjectName(QString::fromLatin1(name));
    t->setSingleShot(true);
    return t;
}

}  // namespace

// Builds from the outside in, and the order counts: the program menu first for the About button,
// the central widget before anything is placed in it, and the side panels before
// BuildBatchControls, which needs Panel3.
void TMorvMain::BuildControls() {
    BuildProgramMenu(*this);
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("pnlMain"));
    setCentralWidget(central);
    QVBoxLayout* mainLayout = Column(central, 0, 0);
    BuildToolbarGroups(*this, *mainLayout);
    BuildImportMenu();
    BuildSidePanels(*mainLayout);
    BuildBatchBar(*this, *mainLayout);
    StartupTimer = Timer(*this, "StartupTimer");
    // Only the interval is set here. The timer starts at the end of FormShow's queued call, so its
    // handler cannot run before the window has been shown.
    StartupTimer->setInterval(5);
    connect(StartupTimer, &QTimer::timeout, this, [this] { StartupTimerTimer(); });
    StartBatchTimer = Timer(*this, "StartBatchTimer");
    BuildBatchControls(Panel3);
}

// The side-panel buttons and the side panels with the item views between them.
void TMorvMain::BuildSidePanels(QBoxLayout& mainLayout) {
    auto* body = new QWidget(centralWidget());
    auto* bodyRow = new QHBoxLayout(body);
    bodyRow->setContentsMargins(0, 0, 0, 0);
    bodyRow->setSpacing(0);
    mainLayout.addWidget(body, 1);
    // Makes the two button columns that are added to the row below, on either side of the
    // splitter.
    BuildSidePanelButtons(*this, body);
    splMain = new QSplitter(Qt::Horizontal, body);
    splMain->setObjectName(QStringLiteral("splMain"));
    splMain->setChildrenCollapsible(false);
    bodyRow->addWidget(pnlLeftButtons);
    bodyRow->addWidget(splMain, 1);
    bodyRow->addWidget(pnlRightButtons);
    pnlLeft = new QWidget(splMain);
    pnlLeft->setObjectName(QStringLiteral("pnlLeft"));
    pnlLeft->setMinimumWidth(200);
    // Gives pnlLeft the layout that BuildPanelHolders appends to, so the two lines cannot change
    // places.
    Column(pnlLeft, 0, 0)->addWidget(BuildMethodsPanel());
    BuildPanelHolders(*this);
    Panel3 = new QWidget(splMain);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    QVBoxLayout* centerLayout = Column(Panel3, 0, 0);
    BuildListHeader(*this, *centerLayout);
    BuildItemViews(*this, *centerLayout);
    BuildHelpGettingStarted(*this, *centerLayout);
    PopupList = new QMenu(this);
    PopupList->setObjectName(QStringLiteral("PopupList"));
    PopupColumns = new QMenu(this);
    PopupColumns->setObjectName(QStringLiteral("PopupColumns"));
    pnlRight = new QWidget(splMain);
    pnlRight->setObjectName(QStringLiteral("pnlRight"));
    new QVBoxLayout(pnlRight);
    pnlRight->setVisible(false);
    // The order of adding fixes the indexes: 0 left, 1 centre, 2 right. The stretch factors below,
    // setSizes and the size arithmetic in FormShow rely on it.
    splMain->addWidget(pnlLeft);
    splMain->addWidget(Panel3);
    splMain->addWidget(pnlRight);
    splMain->setStretchFactor(0, 0);
    // When the window is resized, the centre takes the change in width and the side panels keep
    // theirs.
    splMain->setStretchFactor(1, 1);
    splMain->setStretchFactor(2, 0);
    connect(splMain, &QSplitter::splitterMoved, this, [this] {
        splitterMoved_ = true;
        leftWidth_ = TAppGuiHelper::MulDiv(pnlLeft->width(), kPPI, kPPI);
        // A hidden panel has no useful width, so the last one seen while it was visible is kept
        // and later stored by FormDestroy.
        if (pnlRight->isVisible()) rightWidth_ = TAppGuiHelper::MulDiv(pnlRight->width(), kPPI, kPPI);
    });
}

// The methods panel: its title, the method list, the button bar and the update notice.
QWidget* TMorvMain::BuildMethodsPanel() {
    // Needs pnlLeft as parent. Of the rows stacked here the method list has the stretch, so it
    // takes the spare height while title and button bar keep their own.
    pnlMethods = new QWidget(pnlLeft);
    pnlMethods->setObjectName(QStringLiteral("pnlMethods"));
    QVBoxLayout* methodsLayout = Column(pnlMethods, 0, 0);
    methodsLayout->addWidget(PanelTitle(pnlMethods, "lblRenamingMethods",
                                        UIQ("mainu.lblrenamingmethods", "Renaming methods"), &lblRenamingMethods));
    methodsLayout->addWidget(BuildMethodList(*this, pnlMethods), 1);
    methodsLayout->addWidget(BuildMethodButtonBar(*this, pnlMethods));
    BuildUpdateNotice(*methodsLayout);
    return pnlMethods;
}

// Turns the stored sizes into pixels for the current monitor. Has to follow ApplyConfig, which
// loads the stored values, and RestoreWindowSize, as the limit is measured against the window's
// width.
void TMorvMain::ApplyPanelWidths() {
    auto clamp = [this](int stored) {
        const int w = TAppGuiHelper::ScaleForMonitor(stored, kPPI);
        // In a window 1200 wide the limit is 960: a scaled width of 1000 is replaced by 360, while
        // exactly 960 stays. There is no lower bound here; FormShow raises the left width to 200.
        return w > static_cast<int>(std::floor(width() * 0.8)) ? 360 : w;
    };
    leftWidth_ = clamp(Config().MainLeftPanelWidth);
    rightWidth_ = clamp(Config().MainRightPanelWidth);
    methodQuickAddHeight_ = TAppGuiHelper::ScaleForMonitor(Config().MainMethodQuickAddHeight, kPPI);
    folderFavHeight_ = TAppGuiHelper::ScaleForMonitor(Config().MainFolderPanelFavHeight, kPPI);
    // Caps the minimum at 400, so a large stored value cannot squeeze the method list out.
    pnlMethodsAdd->setMinimumHeight(std::min(methodQuickAddHeight_, 400));
    pnlFolderPanelFav->setFixedHeight(std::max(0, folderFavHeight_));
    // Leaves the centre at least 200: a window of 1200 with 300 on the left gives 900, one of 400
    // gives a total of 500 and a centre of 200. QSplitter fits the three numbers to the space it
    // has, so their sum may exceed it.
    const int total = std::max(width(), leftWidth_ + 200);
    splMain->setSizes({leftWidth_, std::max(100, total - leftWidth_), rightWidth_});
}

// Checks a portable folder for write access, offers an import, then asks for the first choices.
// Called before the controls are built, so nothing in here may touch them.
void TMorvMain::CheckFirstUse() {
    TConfig& cfg = Config();
    cfg.GlobalSettings.EnsureLoaded();
    if (cfg.IsPortable()) {
        try {
            TMemIniFile ini(GetAppFilePath(TAppFileKind::afkUpdateFile));
            // Writes the current time to test the folder by a real write. UpdateFile belongs to
            // the test, and a failure in any of these steps is turned into the readable message
            // below.
            ini.WriteString("update", "writecheck", std::to_string(static_cast<long long>(std::time(nullptr))));
            ini.UpdateFile();
        } catch (const std::exception&) {
            throw Exception(kPortableWriteError);
        }
    }
    // Before the first choices store config.json, which would hide the old data.
    ImportPreviousVersion();
    // Both answers must be there to skip the dialog: a language without a decision on analytics
    // still asks, and so does the reverse.
    if (!cfg.Language.empty() && cfg.ProgramAnalyticsEnabled() != TTriState::tsUnknown) return;
    TfrmFirstUse dialog(this);
    // A dismissed dialog does not stop the constructor. The flag makes FormDestroy return early,
    // so nothing is stored for a start that was not confirmed.
    if (Prompts().ShowModal(dialog) != mrOK) terminated_ = true;
}

// Asks before anything is imported, and any answer but Yes leaves the settings as they are. Data
// found without a version number is named 3.xx in the question.
void TMorvMain::ImportPreviousVersion() {
    std::string version;
    if (StartupServices().FindPreviousVersion(version)) {
        const std::string text =
            FormatTexts(lang::msg_confirm_importoldsettings(), {version.empty() ? "3.xx" : version});
        if (Prompts().MessageBox(this, AppTitle(), text,
                                 TMsgDlgType::mtConfirmation, mbYes | mbNo) == mrYes)
            StartupServices().ImportPreviousVersion();
    }
}

void TMorvMain::ApplyPalette() {
    // Side-panel titles and separators in the scheme's colours.
    TAppGuiHelper::ApplyColorScheme();
    // Finds the title bars by name at any depth, so a panel added later is coloured too if its
    // object name ends in Title.
    for (QWidget* w : findChildren<QWidget*>()) {
        // A label whose own name ends in Title is not a bar; it gets its text colour in the inner
        // loop, as a child of one.
        if (!w->objectName().endsWith(QStringLiteral("Title")) || qobject_cast<QLabel*>(w)) continue;
        // Works on a copy, since a palette change takes effect through setPalette.
        QPalette p = w->palette();
        p.setColor(QPalette::Window, SeparatorColor);
        w->setPalette(p);
        for (QLabel* l : w->findChildren<QLabel*>()) {
            QPalette lp = l->palette();
            lp.setColor(QPalette::WindowText, PanelTitleColor);
            l->setPalette(lp);
        }
    }
    // The start button has fixed colours, green with white text, whatever the scheme.
    QPalette bp = btnStartBatch->palette();
    bp.setColor(QPalette::Button, QColor(0x2F, 0x7D, 0x32));
    bp.setColor(QPalette::ButtonText, Qt::white);
    btnStartBatch->setPalette(bp);
    // Off, the two toggles look like the bar's other buttons; on, they are filled. Both
    // states show in either scheme.
    for (QToolButton* toggle : {mniPairRenaming, AutoRefresh})
        if (toggle)
            toggle->setStyleSheet(QStringLiteral(
                "QToolButton { padding: 2px 6px; background: palette(button); border: 1px solid palette(dark);"
                " border-radius: 3px; }"
                "QToolButton:checked { background: palette(highlight); color: palette(highlighted-text);"
                " border-color: palette(highlight); }"));
    if (MethodPanels) MethodPanels->RefreshStyles();
}

// Loads the configuration and brings the controls in line with it. Runs once in the constructor
// and again after the settings dialog is accepted, so each step has to bear repeating.
void TMorvMain::ApplyConfig() {
    TConfig& cfg = Config();
    // 1.
    cfg.Load();
    // 2. Colours of the scheme.
    ApplyPalette();
    if (Layout) Layout->ApplyColors();
    // 3. Grid lines.
    lstItems->setShowGrid(cfg.MainListGrid);
    // 4. Getting-started and no-methods panels.
    const bool empty = (!FileItems || FileItems->Count() == 0) && (!FolderItems || FolderItems->Count() == 0);
    // Both lists count, not just the current one: a single folder hides the panel even in file
    // mode.
    pnlHelpGettingStarted->setVisible(cfg.MainHelpGettingStarted && empty);
    chkHelpGettingStarted->setChecked(cfg.MainHelpGettingStarted);
    pnlNoMethodsFound->setVisible(cfg.MainHelpGettingStarted && (!MethodPanels || MethodPanels->Count() == 0));
    // 5. Start button, method button bar, menu layout and side panels.
    if (Layout) Layout->ApplyLayoutSettings();
    // 6.-9. Batch mode, favourites, code editors and the method list's state follow their
    // own units.
    SidePanelsApplyConfig(*this);
    // Palette is created late in the constructor, after the first ApplyConfig, hence the check.
    if (Palette) Palette->ApplyShortcuts(cfg.KeyboardShortcuts);
    RefreshMethodListState();
}

// All four conditions must hold. The last is false while a dialog or another program is in front,
// so the window does not count as idle then.
bool TMorvMain::IsIdle() const {
    return !BatchRunning && isVisible() && !AddingItems && QApplication::activeWindow() == this;
}

void TMorvMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Spontaneous events come from the window system, for instance when a minimised window
    // returns, and are not a first show. The flag is set before the call, so a show event raised
    // from within FormShow cannot start it again.
    if (!shown_ && !event->spontaneous()) {
        shown_ = true;
        FormShow();
    }
}

void TMorvMain::FormShow() {
    // 1. A window restored maximised is set to normal and back.
    if (isMaximized()) {
        // The two calls must stay separate; a single combined state would be no change at all.
        setWindowState(windowState() & ~Qt::WindowMaximized);
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    // 2. Command line: read now, its items added once the window is on the screen (below).
    const std::vector<std::string>& params = ProcessParameters();
    TCommandLineItems items;
    if (!params.empty()) {
        items = SplitCommandLine(params, IncludeTrailingPathDelimiter(QDir::currentPath().toStdString()));
        // Remembered for StartupTimerTimer, which loads this file in place of the stored method
        // list.
        CommandLineMethodFile = items.MethodFile;
    }
    // 3. Last-result and errors panels.
    if (ResultFrame) ResultFrame->setVisible(false);
    if (ErrorsFrame) ErrorsFrame->setVisible(false);
    RefreshMethodListState();
    // 5. Left panel at least 200 pixels.
    if (leftWidth_ < 200) leftWidth_ = 200;
    QList<int> sizes = splMain->sizes();
    // The indexes below are valid with all three parts in place.
    if (sizes.size() == 3) {
        const int total = sizes[0] + sizes[1] + sizes[2];
        // With sizes 300, 900 and 0 the total is 1200; a left width of 360 gives 360, 840 and 0,
        // and with a right panel of 250 visible 360, 590 and 250. The centre never gets less than
        // 100.
        splMain->setSizes({leftWidth_, std::max(100, total - leftWidth_ - (pnlRight->isVisible() ? rightWidth_ : 0)),
                           pnlRight->isVisible() ? rightWidth_ : 0});
    }
    // 6. Update check.
    CheckForUpdatesAtStart();
    // 7.
    UpdateBatchModeControls();
    // 8. After the command-line items, whose messages and dialogs come over the shown window.
    QTimer::singleShot(0, this, [this, items] {
        // Works on the copy of items held by the queued call, as FormShow has returned by the time
        // this runs. The window is the call's context, so Qt drops the call if the window is gone.
        Guarded([&] {
            // Refused parameters are reported first; the accepted ones are still added afterwards.
            if (!items.Refused.empty()) TAppGuiHelper::ShowError(RefusedParametersMessage(items.Refused));
            if (!items.Files.empty() || !items.Folders.empty()) AddFilesAndFolders(items.Files, items.Folders);
        });
        // Started after the items are in, so the method list is loaded into a window that already
        // holds them. It starts without command-line items as well.
        StartupTimer->start();
    });
}

void TMorvMain::StartupTimerTimer() {
    StartupTimer->stop();
    // Only a list that was read (or a missing one) is written back at exit: a file that did
    // not load stays as it is.
    // A list that does not load is shown as an error and the start goes on.
    try {
        // A method file from the command line takes the place of the stored list; the two are not
        // merged.
        if (!CommandLineMethodFile.empty()) {
            LoadMethodList(CommandLineMethodFile, true);
        } else {
            const std::string stored = GetAppFilePath(TAppFileKind::afkMethodsFile);
            if (TPlatformUtils::FileExists(stored)) LoadMethodList(stored, false);
        }
        // Not reached when loading throws. Set for a missing file as well, so a first run can
        // store its list at exit.
        methodsLoaded_ = true;
    } catch (const std::exception& e) {
        AppException(e.what());
    }
    if (Commands) Commands->PaletteResting();
    // Set before the callback, so code called from it already sees the start as done. A failed
    // load gets here too, since its error was shown and swallowed above.
    startupDone_ = true;
    if (OnStartupDone) OnStartupDone();
}

// Closing ends the folder watching and nothing else; storing the settings is left to FormDestroy.
void TMorvMain::closeEvent(QCloseEvent* event) {
    FormClose();
    QMainWindow::closeEvent(event);
}

void TMorvMain::FormClose() {
    if (WatchFolderFrame && WatchFolderFrame->IsWatching()) WatchFolderFrame->StopWatching();
}

// Stores the state, and returns false if the configuration or the method list could not be
// written. The destructor does not call it, so it has to be called while the window and its
// controls still exist. A second call, or one after a refused first-use dialog, writes nothing and
// returns true.
bool TMorvMain::FormDestroy() {
    if (destroyed_ || terminated_) return true;
    destroyed_ = true;
    TConfig& cfg = Config();
    bool ok = true;
    // 1.
    TAppGuiHelper::SaveWindowSize(*this);
    // 2. At 96 pixels per inch.
    cfg.MainLeftPanelWidth = TAppGuiHelper::MulDiv(leftWidth_, kPPI, kPPI);
    cfg.MainRightPanelWidth = TAppGuiHelper::MulDiv(rightWidth_, kPPI, kPPI);
    cfg.MainMethodQuickAddHeight = TAppGuiHelper::MulDiv(methodQuickAddHeight_, kPPI, kPPI);
    cfg.MainFolderPanelFavHeight = TAppGuiHelper::MulDiv(folderFavHeight_, kPPI, kPPI);
    // Stored inverted: the constructor restores the mode with SetItemMode(!MainFolderMode), where
    // true stands for files.
    cfg.MainFolderMode = !FileMode;
    // 3. Each method's settings become its kind's defaults; the last of a kind wins.
    if (MethodPanels)
        for (TBatchMethod* m : MethodPanels->Methods()) cfg.SetMethodDefaults(m->GetMethodId(), m->SaveToJSON());
    if (OutputFolderMethod) cfg.SetMethodDefaults(OutputFolderMethod->GetMethodId(), OutputFolderMethod->SaveToJSON());
    SaveSidePanelState(*this);
    // 4.
    if (Palette) cfg.CommandPaletteRecent = Palette->SaveRecent();
    // 5.
    try {
        // Comes after all the assignments above, which have changed the configuration just in
        // memory. A failure is shown and noted in ok, and the method list below is still written.
        cfg.Save();
    } catch (const std::exception& e) {
        ok = false;
        AppException(e.what());
    }
    // 6. The method list, unless the stored one was never read.
    if (methodsLoaded_) {
        try {
            // Has its own handler, so a failure here does not skip the remaining step.
            SaveMethodList(GetAppFilePath(TAppFileKind::afkMethodsFile), false);
        } catch (const std::exception& e) {
            ok = false;
            AppException(e.what());
        }
    }
    // 7. A journal of an older version.
    const std::string oldUndo = GetProgramFolder() + "data/undo.dat";
    if (TPlatformUtils::FileExists(oldUndo)) TPlatformUtils::DeleteFile(oldUndo);
    return ok;
}

// Shows an error and returns. Also serves as the application's exception handler, so it can be
// called before the window is visible; the box then gets no parent instead of a hidden one.
void TMorvMain::AppException(const std::string& message) {
    Prompts().MessageBox(isVisible() ? this : nullptr, AppTitle(),
                         TMorvApplication::ErrorText(message), TMsgDlgType::mtError, mbOK);
}

void TMorvMain::mniSettingsClick() {
    if (!SettingsDialog()) return;
    // True means the settings were accepted. The mode box is then refilled before ApplyConfig
    // works on the controls, and the list is refreshed last, under the new settings. False leaves
    // everything untouched.
    if (SettingsDialog()(*this)) {
        TAppGuiHelper::FillBatchModeCombo(*cbBatchMode);
        ApplyConfig();
        TBItem6Click();
    }
}

void TMorvMain::mniAboutClick() {
    // Created at the first use and kept for later ones. The main window is its parent and deletes
    // it.
    if (!TAbout::Form()) TAbout::Form() = new TAbout(this);
    Prompts().ShowModal(*TAbout::Form());
}

// The refresh button's work, also run after accepted settings. The items are analysed before the
// batch call, so that call sees their current data.
void TMorvMain::TBItem6Click() {
    AnalyzeItems();
    RunBatch(true);
}

// Updates both views, although one is visible, so a switch shows the current items. The helpers
// are checked because one can report a change before the other exists; the item lists are not, so
// this must not run before CreateItemLists.
void TMorvMain::ItemsChanged() {
    if (listHelper_) listHelper_->UpdateView();
    if (thumbHelper_) thumbHelper_->UpdateView();
    const bool empty = FileItems->Count() == 0 && FolderItems->Count() == 0;
    pnlHelpGettingStarted->setVisible(Config().MainHelpGettingStarted && empty);
    RefreshItems(false, false, -1, -1);
}

void TMorvMain::lstItemsCheckboxChanged() {
    // Numbering then depends on the marks.
    if (Config().RenameIncNrSkipUnchecked) RunBatch(true);
    // The count depends on the marks as well, so it is updated whether or not the run above was
    // needed.
    UpdateItemCount();
}

}  // namespace morv
