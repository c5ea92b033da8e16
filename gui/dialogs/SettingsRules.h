#pragma once
// What the settings dialog shows for the settings and how it stores what was chosen: one
// value per control, read from and written into a settings object. No widgets.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace morv {

class TConfig;

// The "Add files when batch ends:" entry "Ask" is stored as this value.
inline constexpr int32_t kAddFilesAsk = 100;
inline constexpr int kAddFilesAskIndex = 5;
// A text that is no number stores this item limit.
inline constexpr int32_t kDefaultItemLimit = 30000;

struct TSettingsValues {
    // Environment.
    std::string LanguageCode;
    // Program.
    bool ShowGrid = false;
    bool ShowHelpGettingStarted = true;
    bool CheckForUpdates = true;
    bool CheckForUpdatesEnabled = true;  // the global setting leaves it to the user
    bool UsageStatistics = false;
    bool UsageStatisticsEnabled = true;
    bool ShowMethodButtonBar = true;
    bool StartButtonLeft = false;
    bool DragDropSort = true;
    int MenuPosition = 0;  // 0 "list", 1 "top"
    int MenuSizing = 2;    // 0 "supercompact", 1 "compact", 2 "normal"
    bool MenuGroupNames = true;
    int ColorMode = 0;  // 0 "auto", 1 "dark", 2 "light"
    bool GridStripes = false;
    int MethodDescription = 0;
    int DefaultMethodConfiguration = 0;  // 0 last used, 1 blank
    std::array<int, 5> PanelPositions{};  // 0 left, 1 right
    // Renaming.
    std::string WordSeparators;
    std::string ReplaceWith;
    bool DisableReplaceWith = false;
    int AddFilesAtEnd = 0;
    bool CheckedAffectsIncNr = false;
    bool UseZeroPadding = true;
    std::string TitleCaseExceptions;
    std::string ItemLimit;
    bool SkipPreRenaming = false;
    bool ExtensionChangeWarning = true;
    bool PreserveTimestamps = false;
    // Media files.
    int ImageDateField = 0;
    bool DontAnalyzeImage = false;
    bool DontAnalyzeMusic = false;
    bool DontAnalyzeVideo = false;
    bool DontAnalyzeDocument = false;
    std::string GpsPopulationMinimum;
    // Script editor.
    int TabIndentSize = 2;  // the up-down (1-9)
    std::string TabIndentSizeText;
    bool ScrollPastEndOfLine = true;
    int EditorFontSize = 10;  // the up-down (6-24)
    std::string EditorFontSizeText;
    bool CodeSuggestions = true;
    std::string ScriptReadFileExtensions;
    bool ScriptAskBeforeLoad = true;
    bool ScriptStrictMode = false;
};

// What storing changed that the user is told about.
struct TSettingsStoreResult {
    bool LanguageChanged = false;
    bool ColorModeChanged = false;
};

// The words behind the combo indexes.
const char* MenuPositionWord(int index);
const char* MenuSizingWord(int index);
const char* ColorModeWord(int index);

TSettingsValues LoadSettingsValues(const TConfig& config);
// Stores every value in the dialog's order (the language only when a code is given).
TSettingsStoreResult StoreSettingsValues(const TSettingsValues& values, TConfig& config);
// Every byte between 1 and 127.
bool ValidateWordSeparators(std::string_view text);

}  // namespace morv
