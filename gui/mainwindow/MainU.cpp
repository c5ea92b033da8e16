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
#include "lang.h"
#include "uConfig.h"
#include "uVersion.h"

namespace morv {

namespace {

TMorvMain*& MainRef() {
    static TMorvMain* main = nullptr;
    return main;
}

constexpr int kPPI = 96;

const char* const kPortableWriteError =
    "Morvane is running in portable mode but does not have permission to write to its folder. \r\n\r\n"
    "Please move the program to a location where you have write access or install the regular version of "
    "Morvane. ";

QWidget* PanelTitle(QWidget* parent, const char* name, const QString& caption, QLabel** label = nullptr) {
    QWidget* bar = PanelTitleBar(parent, name, caption);
    if (label) *label = bar->findChild<QLabel*>(QString::fromLatin1(name));
    return bar;
}

}  // namespace

TMorvMain* TMorvMain::Instance() { return MainRef(); }

std::function<bool(TMorvMain&)>& TMorvMain::SettingsDialog() {
    static std::function<bool(TMorvMain&)> dialog;
    return dialog;
}

TMorvMain::TMorvMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MorvMain"));
    resize(1200, 760);
    MainRef() = this;
    TAppGuiHelper::SetMainForm(this);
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
        BuildControls();
        // 4.
        MenuScale = 1.111;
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
        ForgetHalfBuiltWindow();
        throw;
    }
}

// ---- Steps of the creation ---------------------------------------------------------------

void TMorvMain::CreateItemLists() {
    FileItems = std::make_unique<TBatchList>();
    FolderItems = std::make_unique<TBatchList>();
    CurrentItems = FileItems.get();
    FileMode = true;
    MethodPanels = std::make_unique<TMethodList>();
    MethodPanels->Container = pnlMethodList;
    MethodPanels->CurrentItems = [this] { return CurrentItems; };
    WireMethodPanels();
}

void TMorvMain::LimitWidthToDesktop() {
    const TDesktopInfo desk = TAppGuiHelper::CurrentDesktop();
    const int maxWidth = static_cast<int>(std::lround(desk.Width * 0.8));
    if (desk.Width > 0 && width() > maxWidth) resize(maxWidth, height());
}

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
    currentView_ = listHelper_.get();
    listCommands_ = std::make_unique<TItemListCommands>(*this, *listHelper_, *thumbHelper_, currentView_);
}

// No panel on either side yet; each button's hint is its caption, a right-hand twin's the
// caption of its left-hand one.
void TMorvMain::PrepareSidePanelButtons() {
    LeftPanels.fill(nullptr);
    RightPanels.fill(nullptr);
    for (size_t i = 0; i < LeftPanelButtons.size(); ++i) {
        LeftPanelButtons[i]->setToolTip(LeftPanelButtons[i]->text());
        RightPanelButtons[i]->setToolTip(LeftPanelButtons[i]->text());
    }
    pnlRight->setMinimumWidth(pnlLeft->minimumWidth());
}

// The fail rule, the manager, and one checkable row of the rule menu per kind.
void TMorvMain::CreateCollisionRule() {
    CollisionRule = std::make_unique<TNameCollisionRuleFail>();
    CollisionRuleManager = std::make_unique<TNameCollisionRuleManager>();
    mnNameCollisionRule->clear();
    int row = 0;
    for (const std::string& caption : CollisionRuleManager->GetCaptions()) {
        QAction* a = mnNameCollisionRule->addAction(ToQ(caption));
        a->setCheckable(true);
        a->setChecked(row == 0);
        a->setData(row++);
    }
}

void TMorvMain::WidenToolbarGroups() {
    for (auto [group, factor] :
         {std::pair{pnlMenuOptions, 1.5}, {pnlMenuTools, 1.5}, {pnlMenuAdd, 1.2}, {pnlMenuList, 1.2}})
        group->setMinimumWidth(static_cast<int>(std::lround(group->sizeHint().width() * factor)));
}

void TMorvMain::CreateOutputFolderMethod() {
    OutputFolderMethod = std::make_unique<TBatchMethodOutputFolder>();
    if (const TJSON* defaults = Config().GetMethodDefaults(OutputFolderMethod->GetMethodId()))
        OutputFolderMethod->LoadFromJSON(*defaults);
}

// A creation that raised leaves no reference to the half-built window behind.
void TMorvMain::ForgetHalfBuiltWindow() {
    if (TMorvApplication* app = TMorvApplication::Instance()) app->OnException = nullptr;
    if (MainRef() == this) MainRef() = nullptr;
    if (TAppGuiHelper::MainForm() == this) TAppGuiHelper::SetMainForm(nullptr);
    if (FileItems) FileItems->Clear();
    if (FolderItems) FolderItems->Clear();
}

TMorvMain::~TMorvMain() {
    // Workers get no window after this; their transfers end within a second.
    if (updateGuard_) updateGuard_->Release();
    StopBackgroundTasks(1000);
    if (TMorvApplication* app = TMorvApplication::Instance()) app->OnException = nullptr;
    // 8. Views, item lists, methods and the window's own objects.
    if (currentView_) currentView_->ClearItems();
    if (FileItems) FileItems->Clear();
    if (FolderItems) FolderItems->Clear();
    listCommands_.reset();
    listHelper_.reset();
    thumbHelper_.reset();
    MethodPanels.reset();
    if (MainRef() == this) MainRef() = nullptr;
    if (TAppGuiHelper::MainForm() == this) TAppGuiHelper::SetMainForm(nullptr);
}

void TMorvMain::BuildControls() {
    // Program menu.
    mnProgram = menuBar()->addMenu(UIQ("mainu.mnprogram", "&Program"));
    mniSettings = mnProgram->addAction(UIQ("mainu.mnisettings", "Settings..."));
    mniSettings->setObjectName(QStringLiteral("mniSettings"));
    connect(mniSettings, &QAction::triggered, this, [this] { mniSettingsClick(); });
    mniUndoBatch = mnProgram->addAction(UIQ("mainu.mniundobatch", "Undo batch"));
    mniUndoBatch->setObjectName(QStringLiteral("mniUndoBatch"));
    connect(mniUndoBatch, &QAction::triggered, this, [this] { mniUndoBatchClick(); });
    mniCheckNewVersion = mnProgram->addAction(UIQ("mainu.michecknewversion", "Check for &new version..."));
    mniCheckNewVersion->setObjectName(QStringLiteral("mniCheckNewVersion"));
    connect(mniCheckNewVersion, &QAction::triggered, this, [this] { mniCheckNewVersionClick(); });
    mnProgram->addSeparator();
    mniAbout = mnProgram->addAction(UIQ("mainu.mniabout", "&About..."));
    mniAbout->setObjectName(QStringLiteral("mniAbout"));
    connect(mniAbout, &QAction::triggered, this, [this] { mniAboutClick(); });
    mnProgram->addSeparator();
    QAction* quit = mnProgram->addAction(UIQ("mainu.mniexit", "Exit"));
    quit->setObjectName(QStringLiteral("mniExit"));
    connect(quit, &QAction::triggered, this, [this] { close(); });

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("pnlMain"));
    setCentralWidget(central);
    auto* mainLayout = new QVBoxLayout(central);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);

    // Toolbar groups.
    pnlMenu = new QWidget(central);
    pnlMenu->setObjectName(QStringLiteral("pnlMenu"));
    auto* menuRow = new QHBoxLayout(pnlMenu);
    // Tight, so every group fits beside the side panels at the default window width.
    menuRow->setContentsMargins(2, 2, 2, 2);
    menuRow->setSpacing(2);
    btnAddFiles = MenuButton(pnlMenu, "btnAddFiles", UIQ("mainu.btnaddfiles", "Add files"));
    btnAddFolders = MenuButton(pnlMenu, "btnAddFolders", UIQ("mainu.btnaddfolders", "Add folders"));
    TBItem6 = MenuButton(pnlMenu, "TBItem6", UIQ("mainu.tbitem6", "Refresh"));
    btnClearList = MenuButton(pnlMenu, "btnClearList", UIQ("mainu.btnclearlist", "Clear"));
    mniImport = MenuButton(pnlMenu, "mniImport", UIQ("mainu.mniimport", "Import"));
    btnSettings = MenuButton(pnlMenu, "btnSettings", UIQ("mainu.btnsettings", "Settings"));
    btnAbout = MenuButton(pnlMenu, "btnAbout", UIQ("mainu.btnabout", "About"));
    pnlMenuAdd = MenuGroup(pnlMenu, "pnlMenuAdd", UIQ("mainu.pnlmenuadd", "Add"), {btnAddFiles, btnAddFolders});
    btnExport = MenuButton(pnlMenu, "btnExport", UIQ("mainu.btnexport", "Export"));
    pnlMenuList = MenuGroup(pnlMenu, "pnlMenuList", UIQ("mainu.pnlmenulist", "List"),
                            {TBItem6, btnClearList, btnExport, mniImport});
    pnlMenuOptions = MenuGroup(pnlMenu, "pnlMenuOptions", UIQ("mainu.pnlmenuoptions", "Options"), {btnSettings});
    pnlMenuTools = MenuGroup(pnlMenu, "pnlMenuTools", UIQ("mainu.pnlmenutools", "Tools"), {btnAbout});
    for (QWidget* g : {pnlMenuAdd, pnlMenuList, pnlMenuOptions, pnlMenuTools}) menuRow->addWidget(g);
    menuRow->addStretch(1);
    connect(TBItem6, &QToolButton::clicked, this, [this] { TBItem6Click(); });
    connect(btnClearList, &QToolButton::clicked, this, [this] { ClearItemList(); });
    BuildImportMenu();
    connect(btnSettings, &QToolButton::clicked, this, [this] { mniSettingsClick(); });
    connect(btnAbout, &QToolButton::clicked, this, [this] { mniAboutClick(); });
    connect(btnAddFiles, &QToolButton::clicked, this, [this] { mniAddFilesClick(); });
    connect(btnAddFolders, &QToolButton::clicked, this, [this] { mniAddFoldersClick(); });
    mainLayout->addWidget(pnlMenu);
    BuildExportImportMenu();

    mniSearch = new QAction(this);
    mniSearch->setObjectName(QStringLiteral("mniSearch"));
    addAction(mniSearch);
    mniSelectAll = new QAction(this);
    mniSelectAll->setObjectName(QStringLiteral("mniSelectAll"));
    addAction(mniSelectAll);

    // Side-panel buttons, side panels and the item views between them.
    auto* body = new QWidget(central);
    auto* bodyRow = new QHBoxLayout(body);
    bodyRow->setContentsMargins(0, 0, 0, 0);
    bodyRow->setSpacing(0);
    mainLayout->addWidget(body, 1);

    static const char* const kPanelButtonNames[5] = {"Methods", "ItemDetails", "Preview", "Folders", "WatchFolder"};
    const QString captions[5] = {UIQ("mainu.btnleftpanelmethods", "Methods"),
                                 UIQ("mainu.btnleftpanelitemdetails", "Details"),
                                 UIQ("mainu.btnleftpanelpreview", "Preview"), UIQ("mainu.btnleftpanelfolders", "Folders"),
                                 UIQ("mainu.btnleftpanelwatchfolder", "Watch")};
    pnlLeftButtons = new QWidget(body);
    pnlLeftButtons->setObjectName(QStringLiteral("pnlLeftButtons"));
    pnlRightButtons = new QWidget(body);
    pnlRightButtons->setObjectName(QStringLiteral("pnlRightButtons"));
    auto* leftCol = new QVBoxLayout(pnlLeftButtons);
    auto* rightCol = new QVBoxLayout(pnlRightButtons);
    for (auto* col : {leftCol, rightCol}) {
        col->setContentsMargins(2, 2, 2, 2);
        col->setSpacing(2);
    }
    for (size_t i = 0; i < 5; ++i) {
        LeftPanelButtons[i] = MenuButton(pnlLeftButtons, (std::string("btnLeftPanel") + kPanelButtonNames[i]).c_str(),
                                         captions[i]);
        RightPanelButtons[i] = MenuButton(
            pnlRightButtons, (std::string("btnRightPanel") + kPanelButtonNames[i]).c_str(), captions[i]);
        LeftPanelButtons[i]->setCheckable(true);
        RightPanelButtons[i]->setCheckable(true);
        leftCol->addWidget(LeftPanelButtons[i]);
        rightCol->addWidget(RightPanelButtons[i]);
        RightPanelButtons[i]->setVisible(false);
    }
    LeftPanelButtons[0]->setChecked(true);
    leftCol->addStretch(1);
    rightCol->addStretch(1);
    pnlRightButtons->setVisible(false);

    splMain = new QSplitter(Qt::Horizontal, body);
    splMain->setObjectName(QStringLiteral("splMain"));
    splMain->setChildrenCollapsible(false);
    bodyRow->addWidget(pnlLeftButtons);
    bodyRow->addWidget(splMain, 1);
    bodyRow->addWidget(pnlRightButtons);

    pnlLeft = new QWidget(splMain);
    pnlLeft->setObjectName(QStringLiteral("pnlLeft"));
    pnlLeft->setMinimumWidth(200);
    auto* leftLayout = new QVBoxLayout(pnlLeft);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);

    // Methods panel.
    pnlMethods = new QWidget(pnlLeft);
    pnlMethods->setObjectName(QStringLiteral("pnlMethods"));
    auto* methodsLayout = new QVBoxLayout(pnlMethods);
    methodsLayout->setContentsMargins(0, 0, 0, 0);
    methodsLayout->setSpacing(0);
    methodsLayout->addWidget(
        PanelTitle(pnlMethods, "lblRenamingMethods", UIQ("mainu.lblrenamingmethods", "Renaming methods"),
                   &lblRenamingMethods));
    sbMethods = new QScrollArea(pnlMethods);
    sbMethods->setObjectName(QStringLiteral("sbMethods"));
    sbMethods->setWidgetResizable(true);
    sbMethods->setFrameShape(QFrame::NoFrame);
    auto* methodHolder = new QWidget();
    auto* holderLayout = new QVBoxLayout(methodHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    pnlMethodList = new QWidget(methodHolder);
    pnlMethodList->setObjectName(QStringLiteral("pnlMethodList"));
    auto* listLayout = new QVBoxLayout(pnlMethodList);
    listLayout->setContentsMargins(4, 4, 4, 4);
    listLayout->setSpacing(2);
    holderLayout->addWidget(pnlMethodList);
    pnlNoMethodsFound = new QLabel(UIQ("mainu.lblnomethodsfound", "No renaming methods yet. Add one below."),
                                   methodHolder);
    pnlNoMethodsFound->setObjectName(QStringLiteral("pnlNoMethodsFound"));
    static_cast<QLabel*>(pnlNoMethodsFound)->setAlignment(Qt::AlignCenter);
    static_cast<QLabel*>(pnlNoMethodsFound)->setWordWrap(true);
    holderLayout->addWidget(pnlNoMethodsFound);
    holderLayout->addStretch(1);
    sbMethods->setWidget(methodHolder);
    methodsLayout->addWidget(sbMethods, 1);
    pnlMethodsAdd = new QWidget(pnlMethods);
    pnlMethodsAdd->setObjectName(QStringLiteral("pnlMethodsAdd"));
    auto* addLayout = new QVBoxLayout(pnlMethodsAdd);
    addLayout->setContentsMargins(4, 4, 4, 4);
    auto* addCaption = new QLabel(UIQ("mainu.lbladdmethod", "Add method"), pnlMethodsAdd);
    addCaption->setObjectName(QStringLiteral("lblAddMethod"));
    addLayout->addWidget(addCaption);
    MethodBar = new QWidget(pnlMethodsAdd);
    MethodBar->setObjectName(QStringLiteral("MethodBar"));
    new QGridLayout(MethodBar);
    MethodBar->layout()->setContentsMargins(0, 0, 0, 0);
    MethodBar->layout()->setSpacing(2);
    addLayout->addWidget(MethodBar);
    methodsLayout->addWidget(pnlMethodsAdd);
    BuildUpdateNotice(*methodsLayout);
    leftLayout->addWidget(pnlMethods);

    auto panel = [this](const char* name) {
        auto* p = new QWidget(pnlLeft);
        p->setObjectName(QString::fromLatin1(name));
        auto* l = new QVBoxLayout(p);
        l->setContentsMargins(0, 0, 0, 0);
        p->setVisible(false);
        pnlLeft->layout()->addWidget(p);
        return p;
    };
    FileInfoPanel = panel("FileInfoPanel");
    PreviewPanel = panel("PreviewPanel");
    pnlFolderPanel = panel("pnlFolderPanel");
    FolderWatchPanel = panel("FolderWatchPanel");

    // Item views.
    Panel3 = new QWidget(splMain);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto* centerLayout = new QVBoxLayout(Panel3);
    centerLayout->setContentsMargins(0, 0, 0, 0);
    centerLayout->setSpacing(0);
    pnlListMenu = new QWidget(Panel3);
    pnlListMenu->setObjectName(QStringLiteral("pnlListMenu"));
    auto* listMenuRow = new QHBoxLayout(pnlListMenu);
    listMenuRow->setContentsMargins(4, 4, 4, 4);
    edtSearch = new QLineEdit(pnlListMenu);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    edtSearch->setPlaceholderText(UIQ("mainu.edtsearch", "Search"));
    cbSearchColumn = new QComboBox(pnlListMenu);
    cbSearchColumn->setObjectName(QStringLiteral("cbSearchColumn"));
    edtCommandPalette = new QLineEdit(pnlListMenu);
    edtCommandPalette->setObjectName(QStringLiteral("edtCommandPalette"));
    edtCommandPalette->setPlaceholderText(ToQ(lang::txtcommandpalettehinttext()));
    edtCommandPalette->setVisible(false);
    listMenuRow->addWidget(edtSearch, 2);
    listMenuRow->addWidget(cbSearchColumn, 1);
    listMenuRow->addStretch(1);
    listMenuRow->addWidget(edtCommandPalette, 2);
    connect(mniSearch, &QAction::triggered, edtSearch, [this] { edtSearch->setFocus(); });
    centerLayout->addWidget(pnlListMenu);

    pnlViews = new QStackedWidget(Panel3);
    pnlViews->setObjectName(QStringLiteral("pnlViews"));
    // The view helpers set the grids up.
    lstItems = new QTableView(pnlViews);
    lstItems->setObjectName(QStringLiteral("lstItems"));
    grdItemThumbnails = new QTableView(pnlViews);
    grdItemThumbnails->setObjectName(QStringLiteral("grdItemThumbnails"));
    pnlViews->addWidget(lstItems);
    pnlViews->addWidget(grdItemThumbnails);
    centerLayout->addWidget(pnlViews, 1);

    pnlHelpGettingStarted = new QWidget(Panel3);
    pnlHelpGettingStarted->setObjectName(QStringLiteral("pnlHelpGettingStarted"));
    auto* helpRow = new QHBoxLayout(pnlHelpGettingStarted);
    helpRow->setContentsMargins(8, 6, 8, 6);
    btnHelpGettingStarted = new QPushButton(UIQ("mainu.btnhelpgettingstarted", "Help getting started"),
                                            pnlHelpGettingStarted);
    btnHelpGettingStarted->setObjectName(QStringLiteral("btnHelpGettingStarted"));
    chkHelpGettingStarted = new QCheckBox(UIQ("mainu.chkhelpgettingstarted", "Show at start"), pnlHelpGettingStarted);
    chkHelpGettingStarted->setObjectName(QStringLiteral("chkHelpGettingStarted"));
    chkHelpGettingStarted->setChecked(true);
    helpRow->addWidget(btnHelpGettingStarted);
    helpRow->addSpacing(16);
    helpRow->addWidget(chkHelpGettingStarted);
    helpRow->addStretch(1);
    connect(btnHelpGettingStarted, &QPushButton::clicked, this,
            [] { TAppGuiHelper::OpenHelpPage("gettingstarted", "getting-started-button"); });
    // Unticked: stored at once and both help panels go away.
    connect(chkHelpGettingStarted, &QCheckBox::toggled, this, [this](bool on) {
        if (Config().MainHelpGettingStarted == on) return;
        Config().MainHelpGettingStarted = on;
        Config().Save();
        if (!on) {
            pnlHelpGettingStarted->setVisible(false);
            if (pnlNoMethodsFound) pnlNoMethodsFound->setVisible(false);
        }
    });
    centerLayout->addWidget(pnlHelpGettingStarted);

    PopupList = new QMenu(this);
    PopupList->setObjectName(QStringLiteral("PopupList"));
    PopupColumns = new QMenu(this);
    PopupColumns->setObjectName(QStringLiteral("PopupColumns"));

    pnlRight = new QWidget(splMain);
    pnlRight->setObjectName(QStringLiteral("pnlRight"));
    new QVBoxLayout(pnlRight);
    pnlRight->setVisible(false);
    splMain->addWidget(pnlLeft);
    splMain->addWidget(Panel3);
    splMain->addWidget(pnlRight);
    splMain->setStretchFactor(0, 0);
    splMain->setStretchFactor(1, 1);
    splMain->setStretchFactor(2, 0);
    connect(splMain, &QSplitter::splitterMoved, this, [this] {
        splitterMoved_ = true;
        leftWidth_ = TAppGuiHelper::MulDiv(pnlLeft->width(), kPPI, kPPI);
        if (pnlRight->isVisible()) rightWidth_ = TAppGuiHelper::MulDiv(pnlRight->width(), kPPI, kPPI);
    });

    // Batch bar.
    pnlBatch = new QWidget(central);
    pnlBatch->setObjectName(QStringLiteral("pnlBatch"));
    auto* batchRow = new QHBoxLayout(pnlBatch);
    batchRow->setContentsMargins(6, 4, 6, 4);
    cbBatchMode = new QComboBox(pnlBatch);
    cbBatchMode->setObjectName(QStringLiteral("cbBatchMode"));
    TAppGuiHelper::FillBatchModeCombo(*cbBatchMode);
    edtOutputFolder = new QLineEdit(pnlBatch);
    edtOutputFolder->setObjectName(QStringLiteral("edtOutputFolder"));
    edtOutputFolder->setPlaceholderText(ToQ(lang::txtfolder()));
    btnNameCollisionRule = new QToolButton(pnlBatch);
    btnNameCollisionRule->setObjectName(QStringLiteral("btnNameCollisionRule"));
    btnNameCollisionRule->setText(UIQ("mainu.btnnamecollisionrule", "Name collision"));
    btnNameCollisionRule->setPopupMode(QToolButton::InstantPopup);
    mnNameCollisionRule = new QMenu(btnNameCollisionRule);
    mnNameCollisionRule->setObjectName(QStringLiteral("mnNameCollisionRule"));
    btnNameCollisionRule->setMenu(mnNameCollisionRule);
    btnStartBatch = new QPushButton(UIQ("mainu.btnstartbatch", "Start batch"), pnlBatch);
    btnStartBatch->setObjectName(QStringLiteral("btnStartBatch"));
    btnStartBatch->setMinimumWidth(140);
    btnStartBatch->setDefault(true);
    batchRow->addWidget(cbBatchMode);
    batchRow->addWidget(edtOutputFolder, 1);
    batchRow->addWidget(btnNameCollisionRule);
    batchRow->addWidget(btnStartBatch);
    mainLayout->addWidget(pnlBatch);


    StartupTimer = new QTimer(this);
    StartupTimer->setObjectName(QStringLiteral("StartupTimer"));
    StartupTimer->setInterval(5);
    StartupTimer->setSingleShot(true);
    connect(StartupTimer, &QTimer::timeout, this, [this] { StartupTimerTimer(); });
    StartBatchTimer = new QTimer(this);
    StartBatchTimer->setObjectName(QStringLiteral("StartBatchTimer"));
    StartBatchTimer->setSingleShot(true);
    BuildBatchControls(Panel3);
}

void TMorvMain::ApplyPanelWidths() {
    auto clamp = [this](int stored) {
        const int w = TAppGuiHelper::ScaleForMonitor(stored, kPPI);
        return w > static_cast<int>(std::floor(width() * 0.8)) ? 360 : w;
    };
    leftWidth_ = clamp(Config().MainLeftPanelWidth);
    rightWidth_ = clamp(Config().MainRightPanelWidth);
    methodQuickAddHeight_ = TAppGuiHelper::ScaleForMonitor(Config().MainMethodQuickAddHeight, kPPI);
    folderFavHeight_ = TAppGuiHelper::ScaleForMonitor(Config().MainFolderPanelFavHeight, kPPI);
    pnlMethodsAdd->setMinimumHeight(std::min(methodQuickAddHeight_, 400));
    pnlFolderPanelFav->setFixedHeight(std::max(0, folderFavHeight_));
    const int total = std::max(width(), leftWidth_ + 200);
    splMain->setSizes({leftWidth_, std::max(100, total - leftWidth_), rightWidth_});
}

void TMorvMain::CheckFirstUse() {
    TConfig& cfg = Config();
    cfg.GlobalSettings.EnsureLoaded();
    if (cfg.IsPortable()) {
        try {
            TMemIniFile ini(GetAppFilePath(TAppFileKind::afkUpdateFile));
            ini.WriteString("update", "writecheck", std::to_string(static_cast<long long>(std::time(nullptr))));
            ini.UpdateFile();
        } catch (const std::exception&) {
            throw Exception(kPortableWriteError);
        }
    }
    // Before the first choices store config.json, which would hide the old data.
    ImportPreviousVersion();
    if (!cfg.Language.empty() && cfg.ProgramAnalyticsEnabled() != TTriState::tsUnknown) return;
    TfrmFirstUse dialog(this);
    if (Prompts().ShowModal(dialog) != mrOK) terminated_ = true;
}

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
    for (QWidget* w : findChildren<QWidget*>()) {
        if (!w->objectName().endsWith(QStringLiteral("Title")) || qobject_cast<QLabel*>(w)) continue;
        QPalette p = w->palette();
        p.setColor(QPalette::Window, SeparatorColor);
        w->setPalette(p);
        for (QLabel* l : w->findChildren<QLabel*>()) {
            QPalette lp = l->palette();
            lp.setColor(QPalette::WindowText, PanelTitleColor);
            l->setPalette(lp);
        }
    }
    QPalette bp = btnStartBatch->palette();
    bp.setColor(QPalette::Button, QColor(0x2F, 0x7D, 0x32));
    bp.setColor(QPalette::ButtonText, Qt::white);
    btnStartBatch->setPalette(bp);
    // The on state of the two toggles shows in either scheme.
    for (QToolButton* toggle : {mniPairRenaming, AutoRefresh})
        if (toggle)
            toggle->setStyleSheet(QStringLiteral(
                "QToolButton { padding: 2px 6px; border: 1px solid palette(mid); border-radius: 3px; }"
                "QToolButton:checked { background: palette(highlight); color: palette(highlighted-text);"
                " border-color: palette(highlight); }"));
    if (MethodPanels) MethodPanels->RefreshStyles();
}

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
    pnlHelpGettingStarted->setVisible(cfg.MainHelpGettingStarted && empty);
    chkHelpGettingStarted->setChecked(cfg.MainHelpGettingStarted);
    pnlNoMethodsFound->setVisible(cfg.MainHelpGettingStarted && (!MethodPanels || MethodPanels->Count() == 0));
    // 5. Start button, method button bar, menu layout and side panels.
    if (Layout) Layout->ApplyLayoutSettings();
    // 6.-9. Batch mode, favourites, code editors and the method list's state follow their
    // own units.
    SidePanelsApplyConfig(*this);
    if (Palette) Palette->ApplyShortcuts(cfg.KeyboardShortcuts);
    RefreshMethodListState();
}

bool TMorvMain::IsIdle() const {
    return !BatchRunning && isVisible() && !AddingItems && QApplication::activeWindow() == this;
}

void TMorvMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!shown_ && !event->spontaneous()) {
        shown_ = true;
        FormShow();
    }
}

void TMorvMain::FormShow() {
    // 1. A window restored maximised is set to normal and back.
    if (isMaximized()) {
        setWindowState(windowState() & ~Qt::WindowMaximized);
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    // 2. Command line: read now, its items added once the window is on the screen (below).
    const std::vector<std::string>& params = ProcessParameters();
    TCommandLineItems items;
    if (!params.empty()) {
        items = SplitCommandLine(params, IncludeTrailingPathDelimiter(QDir::currentPath().toStdString()));
        CommandLineMethodFile = items.MethodFile;
    }
    // 3. Last-result and errors panels.
    if (ResultFrame) ResultFrame->setVisible(false);
    if (ErrorsFrame) ErrorsFrame->setVisible(false);
    RefreshMethodListState();
    // 5. Left panel at least 200 pixels.
    if (leftWidth_ < 200) leftWidth_ = 200;
    QList<int> sizes = splMain->sizes();
    if (sizes.size() == 3) {
        const int total = sizes[0] + sizes[1] + sizes[2];
        splMain->setSizes({leftWidth_, std::max(100, total - leftWidth_ - (pnlRight->isVisible() ? rightWidth_ : 0)),
                           pnlRight->isVisible() ? rightWidth_ : 0});
    }
    // 6. Update check.
    CheckForUpdatesAtStart();
    // 7.
    UpdateBatchModeControls();
    // 8. After the command-line items, whose messages and dialogs come over the shown window.
    QTimer::singleShot(0, this, [this, items] {
        Guarded([&] {
            if (!items.Refused.empty()) TAppGuiHelper::ShowError(RefusedParametersMessage(items.Refused));
            if (!items.Files.empty() || !items.Folders.empty()) AddFilesAndFolders(items.Files, items.Folders);
        });
        StartupTimer->start();
    });
}

void TMorvMain::StartupTimerTimer() {
    StartupTimer->stop();
    // Only a list that was read (or a missing one) is written back at exit: a file that did
    // not load stays as it is.
    // A list that does not load is shown as an error and the start goes on.
    try {
        if (!CommandLineMethodFile.empty()) {
            LoadMethodList(CommandLineMethodFile, true);
        } else {
            const std::string stored = GetAppFilePath(TAppFileKind::afkMethodsFile);
            if (TPlatformUtils::FileExists(stored)) LoadMethodList(stored, false);
        }
        methodsLoaded_ = true;
    } catch (const std::exception& e) {
        AppException(e.what());
    }
    if (Commands) Commands->PaletteResting();
    startupDone_ = true;
    if (OnStartupDone) OnStartupDone();
}

void TMorvMain::closeEvent(QCloseEvent* event) {
    FormClose();
    QMainWindow::closeEvent(event);
}

void TMorvMain::FormClose() {
    if (WatchFolderFrame && WatchFolderFrame->IsWatching()) WatchFolderFrame->StopWatching();
}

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
        cfg.Save();
    } catch (const std::exception& e) {
        ok = false;
        AppException(e.what());
    }
    // 6. The method list, unless the stored one was never read.
    if (methodsLoaded_) {
        try {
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

void TMorvMain::AppException(const std::string& message) {
    Prompts().MessageBox(isVisible() ? this : nullptr, AppTitle(),
                         TMorvApplication::ErrorText(message), TMsgDlgType::mtError, mbOK);
}

void TMorvMain::mniSettingsClick() {
    if (!SettingsDialog()) return;
    if (SettingsDialog()(*this)) {
        TAppGuiHelper::FillBatchModeCombo(*cbBatchMode);
        ApplyConfig();
        TBItem6Click();
    }
}

void TMorvMain::mniAboutClick() {
    if (!TAbout::Form()) TAbout::Form() = new TAbout(this);
    Prompts().ShowModal(*TAbout::Form());
}

void TMorvMain::TBItem6Click() {
    AnalyzeItems();
    RunBatch(true);
}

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
    UpdateItemCount();
}

}  // namespace morv
