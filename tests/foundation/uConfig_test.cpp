/*
 * Checks the settings object: its defaults, the JSON file it loads and saves, the checks on stored
 * values, and the folder the file lives in. Most tests write a text to a temporary config.json,
 * load it into a TConfig and compare members, or save again and compare the file. A value of the
 * wrong type counts as missing, while broken JSON or a wrong element inside a list raises
 * EConfigError, after which the object refuses to overwrite that file. The last test goes through
 * Load and Save, which find the data folder themselves, so it has to set the folder overrides and
 * clear the cached path first.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "StuffPaths.h"
#include "TestUtil.h"
#include "uConfig.h"

using namespace morv;
using morvtest::ReadFile;
using morvtest::TempDir;
using morvtest::WriteFile;

namespace {

// Each test gets its own object of this class, and so its own temporary folder and file path.
class ConfigTest : public ::testing::Test {
protected:
    TempDir tmp;
    // Has to be declared after tmp, since members are initialised in that order and the path is
    // built from the folder.
    std::string path = tmp / "config.json";

    // A new settings object loaded from the given file text.
    std::unique_ptr<TConfig> LoadText(const std::string& text) {
        // Each call replaces the text at the shared path, and a later SaveToFile(path) in a test
        // overwrites the input as well.
        WriteFile(path, text);
        auto config = std::make_unique<TConfig>();
        config->LoadFromFile(path);
        return config;
    }

    // Useful for checking order because TJSON keeps members as they stand in the file instead of
    // sorting them.
    std::vector<std::string> KeysOf(const std::string& file) {
        std::vector<std::string> keys;
        const TJSON j = TJSON::parse(ReadFile(file));
        for (const auto& [key, value] : j.items()) keys.push_back(key);
        return keys;
    }
};

// Every setting away from its default, and something in every object and list.
void ChangeEverything(TConfig& c) {
    // The values differ from the defaults so that one lost on the way shows up in the comparison.
    // A new setting belongs here as well.
    c.Language = "de";
    c.RenameReplaceChar = "~";
    c.RenameReplaceCharDisabled = true;
    c.RenameIncNrZeroPadding = false;
    c.RenameIncNrSkipUnchecked = true;
    // Sets both the text and the WordSeparatorSet that is looked up by character.
    c.SetWordSeparators(" -");
    c.RenamePairRename = false;
    c.RenameTitleCaseExceptions.SetDelimitedText("of;the;und");
    c.MainListLimit = 50000;
    c.MainCheckForUpdates = false;
    c.ProgramAnalytics = TTriState::tsTrue;
    c.MainMenuPosition = "top";
    // Sets two members: MainMenuSizing becomes "supercompact" and MainMenuSizing2 "compact".
    c.SetMenuSizing("supercompact");
    c.MainLeftPanelWidth = 400;
    c.ColorMode = "dark";
    c.MainMethodDescription = mdNever;
    c.MainMethodDefaultConfig = mdcBlank;
    c.MainPanelLocationPreview = "right";
    c.ScriptReadFileExtensions.SetDelimitedText(".md;.txt");
    c.ScriptLoadState = "skip";
    c.ImageDateField = idfGpsDateTime;
    c.ImageGpsPopulationMin = 5000;
    c.AddDirPath = "/home/u/Bilder äöü";
    c.CsvSettingsQuote = "'";
    c.ExportJsonIndentation = 4;
    c.ExportTxtField = "name";
    c.WatchFolderRegex = "^a\\d+$";
    // Add returns the column stored in the list, so the alignment is set there and not on a copy.
    // With four defaults before it, this column is at index 4.
    c.ColumnsFiles.Add(TColumn::CreateWithType(ctMetaData, "DateTaken")).Alignment = taRightJustify;
    c.ColumnsFolders.AddNewPathColumn();
    // The reference leads to the entry in the list, which is made on first use, so the lines below
    // change the settings themselves.
    TWindowSize& w = c.GetWindowSize("TMorvMain");
    w.Width = 1200;
    w.Height = 800;
    w.Left = -20;
    w.Top = 5;
    w.Monitors = 2;
    w.Maximized = true;
    // "active" is dropped when the defaults are stored, so only "find" and "replace" come back.
    c.SetMethodDefaults("replace", TJSON::parse(R"({"find": "a", "replace": "b", "active": true})"));
    c.MethodsRecent = {"/a/one.morv", "/b/two.morv"};
    c.Patterns = {"<Name>_<IncNr:001>"};
    c.FavTags = {"<Ext>"};
    // The tab in the second name checks that control characters survive being escaped in the file.
    c.FavFolders = {{"Photos", "/home/u/Photos"}, {"Tab\tname", "/tmp"}};
    c.CommandPaletteRecent = {"Settings"};
    c.KeyboardShortcuts = TJSON::parse(R"({"Settings": 16464})");
}

}  // namespace

TEST_F(ConfigTest, MissingOrEmptyFileGivesDefaultsAndSaveStartsWithHeader) {
    for (bool empty : {false, true}) {
        // The first pass has no file at all, the second one of 0 bytes. Neither is an error,
        // unlike a file with broken JSON.
        if (empty) WriteFile(path, "");
        TConfig c;
        c.LoadFromFile(path);
        // Set even when there was nothing to read.
        EXPECT_TRUE(c.Loaded);
        EXPECT_EQ(c.RenameReplaceChar, "-");
        EXPECT_EQ(c.RenameWordSeparator, " .,_-()[]{}!");
        EXPECT_EQ(c.ColorMode, "auto");
        EXPECT_EQ(c.MainListLimit, 30000);
        EXPECT_EQ(c.ColumnsFiles.Count(), 4);
        c.SaveToFile(path);
        const std::string text = ReadFile(path);
        ASSERT_FALSE(text.empty());
        // Position 0 makes rfind test the start of the text only, so the program name and version
        // must be the first two members, indented by two spaces.
        EXPECT_EQ(text.rfind("{\n  \"program\": \"Morvane 4.25\",\n  \"version\": 4250000,\n", 0), 0u) << text.substr(0, 80);
        std::remove(path.c_str());
    }
}

TEST_F(ConfigTest, SaveLoadSaveGivesTheSameFile) {
    TConfig a;
    ChangeEverything(a);
    a.SaveToFile(path);
    const std::string first = ReadFile(path);
    // These three bytes would be a UTF-8 byte order mark; the file is written without one.
    EXPECT_NE(first.substr(0, 3), "\xEF\xBB\xBF");

    TConfig b;
    b.LoadFromFile(path);
    const std::string second = tmp / "second.json";
    b.SaveToFile(second);
    // Compares the bytes, so a changed order or number format fails as well.
    EXPECT_EQ(ReadFile(second), first);

    // Equal files alone do not prove that a value survived, since a setting that is not written
    // would be missing from both. So the members are compared too.
    EXPECT_EQ(b.Language, "de");
    EXPECT_EQ(b.RenameReplaceChar, "~");
    EXPECT_EQ(b.RenameWordSeparator, " -");
    // The set is not in the file; the load has to rebuild it from the separator text.
    EXPECT_TRUE(b.WordSeparatorSet.test('-'));
    EXPECT_FALSE(b.WordSeparatorSet.test('.'));
    EXPECT_EQ(b.RenameTitleCaseExceptions.DelimitedText(), "of;the;und");
    EXPECT_EQ(b.ProgramAnalytics, TTriState::tsTrue);
    EXPECT_EQ(b.MainMenuSizing, "supercompact");
    EXPECT_EQ(b.MainMenuSizing2, "compact");
    EXPECT_EQ(b.MainMethodDescription, mdNever);
    EXPECT_EQ(b.ImageDateField, idfGpsDateTime);
    EXPECT_EQ(b.AddDirPath, "/home/u/Bilder äöü");
    EXPECT_EQ(b.ColumnsFiles.Count(), 5);
    EXPECT_EQ(b.ColumnsFiles[4].Field, "DateTaken");
    EXPECT_EQ(b.ColumnsFiles[4].Alignment, taRightJustify);
    // Four default columns stand before the added one, so its place is 4.
    EXPECT_EQ(b.ColumnsFolders.IndexOfType(ctNewPath), 4);
    const TWindowSize& w = b.GetWindowSize("TMorvMain");
    EXPECT_EQ(w.Width, 1200);
    EXPECT_EQ(w.Left, -20);
    EXPECT_EQ(w.Monitors, 2);
    EXPECT_TRUE(w.Maximized);
    ASSERT_NE(b.GetMethodDefaults("replace"), nullptr);
    // Without "active", which was handed in but not kept.
    EXPECT_EQ(*b.GetMethodDefaults("replace"), TJSON::parse(R"({"find": "a", "replace": "b"})"));
    EXPECT_EQ(b.MethodsRecent, a.MethodsRecent);
    EXPECT_EQ(b.FavFolders, a.FavFolders);
    ASSERT_TRUE(b.KeyboardShortcuts.has_value());
    EXPECT_EQ((*b.KeyboardShortcuts)["Settings"], 16464);
}

TEST_F(ConfigTest, KeysAreWrittenInTheirOrder) {
    TConfig c;
    c.SaveToFile(path);
    // The whole list is compared, so a new setting needs its key here in the right place.
    // "keyboard.shortcuts" is not among them because it is written only when shortcuts are set.
    const std::vector<std::string> expected = {
        "program", "version", "language",
        "rename.replacechar", "rename.replacechar.disabled", "rename.incnr.zeropadding",
        "rename.incnr.skipunchecked", "rename.wordseparator", "rename.pairrename", "rename.preservetimestamps",
        "rename.titlecaseexceptions",
        "main.list.grid", "main.list.stripes", "main.list.limit", "main.helpgettingstarted",
        "main.checkforupdates", "program.analytics", "main.methodquickadd", "main.methodquickadd.height",
        "main.startbuttonleft", "main.skipprerenaming", "main.addfilesafterbatch", "main.dragdrop.sort",
        "main.menu.groupnames", "main.menu.position", "main.menu.sizing", "main.menu.sizing2",
        "main.leftpanel.width", "main.leftpanel.collapsed", "main.rightpanel.width", "main.rightpanel.collapsed",
        "main.foldermode", "main.methods.folder", "main.folderpanel.path", "main.folderpanel.showfiles",
        "main.folderpanel.fav.show", "main.folderpanel.fav.height", "main.extensionchangewarning", "colormode",
        "main.methoddescription", "main.methoddefaultconfig", "main.panellocation.methods",
        "main.panellocation.fileinfo", "main.panellocation.preview", "main.panellocation.folder",
        "main.panellocation.watch",
        "script.editor.tabsize", "script.editor.fontsize", "script.editor.scrollpasteol",
        "script.editor.suggestions", "script.read_file_extensions", "script.load.state", "script.load.ask",
        "script.strict", "script.memorylimit",
        "image.datefield", "image.dontanalyze", "video.dontanalyze", "music.dontanalyze",
        "document.dontanalyze", "image.gps.population.min", "image.gps.host",
        "update.host", "usagestatistics.host",
        "adddir.subfolders", "adddir.path", "adddir.mask", "adddir.regex", "adddir.notmatching",
        "inserttag.pageindex", "undo.listview.columns.width", "targetfileactions.listview.columns.width",
        "targetfileactions.move.folder", "targetfileactions.rename.option", "targetfileactions.rename.pattern",
        "addfolderchoice.files", "addfolderchoice.subfolders", "addfolderchoice.mask", "addfolderchoice.regex",
        "addfolderchoice.notmatching", "addfolderchoice.addrootfolders", "addfolderchoice.addsubfolders",
        "csvimport.basefolder", "csvimport.separator", "csvimport.header", "csvimport.column.original",
        "csvimport.column.new", "csvimport.encoding", "csvsettings.encoding", "csvsettings.separator",
        "csvsettings.header", "csvsettings.quote", "csvsettings.quoteall",
        "export.format", "export.fields", "export.fields.names", "export.txt.encoding", "export.txt.field",
        "export.csv.encoding", "export.csv.separator", "export.csv.header", "export.csv.quote",
        "export.csv.quoteall", "export.json.indentation", "export.json.compact", "export.html.datalayout",
        "export.html.includeimages", "jsconsole.filter.index", "jsconsole.filter.match",
        "jsconsole.filter.matchindex", "watchfolder.path", "watchfolder.subfolders", "watchfolder.mask",
        "watchfolder.regex",
        "columns.files", "columns.folders", "windowsizes", "methods.defaults", "methods.recent", "patterns",
        "fav_tags", "fav_folders", "commandpalette.recent",
    };
    EXPECT_EQ(KeysOf(path), expected);
}

TEST_F(ConfigTest, DefaultsAsWritten) {
    TConfig c;
    c.SaveToFile(path);
    const TJSON j = TJSON::parse(ReadFile(path));
    // A list setting is stored as one text with semicolons between its words, not as a JSON array.
    EXPECT_EQ(j["rename.titlecaseexceptions"],
              "a;an;and;as;at;but;by;de;etc;for;in;nor;of;on;or;per;the;to;v;via;von;vs");
    EXPECT_EQ(j["script.read_file_extensions"], ".csv;.json;.txt");
    EXPECT_EQ(j["program.analytics"], "unknown");
    EXPECT_EQ(j["main.methoddescription"], "auto");
    EXPECT_EQ(j["main.methoddefaultconfig"], "lastused");
    EXPECT_EQ(j["image.datefield"], "datetaken");
    EXPECT_EQ(j["main.menu.position"], "list");
    EXPECT_EQ(j["main.menu.sizing"], "compact");
    EXPECT_EQ(j["targetfileactions.rename.option"], "surfix");
    EXPECT_EQ(j["csvsettings.quote"], "\"");
    EXPECT_EQ(j["colormode"], "");  // empty until the first load
    // Left alignment is the default and is not written, so each column shows only its type and its
    // width of 150.
    EXPECT_EQ(j["columns.files"], TJSON::parse(R"([{"type":5,"width":150},{"type":6,"width":150},
        {"type":7,"width":150},{"type":4,"width":150}])"));
}

TEST_F(ConfigTest, UnknownKeysLoadTheRestAndStayInPlace) {
    // Holds one known key between two unknown ones, to show what happens to the places of both
    // kinds.
    const std::string text = R"({"x.y": {"deep": [1, 2]}, "rename.pairrename": false, "zz": "keep"})";
    auto c = LoadText(text);
    EXPECT_FALSE(c->RenamePairRename);
    c->SaveToFile(path);
    const std::vector<std::string> keys = KeysOf(path);
    // Needed before the indexing below, which would read past the end of a shorter vector.
    ASSERT_GE(keys.size(), 4u);
    // Keys from the loaded file keep their places and known ones missing there follow after them,
    // so "program" comes fourth here and not first as in a new file.
    EXPECT_EQ(keys[0], "x.y");
    EXPECT_EQ(keys[1], "rename.pairrename");
    EXPECT_EQ(keys[2], "zz");
    EXPECT_EQ(keys[3], "program");
    const TJSON j = TJSON::parse(ReadFile(path));
    EXPECT_EQ(j["x.y"], TJSON::parse(R"({"deep": [1, 2]})"));
    EXPECT_EQ(j["zz"], "keep");
}

TEST_F(ConfigTest, DamagedFileRaisesNamingItAndIsNeverWritten) {
    // The first four are broken JSON or hold no object at the top. The others parse, but an
    // element inside a list or object is of the wrong kind or has a value that is not allowed,
    // such as column type 16.
    const std::vector<std::string> damaged = {
        "this is no JSON",
        "{\"language\": \"de\",",
        "[1, 2, 3]",
        "\"text\"",
        R"({"methods.recent": ["a", {"b": 1}]})",
        R"({"patterns": [[1]]})",
        R"({"fav_tags": [null]})",
        R"({"columns.files": [{"type": 5}, 7]})",
        R"({"columns.folders": [{"type": 16}]})",
        R"({"windowsizes": {"TMorvMain": {"left": 1}, "TOther": 3}})",
        R"({"methods.defaults": {"replace": "x"}})",
        R"({"fav_folders": [{"name": "only a name"}]})",
        R"({"fav_folders": ["no object"]})",
    };
    for (const std::string& text : damaged) {
        WriteFile(path, text);
        TConfig c;
        try {
            c.LoadFromFile(path);
            ADD_FAILURE() << "no error for " << text;
        } catch (const EConfigError& e) {
            // The path must be in the message, so that the user can tell which file to look at.
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
        // A failed load also blocks saving to that file. Otherwise the next save would replace the
        // user's damaged but perhaps repairable text with defaults.
        EXPECT_THROW(c.SaveToFile(path), EConfigError) << text;
        // The file must be unchanged to the byte after the refused save.
        EXPECT_EQ(ReadFile(path), text);
    }
}

TEST_F(ConfigTest, DamagedFileKeepsSettingsOrAppliesWhatCameBefore) {
    TConfig c;
    c.Language = "fr";
    // The closing brace is missing, so parsing fails before a single setting is applied and "fr"
    // stays.
    WriteFile(path, "{\"language\": \"de\"");
    EXPECT_THROW(c.LoadFromFile(path), EConfigError);
    EXPECT_EQ(c.Language, "fr");

    // An element of the wrong kind ends the load there.
    WriteFile(path, R"({"language": "de", "methods.recent": [{"a": 1}], "fav_tags": ["t"]})");
    EXPECT_THROW(c.LoadFromFile(path), EConfigError);
    // This text parses, so the language was already set when the load came to the bad element. A
    // failed load can thus leave the object partly changed.
    EXPECT_EQ(c.Language, "de");
}

TEST_F(ConfigTest, WrongTypeCountsAsMissing) {
    // Here the value as a whole has the wrong type, which is forgiven. Only a wrong element inside
    // a list or object of the right type raises an error.
    auto c = LoadText(R"({
        "rename.pairrename": "false",
        "main.list.limit": "40000",
        "main.methodquickadd.height": 1.5,
        "adddir.mask": true,
        "language": 5,
        "colormode": [],
        "image.datefield": 3,
        "rename.wordseparator": null,
        "columns.files": {"type": 5},
        "windowsizes": [],
        "keyboard.shortcuts": ["x"],
        "methods.recent": "not a list"
    })");
    // The text "false" is not read as a boolean, so the default true stays. In the same way
    // "40000" as text and 1.5 for a whole number are passed over.
    EXPECT_TRUE(c->RenamePairRename);
    EXPECT_EQ(c->MainListLimit, 30000);
    EXPECT_EQ(c->MainMethodQuickAddHeight, 140);
    EXPECT_EQ(c->AddDirMask, "*.*");
    EXPECT_EQ(c->Language, "");
    EXPECT_EQ(c->ColorMode, "auto");
    EXPECT_EQ(c->ImageDateField, idfDateTaken);
    EXPECT_EQ(c->RenameWordSeparator, " .,_-()[]{}!");
    // An object where a list is expected leaves the four default columns.
    EXPECT_EQ(c->ColumnsFiles.Count(), 4);
    EXPECT_FALSE(c->KeyboardShortcuts.has_value());
    EXPECT_TRUE(c->MethodsRecent.empty());
}

TEST_F(ConfigTest, ReplaceCharNeverHoldsAForbiddenCharacter) {
    // The forbidden text is <>:"/\|*? in this order. A stored text that is a piece of it becomes
    // "_", and another one that holds a forbidden character becomes "-". So "|*?" gives "_", but
    // "?*", which does not occur in that order, gives "-".
    struct Case { std::string stored, loaded; };
    const std::vector<Case> cases = {
        {":", "_"}, {"\\", "_"}, {"?", "_"}, {"<>", "_"}, {"|*?", "_"},   // inside the forbidden text
        {"a:b", "-"}, {"x/", "-"}, {"?*", "-"}, {"\"quoted\"", "-"},     // other texts with one
        {"", ""}, {"ab", "ab"}, {"-", "-"}, {"—", "—"},
    };
    for (const Case& c : cases) {
        // Built as JSON and not as a literal, so that the backslash and the quotes are escaped.
        TJSON j = {{"rename.replacechar", c.stored}};
        auto config = LoadText(j.dump());
        EXPECT_EQ(config->RenameReplaceChar, c.loaded) << c.stored;
        // The check called directly must agree with what the load does.
        EXPECT_EQ(TConfig::CheckReplaceChar(c.stored), c.loaded) << c.stored;
    }
}

TEST_F(ConfigTest, ChecksOnLoad) {
    // Each value here has the right type but needs a correction: a word in another case, one that
    // is not known, or a number out of range.
    auto c = LoadText(R"({
        "rename.wordseparator": "",
        "rename.titlecaseexceptions": "The;OF",
        "script.read_file_extensions": ".CSV;.Txt;;.csv",
        "main.menu.position": "TOP",
        "main.menu.sizing": "Huge",
        "main.menu.sizing2": "SuperCompact",
        "image.gps.population.min": 50,
        "main.list.limit": 100,
        "image.datefield": "DateOriginal",
        "program.analytics": "TRUE",
        "main.methoddescription": "NEVER",
        "main.methoddefaultconfig": "whatever",
        "main.panellocation.watch": "Middle"
    })");
    EXPECT_EQ(c->RenameWordSeparator, " .,_-()[]{}!");
    // The set must follow the default separators too, not the empty text from the file.
    EXPECT_TRUE(c->WordSeparatorSet.test('!'));
    // Words are put in lower case and sorted: "The;OF" becomes "of", "the".
    EXPECT_EQ(c->RenameTitleCaseExceptions.Items(), (std::vector<std::string>{"of", "the"}));
    // Lower case turns ".CSV" and ".csv" into the same entry, which is kept once; the empty piece
    // between the two semicolons is dropped.
    EXPECT_EQ(c->ScriptReadFileExtensions.DelimitedText(), ".csv;.txt");
    EXPECT_EQ(c->MainMenuPosition, "top");
    EXPECT_EQ(c->MainMenuSizing, "compact");
    // "SuperCompact" is a valid word for the first sizing but not for the second, which falls back
    // to "compact".
    EXPECT_EQ(c->MainMenuSizing2, "compact");
    // 50 is raised to the lower bound of 1000.
    EXPECT_EQ(c->ImageGpsPopulationMin, 1000);
    EXPECT_EQ(c->MainListLimit, 30000);
    EXPECT_EQ(c->ImageDateField, idfDateTimeOriginal);
    EXPECT_EQ(c->ProgramAnalytics, TTriState::tsTrue);
    EXPECT_EQ(c->MainMethodDescription, mdNever);
    EXPECT_EQ(c->MainMethodDefaultConfig, mdcLastUsed);
    EXPECT_EQ(c->MainPanelLocationWatch, "Middle");  // kept as stored
    c->SaveToFile(path);
    const TJSON j = TJSON::parse(ReadFile(path));
    // A save writes the corrected values, so the file changes after a load and a save even if no
    // one touched a setting.
    EXPECT_EQ(j["rename.titlecaseexceptions"], "of;the");
    EXPECT_EQ(j["image.datefield"], "datetimeoriginal");
    EXPECT_EQ(j["program.analytics"], "true");

    // Both words are read as "list". The number checks the upper bound: 5000000 is cut to 1000000.
    for (const char* word : {"auto", "side"}) {
        TJSON in = {{"main.menu.position", word}, {"image.gps.population.min", 5000000}};
        auto d = LoadText(in.dump());
        EXPECT_EQ(d->MainMenuPosition, "list") << word;
        EXPECT_EQ(d->ImageGpsPopulationMin, 1000000);
    }
    auto e = LoadText(R"({"main.menu.sizing": "SUPERCOMPACT", "rename.titlecaseexceptions": ";"})");
    EXPECT_EQ(e->MainMenuSizing, "supercompact");
    EXPECT_EQ(e->MainMenuSizing2, "compact");
    EXPECT_EQ(e->RenameTitleCaseExceptions.Items().size(), 22u);  // empty list: the default
}

TEST_F(ConfigTest, ImageDateFieldWords) {
    // Several words can stand for one field: "exiftool_datetimeoriginal" gives the value that is
    // saved as "datetimeoriginal". An unknown word gives the default, idfDateTaken.
    struct Case { const char* word; TImageDateField value; };
    for (const Case& c : std::vector<Case>{{"datetaken", idfDateTaken}, {"TimeDigitized", idfDateDigitized},
                                           {"exiftool_datetimeoriginal", idfDateTimeOriginal},
                                           {"exiftool_gpsdatetime", idfGpsDateTime}, {"modifydate", idfModifyDate},
                                           {"datecreated", idfDateCreated}, {"createdate", idfCreateDate},
                                           {"nonsense", idfDateTaken}}) {
        EXPECT_EQ(TConfig::StrToImageDateField(c.word), c.value) << c.word;
    }
    // Runs through the values 0 to 6: the word written for each must be read back as the same one.
    // A new field needs the upper bound raised.
    for (int v = 0; v <= 6; ++v) {
        auto f = static_cast<TImageDateField>(v);
        EXPECT_EQ(TConfig::StrToImageDateField(TConfig::ImageDateFieldToStr(f)), f);
    }
}

TEST_F(ConfigTest, ListsOnReload) {
    TConfig c;
    // Fills the object before the load, to show which contents a file without these keys clears
    // and which it leaves.
    c.MethodsRecent = {"x.morv"};
    c.FavFolders = {{"a", "/a"}};
    c.GetWindowSize("TForm1").Left = 10;
    c.KeyboardShortcuts = TJSON::parse(R"({"a": 1})");
    WriteFile(path, R"({"language": "de"})");
    c.LoadFromFile(path);
    EXPECT_TRUE(c.MethodsRecent.empty());
    EXPECT_TRUE(c.FavFolders.empty());
    // Window placements are kept when the file has none, while the recent methods, the favourite
    // folders and the shortcuts are emptied.
    EXPECT_EQ(c.GetWindowSize("TForm1").Left, 10);
    EXPECT_FALSE(c.KeyboardShortcuts.has_value());
    c.SaveToFile(path);
    // Shortcuts that are not set leave no key at all, not even an empty one.
    EXPECT_FALSE(TJSON::parse(ReadFile(path)).contains("keyboard.shortcuts"));

    // Numbers in text lists are taken in their JSON form.
    auto d = LoadText(R"({"patterns": ["<Name>", 12, 1.5], "fav_folders": [{"name": "n", "value": "/v"}]})");
    EXPECT_EQ(d->Patterns, (std::vector<std::string>{"<Name>", "12", "1.5"}));
    EXPECT_EQ(d->FavFolders, (std::vector<TFavFolder>{{"n", "/v"}}));
}

TEST_F(ConfigTest, GlobalSettingsDecideUpdatesAndAnalytics) {
    TConfig c;
    // Filled by hand, so the test needs no global settings file.
    c.GlobalSettings.Loaded = true;
    c.MainCheckForUpdates = true;
    c.ProgramAnalytics = TTriState::tsTrue;
    c.GlobalSettings.CheckForUpdates = TTriState::tsFalse;
    c.GlobalSettings.ProgramAnalytics = TTriState::tsFalse;
    // A definite global answer wins over the user's own, here false over true.
    EXPECT_FALSE(c.CheckForUpdatesEnabled());
    EXPECT_EQ(c.ProgramAnalyticsEnabled(), TTriState::tsFalse);
    // Unknown leaves the decision to the user's setting.
    c.GlobalSettings.CheckForUpdates = TTriState::tsUnknown;
    c.GlobalSettings.ProgramAnalytics = TTriState::tsUnknown;
    EXPECT_TRUE(c.CheckForUpdatesEnabled());
    EXPECT_EQ(c.ProgramAnalyticsEnabled(), TTriState::tsTrue);
    c.MainCheckForUpdates = false;
    EXPECT_FALSE(c.CheckForUpdatesEnabled());

    // A missing "main.checkforupdates" takes the answer of the settings as they stand.
    c.GlobalSettings.CheckForUpdates = TTriState::tsTrue;
    WriteFile(path, "{}");
    c.LoadFromFile(path);
    // The object held false and the file has no such key. The global answer true is what
    // CheckForUpdatesEnabled gives, and this is stored as the user's setting.
    EXPECT_TRUE(c.MainCheckForUpdates);
    WriteFile(path, R"({"main.checkforupdates": false})");
    c.LoadFromFile(path);
    // The user's false is kept as stored, but the global true still decides the answer on the next
    // line.
    EXPECT_FALSE(c.MainCheckForUpdates);
    EXPECT_TRUE(c.CheckForUpdatesEnabled());
}

TEST_F(ConfigTest, WindowPlacements) {
    TConfig c;
    // Asking for an unknown name adds an entry for it, and asking again gives the same object.
    TWindowSize& w = c.GetWindowSize("TfrmExport");
    EXPECT_EQ(&c.GetWindowSize("TfrmExport"), &w);
    EXPECT_EQ(c.WindowSizes.Count(), 1);
    // This lookup counts as a new name and adds a second entry, whose -1 stands for a width not
    // set.
    EXPECT_EQ(c.GetWindowSize("tfrmexport").Width, -1);  // names compare exactly
    EXPECT_EQ(c.WindowSizes.Count(), 2);

    // The reference is used after the list has grown to two entries, so the list must not move its
    // elements when it grows. Callers hold on to such references.
    w.Width = 80;
    w.Height = 100;
    w.Left = -20;
    w.Top = -5;
    // The width of 80 is too small to be kept and is left out, while the height of 100 is written.
    // Negative positions are valid and stay. One monitor and a window that is not maximized are
    // defaults and are not written.
    EXPECT_EQ(w.SaveToJSON(), TJSON::parse(R"({"height": 100, "left": -20, "top": -5})"));
    TWindowSize back;
    back.LoadFromJSON(w.SaveToJSON());
    // The width left out on saving comes back as not set, not as 80.
    EXPECT_EQ(back.Width, -1);
    EXPECT_EQ(back.Height, 100);
    EXPECT_EQ(back.Left, -20);
    EXPECT_EQ(back.Top, -5);
    EXPECT_EQ(back.Monitors, 1);
    EXPECT_FALSE(back.Maximized);

    // Wrongly typed members keep the values of a new placement.
    TWindowSize odd;
    // The number 1 is not taken for true, and "500" is not taken for a number; only "left" has the
    // right type.
    odd.LoadFromJSON(TJSON::parse(R"({"width": "500", "left": 3, "maximized": 1})"));
    EXPECT_EQ(odd.Width, -1);
    EXPECT_EQ(odd.Left, 3);
    EXPECT_FALSE(odd.Maximized);

    // A member that is no object ends the load after the ones before it.
    TWindowSizeList list;
    // "A" is read, "B" stops the load, and "C" is not reached, though it would be valid.
    EXPECT_THROW(list.LoadFromJSON(TJSON::parse(R"({"A": {"left": 1}, "B": 5, "C": {}})")), EConfigError);
    EXPECT_EQ(list.Count(), 1);
    ASSERT_NE(list.Find("A"), nullptr);
    EXPECT_EQ(list.Find("A")->Left, 1);
}

TEST_F(ConfigTest, MethodDefaults) {
    TConfig c;
    // "active", "description" and "condition" are removed before storing; only the method's own
    // "pattern" stays.
    c.SetMethodDefaults("replace", TJSON::parse(R"({"active": true, "description": "d", "condition": {}, "pattern": "x"})"));
    ASSERT_NE(c.GetMethodDefaults("replace"), nullptr);
    EXPECT_EQ(*c.GetMethodDefaults("replace"), TJSON::parse(R"({"pattern": "x"})"));
    // A second call for the same name replaces the entry whole, so the count stays 1.
    c.SetMethodDefaults("replace", TJSON::parse(R"({"pattern": "y"})"));
    EXPECT_EQ(c.MethodDefaults.Count(), 1);
    EXPECT_EQ((*c.GetMethodDefaults("replace"))["pattern"], "y");
    c.SetMethodDefaults("add", TJSON::array());  // not an object: not kept
    EXPECT_EQ(c.GetMethodDefaults("add"), nullptr);
    EXPECT_EQ(c.GetMethodDefaults("trim"), nullptr);
}

TEST_F(ConfigTest, SaveToUnwritablePlaceRaises) {
    TConfig c;
    // SaveToFile does not create missing folders. The error differs in type from the one for
    // damaged files, so a caller can tell the two apart.
    EXPECT_THROW(c.SaveToFile(tmp / "missing/folder/config.json"), EFileCreateError);
}

// Load and Save through the data folder of a program folder and user folder of our own.
TEST(ConfigDataFolder, LoadCreatesFoldersAndSaveWritesConfigJson) {
    // Two separate folders, so that it shows which of them the settings end up in.
    TempDir program, user;
    SetProgramFolderOverride(program.path());
    setenv("XDG_DATA_HOME", user.path().c_str(), 1);
    // The data folder is worked out once and remembered. Without clearing it after the overrides,
    // an answer from an earlier test could still be used.
    ClearDataFolderCache();

    TConfig c;
    c.Load();
    const std::string data = user / "Quorbel/Morvane 4/Data/";
    // Load makes the data folder and its subfolder itself, which is why the later Save can write
    // there.
    EXPECT_TRUE(morvtest::Exists(data + "UndoLists"));
    EXPECT_FALSE(c.IsPortable());
    EXPECT_FALSE(c.CanChangeSettingsLocation());  // no global settings file
    c.Language = "de";
    c.Save();
    EXPECT_NE(ReadFile(data + "config.json").find("\"language\": \"de\""), std::string::npos);

    // Location 1 means the program folder. The choice is recorded in the globalsettings file
    // there, and with that file present the location can be changed again.
    c.SetSettingsLocation(1);
    EXPECT_TRUE(c.IsPortable());
    EXPECT_TRUE(c.CanChangeSettingsLocation());
    EXPECT_NE(ReadFile(program / "globalsettings").find("location=1"), std::string::npos);
    // The remembered folder is still the user's one, so it must be cleared before a new object can
    // find MorvData.
    ClearDataFolderCache();
    TConfig portable;
    portable.Load();
    EXPECT_TRUE(morvtest::Exists(program / "MorvData/UndoLists"));
    // The "de" was saved in the user folder before the switch, and changing the location does not
    // carry it over.
    EXPECT_EQ(portable.Language, "");  // a new data folder holds no config.json yet

    // A program folder the user cannot write to cannot hold the settings.
    ::chmod(program.path().c_str(), 0555);
    // The superuser can write in spite of mode 0555, so the check is made only when access
    // confirms that writing is refused.
    if (::access(program.path().c_str(), W_OK) != 0) EXPECT_FALSE(c.CanChangeSettingsLocation());
    ::chmod(program.path().c_str(), 0755);
    // The override outlives this test, so it is taken back before others run.
    SetProgramFolderOverride("");
}
