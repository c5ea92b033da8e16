/*
 * Brings the settings, method list and rename patterns of the previous major version into the
 * current configuration. CanImport only looks and reports; ImportAll does the work and does not
 * check the version range itself, so a caller asks CanImport first. Old paths come from
 * GetOldFilePath, most of them below the folder that GetOldDataFolder finds once and caches. Old
 * text is read as UTF-8 or Windows-1252, and existing files of the current version are not
 * overwritten by ImportAll.
 */
#include "VersionConvert.h"

#include <algorithm>

#include "Exception.h"
#include "IniFile.h"
#include "JsonUtil.h"
#include "PlatformUtils.h"
#include "StuffDates.h"
#include "StuffPaths.h"
#include "TextEncoding.h"
#include "Utf8.h"
#include "uConfig.h"

namespace morv {

namespace {

constexpr const char* kSection = "Morvane";
// Versions are whole numbers with 1000000 to the major step: 3880000 is accepted, 4000000 is the
// first one refused.
constexpr int kFirstVersion = 3880000;
constexpr int kNextMajor = 4000000;

// An empty string means "not worked out yet", which is why clearing it is enough to make
// GetOldDataFolder look again.
std::string& CachedOldDataFolder() {
    static std::string folder;
    return folder;
}

// An old INI file: UTF-8 when it is valid UTF-8 (a BOM dropped), else Windows-1252.
TMemIniFile ReadOldIni(const std::string& path) {
    TMemIniFile ini;
    // A missing file gives an empty INI, so every later read falls back to its default instead of
    // failing.
    if (!TPlatformUtils::FileExists(path)) return ini;
    const std::string bytes(SkipUtf8ByteOrderMark(LoadTextFile(path)));
    // A lone 0xE9 (é in Windows-1252) before an ASCII letter is not valid UTF-8, so such a file is
    // converted; plain ASCII passes unchanged.
    ini.SetText(IsValidUtf8(bytes) ? bytes : CodePageToUtf8(bytes, "cp1252"));
    return ini;
}

// Lower-cased so that the comparisons with lower-case words in ConvertSettings also accept "Top"
// or "SuperCompact".
std::string LowerWord(const TMemIniFile& ini, const char* key, const char* def) {
    return AsciiLowerCase(ini.ReadString(kSection, key, def));
}

}  // namespace

std::string TVersionConvert::GetOldDataFolder() {
    std::string& folder = CachedOldDataFolder();
    if (!folder.empty()) return folder;
    // Kind 3 must stay independent of the data folder: the other kinds call this method, and it
    // would call itself without end if kind 3 did so too.
    const TMemIniFile global = ReadOldIni(GetOldFilePath(3));
    if (global.ReadInteger("globalsettings", "location", 0) == 1)
        folder = GetProgramFolder() + "Data/";
    else
        folder = UserDataHome() + "Quorbel/Morvane 3/Data/";
    return folder;
}

std::string TVersionConvert::GetOldFilePath(int kind) {
    switch (kind) {
        case 1: return GetOldDataFolder() + "UndoLists/";
        case 3: return GetProgramFolder() + "globalsettings.ini";
        case 5: return GetOldDataFolder() + "methods.ini";
        case 13: return GetOldDataFolder() + "settings.ini";
        case 14: return GetOldDataFolder() + "paternlist.dat";
        default: throw Exception("FileIndex key not supported");
    }
}

bool TVersionConvert::CanImport(std::string& version) {
    version.clear();
    if (TPlatformUtils::FileExists(GetAppFilePath(TAppFileKind::afkSettingsFile))) return false;
    const std::string settings = GetOldFilePath(13);
    if (!TPlatformUtils::FileExists(settings)) return false;
    const int ver = ReadOldIni(settings).ReadInteger(kSection, "ver", 0);
    // Set before the range is tested, so a caller can name the old version even when the answer is
    // false. A missing "ver" reads as 0 and is refused.
    version = VersionToStr(ver);
    return ver >= kFirstVersion && ver < kNextMajor;
}

void TVersionConvert::ImportAll() {
    TConfig& cfg = Config();
    const std::string patterns = GetOldFilePath(14);
    // Patterns already present win; the old list is not merged into them. Only the list in memory
    // is filled here, and the one save in this import is at the end of ConvertSettings.
    if (TPlatformUtils::FileExists(patterns) && cfg.Patterns.empty()) {
        std::string text = LoadTextFile(patterns);
        if (!IsValidUtf8(text)) text = CodePageToUtf8(text, "cp1252");
        for (std::string& line : SplitTextLines(text, TLineBreaks::lbLfDropCr)) cfg.Patterns.push_back(std::move(line));
    }
    std::string copyProblem;
    const std::string methods = GetAppFilePath(TAppFileKind::afkMethodsFile);
    const std::string oldMethods = GetOldFilePath(5);
    if (!TPlatformUtils::FileExists(methods) && TPlatformUtils::FileExists(oldMethods)) {
        TPlatformUtils::ForceDirectories(GetAppFilePath(TAppFileKind::afkDataFolder));
        // A failed copy is only noted, so that the settings are still converted; the exception
        // follows as the last step.
        if (!TPlatformUtils::CopyFile(oldMethods, methods))
            copyProblem = "The method list \"" + oldMethods + "\" could not be copied to \"" + methods + "\"";
    }
    // ConvertSettings overwrites values in the configuration without asking, so it runs only while
    // no current settings file exists.
    if (!TPlatformUtils::FileExists(GetAppFilePath(TAppFileKind::afkSettingsFile)) &&
        TPlatformUtils::FileExists(GetOldFilePath(13)))
        ConvertSettings();
    if (!copyProblem.empty()) throw Exception(copyProblem);
}

void TVersionConvert::ConvertSettings() {
    const TMemIniFile ini = ReadOldIni(GetOldFilePath(13));
    TConfig& cfg = Config();
    std::string replace = ini.ReadString(kSection, "ReplaceChar", "_");
    // These characters cannot stand in Windows file names or separate paths, so a replacement
    // holding one of them becomes "_". An empty text passes.
    if (replace.find_first_of("<>:\"/\\|*?") != std::string::npos) replace = "_";
    cfg.RenameReplaceChar = replace;
    cfg.MainListGrid = ini.ReadBool("wndset-Main", "ShowGrid", false);
    cfg.MainHelpGettingStarted = ini.ReadBool(kSection, "ShowHelpGettingStarted", true);
    cfg.RenameIncNrZeroPadding = ini.ReadBool(kSection, "UseZeroPadding", true);
    cfg.MainCheckForUpdates = ini.ReadBool(kSection, "CheckForUpdatesAtStart", true);
    cfg.ImageDateField = TConfig::StrToImageDateField(LowerWord(ini, "EXIFFieldForImageDate", "datetaken"));
    cfg.MainMethodQuickAdd = ini.ReadBool(kSection, "ShowMethodButtonBar", true);
    cfg.MainStartButtonLeft = ini.ReadBool(kSection, "StartButtonLeft", false);
    cfg.MainSkipPreRenaming = ini.ReadBool(kSection, "SkipPreRenaming", false);
    cfg.MainMenuGroupNames = ini.ReadBool(kSection, "MenuGroupNames", true);
    cfg.RenameIncNrSkipUnchecked = ini.ReadBool(kSection, "CheckedAffectsIncNr", false);
    std::string separators = ini.ReadString(kSection, "WordSeparator", " .,_-()[]{}!");
    // Quotes protect a leading or trailing blank in the INI value: the five characters `" .,"`
    // become the three ` .,`. The size test keeps a single quote mark, which is both first and
    // last character, as a separator.
    if (separators.size() > 1 && separators.front() == '"' && separators.back() == '"')
        separators = separators.substr(1, separators.size() - 2);
    cfg.SetWordSeparators(separators);
    cfg.RenamePairRename = ini.ReadBool(kSection, "PairRename", true);
    // The old limit can only raise the value: 5000 becomes 30000, 50000 stays.
    cfg.MainListLimit = std::max(ini.ReadInteger(kSection, "FileListLimit", 30000), 30000);
    cfg.ScriptEditorTabSize = ini.ReadInteger(kSection, "ScriptEditorTabIndentSize", 2);
    cfg.ScriptEditorScrollPastEol = ini.ReadBool(kSection, "ScriptEditorScrollPastEOL", true);
    cfg.VideoDontAnalyze = ini.ReadBool(kSection, "DontAnalyzeVideo", false);
    cfg.MusicDontAnalyze = ini.ReadBool(kSection, "DontAnalyzeMusic", false);
    cfg.ImageDontAnalyze = ini.ReadBool(kSection, "DontAnalyzeImage", false);
    cfg.MainDragDropSort = ini.ReadBool(kSection, "DragDropSort", true);
    const std::string position = LowerWord(ini, "MenuPosition", "auto");
    cfg.MainMenuPosition = (position == "top" || position == "list") ? position : "auto";
    cfg.SetMenuSizing(LowerWord(ini, "MenuSizing", "compact"));
    // Checked on the configuration's value after the setter has run; anything but these two words
    // ends as "compact".
    if (cfg.MainMenuSizing != "normal" && cfg.MainMenuSizing != "supercompact") cfg.SetMenuSizing("compact");
    // Only two sizes exist here, so "supercompact" becomes "compact" as well.
    cfg.MainMenuSizing2 = LowerWord(ini, "MenuSizing2", "compact") == "normal" ? "normal" : "compact";
    cfg.Save();
}

void TVersionConvert::ClearCache() { CachedOldDataFolder().clear(); }

}  // namespace morv
