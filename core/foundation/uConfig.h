#pragma once
// The user settings of both programs, kept in config.json of the data folder.
//
// Members are named after their key: the dotted parts in CamelCase ("rename.replacechar"
// -> RenameReplaceChar, "main.list.limit" -> MainListLimit, "script.read_file_extensions"
// -> ScriptReadFileExtensions). A key missing from the file, or of another JSON type,
// keeps the member's value.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Exception.h"
#include "JsonUtil.h"
#include "StuffPositions.h"
#include "Types.h"
#include "column.h"
#include "uGlobalSettings.h"

namespace morv {

// A config.json that cannot be used (no JSON, no object at the top, an element of the
// wrong kind in a list); the message names the file.
MORV_DECLARE_EXCEPTION(EConfigError)

// What a method panel title shows ("main.methoddescription").
enum TMethodDescription : int { mdAuto = 0, mdAlways = 1, mdNever = 2 };
// Settings of a newly added method ("main.methoddefaultconfig").
enum TMethodDefaultConfig : int { mdcLastUsed = 0, mdcBlank = 1 };
// The metadata date an image item takes as its media date ("image.datefield").
enum TImageDateField : int {
    idfDateTaken = 0,
    idfDateDigitized = 1,
    idfDateTimeOriginal = 2,
    idfGpsDateTime = 3,
    idfModifyDate = 4,
    idfDateCreated = 5,
    idfCreateDate = 6,
};

// A list behind one delimited text ("a;an;and"): sorted, without regard to case, no
// duplicates; only the delimiter splits (a blank does not); empty entries are dropped.
class TDelimitedList {
public:
    explicit TDelimitedList(char delimiter = ';') : delimiter_(delimiter) {}
    std::string DelimitedText() const;
    void SetDelimitedText(std::string_view text);
    const std::vector<std::string>& Items() const { return items_; }
    bool Empty() const { return items_.empty(); }
    // Without regard to case (Unicode lower case).
    bool Contains(std::string_view text) const;
    void Clear() { items_.clear(); }

private:
    char delimiter_;
    std::vector<std::string> items_;
};

// The remembered placement of one window.
class TWindowSize {
public:
    int32_t Width = -1;   // -1 = not stored
    int32_t Height = -1;  // -1 = not stored
    int32_t Left = -1;
    int32_t Top = -1;
    int32_t Monitors = 1;
    bool Maximized = false;

    // A member missing or of another JSON type keeps the current value.
    void LoadFromJSON(const TJSON& obj);
    // "width" and "height" when > 99, "left" and "top" always, "monitors" when > 1,
    // "maximized" only when true.
    TJSON SaveToJSON() const;
};

// Window name (compared exactly) -> placement, in the order added.
class TWindowSizeList {
public:
    void Clear() { entries_.clear(); }
    int Count() const { return static_cast<int>(entries_.size()); }
    TWindowSize* Find(const std::string& name);
    TWindowSize& Add(const std::string& name);
    // Clear, then one placement per member; a member that is no object raises EConfigError
    // with the placements before it added.
    void LoadFromJSON(const TJSON& obj);
    TJSON SaveToJSON() const;

private:
    std::vector<std::pair<std::string, std::unique_ptr<TWindowSize>>> entries_;
};

// Method id -> the method's settings as a JSON object, in the order added.
class TMethodDefaults {
public:
    void Clear() { entries_.clear(); }
    int Count() const { return static_cast<int>(entries_.size()); }
    const TJSON* Find(const std::string& id) const;
    // Adds, or replaces the stored object.
    void Put(const std::string& id, TJSON obj);
    // Clear, then a copy of every member; a member that is no object raises EConfigError
    // with the entries before it added.
    void LoadFromJSON(const TJSON& obj);
    TJSON SaveToJSON() const;

private:
    std::vector<std::pair<std::string, TJSON>> entries_;
};

// One favourite folder: display name and folder.
struct TFavFolder {
    std::string Name;
    std::string Folder;
    bool operator==(const TFavFolder&) const = default;
};

inline constexpr const char* kDefaultServiceHost = "www.morvane.com";

class TConfig {
public:
    // ---- Not stored -------------------------------------------------------------------
    bool Loaded = false;
    TCharSet WordSeparatorSet;  // the bytes of RenameWordSeparator
    bool DarkModeActive = false;

    TGlobalSettings GlobalSettings;

    // ---- Keys, in the order they are loaded and written --------------------------------
    std::string Language;

    std::string RenameReplaceChar;
    bool RenameReplaceCharDisabled = false;
    bool RenameIncNrZeroPadding = true;
    bool RenameIncNrSkipUnchecked = false;
    std::string RenameWordSeparator;  // set through SetWordSeparators
    bool RenamePairRename = true;
    bool RenamePreserveTimestamps = false;
    TDelimitedList RenameTitleCaseExceptions{';'};

    bool MainListGrid = false;
    bool MainListStripes = false;
    int32_t MainListLimit = 30000;
    bool MainHelpGettingStarted = true;
    bool MainCheckForUpdates = true;
    TTriState ProgramAnalytics = TTriState::tsUnknown;
    bool MainMethodQuickAdd = true;
    int32_t MainMethodQuickAddHeight = 140;
    bool MainStartButtonLeft = false;
    bool MainSkipPreRenaming = false;
    int32_t MainAddFilesAfterBatch = 0;
    bool MainDragDropSort = true;
    bool MainMenuGroupNames = true;
    std::string MainMenuPosition;
    std::string MainMenuSizing;  // set through SetMenuSizing
    std::string MainMenuSizing2;
    int32_t MainLeftPanelWidth = 326;
    bool MainLeftPanelCollapsed = false;
    int32_t MainRightPanelWidth = 326;
    bool MainRightPanelCollapsed = false;
    bool MainFolderMode = false;
    std::string MainMethodsFolder;
    std::string MainFolderPanelPath;
    bool MainFolderPanelShowFiles = false;
    bool MainFolderPanelFavShow = false;
    int32_t MainFolderPanelFavHeight = 125;
    bool MainExtensionChangeWarning = true;
    std::string ColorMode;  // empty until the first load, then "auto" when missing
    TMethodDescription MainMethodDescription = mdAuto;
    TMethodDefaultConfig MainMethodDefaultConfig = mdcLastUsed;
    std::string MainPanelLocationMethods;
    std::string MainPanelLocationFileInfo;
    std::string MainPanelLocationPreview;
    std::string MainPanelLocationFolder;
    std::string MainPanelLocationWatch;

    int32_t ScriptEditorTabSize = 2;
    int32_t ScriptEditorFontSize = 10;
    bool ScriptEditorScrollPastEol = true;
    bool ScriptEditorSuggestions = true;
    TDelimitedList ScriptReadFileExtensions{';'};
    std::string ScriptLoadState;
    bool ScriptLoadAsk = true;
    bool ScriptStrict = false;
    // Memory a script run may take, in MB ("script.memorylimit"); 0 or less: the default.
    int32_t ScriptMemoryLimitMB = 256;

    TImageDateField ImageDateField = idfDateTaken;
    bool ImageDontAnalyze = false;
    bool VideoDontAnalyze = false;
    bool MusicDontAnalyze = false;
    bool DocumentDontAnalyze = false;
    int32_t ImageGpsPopulationMin = 1000;
    std::string ImageGpsHost;  // host (and port) of the place-name service; empty: none
    // Host (and port, and a path prefix) of the update and the usage-statistics
    // services; empty: no request.
    std::string UpdateHost = kDefaultServiceHost;
    std::string UsageStatisticsHost = kDefaultServiceHost;

    bool AddDirSubfolders = true;
    std::string AddDirPath;
    std::string AddDirMask;
    std::string AddDirRegex;
    bool AddDirNotMatching = false;
    int32_t InsertTagPageIndex = 1;
    std::string UndoListViewColumnsWidth;
    std::string TargetFileActionsListViewColumnsWidth;
    std::string TargetFileActionsMoveFolder;
    std::string TargetFileActionsRenameOption;
    std::string TargetFileActionsRenamePattern;
    std::string AddFolderChoiceFiles;
    bool AddFolderChoiceSubfolders = true;
    std::string AddFolderChoiceMask;
    std::string AddFolderChoiceRegex;
    bool AddFolderChoiceNotMatching = false;
    bool AddFolderChoiceAddRootFolders = true;
    bool AddFolderChoiceAddSubfolders = false;
    std::string CsvImportBaseFolder;
    std::string CsvImportSeparator;
    bool CsvImportHeader = false;
    int32_t CsvImportColumnOriginal = 1;
    int32_t CsvImportColumnNew = 2;
    int32_t CsvImportEncoding = 0;
    int32_t CsvSettingsEncoding = 0;
    std::string CsvSettingsSeparator;
    bool CsvSettingsHeader = true;
    std::string CsvSettingsQuote;
    bool CsvSettingsQuoteAll = false;
    std::string ExportFormat;
    std::string ExportFields;
    std::string ExportFieldsNames;
    std::string ExportTxtEncoding;
    std::string ExportTxtField;
    std::string ExportCsvEncoding;
    std::string ExportCsvSeparator;
    bool ExportCsvHeader = true;
    std::string ExportCsvQuote;
    bool ExportCsvQuoteAll = false;
    int32_t ExportJsonIndentation = 2;
    bool ExportJsonCompact = false;
    std::string ExportHtmlDataLayout;
    bool ExportHtmlIncludeImages = false;
    int32_t JsConsoleFilterIndex = 0;
    std::string JsConsoleFilterMatch;
    int32_t JsConsoleFilterMatchIndex = 1;
    std::string WatchFolderPath;
    bool WatchFolderSubfolders = false;
    std::string WatchFolderMask;
    std::string WatchFolderRegex;

    // ---- Objects and arrays ------------------------------------------------------------
    TColumnList ColumnsFiles;
    TColumnList ColumnsFolders;
    TWindowSizeList WindowSizes;
    TMethodDefaults MethodDefaults;
    std::vector<std::string> MethodsRecent;
    std::vector<std::string> Patterns;
    std::vector<std::string> FavTags;
    std::vector<TFavFolder> FavFolders;
    std::vector<std::string> CommandPaletteRecent;
    std::optional<TJSON> KeyboardShortcuts;  // command name -> shortcut; kept as is

    // ---- Defaults of the keys with a check ---------------------------------------------
    static constexpr const char* kDefaultReplaceChar = "-";
    static constexpr const char* kDefaultWordSeparators = " .,_-()[]{}!";
    static constexpr const char* kDefaultTitleCaseExceptions =
        "a;an;and;as;at;but;by;de;etc;for;in;nor;of;on;or;per;the;to;v;via;von;vs";
    static constexpr const char* kDefaultReadFileExtensions = ".csv;.json;.txt";

    // Every default.
    TConfig();
    TConfig(const TConfig&) = delete;
    TConfig& operator=(const TConfig&) = delete;

    // Every setting back to its default, the global settings not read yet (a new start of
    // the process, for tests of the windowed program that run one start after another).
    void RestoreDefaults();

    // Loads config.json of the data folder: the global settings first, the data and undo
    // folders created (failures ignored), then LoadFromFile. Sets Loaded.
    void Load();
    void Reload() { Load(); }
    // Writes config.json of the data folder.
    void Save();

    // A missing or empty file counts as an empty object. A file that is no JSON object
    // raises EConfigError naming it, with the settings left as they were; an element of
    // the wrong kind in a list raises EConfigError after the keys and lists before it
    // were applied. Sets Loaded.
    void LoadFromFile(const std::string& path);
    // Reads the file as LoadFromFile does (members the settings do not know stay in place)
    // and writes it back with every setting set. A file that LoadFromFile would refuse is
    // not written: EConfigError naming it. A file that cannot be written raises
    // EFileCreateError; the in-memory settings stay.
    void SaveToFile(const std::string& path) const;

    // Applies the members of a config object (the last steps of Load). Raises EConfigError
    // (without a file name) for an element of the wrong kind.
    void LoadFromJSON(const TJSON& obj);
    // Sets every setting into the object: "program", "version", the keys, then the
    // objects and arrays. Members already there keep their position.
    void SaveToJSON(TJSON& obj) const;

    // Stores the text and rebuilds WordSeparatorSet.
    void SetWordSeparators(const std::string& text);
    // "compact" or "normal" goes to MainMenuSizing2 first; then the word is the sizing.
    void SetMenuSizing(const std::string& word);
    int32_t GetItemLimit() const { return MainListLimit; }

    static std::string ImageDateFieldToStr(TImageDateField value);
    // Lower-cased (ASCII) first; unknown words give idfDateTaken.
    static TImageDateField StrToImageDateField(std::string_view word);
    static std::string MethodDescriptionToStr(TMethodDescription value);
    static TMethodDescription StrToMethodDescription(std::string_view word);
    static std::string MethodDefaultConfigToStr(TMethodDefaultConfig value);
    static TMethodDefaultConfig StrToMethodDefaultConfig(std::string_view word);
    // The stored replacement text as the settings take it: a text that occurs in the
    // forbidden-character text becomes "_", any other text holding a forbidden character
    // becomes the default "-", the rest (also an empty text) stays.
    static std::string CheckReplaceChar(const std::string& text);

    // The global "checkforupdates" when it is false or true, else MainCheckForUpdates.
    bool CheckForUpdatesEnabled() const;
    // The global "programanalytics" when it is false or true, else ProgramAnalytics.
    TTriState ProgramAnalyticsEnabled() const;
    // The global settings' "location" (loaded first when needed).
    int32_t GetSettingsLocation();
    // Writes "location" into the global settings file and reloads it. Raises the INI
    // file's error when the file cannot be written.
    void SetSettingsLocation(int32_t location);
    bool IsPortable() { return GetSettingsLocation() == 1; }
    // The global settings file exists and the user can write to the program folder (where
    // the data folder would then lie).
    bool CanChangeSettingsLocation() const;

    // The placement stored under the name; a new one is added when there is none.
    TWindowSize& GetWindowSize(const std::string& windowName);
    // The stored object, or null; valid until the next change of the defaults.
    const TJSON* GetMethodDefaults(const std::string& methodId) const;
    // Deletes "active", "description" and "condition" from the object, then stores it.
    void SetMethodDefaults(const std::string& methodId, TJSON obj);

    bool IsContextMenuRegistered() const;
    bool IsFileAssociated() const;
    // Start the program again with the registration switch and return at once.
    // The window handle is not used on this platform.
    void RunElevatedContextMenu(bool doRegister, void* parentWindow = nullptr);
    void RunElevatedFileAssociation(bool add, void* parentWindow = nullptr);

private:
    void SetDefaults();
    template <class V>
    void ExchangeKeys(V& v);
};

// The settings object of the process.
TConfig& Config();

}  // namespace morv
