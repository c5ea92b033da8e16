/*
 * Keeps the program's settings in one TConfig object and moves them between memory and a JSON
 * file. A single key table, ExchangeKeys, runs with a reader on load and with a writer on save, so
 * both directions share the same key names; lists, columns, window sizes and method defaults are
 * handled next to it. Many keys missing from the file leave the member as it was, so defaults have
 * to be in place before a load. Saving first reads the existing file and has a scratch config load
 * it, then merges the members into that object, so keys unknown to this code survive.
 */
#include "uConfig.h"


#include <algorithm>
#include <cstdlib>

#include "FileAssociation.h"
#include "IniFile.h"
#include "PlatformUtils.h"
#include "StuffDates.h"
#include "StuffPaths.h"
#include "TextEncoding.h"
#include "Utf8.h"
#include "uVersion.h"

namespace morv {

namespace {

// Reads the keys of a config object into the members; the checks run.
class TKeyReader {
public:
    // Keeps a reference to the object, so the JSON has to outlive the reader.
    explicit TKeyReader(const TJSON& obj) : obj_(obj) {}
    // The member's present value is the fallback, so a missing key leaves it unchanged. Bool and
    // Int work the same way.
    void Str(const char* key, std::string& m) { m = JSONGetStr(obj_, key, m); }
    // Here the member's present value does not count: a missing key sets the given fallback.
    // SetDefaults leaves ColorMode empty, for example, but a load without "colormode" makes it
    // "auto".
    void StrOr(const char* key, std::string& m, const char* fallback) { m = JSONGetStr(obj_, key, fallback); }
    void Bool(const char* key, bool& m) { m = JSONGetBool(obj_, key, m); }
    // The fallback comes from the caller, which lets a value from outside the settings file stand
    // in for a missing key.
    void BoolOr(const char* key, bool& m, bool fallback) { m = JSONGetBool(obj_, key, fallback); }
    void Int(const char* key, int32_t& m) { m = JSONGetInt(obj_, key, m); }
    // A text member kept in another form: read as text (fallback when missing) and set.
    template <class Set, class Get>
    void Word(const char* key, const std::string& fallback, Set set, Get) {
        set(JSONGetStr(obj_, key, fallback));
    }
    // Runs the check at once, so in the key table it has to follow the read of the member it
    // corrects.
    template <class F>
    void Check(F check) {
        check();
    }

private:
    const TJSON& obj_;
};

// Writes the members into a config object.
class TKeyWriter {
public:
    explicit TKeyWriter(TJSON& obj) : obj_(obj) {}
    void Str(const char* key, const std::string& m) { obj_[key] = m; }
    // The fallback matters only for reading. The value is written even when it equals the default.
    void StrOr(const char* key, const std::string& m, const char*) { obj_[key] = m; }
    void Bool(const char* key, bool m) { obj_[key] = m; }
    void BoolOr(const char* key, bool m, bool) { obj_[key] = m; }
    void Int(const char* key, int32_t m) { obj_[key] = m; }
    // Calls only the getter. The setter passed with it is ignored, which keeps a save from
    // changing members.
    template <class Set, class Get>
    void Word(const char* key, const std::string&, Set, Get get) {
        obj_[key] = get();
    }
    // Checks are skipped on saving: a member that is out of range is written as it stands and
    // corrected when it is next loaded.
    template <class F>
    void Check(F) {}

private:
    TJSON& obj_;
};

std::string LowerWord(const std::string& s) { return AsciiLowerCase(s); }

// The text of a list element: a text, or a number in its JSON form.
std::string ElementText(const TJSON& element, const char* key) {
    // A text is taken as it is, while the number 12 becomes "12" in the next step. Booleans,
    // nulls, arrays and objects end in the exception, which names the key.
    if (element.is_string()) return element.get<std::string>();
    if (element.is_number()) return element.dump();
    throw EConfigError(std::string("\"") + key + "\" holds an element that is not a text");
}

// The list is emptied before the key is looked up, so a missing key gives an empty list instead of
// keeping the old entries. If an element is refused, the ones before it are already in the list.
void ReadTextList(const TJSON& obj, const char* key, std::vector<std::string>& list) {
    list.clear();
    const TJSON* array = JSONGetArray(obj, key);
    if (!array) return;
    for (const TJSON& element : *array) list.push_back(ElementText(element, key));
}

// The forbidden-character text.
const std::string& ForbiddenText() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::string text = ForbiddenFileNameChars;
    return text;
}

bool FileExists(const std::string& path) {
    TPlatformFileInfo info;
    return TPlatformUtils::GetFileInfo(path, info);
}

// The message of the JSON reader without its trailing ` in "<path>"`.
std::string ParserDetail(const std::string& message, const std::string& path) {
    // DamagedMessage already names the path, so without this cut the user would read it twice. For
    // the path a.json, the message `bad value in "a.json"` becomes `bad value`.
    const std::string suffix = " in \"" + path + "\"";
    // The length test has to come first: sizes are unsigned, and subtracting a longer suffix would
    // wrap round to a huge position.
    if (message.size() >= suffix.size() && message.compare(message.size() - suffix.size(), suffix.size(), suffix) == 0)
        return message.substr(0, message.size() - suffix.size());
    return message;
}

std::string DamagedMessage(const std::string& path, const std::string& detail) {
    return "Settings file \"" + path + "\" is damaged: " + detail;
}

// The object in the file; a missing or empty file (blanks only) gives an empty object.
TJSON ReadConfigFile(const std::string& path) {
    // A missing file is no error: the empty object makes the loader fall back on defaults, as on a
    // first start.
    if (!FileExists(path)) return TJSON::object();
    std::string text = LoadTextFile(path);
    // The view points into text, which has to stay alive and unchanged while body is in use.
    std::string_view body(text);
    body = SkipUtf8ByteOrderMark(body);
    // Blanks are tested after the byte order mark is skipped, so a file holding just the mark
    // counts as empty too. The parser would otherwise be given a text without a value.
    if (body.find_first_not_of(" \t\r\n") == std::string_view::npos) return TJSON::object();
    try {
        return ParseJSONFileText(text, path);
    } catch (const EJSONParser& e) {
        // Both parser failures become EConfigError with the path in the message, so callers handle
        // one type. Errors from LoadTextFile arise before the try block and pass through
        // unchanged.
        throw EConfigError(DamagedMessage(path, ParserDetail(e.what(), path)));
    } catch (const EJSONInvalidCast&) {
        throw EConfigError(DamagedMessage(path, "the top value is not an object"));
    }
}

}  // namespace

// --- TDelimitedList ------------------------------------------------------------------

std::string TDelimitedList::DelimitedText() const {
    // Joins the items in their stored order, with the delimiter between them and none at the ends.
    // An empty list gives an empty text.
    std::string text;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (i) text += delimiter_;
        text += items_[i];
    }
    return text;
}

// Replaces the items with the sorted, distinct pieces of the text, ignoring case. With ";" as
// delimiter, "b;A;;a" splits into b, A and a; the empty piece is dropped, sorting gives A, a, b,
// and the list ends up as A, b.
void TDelimitedList::SetDelimitedText(std::string_view text) {
    items_.clear();
    std::vector<std::pair<std::string, std::string>> keyed;  // lower-cased key, item
    size_t start = 0;
    // When no delimiter is left, end is the text size and start becomes one more, which ends the
    // loop. An empty text makes one pass and adds nothing.
    while (start <= text.size()) {
        size_t end = text.find(delimiter_, start);
        if (end == std::string_view::npos) end = text.size();
        std::string item(text.substr(start, end - start));
        // The key is made before the item is moved: std::move is just a cast, and the move itself
        // happens inside emplace_back, after its arguments have been evaluated.
        if (!item.empty()) keyed.emplace_back(Utf8LowerCase(item), std::move(item));
        start = end + 1;
    }
    // The sort has to be stable: among items that differ only in case, the one that came first in
    // the text stays in front and is the one kept below.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Equal keys are now neighbours, so comparing with the previous key finds every duplicate.
    // Only the items are moved out; the keys stay intact for the next comparison.
    for (size_t i = 0; i < keyed.size(); ++i)
        if (i == 0 || keyed[i].first != keyed[i - 1].first) items_.push_back(std::move(keyed[i].second));
}

// Compares whole items without regard to case. It scans the list and does not rely on its order,
// lower-casing each item anew, so it is slow for use in a tight loop.
bool TDelimitedList::Contains(std::string_view text) const {
    const std::string key = Utf8LowerCase(text);
    return std::any_of(items_.begin(), items_.end(), [&](const std::string& s) { return Utf8LowerCase(s) == key; });
}

// --- TWindowSize ---------------------------------------------------------------------

void TWindowSize::LoadFromJSON(const TJSON& obj) {
    // Each missing key keeps the field's present value, which matters because SaveToJSON leaves
    // some of them out.
    Width = JSONGetInt(obj, "width", Width);
    Height = JSONGetInt(obj, "height", Height);
    Left = JSONGetInt(obj, "left", Left);
    Top = JSONGetInt(obj, "top", Top);
    Monitors = JSONGetInt(obj, "monitors", Monitors);
    Maximized = JSONGetBool(obj, "maximized", Maximized);
}

TJSON TWindowSize::SaveToJSON() const {
    TJSON obj = TJSON::object();
    // A width or height below 100 is not written: 99 is left out, 100 is stored. On the next load
    // such a window has the initial value of a new TWindowSize instead.
    if (Width > 99) obj["width"] = Width;
    if (Height > 99) obj["height"] = Height;
    obj["left"] = Left;
    obj["top"] = Top;
    // Written only when greater than 1, and Maximized only when true; for the other cases the
    // loader relies on the field's initial value.
    if (Monitors > 1) obj["monitors"] = Monitors;
    if (Maximized) obj["maximized"] = true;
    return obj;
}

// Compares names exactly, including case, and returns null when there is no entry. The list keeps
// ownership of the size.
TWindowSize* TWindowSizeList::Find(const std::string& name) {
    for (auto& [n, size] : entries_)
        if (n == name) return size.get();
    return nullptr;
}

// Returns the existing entry or makes a new one, so a name occurs once. Each size is allocated on
// its own, so a reference stays valid when later additions make the list grow, but not after the
// list is cleared.
TWindowSize& TWindowSizeList::Add(const std::string& name) {
    if (TWindowSize* existing = Find(name)) return *existing;
    entries_.emplace_back(name, std::make_unique<TWindowSize>());
    return *entries_.back().second;
}

// Replaces the whole list. A member that is not an object stops the load with an exception, after
// the entries before it have been added.
void TWindowSizeList::LoadFromJSON(const TJSON& obj) {
    Clear();
    for (const auto& [name, value] : obj.items()) {
        if (!value.is_object())
            throw EConfigError("\"windowsizes\" member \"" + name + "\" is not an object");
        Add(name).LoadFromJSON(value);
    }
}

TJSON TWindowSizeList::SaveToJSON() const {
    TJSON obj = TJSON::object();
    for (const auto& [name, size] : entries_) obj[name] = size->SaveToJSON();
    return obj;
}

// --- TMethodDefaults -------------------------------------------------------------------

const TJSON* TMethodDefaults::Find(const std::string& id) const {
    // The pointer leads to the stored object itself. Do not keep it across a call to Put or a
    // load, which can overwrite or remove that object.
    for (const auto& [n, obj] : entries_)
        if (n == id) return &obj;
    return nullptr;
}

// An id that is already known has its object replaced at the same position; a new id goes to the
// end. Nothing is merged: members of the old object are lost unless the new one has them.
void TMethodDefaults::Put(const std::string& id, TJSON obj) {
    for (auto& [n, stored] : entries_) {
        if (n == id) {
            stored = std::move(obj);
            return;
        }
    }
    entries_.emplace_back(id, std::move(obj));
}

void TMethodDefaults::LoadFromJSON(const TJSON& obj) {
    Clear();
    for (const auto& [id, value] : obj.items()) {
        if (!value.is_object())
            throw EConfigError("\"methods.defaults\" member \"" + id + "\" is not an object");
        // The source is const, so the value is copied and the list does not depend on the loaded
        // JSON afterwards.
        Put(id, value);
    }
}

TJSON TMethodDefaults::SaveToJSON() const {
    TJSON obj = TJSON::object();
    for (const auto& [id, value] : entries_) obj[id] = value;
    return obj;
}

// --- TConfig -----------------------------------------------------------------------------

TConfig::TConfig() { SetDefaults(); }

// Goes further than SetDefaults: it also drops the loaded state and the global settings, which
// have to be loaded again before their values count. Load does that through EnsureLoaded.
void TConfig::RestoreDefaults() {
    SetDefaults();
    Loaded = false;
    DarkModeActive = false;
    GlobalSettings = TGlobalSettings();
}

// Resets the settings that go into the file, lists included, but leaves Loaded, DarkModeActive and
// GlobalSettings alone. A new setting needs a value here as well as a line in ExchangeKeys,
// because a missing key often keeps what is set here.
void TConfig::SetDefaults() {
    Language.clear();
    RenameReplaceChar = kDefaultReplaceChar;
    RenameReplaceCharDisabled = false;
    RenameIncNrZeroPadding = true;
    RenameIncNrSkipUnchecked = false;
    // Goes through the setter so that WordSeparatorSet is rebuilt along with the text.
    SetWordSeparators(kDefaultWordSeparators);
    RenamePairRename = true;
    RenamePreserveTimestamps = false;
    RenameTitleCaseExceptions.SetDelimitedText(kDefaultTitleCaseExceptions);

    MainListGrid = false;
    MainListStripes = false;
    MainListLimit = 30000;
    MainHelpGettingStarted = true;
    MainCheckForUpdates = true;
    ProgramAnalytics = TTriState::tsUnknown;
    MainMethodQuickAdd = true;
    MainMethodQuickAddHeight = 140;
    MainStartButtonLeft = false;
    MainSkipPreRenaming = false;
    MainAddFilesAfterBatch = 0;
    MainDragDropSort = true;
    MainMenuGroupNames = true;
    MainMenuPosition = "list";
    // Both sizing members are assigned directly. SetMenuSizing would copy the previous sizing into
    // MainMenuSizing2.
    MainMenuSizing = "compact";
    MainMenuSizing2 = "compact";
    MainLeftPanelWidth = 326;
    MainLeftPanelCollapsed = false;
    MainRightPanelWidth = 326;
    MainRightPanelCollapsed = false;
    MainFolderMode = false;
    MainMethodsFolder.clear();
    MainFolderPanelPath.clear();
    MainFolderPanelShowFiles = false;
    MainFolderPanelFavShow = false;
    MainFolderPanelFavHeight = 125;
    MainExtensionChangeWarning = true;
    ColorMode.clear();
    MainMethodDescription = mdAuto;
    MainMethodDefaultConfig = mdcLastUsed;
    MainPanelLocationMethods = "left";
    MainPanelLocationFileInfo = "left";
    MainPanelLocationPreview = "left";
    MainPanelLocationFolder = "left";
    MainPanelLocationWatch = "left";

    ScriptEditorTabSize = 2;
    ScriptEditorFontSize = 10;
    ScriptEditorScrollPastEol = true;
    ScriptEditorSuggestions = true;
    ScriptReadFileExtensions.SetDelimitedText(kDefaultReadFileExtensions);
    ScriptLoadState = "inactive";
    ScriptLoadAsk = true;
    ScriptStrict = false;
    ScriptMemoryLimitMB = 256;

    ImageDateField = idfDateTaken;
    ImageDontAnalyze = false;
    VideoDontAnalyze = false;
    MusicDontAnalyze = false;
    DocumentDontAnalyze = false;
    ImageGpsPopulationMin = 1000;
    ImageGpsHost.clear();
    UpdateHost = kDefaultServiceHost;
    UsageStatisticsHost = kDefaultServiceHost;

    AddDirSubfolders = true;
    AddDirPath.clear();
    AddDirMask = "*.*";
    AddDirRegex.clear();
    AddDirNotMatching = false;
    InsertTagPageIndex = 1;
    UndoListViewColumnsWidth.clear();
    TargetFileActionsListViewColumnsWidth.clear();
    TargetFileActionsMoveFolder.clear();
    TargetFileActionsRenameOption = "surfix";
    TargetFileActionsRenamePattern = "_old";
    AddFolderChoiceFiles = "files";
    AddFolderChoiceSubfolders = true;
    AddFolderChoiceMask = "*.*";
    AddFolderChoiceRegex.clear();
    AddFolderChoiceNotMatching = false;
    AddFolderChoiceAddRootFolders = true;
    AddFolderChoiceAddSubfolders = false;
    CsvImportBaseFolder.clear();
    CsvImportSeparator = ";";
    CsvImportHeader = false;
    CsvImportColumnOriginal = 1;
    CsvImportColumnNew = 2;
    CsvImportEncoding = 0;
    CsvSettingsEncoding = 0;
    CsvSettingsSeparator = ";";
    CsvSettingsHeader = true;
    CsvSettingsQuote = "\"";
    CsvSettingsQuoteAll = false;
    ExportFormat = "csv";
    ExportFields = "active";
    ExportFieldsNames.clear();
    ExportTxtEncoding = "UTF-8";
    ExportTxtField.clear();
    ExportCsvEncoding = "UTF-8";
    ExportCsvSeparator = ";";
    ExportCsvHeader = true;
    ExportCsvQuote = "\"";
    ExportCsvQuoteAll = false;
    ExportJsonIndentation = 2;
    ExportJsonCompact = false;
    ExportHtmlDataLayout = "table";
    ExportHtmlIncludeImages = false;
    JsConsoleFilterIndex = 0;
    JsConsoleFilterMatch.clear();
    JsConsoleFilterMatchIndex = 1;
    WatchFolderPath.clear();
    WatchFolderSubfolders = false;
    WatchFolderMask.clear();
    WatchFolderRegex.clear();

    ColumnsFiles.SetDefaults();
    ColumnsFolders.SetDefaults();
    WindowSizes.Clear();
    MethodDefaults.Clear();
    MethodsRecent.clear();
    Patterns.clear();
    FavTags.clear();
    FavFolders.clear();
    CommandPaletteRecent.clear();
    // No value means that there are no shortcuts of the user's own, which differs from an empty
    // object; SaveToJSON then writes no such key.
    KeyboardShortcuts.reset();
}

// The table of simple settings, run by LoadFromJSON and SaveToJSON. The order counts where one
// line depends on another: a Check follows its read, and "main.menu.sizing" comes before
// "main.menu.sizing2". Code outside the lambdas runs in both directions, so it must not change a
// member.
template <class V>
void TConfig::ExchangeKeys(V& v) {
    v.StrOr("language", Language, "");

    v.Str("rename.replacechar", RenameReplaceChar);
    v.Check([&] { RenameReplaceChar = CheckReplaceChar(RenameReplaceChar); });
    v.Bool("rename.replacechar.disabled", RenameReplaceCharDisabled);
    v.Bool("rename.incnr.zeropadding", RenameIncNrZeroPadding);
    v.Bool("rename.incnr.skipunchecked", RenameIncNrSkipUnchecked);
    // An empty text brings back the default separators, so a file cannot switch them all off.
    v.Word("rename.wordseparator", RenameWordSeparator,
           [&](const std::string& s) { SetWordSeparators(s.empty() ? kDefaultWordSeparators : s); },
           [&] { return RenameWordSeparator; });
    v.Bool("rename.pairrename", RenamePairRename);
    v.Bool("rename.preservetimestamps", RenamePreserveTimestamps);
    // Exceptions are lower-cased on loading. A text without items, such as an empty one or one of
    // delimiters alone, restores the default list.
    v.Word("rename.titlecaseexceptions", RenameTitleCaseExceptions.DelimitedText(),
           [&](const std::string& s) {
               RenameTitleCaseExceptions.SetDelimitedText(Utf8LowerCase(s));
               if (RenameTitleCaseExceptions.Empty())
                   RenameTitleCaseExceptions.SetDelimitedText(kDefaultTitleCaseExceptions);
           },
           [&] { return RenameTitleCaseExceptions.DelimitedText(); });

    v.Bool("main.list.grid", MainListGrid);
    v.Bool("main.list.stripes", MainListStripes);
    v.Int("main.list.limit", MainListLimit);
    v.Check([&] {
        // A limit that is too low is replaced by the default and not raised to the minimum: 4999
        // becomes 30000, while 5000 stays.
        if (MainListLimit < 5000) MainListLimit = 30000;
    });
    v.Bool("main.helpgettingstarted", MainHelpGettingStarted);
    // If the key is missing, the global setting decides, and the member's own value counts only
    // when that is undecided. A key that is present wins over both here. GlobalSettings therefore
    // has to be loaded before this runs.
    v.BoolOr("main.checkforupdates", MainCheckForUpdates, CheckForUpdatesEnabled());
    v.Word("program.analytics", "unknown", [&](const std::string& s) { ProgramAnalytics = TextToTriState(s); },
           [&] { return TriStateToText(ProgramAnalytics); });
    v.Bool("main.methodquickadd", MainMethodQuickAdd);
    v.Int("main.methodquickadd.height", MainMethodQuickAddHeight);
    v.Bool("main.startbuttonleft", MainStartButtonLeft);
    v.Bool("main.skipprerenaming", MainSkipPreRenaming);
    v.Int("main.addfilesafterbatch", MainAddFilesAfterBatch);
    v.Bool("main.dragdrop.sort", MainDragDropSort);
    v.Bool("main.menu.groupnames", MainMenuGroupNames);
    // Case is ignored, and any word other than "top" means "list".
    v.Word("main.menu.position", MainMenuPosition,
           [&](const std::string& s) {
               MainMenuPosition = LowerWord(s);
               if (MainMenuPosition != "top") MainMenuPosition = "list";
           },
           [&] { return MainMenuPosition; });
    // An unknown word passes through SetMenuSizing twice. With compact stored, "junk" first puts
    // compact into MainMenuSizing2 and junk into MainMenuSizing; the second call then sets compact
    // and leaves MainMenuSizing2 alone, because junk is not a sizing it remembers.
    v.Word("main.menu.sizing", MainMenuSizing,
           [&](const std::string& s) {
               const std::string w = LowerWord(s);
               SetMenuSizing(w);
               if (w != "normal" && w != "supercompact") SetMenuSizing("compact");
           },
           [&] { return MainMenuSizing; });
    // Has to follow the line above, which may change MainMenuSizing2: that result is the fallback
    // here when the key is missing. A stored key overrides it, with anything but "normal" read as
    // "compact".
    v.Word("main.menu.sizing2", MainMenuSizing2,
           [&](const std::string& s) { MainMenuSizing2 = LowerWord(s) == "normal" ? "normal" : "compact"; },
           [&] { return MainMenuSizing2; });
    v.Int("main.leftpanel.width", MainLeftPanelWidth);
    v.Bool("main.leftpanel.collapsed", MainLeftPanelCollapsed);
    v.Int("main.rightpanel.width", MainRightPanelWidth);
    v.Bool("main.rightpanel.collapsed", MainRightPanelCollapsed);
    v.Bool("main.foldermode", MainFolderMode);
    v.Str("main.methods.folder", MainMethodsFolder);
    v.Str("main.folderpanel.path", MainFolderPanelPath);
    v.Bool("main.folderpanel.showfiles", MainFolderPanelShowFiles);
    v.Bool("main.folderpanel.fav.show", MainFolderPanelFavShow);
    v.Int("main.folderpanel.fav.height", MainFolderPanelFavHeight);
    v.Bool("main.extensionchangewarning", MainExtensionChangeWarning);
    v.StrOr("colormode", ColorMode, "auto");
    v.Word("main.methoddescription", "auto",
           [&](const std::string& s) { MainMethodDescription = StrToMethodDescription(s); },
           [&] { return MethodDescriptionToStr(MainMethodDescription); });
    v.Word("main.methoddefaultconfig", "lastused",
           [&](const std::string& s) { MainMethodDefaultConfig = StrToMethodDefaultConfig(s); },
           [&] { return MethodDefaultConfigToStr(MainMethodDefaultConfig); });
    v.StrOr("main.panellocation.methods", MainPanelLocationMethods, "left");
    v.StrOr("main.panellocation.fileinfo", MainPanelLocationFileInfo, "left");
    v.StrOr("main.panellocation.preview", MainPanelLocationPreview, "left");
    v.StrOr("main.panellocation.folder", MainPanelLocationFolder, "left");
    v.StrOr("main.panellocation.watch", MainPanelLocationWatch, "left");

    v.Int("script.editor.tabsize", ScriptEditorTabSize);
    v.Int("script.editor.fontsize", ScriptEditorFontSize);
    v.Bool("script.editor.scrollpasteol", ScriptEditorScrollPastEol);
    v.Bool("script.editor.suggestions", ScriptEditorSuggestions);
    // Follows the pattern of the title case exceptions, but lower-cases on writing too, since the
    // defaults are set without being lower-cased here.
    v.Word("script.read_file_extensions", ScriptReadFileExtensions.DelimitedText(),
           [&](const std::string& s) {
               ScriptReadFileExtensions.SetDelimitedText(Utf8LowerCase(s));
               if (ScriptReadFileExtensions.Empty())
                   ScriptReadFileExtensions.SetDelimitedText(kDefaultReadFileExtensions);
           },
           [&] { return Utf8LowerCase(ScriptReadFileExtensions.DelimitedText()); });
    v.Str("script.load.state", ScriptLoadState);
    v.Bool("script.load.ask", ScriptLoadAsk);
    v.Bool("script.strict", ScriptStrict);
    v.Int("script.memorylimit", ScriptMemoryLimitMB);

    // The present value is turned into its word to serve as fallback and then parsed back, so a
    // missing key changes nothing.
    v.Word("image.datefield", ImageDateFieldToStr(ImageDateField),
           [&](const std::string& s) { ImageDateField = StrToImageDateField(s); },
           [&] { return ImageDateFieldToStr(ImageDateField); });
    v.Bool("image.dontanalyze", ImageDontAnalyze);
    v.Bool("video.dontanalyze", VideoDontAnalyze);
    v.Bool("music.dontanalyze", MusicDontAnalyze);
    v.Bool("document.dontanalyze", DocumentDontAnalyze);
    v.Int("image.gps.population.min", ImageGpsPopulationMin);
    // Values outside the range move to the nearest bound: 999 becomes 1000 and 2000000 becomes
    // 1000000.
    v.Check([&] { ImageGpsPopulationMin = std::clamp<int32_t>(ImageGpsPopulationMin, 1000, 1000000); });
    v.Str("image.gps.host", ImageGpsHost);
    v.Str("update.host", UpdateHost);
    v.Str("usagestatistics.host", UsageStatisticsHost);

    v.Bool("adddir.subfolders", AddDirSubfolders);
    v.Str("adddir.path", AddDirPath);
    v.Str("adddir.mask", AddDirMask);
    v.Str("adddir.regex", AddDirRegex);
    v.Bool("adddir.notmatching", AddDirNotMatching);
    v.Int("inserttag.pageindex", InsertTagPageIndex);
    v.Str("undo.listview.columns.width", UndoListViewColumnsWidth);
    v.Str("targetfileactions.listview.columns.width", TargetFileActionsListViewColumnsWidth);
    v.Str("targetfileactions.move.folder", TargetFileActionsMoveFolder);
    v.Str("targetfileactions.rename.option", TargetFileActionsRenameOption);
    v.Str("targetfileactions.rename.pattern", TargetFileActionsRenamePattern);
    v.Str("addfolderchoice.files", AddFolderChoiceFiles);
    v.Bool("addfolderchoice.subfolders", AddFolderChoiceSubfolders);
    v.Str("addfolderchoice.mask", AddFolderChoiceMask);
    v.Str("addfolderchoice.regex", AddFolderChoiceRegex);
    v.Bool("addfolderchoice.notmatching", AddFolderChoiceNotMatching);
    v.Bool("addfolderchoice.addrootfolders", AddFolderChoiceAddRootFolders);
    v.Bool("addfolderchoice.addsubfolders", AddFolderChoiceAddSubfolders);
    v.Str("csvimport.basefolder", CsvImportBaseFolder);
    v.Str("csvimport.separator", CsvImportSeparator);
    v.Bool("csvimport.header", CsvImportHeader);
    v.Int("csvimport.column.original", CsvImportColumnOriginal);
    v.Int("csvimport.column.new", CsvImportColumnNew);
    v.Int("csvimport.encoding", CsvImportEncoding);
    v.Int("csvsettings.encoding", CsvSettingsEncoding);
    v.Str("csvsettings.separator", CsvSettingsSeparator);
    v.Bool("csvsettings.header", CsvSettingsHeader);
    v.Str("csvsettings.quote", CsvSettingsQuote);
    v.Bool("csvsettings.quoteall", CsvSettingsQuoteAll);
    v.Str("export.format", ExportFormat);
    v.Str("export.fields", ExportFields);
    v.Str("export.fields.names", ExportFieldsNames);
    v.Str("export.txt.encoding", ExportTxtEncoding);
    v.StrOr("export.txt.field", ExportTxtField, "");
    v.Str("export.csv.encoding", ExportCsvEncoding);
    v.Str("export.csv.separator", ExportCsvSeparator);
    v.Bool("export.csv.header", ExportCsvHeader);
    v.Str("export.csv.quote", ExportCsvQuote);
    v.Bool("export.csv.quoteall", ExportCsvQuoteAll);
    v.Int("export.json.indentation", ExportJsonIndentation);
    v.Bool("export.json.compact", ExportJsonCompact);
    v.Str("export.html.datalayout", ExportHtmlDataLayout);
    v.Bool("export.html.includeimages", ExportHtmlIncludeImages);
    v.Int("jsconsole.filter.index", JsConsoleFilterIndex);
    v.Str("jsconsole.filter.match", JsConsoleFilterMatch);
    v.Int("jsconsole.filter.matchindex", JsConsoleFilterMatchIndex);
    v.Str("watchfolder.path", WatchFolderPath);
    v.Bool("watchfolder.subfolders", WatchFolderSubfolders);
    v.Str("watchfolder.mask", WatchFolderMask);
    v.Str("watchfolder.regex", WatchFolderRegex);
}

// Applies the object on top of the present state without resetting it first. If an exception is
// thrown halfway, the members read so far keep their new values and Loaded is not touched.
void TConfig::LoadFromJSON(const TJSON& obj) {
    TKeyReader reader(obj);
    ExchangeKeys(reader);

    ColumnsFiles.LoadFromJSON(JSONGetArray(obj, "columns.files"));
    ColumnsFolders.LoadFromJSON(JSONGetArray(obj, "columns.folders"));
    // Unlike the text lists, window sizes and method defaults stay as they are when their key is
    // missing.
    if (const TJSON* sizes = JSONGetObject(obj, "windowsizes")) WindowSizes.LoadFromJSON(*sizes);
    if (const TJSON* defaults = JSONGetObject(obj, "methods.defaults")) MethodDefaults.LoadFromJSON(*defaults);
    ReadTextList(obj, "methods.recent", MethodsRecent);
    ReadTextList(obj, "patterns", Patterns);
    ReadTextList(obj, "fav_tags", FavTags);
    FavFolders.clear();
    if (const TJSON* favs = JSONGetArray(obj, "fav_folders")) {
        for (const TJSON& element : *favs) {
            const TJSON* name = JSONFind(element, "name");
            const TJSON* value = JSONFind(element, "value");
            // Both members are required: an element with just a "name" makes the whole load fail.
            // Their values may be texts or numbers, as ElementText allows.
            if (!element.is_object() || !name || !value)
                throw EConfigError("\"fav_folders\" holds an element without \"name\" and \"value\"");
            FavFolders.push_back({ElementText(*name, "fav_folders"), ElementText(*value, "fav_folders")});
        }
    }
    ReadTextList(obj, "commandpalette.recent", CommandPaletteRecent);
    KeyboardShortcuts.reset();
    if (const TJSON* shortcuts = JSONGetObject(obj, "keyboard.shortcuts")) KeyboardShortcuts = *shortcuts;
    // Set last, so it becomes true only once every part has been accepted.
    Loaded = true;
}

// Writes into the object it is given, replacing its own keys and leaving others in place.
// SaveToFile depends on this to preserve keys that this code does not know.
void TConfig::SaveToJSON(TJSON& obj) const {
    if (!obj.is_object()) obj = TJSON::object();
    obj["program"] = kProgramName;
    obj["version"] = kProgramVersion;
    TKeyWriter writer(obj);
    // The writer only reads the members.
    const_cast<TConfig*>(this)->ExchangeKeys(writer);

    obj["columns.files"] = ColumnsFiles.SaveToJSON();
    obj["columns.folders"] = ColumnsFolders.SaveToJSON();
    obj["windowsizes"] = WindowSizes.SaveToJSON();
    obj["methods.defaults"] = MethodDefaults.SaveToJSON();
    obj["methods.recent"] = StringsToArray(MethodsRecent);
    obj["patterns"] = StringsToArray(Patterns);
    obj["fav_tags"] = StringsToArray(FavTags);
    TJSON favs = TJSON::array();
    for (const TFavFolder& f : FavFolders) {
        TJSON entry = TJSON::object();
        entry["name"] = f.Name;
        entry["value"] = f.Folder;
        favs.push_back(std::move(entry));
    }
    obj["fav_folders"] = std::move(favs);
    obj["commandpalette.recent"] = StringsToArray(CommandPaletteRecent);
    if (KeyboardShortcuts && KeyboardShortcuts->is_object()) obj["keyboard.shortcuts"] = *KeyboardShortcuts;
}

void TConfig::LoadFromFile(const std::string& path) {
    // Stays outside the try block because its errors already carry the path; caught below, they
    // would be wrapped a second time.
    TJSON obj = ReadConfigFile(path);
    try {
        LoadFromJSON(obj);
    } catch (const EConfigError& e) {
        // Errors from LoadFromJSON name the key but not the file, so the path is added here.
        // Column errors have their own type and need a second handler; both leave as EConfigError.
        throw EConfigError(DamagedMessage(path, e.what()));
    } catch (const EColumnError& e) {
        throw EConfigError(DamagedMessage(path, e.what()));
    }
}

void TConfig::SaveToFile(const std::string& path) const {
    TJSON obj = ReadConfigFile(path);
    // A file the loader refuses is the user's to mend: it is not overwritten.
    try {
        // The trial load goes into a scratch object, because loading into this one would overwrite
        // the very settings about to be saved.
        TConfig probe;
        probe.LoadFromJSON(obj);
    } catch (const EConfigError& e) {
        throw EConfigError(DamagedMessage(path, e.what()));
    } catch (const EColumnError& e) {
        throw EConfigError(DamagedMessage(path, e.what()));
    }
    // The members go over what was just read from disk, so for the keys written here a change made
    // in the file since the last load is lost.
    SaveToJSON(obj);
    SaveTextFileAtomic(path, FormatJSON(obj, jfoNone, 2));
}

void TConfig::Load() {
    // Has to come first: ExchangeKeys asks GlobalSettings for the update check when its key is
    // missing.
    GlobalSettings.EnsureLoaded();
    ForceDirectories(GetAppFilePath(TAppFileKind::afkDataFolder));
    ForceDirectories(GetAppFilePath(TAppFileKind::afkUndoFolder));
    LoadFromFile(GetAppFilePath(TAppFileKind::afkSettingsFile));
}

void TConfig::Save() {
    SaveToFile(GetAppFilePath(TAppFileKind::afkSettingsFile));
}

// The one place that sets both the text and the character set made from it. Assigning
// RenameWordSeparator directly would leave WordSeparatorSet with the old characters.
void TConfig::SetWordSeparators(const std::string& text) {
    RenameWordSeparator = text;
    WordSeparatorSet = StrToCharSet(text);
}

void TConfig::SetMenuSizing(const std::string& word) {
    // Remembers the sizing being left, so it has to run before the assignment below. Going from
    // normal to supercompact stores normal in MainMenuSizing2; going on from supercompact to
    // compact leaves it at normal. The new word itself is not checked here.
    if (MainMenuSizing == "compact" || MainMenuSizing == "normal") MainMenuSizing2 = MainMenuSizing;
    MainMenuSizing = word;
}

// The words are the form stored in the file. Values without a case of their own, idfDateTaken
// among them, give "datetaken".
std::string TConfig::ImageDateFieldToStr(TImageDateField value) {
    switch (value) {
        case idfDateDigitized: return "datedigitized";
        case idfDateTimeOriginal: return "datetimeoriginal";
        case idfGpsDateTime: return "gpsdatetime";
        case idfModifyDate: return "modifydate";
        case idfDateCreated: return "datecreated";
        case idfCreateDate: return "createdate";
        default: return "datetaken";
    }
}

// Accepts several words for some fields, but a save writes a single one: "timedigitized" is read
// as idfDateDigitized and stored again as "datedigitized". Unknown or empty words give
// idfDateTaken instead of an error.
TImageDateField TConfig::StrToImageDateField(std::string_view word) {
    const std::string w = AsciiLowerCase(word);
    if (w == "datedigitized" || w == "timedigitized") return idfDateDigitized;
    if (w == "datetimeoriginal" || w == "dateoriginal" || w == "exiftool_datetimeoriginal") return idfDateTimeOriginal;
    if (w == "gpsdatetime" || w == "exiftool_gpsdatetime") return idfGpsDateTime;
    if (w == "modifydate") return idfModifyDate;
    if (w == "datecreated") return idfDateCreated;
    if (w == "createdate") return idfCreateDate;
    return idfDateTaken;
}

std::string TConfig::MethodDescriptionToStr(TMethodDescription value) {
    switch (value) {
        case mdAlways: return "always";
        case mdNever: return "never";
        default: return "auto";
    }
}

// Ignores case, and reads any word it does not know as mdAuto, matching the default branch of
// MethodDescriptionToStr.
TMethodDescription TConfig::StrToMethodDescription(std::string_view word) {
    const std::string w = AsciiLowerCase(word);
    if (w == "always") return mdAlways;
    if (w == "never") return mdNever;
    return mdAuto;
}

std::string TConfig::MethodDefaultConfigToStr(TMethodDefaultConfig value) {
    return value == mdcBlank ? "blank" : "lastused";
}

TMethodDefaultConfig TConfig::StrToMethodDefaultConfig(std::string_view word) {
    return AsciiLowerCase(word) == "blank" ? mdcBlank : mdcLastUsed;
}

std::string TConfig::CheckReplaceChar(const std::string& text) {
    // An empty text is allowed and has to leave here: searching for an empty text succeeds at
    // position 0, so the next test would turn it into "_".
    if (text.empty()) return text;
    // True when the whole text occurs within the forbidden characters, as a single forbidden
    // character does. If "*" is forbidden, "*" gives "_", while "a*" fails this test and gets the
    // default from the next one.
    if (ForbiddenText().find(text) != std::string::npos) return "_";
    if (text.find_first_of(ForbiddenText()) != std::string::npos) return kDefaultReplaceChar;
    return text;
}

// A definite global setting overrides the user's own; only an undecided one lets
// MainCheckForUpdates through.
bool TConfig::CheckForUpdatesEnabled() const {
    switch (GlobalSettings.CheckForUpdates) {
        case TTriState::tsFalse: return false;
        case TTriState::tsTrue: return true;
        default: return MainCheckForUpdates;
    }
}

// The same precedence as for updates, but the result can still be undecided when neither place
// holds an answer.
TTriState TConfig::ProgramAnalyticsEnabled() const {
    if (GlobalSettings.ProgramAnalytics == TTriState::tsFalse || GlobalSettings.ProgramAnalytics == TTriState::tsTrue)
        return GlobalSettings.ProgramAnalytics;
    return ProgramAnalytics;
}

int32_t TConfig::GetSettingsLocation() {
    GlobalSettings.EnsureLoaded();
    return GlobalSettings.Location;
}

// Changes one value in the global file and then reads that file again, so memory matches the disk.
// The settings in this object are neither moved nor reloaded.
void TConfig::SetSettingsLocation(int32_t location) {
    TMemIniFile ini(GlobalSettings.FilePath());
    ini.WriteInteger(kGlobalSettingsSection, "location", location);
    ini.UpdateFile();
    GlobalSettings.Load();
}

// Both conditions must hold: the global file has to exist already, and the program folder has to
// be writable.
bool TConfig::CanChangeSettingsLocation() const {
    return FileExists(GlobalSettings.FilePath()) && TPlatformUtils::CanWriteFolder(GetProgramFolder());
}

// Asking for an unknown window creates its entry, which is then saved with the others. The
// reference can be changed in place and is valid until the window list is cleared.
TWindowSize& TConfig::GetWindowSize(const std::string& windowName) {
    return WindowSizes.Add(windowName);
}

// Returns null when nothing is stored for the method, so callers have to test for it.
const TJSON* TConfig::GetMethodDefaults(const std::string& methodId) const {
    return MethodDefaults.Find(methodId);
}

void TConfig::SetMethodDefaults(const std::string& methodId, TJSON obj) {
    // Only objects are kept, so that a saved file always loads again.
    if (!obj.is_object()) return;
    // These three members are not kept as defaults; everything else in the object is. The object
    // was passed by value, so the caller's own copy still has them.
    obj.erase("active");
    obj.erase("description");
    obj.erase("condition");
    MethodDefaults.Put(methodId, std::move(obj));
}

bool TConfig::IsContextMenuRegistered() const {
    return IsContextMenuActionRegistered();
}

bool TConfig::IsFileAssociated() const {
    TFileAssociation association;
    return association.IsAssociated();
}

// The work is done by a program run started with the matching switch. No outcome is returned here;
// IsContextMenuRegistered tells the state afterwards.
void TConfig::RunElevatedContextMenu(bool doRegister, void*) {
    RunProgramWithSwitch(doRegister ? kSwitchRegisterContextMenu : kSwitchUnregisterContextMenu);
}

void TConfig::RunElevatedFileAssociation(bool add, void*) {
    RunProgramWithSwitch(add ? kSwitchAddFileAssociation : kSwitchRemoveFileAssociation);
}

// The shared instance is made on the first call, and the language guarantees that this happens
// once even with several threads. It holds only defaults until Load is called, and access to its
// members is not synchronised.
TConfig& Config() {
    static TConfig config;
    return config;
}

}  // namespace morv
