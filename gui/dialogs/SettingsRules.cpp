/*
 * Translates between the settings kept in TConfig and the plain values a settings dialog shows.
 * LoadSettingsValues turns words, enums and numbers into combo indexes and edit texts, bringing
 * out-of-range ones back into range; StoreSettingsValues maps them back, parses the texts and
 * reports a changed language or colour mode. The word functions fix what the indexes mean, so the
 * comparisons in LoadSettingsValues have to agree with them. ValidateWordSeparators stands apart:
 * StoreSettingsValues does not call it, so the caller has to check first.
 */
#include "SettingsRules.h"

#include <charconv>

#include "Utf8.h"
#include "uConfig.h"

namespace morv {

namespace {

// Accepts the text only if all of it is a decimal int32_t. "12a" fails because parsing stops
// before the end, " 12" and "+12" because from_chars skips neither blanks nor a plus sign, and
// "3000000000" because it overflows. On failure value keeps what it had.
bool ParseNumber(const std::string& text, int32_t& value) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    int32_t v = 0;
    const auto [end, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || end != last || text.empty()) return false;
    value = v;
    return true;
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

// Any index but 1 gives "list", also the -1 of a combo without a selection.
const char* MenuPositionWord(int index) { return index == 1 ? "top" : "list"; }

// An index outside 0 and 1 falls back to "normal", the same fallback LoadSettingsValues uses for
// an unknown word.
const char* MenuSizingWord(int index) {
    switch (index) {
        case 0: return "supercompact";
        case 1: return "compact";
        default: return "normal";
    }
}

// 0 and any unknown index give "auto", so no selection can store an invalid word.
const char* ColorModeWord(int index) {
    switch (index) {
        case 1: return "dark";
        case 2: return "light";
        default: return "auto";
    }
}

TSettingsValues LoadSettingsValues(const TConfig& c) {
    TSettingsValues v;
    v.LanguageCode = c.Language;
    v.ShowGrid = c.MainListGrid;
    v.ShowHelpGettingStarted = c.MainHelpGettingStarted;
    v.CheckForUpdates = c.CheckForUpdatesEnabled();
    // The value above is the effective one, while this flag tells whether the user may change it:
    // only as long as the global setting is tsUnknown. Usage statistics follow the same pattern.
    v.CheckForUpdatesEnabled = c.GlobalSettings.CheckForUpdates == TTriState::tsUnknown;
    v.UsageStatistics = c.ProgramAnalyticsEnabled() == TTriState::tsTrue;
    v.UsageStatisticsEnabled = c.GlobalSettings.ProgramAnalytics == TTriState::tsUnknown;
    v.ShowMethodButtonBar = c.MainMethodQuickAdd;
    v.StartButtonLeft = c.MainStartButtonLeft;
    v.DragDropSort = c.MainDragDropSort;
    v.MenuPosition = c.MainMenuPosition == "top" ? 1 : 0;
    v.MenuSizing = c.MainMenuSizing == "supercompact" ? 0 : (c.MainMenuSizing == "compact" ? 1 : 2);
    v.MenuGroupNames = c.MainMenuGroupNames;
    v.ColorMode = c.ColorMode == "dark" ? 1 : (c.ColorMode == "light" ? 2 : 0);
    v.GridStripes = c.MainListStripes;
    v.MethodDescription = Clamp(static_cast<int>(c.MainMethodDescription), 0, 2);
    v.DefaultMethodConfiguration = c.MainMethodDefaultConfig == mdcBlank ? 1 : 0;
    // The order of these five is the meaning of the PanelPositions index. StoreSettingsValues
    // lists them in the same order and the dialog's combos have to follow it.
    const std::string* locations[5] = {&c.MainPanelLocationMethods, &c.MainPanelLocationFileInfo,
                                       &c.MainPanelLocationPreview, &c.MainPanelLocationFolder,
                                       &c.MainPanelLocationWatch};
    for (size_t i = 0; i < 5; ++i) v.PanelPositions[i] = *locations[i] == "right" ? 1 : 0;

    v.WordSeparators = c.RenameWordSeparator;
    v.ReplaceWith = c.RenameReplaceChar;
    v.DisableReplaceWith = c.RenameReplaceCharDisabled;
    // The stored 100 becomes index 5, 0 to 4 stay as they are, and anything else, such as 7 or -1,
    // shows as 0.
    v.AddFilesAtEnd = c.MainAddFilesAfterBatch == kAddFilesAsk
                          ? kAddFilesAskIndex
                          : (c.MainAddFilesAfterBatch >= 0 && c.MainAddFilesAfterBatch < kAddFilesAskIndex
                                 ? c.MainAddFilesAfterBatch
                                 : 0);
    v.CheckedAffectsIncNr = c.RenameIncNrSkipUnchecked;
    v.UseZeroPadding = c.RenameIncNrZeroPadding;
    v.TitleCaseExceptions = c.RenameTitleCaseExceptions.DelimitedText();
    v.ItemLimit = std::to_string(c.MainListLimit);
    v.SkipPreRenaming = c.MainSkipPreRenaming;
    v.ExtensionChangeWarning = c.MainExtensionChangeWarning;
    v.PreserveTimestamps = c.RenamePreserveTimestamps;

    v.ImageDateField = Clamp(static_cast<int>(c.ImageDateField), 0, 6);
    v.DontAnalyzeImage = c.ImageDontAnalyze;
    v.DontAnalyzeMusic = c.MusicDontAnalyze;
    v.DontAnalyzeVideo = c.VideoDontAnalyze;
    v.DontAnalyzeDocument = c.DocumentDontAnalyze;
    v.GpsPopulationMinimum = std::to_string(c.ImageGpsPopulationMin);

    v.TabIndentSize = Clamp(c.ScriptEditorTabSize, 1, 9);
    // The text is made from the limited number, so a stored size of 20 shows as 9 in both fields.
    v.TabIndentSizeText = std::to_string(v.TabIndentSize);
    v.ScrollPastEndOfLine = c.ScriptEditorScrollPastEol;
    v.EditorFontSize = Clamp(c.ScriptEditorFontSize, 6, 24);
    v.EditorFontSizeText = std::to_string(v.EditorFontSize);
    v.CodeSuggestions = c.ScriptEditorSuggestions;
    v.ScriptReadFileExtensions = c.ScriptReadFileExtensions.DelimitedText();
    v.ScriptAskBeforeLoad = c.ScriptLoadAsk;
    v.ScriptStrictMode = c.ScriptStrict;
    return v;
}

// Overwrites the configuration in memory only; saving it is up to the caller. Indexes are limited
// again here, since the values need not come from LoadSettingsValues.
TSettingsStoreResult StoreSettingsValues(const TSettingsValues& v, TConfig& c) {
    TSettingsStoreResult r;
    // Language.
    if (!v.LanguageCode.empty()) {
        // Compared before the assignment below, which would hide the difference.
        r.LanguageChanged = v.LanguageCode != c.Language;
        c.Language = v.LanguageCode;
    }
    // The program tab, in the dialog's order.
    c.MainListGrid = v.ShowGrid;
    c.MainListStripes = v.GridStripes;
    c.MainStartButtonLeft = v.StartButtonLeft;
    c.MainHelpGettingStarted = v.ShowHelpGettingStarted;
    // When the global setting decides, the control shows that decision and not the user's choice,
    // so the user's stored value is left alone.
    if (v.CheckForUpdatesEnabled) c.MainCheckForUpdates = v.CheckForUpdates;
    if (v.UsageStatisticsEnabled) c.ProgramAnalytics = v.UsageStatistics ? TTriState::tsTrue : TTriState::tsFalse;
    c.MainExtensionChangeWarning = v.ExtensionChangeWarning;
    c.MainDragDropSort = v.DragDropSort;
    c.MainSkipPreRenaming = v.SkipPreRenaming;
    c.MainMethodDescription = static_cast<TMethodDescription>(Clamp(v.MethodDescription, 0, 2));
    c.MainMethodDefaultConfig = v.DefaultMethodConfiguration == 1 ? mdcBlank : mdcLastUsed;
    c.MainMenuPosition = MenuPositionWord(v.MenuPosition);
    const std::string sizing = MenuSizingWord(v.MenuSizing);
    c.SetMenuSizing(sizing);
    // MainMenuSizing2 keeps the last sizing other than "supercompact": going from "compact" to
    // "supercompact" leaves "compact" here.
    if (sizing == "normal" || sizing == "compact") c.MainMenuSizing2 = sizing;
    c.MainMenuGroupNames = v.MenuGroupNames;
    c.MainMethodQuickAdd = v.ShowMethodButtonBar;
    // Colour mode.
    const std::string mode = ColorModeWord(v.ColorMode);
    // An empty stored mode counts as "auto", so that leaving the combo on its first entry is not
    // reported as a change.
    if (c.ColorMode.empty()) c.ColorMode = "auto";
    if (mode != c.ColorMode) {
        c.ColorMode = mode;
        r.ColorModeChanged = true;
    }
    // The rest.
    int32_t number = 0;
    c.MainListLimit = ParseNumber(v.ItemLimit, number) ? number : kDefaultItemLimit;
    std::string* locations[5] = {&c.MainPanelLocationMethods, &c.MainPanelLocationFileInfo,
                                 &c.MainPanelLocationPreview, &c.MainPanelLocationFolder, &c.MainPanelLocationWatch};
    for (size_t i = 0; i < 5; ++i) *locations[i] = v.PanelPositions[i] == 1 ? "right" : "left";
    c.RenameReplaceChar = v.ReplaceWith;
    c.RenameReplaceCharDisabled = v.DisableReplaceWith;
    c.SetWordSeparators(v.WordSeparators);
    c.RenameTitleCaseExceptions.SetDelimitedText(v.TitleCaseExceptions);
    // Index 5 goes back to 100; the limit keeps other indexes within 0 to 4.
    c.MainAddFilesAfterBatch = v.AddFilesAtEnd == kAddFilesAskIndex ? kAddFilesAsk : Clamp(v.AddFilesAtEnd, 0, 4);
    c.RenameIncNrZeroPadding = v.UseZeroPadding;
    c.RenameIncNrSkipUnchecked = v.CheckedAffectsIncNr;
    c.RenamePreserveTimestamps = v.PreserveTimestamps;
    c.ImageDateField = static_cast<TImageDateField>(Clamp(v.ImageDateField, 0, 6));
    c.ImageDontAnalyze = v.DontAnalyzeImage;
    c.MusicDontAnalyze = v.DontAnalyzeMusic;
    c.VideoDontAnalyze = v.DontAnalyzeVideo;
    c.DocumentDontAnalyze = v.DontAnalyzeDocument;
    // Unlike the item limit, a text that is no number leaves the stored value as it was. The same
    // holds for the two editor sizes below.
    if (ParseNumber(v.GpsPopulationMinimum, number)) c.ImageGpsPopulationMin = number;
    if (ParseNumber(v.TabIndentSizeText, number)) c.ScriptEditorTabSize = number;
    if (ParseNumber(v.EditorFontSizeText, number)) c.ScriptEditorFontSize = number;
    c.ScriptEditorScrollPastEol = v.ScrollPastEndOfLine;
    c.ScriptEditorSuggestions = v.CodeSuggestions;
    c.ScriptReadFileExtensions.SetDelimitedText(Utf8LowerCase(v.ScriptReadFileExtensions));
    c.ScriptLoadAsk = v.ScriptAskBeforeLoad;
    c.ScriptStrict = v.ScriptStrictMode;
    return r;
}

// Works on bytes, so a character outside ASCII fails: "é" in UTF-8 starts with byte 195. An empty
// text passes.
bool ValidateWordSeparators(std::string_view text) {
    for (char ch : text) {
        // Where char is signed, bytes above 127 would be negative; the cast gives them their value
        // from 128 to 255 for the test.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 1 || c > 127) return false;
    }
    return true;
}

}  // namespace morv
