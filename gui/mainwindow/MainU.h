#pragma once
// The main window of the windowed program: what it holds and what happens when it is
// created, shown, started, closed and destroyed.
#include <QMainWindow>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QueuedCall.h"
#include "JsonUtil.h"
#include "StuffBatchMode.h"

class QBoxLayout;
class QCheckBox;
class QDragEnterEvent;
class QDropEvent;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QScrollArea;
class QSplitter;
class QStackedWidget;
class QTableView;
class QTimer;
class QToolButton;
class QAction;

namespace morv {

class TBatchList;
class THandOverReceiver;
class TBatchMethod;
class TBatchMethodOutputFolder;
class TCommandPalette;
class TMainCommands;
class TMainLayout;
class TItemListCommands;
class TItemsListHelper;
class TItemsThumbnailGridHelper;
class TItemsViewHelper;
class TMethodList;
class TMethodUI;
class TNameCollisionRule;
class TNameCollisionRuleManager;
struct TBatchResultLists;
class TfrmItemDetails;
class TfrmItemPreview;
class TfrmWatchFolder;

// The public part is what the other units of the window (commands, layout, list commands,
// side panels, the batch runner, the hand-over), the program start, the tests and the
// benchmarks call; what only the window's own units (MainU, MainBatchU, MainMethodsU,
// MainAddItems, MainExportImport, MainImportCsv, MainUpdate) use is private, by unit. Some
// public controls are filled or read only by free helpers of those units (the help panel and
// batch bar builders, the summary's source) or by tests that hold them directly.
class TMorvMain : public QMainWindow {
public:
    // FormCreate. Raises when the portable folder cannot be written (nothing else runs).
    explicit TMorvMain(QWidget* parent = nullptr);
    // Frees the window's own objects; saves nothing (FormDestroy does).
    ~TMorvMain() override;

    // ---- State ---------------------------------------------------------------------
    std::unique_ptr<TBatchList> FileItems;
    std::unique_ptr<TBatchList> FolderItems;
    TBatchList* CurrentItems = nullptr;
    bool FileMode = true;
    TBatchMode BatchMode = TBatchMode::bmRename;
    std::unique_ptr<TMethodList> MethodPanels;
    std::unique_ptr<TBatchMethodOutputFolder> OutputFolderMethod;
    std::unique_ptr<TNameCollisionRule> CollisionRule;
    TfrmItemDetails* ItemDetailsFrame = nullptr;
    TfrmItemPreview* ItemPreviewFrame = nullptr;
    TfrmWatchFolder* WatchFolderFrame = nullptr;
    std::unique_ptr<TCommandPalette> Palette;
    // Menus, keys and the palette box; the layout of toolbar and side panels.
    std::unique_ptr<TMainCommands> Commands;
    std::unique_ptr<TMainLayout> Layout;
    uint16_t PaletteShortCut = 0;
    std::string MethodListFile;
    std::string MethodsTitleCaption;
    bool BatchRunning = false;
    bool CancelAdding = false;
    std::array<int32_t, 31> StatusCounts{};

    // ---- Controls ------------------------------------------------------------------
    QWidget* pnlMenu = nullptr;
    QWidget* pnlMenuAdd = nullptr;
    QWidget* pnlMenuList = nullptr;
    QWidget* pnlMenuOptions = nullptr;
    QWidget* pnlMenuTools = nullptr;
    QToolButton* btnAddFiles = nullptr;
    QToolButton* TBItem6 = nullptr;  // "Refresh"
    QToolButton* btnAbout = nullptr;
    QAction* mniSettings = nullptr;
    QAction* mniAbout = nullptr;
    QAction* mniUndoBatch = nullptr;
    QAction* mniCheckNewVersion = nullptr;
    QAction* mniSearch = nullptr;
    QAction* mniSelectAll = nullptr;
    QWidget* pnlLeftButtons = nullptr;
    QWidget* pnlRightButtons = nullptr;
    std::array<QToolButton*, 5> LeftPanelButtons{};   // btnLeftPanelMethods, ...ItemDetails, Preview, Folders, WatchFolder
    std::array<QToolButton*, 5> RightPanelButtons{};  // btnRightPanelMethods, ...
    QSplitter* splMain = nullptr;
    QWidget* pnlLeft = nullptr;
    QWidget* pnlRight = nullptr;
    QWidget* pnlMethods = nullptr;
    QLabel* lblRenamingMethods = nullptr;
    QWidget* pnlMethodList = nullptr;
    QWidget* pnlNoMethodsFound = nullptr;
    QWidget* pnlMethodsAdd = nullptr;
    QWidget* FileInfoPanel = nullptr;
    QWidget* PreviewPanel = nullptr;
    QWidget* pnlFolderPanel = nullptr;
    QWidget* pnlFolderPanelFav = nullptr;
    QWidget* FolderWatchPanel = nullptr;
    QWidget* Panel3 = nullptr;
    QWidget* pnlListMenu = nullptr;
    QLineEdit* edtSearch = nullptr;
    QComboBox* cbSearchColumn = nullptr;
    QLineEdit* edtCommandPalette = nullptr;
    QStackedWidget* pnlViews = nullptr;
    QTableView* lstItems = nullptr;
    QTableView* grdItemThumbnails = nullptr;
    QWidget* pnlHelpGettingStarted = nullptr;
    QCheckBox* chkHelpGettingStarted = nullptr;
    QPushButton* btnHelpGettingStarted = nullptr;
    QMenu* PopupList = nullptr;
    QMenu* PopupColumns = nullptr;
    QWidget* pnlBatch = nullptr;
    QWidget* pnlBatchRow = nullptr;   // the bar's row
    QWidget* pnlBatchWrap = nullptr;  // its second row, shown while the row is too narrow
    QComboBox* cbBatchMode = nullptr;
    QLineEdit* edtOutputFolder = nullptr;
    QToolButton* btnNameCollisionRule = nullptr;
    QMenu* mnNameCollisionRule = nullptr;
    QPushButton* btnStartBatch = nullptr;
    QTimer* StartBatchTimer = nullptr;

    // ---- Life ----------------------------------------------------------------------
    void ImportPreviousVersion();
    bool IsIdle() const;
    // Saves placement, settings and the method list; deletes the old undo.dat. Each save
    // that fails shows its error and the next one still runs; false when one failed.
    bool FormDestroy();
    void mniSettingsClick();
    void mniAboutClick();
    // ---- Update check (MainUpdate.cpp) --------------------------------------------
    void ShowUpdateNotice(const std::string& version);
    void TBItem6Click();

    // The first-use dialog was declined: the program ends without saving.
    bool Terminated() const { return terminated_; }
    // Runs after the start-up timer (the benchmark and the screenshot script use it).
    std::function<void()> OnStartupDone;
    // Left and right panel widths in use, at 96 pixels per inch.
    int LeftPanelWidth() const { return leftWidth_; }
    int RightPanelWidth() const { return rightWidth_; }

    // ---- Items, methods and runs (filled in by their own units) ----------------------
    void SetItemMode(bool files);
    void AddFilesAndFolders(const std::vector<std::string>& files, const std::vector<std::string>& folders);
    void AnalyzeItems();
    // ---- Adding items (MainAddItems.cpp) ---------------------------------------------
    enum : unsigned { aiSilent = 1, aiWatched = 4 };
    // The one entry for new items; true when the paths were taken (also with duplicates).
    bool AddItems(const std::vector<std::string>& paths, unsigned flags);
    void AddFolderContents(const std::vector<std::string>& folders, bool subfolders, const std::string& masks,
                           const std::string& regex, bool notMatching);
    void AnalyzeItems(int first, int last);
    void RemoveItemsByPath(const std::vector<std::string>& paths);
    void ClearItemList();
    void mniAddFilesClick();
    void mniAddFoldersClick();
    void ListLoadClick();
    // "Import": new names and the CSV data of the items (MainImportCsv.cpp,
    // MainExportImport.cpp); "Export": the list into a file.
    QToolButton* mniImport = nullptr;
    QMenu* PopupImport = nullptr;
    QToolButton* btnExport = nullptr;
    // Paths handed over by the file manager (pieces of one message).
    void HandOverReceived(const std::vector<std::string>& pieces);
    // Scan problems of the last add (names that are not UTF-8, unreadable folders).
    std::vector<std::string> LastAddProblems;
    void ItemsChanged();

    // ---- Test and batch road (MainBatchU.cpp) ----------------------------------------
    QToolButton* AutoRefresh = nullptr;   // auto test, pressed at start
    QToolButton* mniTestNames = nullptr;  // test now, while auto test is off
    QLabel* lblBatchMode = nullptr;
    QLabel* lblOutputFolder = nullptr;
    QToolButton* btnFileMode = nullptr;
    QToolButton* btnFolderMode = nullptr;
    QToolButton* mniPairRenaming = nullptr;
    QLabel* lblToolbarNameCollisionRule = nullptr;
    QLabel* lblStatusStatus = nullptr;
    QLabel* lblStatusPairrenaming = nullptr;

    void RunBatch(bool testMode);
    void StartBatch();
    // Repaints rows first..last (1-based grid rows, -1 for the whole list), then tests.
    void RefreshItems(bool force, bool delayed, int firstRow, int lastRow);
    void UpdateStatusBar();
    void RemoveMarkedItems();
    void InvalidateNewValueColumns();
    void ShowErrorsPanel(bool show);
    void ShowLastResultPanel(bool show);
    void ShowBatchResult(const TBatchResultLists& lists);
    // The caption of the chosen collision rule.
    std::string NameCollisionRuleText() const;
    void mniTestNamesClick() { RunBatch(true); }
    void tbSmallMenuNameCollisionClick();

    // ---- Method panels and method-list files (MainMethodsU.cpp) ----------------------
    QToolButton* mniAddBatchMethod = nullptr;
    QToolButton* mniDeleteBatchMethod = nullptr;
    QToolButton* mniClearBatchMethods = nullptr;
    QToolButton* mniBatchMethodsTop = nullptr;
    QToolButton* mniBatchMethodsUp = nullptr;
    QToolButton* mniBatchMethodsDown = nullptr;
    QToolButton* mniBatchMethodsBottom = nullptr;
    QToolButton* mniBatchMethodsLoad = nullptr;
    QToolButton* mniBatchMethodsSave = nullptr;
    // Set by the auto-test road; counts the restarts until then.
    int AutoTestRestarts = 0;
    // Test runs made so far.
    int TestRunCount = 0;

    // A new method of the kind, from the given settings, else the kind's remembered ones
    // (unless "main.methoddefaultconfig" is "blank"); inserted after the selected one.
    int AddMethodOfKind(const std::string& methodId, bool expand, const TJSON* settings);
    // An add-method button or menu item: the selected method's settings are remembered first.
    void AddMethod(const std::string& methodId);
    void DeleteMethod(int index);
    void MoveMethod(int fromIndex, int toIndex);
    void BeginMethodUpdate();
    void EndMethodUpdate();
    void ClearMethodList();
    void LoadMethodList(const std::string& path, bool fromUser);
    void AppendMethodList(const std::string& path, int position);
    void SaveMethodList(const std::string& path, bool remember);
    void LoadRecentMethodList(const std::string& path);
    void SetAllMethodsActive(bool value);
    void ToggleMethodPanel(TMethodUI* ui);
    void DeleteMethodPanel(TMethodUI* ui);
    void ChangeMethodKind(const std::string& methodId);
    void mniDuplicateMethodClick();
    void mniChangeDescriptionClick();
    void mniDeleteBatchMethodClick();
    void mniClearBatchMethodsClick();
    void mniBatchMethodsTopClick();
    void mniBatchMethodsBottomClick();
    void mniMethodListLoadClick();
    void mniBatchMethodsSaveClick();
    void mniMethodListSaveOverwriteClick();
    void PopupMethodsLoadPopup();
    void PopupMethodsSavePopup();
    void mniBatchMethodsLoadMouseDown();
    void mniMethodsListMoreRecentClick();
    void mniMethodsClearRecentClick();
    // Runs a user command; an exception reaches the error box.
    void Guarded(const std::function<void()>& command);

    // The settings dialog; true when it ended with OK. Set by the settings unit.
    static std::function<bool(TMorvMain&)>& SettingsDialog();

    // The item views and their commands (list menu, column menu, thumbnail modes, search).
    TItemsViewHelper* CurrentView() const { return currentView_; }
    TItemsListHelper* ListView() const { return listHelper_.get(); }
    TItemsThumbnailGridHelper* ThumbnailView() const { return thumbHelper_.get(); }
    TItemListCommands* ListCommands() const { return listCommands_.get(); }

    // The one main window (null when none).
    static TMorvMain* Instance();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // ---- Own to the window's life (MainU.cpp, MainUpdate.cpp) ----------------------------
    QMenu* mnProgram = nullptr;
    QToolButton* btnAddFolders = nullptr;
    QToolButton* btnClearList = nullptr;
    QToolButton* btnSettings = nullptr;
    QScrollArea* sbMethods = nullptr;
    QWidget* MethodBar = nullptr;
    void mniCheckNewVersionClick();
    std::string ClientId;  // the installation's client identifier of the update check
    QWidget* pnlUpgrade = nullptr;
    QLabel* lblUpgradeNow = nullptr;
    std::unique_ptr<TNameCollisionRuleManager> CollisionRuleManager;
    QLabel* lblUpdateCloseBtn = nullptr;
    void ApplyConfig();
    void lblUpgradeNowClick();
    void lblUpdateCloseBtnClick();
    // The start-up timer has run.
    bool StartupDone() const { return startupDone_; }
    std::string CommandLineMethodFile;
    int MethodUpdateCount = 0;
    bool AddingItems = false;
    QTimer* StartupTimer = nullptr;
    void CheckFirstUse();
    void FormShow();
    void StartupTimerTimer();
    void FormClose();
    void AppException(const std::string& message);
    void BuildUpdateNotice(QBoxLayout& methodsLayout);
    void CheckForUpdatesAtStart();
    void UpdateCheckDone(bool hasUpdate, const std::string& newVersion);

    // ---- Own to adding items (MainAddItems.cpp, MainExportImport.cpp, MainImportCsv.cpp) ---
    void ListSaveClick();
    void AddFoldersAsItems(const std::vector<std::string>& folders, bool addRoots, bool addSubfolders);
    void FormDropFiles(const std::vector<std::string>& names);
    void mniImportFilesCSVFileClick();
    void mniImportCsvDataClick();
    void UpdateItemCount() { UpdateStatusBar(); }

    // ---- Own to the method panels and method-list files (MainMethodsU.cpp) ----------------
    QMenu* PopupMethodsLoad = nullptr;
    QAction* mniMethodListLoadMoreSep = nullptr;
    QAction* mniMethodsListMoreRecent = nullptr;
    QAction* mniMethodsClearRecent = nullptr;
    QAction* mniMethodListSaveOverwrite = nullptr;
    QWidget* MethodToolBar = nullptr;
    QMenu* AddMethodPopup = nullptr;
    QMenu* PopupMethodsSave = nullptr;
    QMenu* PopupMethod = nullptr;
    QMenu* AddMethod1 = nullptr;
    QMenu* Changeto1 = nullptr;
    QAction* mniMethodListLoadMoreSep2 = nullptr;
    QAction* mniPopupTop = nullptr;
    QAction* mniPopupUp = nullptr;
    QAction* mniPopupDown = nullptr;
    QAction* mniPopupBottom = nullptr;
    int InsertMethodPanel(std::unique_ptr<TBatchMethod> method, bool expand, int position);
    void AddRecentMethodList(const std::string& path);
    void SetMethodListFile(const std::string& path);
    void UpdateMethodListState();
    void RefreshMethodListState() { UpdateMethodListState(); }
    void MethodChange();
    void RestartAutoTest();
    void mniMethodHelpClick();
    void mniBatchMethodsUpClick();
    void mniBatchMethodsDownClick();
    void PopupMethodOldPopup();
    void mniMethodListAppendTopClick();
    void mniMethodListAppendBottomClick();
    // The script question of a loaded list with an active Script method:
    // 1 load active, 2 skip, 0 load inactive (the load-script dialog unless replaced).
    static std::function<int(TMorvMain&)>& AskLoadScript();

    // ---- Own to the test and batch road (MainBatchU.cpp) ---------------------------------
    void mniUndoBatchClick();
    QWidget* ResultFrame = nullptr;
    QWidget* ErrorsFrame = nullptr;
    QToolButton* btnOutputFolderSelect = nullptr;
    QWidget* pnlLastResult = nullptr;
    QWidget* pnlErrors = nullptr;
    QLabel* lblStatusItemCount = nullptr;
    QLabel* lblStatusErrors = nullptr;
    QToolButton* btnOutputFolderTags = nullptr;
    void btnFileModeClick();
    void btnFolderModeClick();
    void btnStartBatchClick() { StartBatch(); }
    void AutoRefreshClick(QObject* sender);
    void cbBatchModeSelect();
    void btnOutputFolderSelectClick();
    void btnOutputFolderTagsClick();
    void mniPairRenamingClick();
    void mniStatusPairRenamingEnabledClick();
    void mniStatusPairRenamingDisabledClick();
    void PopupStatusPairRenamingPopup();
    void lblStatusPairrenamingClick();
    void mnNameCollisionRuleChange();
    void lblStatusLastResultClick();
    // The button of the shown list pressed and in bold.
    void UpdateModeButtons();
    QWidget* pnlNameCollisionRuleSettings = nullptr;
    QWidget* pnlNameCollision = nullptr;  // the rule's button and its fields, kept together
    QLabel* lblNameCollisionRuleSeparator = nullptr;
    QLineEdit* mnuNameCollisionRuleSeparator = nullptr;
    QLabel* lblNameCollisionRulePattern = nullptr;
    QLineEdit* mnuNameCollisionRulePattern = nullptr;
    QLabel* lblNameCollisionRuleStart = nullptr;
    QLineEdit* mnuNameCollisionRuleStart = nullptr;
    QLabel* lblStatusLastResult = nullptr;
    QLabel* lblStatusNameCollisionRule = nullptr;
    QMenu* PopupStatusPairRenaming = nullptr;
    QAction* mniStatusPairRenamingEnabled = nullptr;
    QAction* mniStatusPairRenamingDisabled = nullptr;
    void UpdateBatchModeControls();
    void UpdateNewPathColumn();
    void UpdatePairRenamingControls();
    // The name-collision edits from the manager's texts (after a method list was loaded).
    void UpdateCollisionRuleControls();
    // The collision rule's part of the batch bar goes to a second row when the row cannot
    // give every field its least width, and back when there is room.
    void FitBatchBar();
    bool AutoTestOn() const;
    void StartBatchTimerTimer();
    void edtOutputFolderChange();
    void mnuNameCollisionRuleSeparatorChange();
    void mnuNameCollisionRulePatternChange();
    void mnuNameCollisionRuleStartChange();
    // A mark was toggled in a view.
    void lstItemsCheckboxChanged();

    // ---- Steps of the creation (MainU.cpp) -----------------------------------------------
    void CreateItemLists();
    void LimitWidthToDesktop();
    void CreateViewHelpers();
    void PrepareSidePanelButtons();
    void CreateCollisionRule();
    void WidenToolbarGroups();
    void CreateOutputFolderMethod();
    void ForgetHalfBuiltWindow();
    void BuildControls();
    // The form's builders that fill the window's own controls.
    static void BuildProgramMenu(TMorvMain& w);
    static void BuildToolbarGroups(TMorvMain& w, QBoxLayout& mainLayout);
    static QWidget* BuildMethodList(TMorvMain& w, QWidget* parent);
    static QWidget* BuildMethodButtonBar(TMorvMain& w, QWidget* parent);
    void BuildSidePanels(QBoxLayout& mainLayout);
    QWidget* BuildMethodsPanel();
    void BuildMethodButtons();
    void BuildMethodToolBar();
    void BuildMethodsLoadMenu();
    void BuildMethodPopup();
    void BuildImportMenu();
    void WireMethodPanels();
    void InstallWindowProcHook();
    THandOverReceiver* handOver_ = nullptr;
    void ApplyPanelWidths();
    void BuildBatchControls(QWidget* centerPanel);  // MainBatchU.cpp, in these steps:
    void BuildResultPanels(QWidget* centerPanel);
    void BuildBatchSettings();
    void BuildCollisionRuleSettings();
    void BuildItemModeButtons();
    void BuildStatusBar();
    void ConnectBatchControls();
    void InitBatchRoad();
    void ApplyPalette();

    std::unique_ptr<TItemsListHelper> listHelper_;
    TQueuedCallGuardPtr updateGuard_;
    std::unique_ptr<TItemsThumbnailGridHelper> thumbHelper_;
    TItemsViewHelper* currentView_ = nullptr;
    std::unique_ptr<TItemListCommands> listCommands_;
    bool terminated_ = false;
    bool shown_ = false;
    bool startupDone_ = false;
    bool methodsLoaded_ = false;  // the stored method list was read (or there was none)
    bool destroyed_ = false;
    bool splitterMoved_ = false;
    int leftWidth_ = 326;
    int rightWidth_ = 326;
    int methodQuickAddHeight_ = 140;
    int folderFavHeight_ = 125;
};

}  // namespace morv
