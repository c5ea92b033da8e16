#pragma once
// UI texts and languages.
//
// Every text a user sees is a named UI string ("unit.identifier", lower case) with an
// English default. Code reads the current text when it needs it, so a language switch
// changes every text read afterwards. The strings of unit lang are listed below and read
// through lang::<identifier>() (lang::msg_error_nomethods()); other units register their
// own strings through UIText (name, English default). Translations are gettext ".mo"
// catalogues in the language folder, named by the language code with '_' for '-'; an
// entry is found by its context (the UI string's name) or, without context, by its
// English text.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Exception.h"

namespace morv {

// X(identifier, English default) for every UI string of unit lang; the name of a string
// is "lang." followed by its identifier. Placeholders: %s text, %d integer.
#define MORV_LANG_STRINGS(X) \
    /* Error messages */ \
    X(msg_error_addfileassociation, "Could not add file association") \
    X(msg_error_cannotaddsomanyfiles, "Cannot add files. You cannot add more than %d items to the list.\n\nThe limit can be increased in the settings window, but doing so, might impact performance negatively.") \
    X(msg_error_checkupdates, "Error\n\nCould not check for updates.") \
    X(msg_error_coultnotcreatefolder, "Could not create folder") \
    X(msg_error_fieldnotvalid, "%s is not valid") \
    X(msg_error_invalidfolder, "Error\n\nNot a valid folder.") \
    X(msg_error_foldercannotbeused, "This folder cannot be used for this functionality") \
    X(msg_error_listisempty, "List is empty") \
    X(msg_error_mustenablebeforeaddfolders, "You must enable either \"%s\" or \"%s\"") \
    X(msg_error_nomethods, "No renaming methods") \
    X(msg_error_notfounditems, "%d items were not found.\n\n%s") \
    X(msg_error_noundolist, "No undo list has been selected.") \
    X(msg_error_removefileassociation, "Could not remove file association") \
    X(msg_error_renamingnofilesinlist, "No files in the list") \
    X(msg_error_server, "Error communicating with server") \
    X(msg_error_serverbadresponse, "Bad response from server") \
    X(msg_error_toomanycolumns, "Too many columns: %d. Maximum is %d") \
    X(msg_error_filenotfound, "File not found") \
    X(msg_error_foldernotfound, "Folder not found") \
    X(msg_error_wordsepeatorinvalid, "Word separator list has invalid characters") \
    X(msg_error_maximumitemcapacity, "This functionality has a maximum capacity of %d items") \
    /* Information messages */ \
    X(msg_info_batchmodenotsupportedforfolders, "The selected batch mode is not supported for use with folders.") \
    X(msg_info_batchwritemetadatacompleted, "Batch write completed.\n\n%d items processed.\n%d OK.\n%d not changed.\n%d errors.") \
    X(msg_info_clearsettings, "Clear all your personal program settings?") \
    X(msg_info_colormodechange, "Color mode will be changed the next time the program is restarted.") \
    X(msg_info_itemsalreadyinlist, "%d of the items are already in the list") \
    X(msg_info_languagechange, "Language change is applied when the program has been restarted.") \
    X(msg_info_newversion, "A new version of Morvane is available.\n%s -> %s\n\nWould you like to download the new version?") \
    X(msg_info_nonewversion, "There are no new version of Morvane at this time.") \
    X(msg_info_revertchanges, "This will revert all your changes to default settings.\n\nDo you want to continue?") \
    X(msg_info_undohasended, "Undo batch has ended with %d errors.") \
    X(msg_info_undosuccess, "The batch has been successfully reverted.") \
    X(msg_info_fileactionresult, "%d files was successfully %s.\n%d files could not be %s.") \
    X(msg_info_pairrenamingnotrecommened, "It is recommended to turn off pair renaming when using this method.") \
    X(msg_info_unsupportedextensions, "These file extensions are not supported") \
    /* Confirmations, warnings and titles */ \
    X(msg_confirm_clearmethodlist, "Clear method list?") \
    X(msg_confirm_importoldsettings, "Settings from version %s has been found.\n\nDo you want to import these settings?") \
    X(msg_confirm_extchanged, "The extension will be changed on some files. This can in some cases make the files unusable.\n\nDo you want to continue to rename anyway?") \
    X(msg_confirm_overwritefile, "Overwrite file?\n\nYou are about to overwrite the file \"%s\". Do you want to continue?") \
    X(msg_confirm_populatelist, "Populate the text box with the original names of the items in the list?") \
    X(msg_confirm_renamingpossibleerrors, "Errors found\n\nPossible errors has been found that makes it impossible to rename the added files.\n\nContinue renaming?") \
    X(msg_confirm_settingspathchanged, "You have changed the settings folder.\n\nDo you want to copy your current settings to this folder?\n\nNote: Any existing files in the folder will be overwritten.") \
    X(msg_confirm_clearrows, "Remove all rows?") \
    X(msg_confirm_filescannotbemoved, "Some files cannot be moved. Continue and skip files with errors?") \
    X(msg_confirm_filescannotberenamed, "Some files cannot be renamed. Continue and skip files with errors?") \
    X(msg_confirm_clearrecentmethods, "Clear list of recently used method lists?") \
    X(msg_confirm_startbatchwrite, "Start changing metadata?\n\nThis action cannot be reverted") \
    X(msg_warn_toomanymethods, "The list contains %d methods. Only the first %d will me loaded.") \
    X(msgtitle_error, "Error") \
    /* Undo results and other texts */ \
    X(copiedfilecouldnotbefound, "Copied file could not be found") \
    X(copiedfoldercouldnotbefound, "Copied folder could not be found") \
    X(movedfilecouldnotbefound, "Moved file could not be found") \
    X(movedfoldercouldnotbefound, "Moved folder could not be found") \
    X(renamedfilecouldnotbefound, "Renamed file could not be found") \
    X(renamedfoldercouldnotbefound, "Renamed folder could not be found") \
    X(originalfilenotfound, "Original file not found") \
    X(originalfilestillexists, "Original file still exists") \
    X(originalfoldernotfound, "Original folder not found") \
    X(originalfolderstillexists, "Original folder still exists") \
    X(inputmessagedescription, "Change method description") \
    X(status_testingnames, "Status: Testing names...") \
    /* Item status texts */ \
    X(err_100, "OK") \
    X(err_101, "Unknown error") \
    X(err_102, "is not supported in filenames") \
    X(err_104, "Filename too long") \
    X(err_105, "File already exists") \
    X(err_107, "Cannot find source file") \
    X(err_108, "Filename not specified") \
    X(err_109, "Possible duplicate filenames") \
    X(err_114, "Invalid timestamp") \
    X(err_115, "Extension changed") \
    X(err_116, "Invalid tag") \
    X(err_117, "Invalid regular expression") \
    X(err_118, "Pattern not found") \
    X(err_119, "No result from geo server") \
    X(err_120, "Invalid result from geo server") \
    X(err_122, "No GPS information found") \
    X(err_123, "Cannot move or copy folders to another drive") \
    X(err_124, "Invalid script") \
    X(err_125, "ExifTool error") \
    X(err_127, "Ignore on duplication") \
    X(err_128, "OK, file pair") \
    X(err_129, "OK, name override") \
    X(err_130, "OK, collision rule applied") \
    X(err_fieldwriteerror, "Could not verify field write") \
    X(err_fieldwritefailed, "Field write failed") \
    /* Method names */ \
    X(methodname_add, "Add") \
    X(methodname_list, "List") \
    X(methodname_listreplace, "List replace") \
    X(methodname_move, "Move") \
    X(methodname_newcase, "New Case") \
    X(methodname_newname, "New Name") \
    X(methodname_remove, "Remove") \
    X(methodname_removepattern, "Remove pattern") \
    X(methodname_renumber, "Renumber") \
    X(methodname_replace, "Replace") \
    X(methodname_script, "Script") \
    X(methodname_swap, "Swap") \
    X(methodname_timestamp, "Timestamp") \
    X(methodname_trim, "Trim") \
    /* Day and month names */ \
    X(day_long_1, "Monday") \
    X(day_long_2, "Tuesday") \
    X(day_long_3, "Wednesday") \
    X(day_long_4, "Thursday") \
    X(day_long_5, "Friday") \
    X(day_long_6, "Saturday") \
    X(day_long_7, "Sunday") \
    X(day_short_1, "Mon") \
    X(day_short_2, "Tue") \
    X(day_short_3, "Wed") \
    X(day_short_4, "Thu") \
    X(day_short_5, "Fri") \
    X(day_short_6, "Sat") \
    X(day_short_7, "Sun") \
    X(month_01_long, "January") \
    X(month_01_short, "Jan") \
    X(month_02_long, "February") \
    X(month_02_short, "Feb") \
    X(month_03_long, "March") \
    X(month_03_short, "Mar") \
    X(month_04_long, "April") \
    X(month_04_short, "Apr") \
    X(month_05_long, "May") \
    X(month_05_short, "May") \
    X(month_06_long, "June") \
    X(month_06_short, "Jun") \
    X(month_07_long, "July") \
    X(month_07_short, "Jul") \
    X(month_08_long, "August") \
    X(month_08_short, "Aug") \
    X(month_09_long, "September") \
    X(month_09_short, "Sep") \
    X(month_10_long, "October") \
    X(month_10_short, "Oct") \
    X(month_11_long, "November") \
    X(month_11_short, "Nov") \
    X(month_12_long, "December") \
    X(month_12_short, "Dec") \
    /* Ordinals */ \
    X(nth1, "1st") \
    X(nth2, "2nd") \
    X(nth3, "3rd") \
    X(nth4, "4th") \
    X(nth5, "5th") \
    X(nth6, "6th") \
    X(nth7, "7th") \
    X(nth8, "8th") \
    X(nth9, "9th") \
    /* Image date field captions */ \
    X(exifdate_createdate, "Create date") \
    X(exifdate_datecreated, "Date created") \
    X(exifdate_datedigitized, "Date digitized") \
    X(exifdate_dateoriginal, "Date original") \
    X(exifdate_datetaken, "Date taken") \
    X(exifdate_gpsdatetime, "GPS DateTime") \
    X(exifdate_modifydate, "Modify date") \
    /* Script console filter captions */ \
    X(jsconsolefiltereverything, "Everything") \
    X(jsconsolefilterfilenamematch, "Filename match") \
    X(jsconsolefilterfilenameregexmatch, "Filename match (regex)") \
    X(jsconsolefilteritemnumber, "Item number") \
    /* Collision rule captions */ \
    X(txtnamecollisionrule_appendimgsubsec, "Append image sub second") \
    X(txtnamecollisionrule_appendnumber, "Append number") \
    X(txtnamecollisionrule_appendcharacter, "Append character") \
    X(txtnamecollisionrule_appendpattern, "Append pattern") \
    X(txtnamecollisionrule_fail, "Fail") \
    X(txtnamecollisionrule_ignore, "Ignore") \
    X(txtnamecollisionrule_newname, "New name") \
    /* Labels and captions */ \
    X(txtabsolutedatetime, "Absolute date and time") \
    X(txtaccesseddatetime, "Accessed date and time") \
    X(txtaddfiles, "Add files") \
    X(txtaddingfiles, "Adding files...") \
    X(txtall, "All") \
    X(txtallfiles, "All files") \
    X(txtallitems, "All items") \
    X(txtallcolumns, "All columns") \
    X(txtalways, "Always") \
    X(txtanalyzingfiles, "Analyzing files...") \
    X(txtanywhere, "Anywhere") \
    X(txtask, "Ask") \
    X(txtauto, "Auto") \
    X(txtbatchmodecopy, "Copy") \
    X(txtbatchmodemove, "Move") \
    X(txtbatchmoderename, "Rename") \
    X(txtblank, "Blank") \
    X(txtcharlist, "Character list") \
    X(txtcommandpalettehinttext, "Search command") \
    X(txtcompact, "Compact") \
    X(txtcontains, "Contains") \
    X(txtcopieditem, "Copied item") \
    X(txtcopieditempath, "Copied item path") \
    X(txtcreateddatetime, "Created date and time") \
    X(txtdark, "Dark") \
    X(txtdescription, "Description") \
    X(txtdiacritics, "Accents and special marks") \
    X(txtdisabled, "Disabled") \
    X(txtenabled, "Enabled") \
    X(txtend, "End") \
    X(txtendswith, "Ends with") \
    X(txtequals, "Equals") \
    X(txterrors, "Errors") \
    X(txtextension, "Extension") \
    X(txtfile, "File") \
    X(txtfilename, "Filename") \
    X(txtfilenamepattern, "Filename pattern") \
    X(txtfiles, "Files") \
    X(txtfirstletter, "First letter") \
    X(txtfirstlettereveryword, "First letter in every word") \
    X(txtfolder, "Folder") \
    X(txtfolderlocation, "Folder location") \
    X(txtfolders, "Folders") \
    X(txtgoterrors, "Got Errors") \
    X(txtinvalid, "Invalid") \
    X(txtimagedatetime, "Image date and time") \
    X(txtinvertedcase, "Inverted case") \
    X(txtitemnotreverted, "Could not revert item") \
    X(txtitemrevertedok, "Item reverted OK") \
    X(txtitemtype, "Item type") \
    X(txtitems, "Items") \
    X(txtlastused, "Last used") \
    X(txtleft, "Left") \
    X(txtlengthlonger, "Length longer than") \
    X(txtlengthshorter, "Length shorter than") \
    X(txtless, "Less") \
    X(txtlight, "Light") \
    X(txtloadlist, "Load list") \
    X(txtlowercase, "Lower case") \
    X(txtmatches, "Matches") \
    X(txtmetadata, "Metadata") \
    X(txtmetadataoff, "Metadata is turned off in Settings window for this file type") \
    X(txtmetadatafield, "Metadata field") \
    X(txtmethods, "Methods") \
    X(txtmodifieddatetime, "Modified date and time") \
    X(txtmore, "More") \
    X(txtmoveditem, "Moved item") \
    X(txtmoveditempath, "Moved item path") \
    X(txtmoved, "Moved") \
    X(txtname, "Name") \
    X(txtnameandextension, "Name and extension") \
    X(txtnever, "Never") \
    X(txtnewextension, "New extension") \
    X(txtnewfolder, "New folder") \
    X(txtnewvalue, "New value") \
    X(txtnewname, "New name") \
    X(txtnewpathandname, "New path and name") \
    X(txtnochange, "No change") \
    X(txtnodata, "No data") \
    X(txtnone, "None") \
    X(txtnonwordchars, "Non-word characters") \
    X(txtnormal, "Normal") \
    X(txtnow, "Now") \
    X(txtnumbers, "Numbers") \
    X(txtnotnumbers, "Not numbers") \
    X(txtok, "OK") \
    X(txtoriginalvalue, "Original value") \
    X(txtoverwrite, "Overwrite") \
    X(txtparentfolderpattern, "Parent folder pattern") \
    X(txtpath, "Path") \
    X(txtpathandname, "Path and name") \
    X(txtpattern, "Pattern") \
    X(txtposition, "Position") \
    X(txtrecyclebin, "Recyle bin") \
    X(txtrecent, "Recent") \
    X(txtregularexpression, "Regular expression") \
    X(txtrelativedatetime, "Relative date and time") \
    X(txtrenamed, "Renamed") \
    X(txtrenameditem, "Renamed item") \
    X(txtrenameditempath, "Renamed item path") \
    X(txtrenumberchangetypeabsolute, "Absolute number") \
    X(txtrenumberchangetyperelative, "Relative to existing number") \
    X(txtreplace, "Replace") \
    X(txtreplacewith, "Replace with") \
    X(txtright, "Right") \
    X(txtselectfolder, "Select folder") \
    X(txtshow, "Show") \
    X(txtstart, "Start") \
    X(txtstartandend, "Start and end") \
    X(txtstartswith, "Starts with") \
    X(txtstatus, "Status") \
    X(txtsupercompact, "Super compact") \
    X(txttag, "Tag") \
    X(txttextlist, "Text list") \
    X(txttitlecase, "Title case") \
    X(txttoggle, "Toggle") \
    X(txttopoflist, "Top of list") \
    X(txttopofwindow, "Top of window") \
    X(txtunchangeditems, "Unchanged items") \
    X(txtuppercase, "Upper case") \
    X(txtvalue, "Value") \
    X(txtwitherrors, "Items with errors") \
    X(txtwithouterrors, "Items without errors") \
    X(txtwordchars, "Word characters") \
    X(txtzeropadtypeauto, "Automatic") \
    X(txtzeropadtypemanual, "Manual") \
    X(txtzeropadtypeno, "No padding")

namespace lang {

enum class Id : int {
#define MORV_LANG_ID(id, text) id,
    MORV_LANG_STRINGS(MORV_LANG_ID)
#undef MORV_LANG_ID
    Count
};

// Current text of a string of unit lang.
std::string Text(Id id);
// Its name ("lang.err_116") and English default.
const char* Name(Id id);
const char* EnglishText(Id id);

// lang::err_116() and so on: the current text of "lang.err_116".
#define MORV_LANG_ACCESSOR(id, text) inline std::string id() { return Text(Id::id); }
MORV_LANG_STRINGS(MORV_LANG_ACCESSOR)
#undef MORV_LANG_ACCESSOR

}  // namespace lang

// Current text of the UI string `name` (of any unit); empty for a name nobody registered.
std::string UIText(std::string_view name);
// Current text of the UI string `name`, registering it with its English default on first
// use (the loaded catalogue applies at once). Units with strings of their own use this.
std::string UIText(std::string_view name, std::string_view englishDefault);

// The text with its "%d" placeholders filled in order.
std::string FormatCounts(std::string text, const std::vector<int>& values);
// The text with its "%s" placeholders filled in order. Placeholders without a value stay;
// a value is put in as it stands (a "%s" inside it is not filled).
std::string FormatTexts(std::string text, const std::vector<std::string>& values);

// A catalogue that cannot be read as a gettext .mo file.
MORV_DECLARE_EXCEPTION(EMoFileError)

// Reader of GNU gettext .mo catalogues (either byte order). Plural entries give their
// first form; untranslated (empty) entries are skipped.
class TMoCatalogue {
public:
    // Raises EMoFileError (also for a file that cannot be opened).
    void LoadFromFile(const std::string& path);
    void LoadFromBytes(std::string_view data);
    // The translation for a UI string: the entry whose context is `name`, else the entry
    // without context whose text is `englishText`; null when neither is there.
    const std::string* Find(std::string_view name, std::string_view englishText) const;
    // Entries with and without context, the header entry not counted.
    size_t Count() const { return byContext_.size() + byText_.size(); }
    void Clear();

private:
    std::unordered_map<std::string, std::string> byContext_;  // context -> translation
    std::unordered_map<std::string, std::string> byText_;     // English text -> translation
};

// Language code -> English language name (285 entries).
using TLanguageTable = std::unordered_map<std::string, std::string>;
// Lines code=name, sorted by name without regard to ASCII case.
using TLanguageList = std::vector<std::pair<std::string, std::string>>;

// The language list and switch. Class operations only.
class TLang {
public:
    // Switches the UI language: loads "<code>.mo" ('-' -> '_') from the language folder
    // and replaces the current texts, stores the code, counts the switch. A code
    // is only turned into a file name when the language table knows it (compared without
    // regard to ASCII case, '_' taken as '-'); any other code loads nothing. A code with no
    // readable catalogue leaves the texts as they are, except English codes, which go back
    // to the built-in English texts. An empty code takes the system's language
    // (LC_ALL, LC_MESSAGES, LANG) when a catalogue of it exists, else English.
    static void SetLanguage(const std::string& code);
    // The same with catalogues from the given folder (with trailing separator).
    static void SetLanguage(const std::string& code, const std::string& languageFolder);
    // True when the current code is empty or exactly "en".
    static bool IsEnglish();
    // The code last passed to SetLanguage; empty at start.
    static std::string CurrentLanguage();
    // Built on the first call from the language folder, then returned unchanged.
    static const TLanguageList& GetLanguageList();
    // A new list of the "*.mo" files directly in the folder whose code the table knows.
    static TLanguageList BuildLanguageList();
    static TLanguageList BuildLanguageList(const std::string& languageFolder);
    // Made on first use, kept for the process.
    static const TLanguageTable& BuildLanguageTable();
    // Catalogue file name for a code the table knows ("pt-br" -> "pt_br.mo"); empty for any
    // other code.
    static std::string CatalogueFileName(const std::string& code);
    // The language folder: program folder + "Lang/".
    static std::string LanguageFolder();
    // Counts the language switches, so texts derived from the UI strings know when to
    // derive them again.
    static unsigned Generation();
};

}  // namespace morv
