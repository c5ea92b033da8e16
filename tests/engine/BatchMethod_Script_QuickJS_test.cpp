/*
 * Runs small JavaScript programs through the QuickJS script engine and checks what they do to the
 * items of a list. The helper Run fills an engine with items, a pre-script, a script and the part
 * to change, executes it and returns the error text; Eval builds on it to read one value back
 * through the first item's new name. Error text, stack and log are read through static members
 * after a run. Settings, file store and the creation-failure switch are shared as well, so the
 * fixture resets them before each test.
 */
#include "BatchMethod_Script_QuickJS.h"
#include "ScriptEngineFaults.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <cstdio>
#include <string>
#include <vector>

#include "BatchFileStore.h"
#include "MethodTestUtil.h"
#include "PdfBuilder.h"
#include "StuffDates.h"
#include "metadata.h"
#include "uConfig.h"

using namespace morv;
using morvtest::TItems;
using morvtest::TempDir;
using morvtest::WriteFile;
using Engine = TBatchMethod_Script_QuickJS;

namespace {

// Gives the tests a known starting state and short helpers for running scripts. The helpers are
// static and keep nothing themselves; what a run leaves behind is in the items and in the engine's
// static results.
class ScriptEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Config().ScriptStrict = false;
        // The file reading test depends on exactly this list, since the refusal message quotes it
        // word for word.
        Config().ScriptReadFileExtensions.SetDelimitedText(".csv;.json;.txt");
        TBatchFileStore::Clear();
        ScriptEngineCreationFails() = false;
    }
    // The switch is global, so leaving it on would make engine creation fail for later tests in
    // the same process as well.
    void TearDown() override { ScriptEngineCreationFails() = false; }

    // Runs a script over the items; returns the run's error text.
    static std::string Run(TItems& items, const std::string& script, TApplyTo applyTo = TApplyTo::nameandextension,
                           const std::string& preScript = "") {
        Engine engine;
        engine.Items = items.List().Items();
        engine.Script = script;
        engine.PreScript = preScript;
        engine.ApplyTo = applyTo;
        engine.Execute();
        // The local engine is about to be destroyed, but the error text is reached through the
        // class and can still be returned as a copy.
        return Engine::ErrorText();
    }
    // The value a script returns for the first item, as the new name.
    static std::string Eval(TItems& items, const std::string& script, const std::string& preScript = "") {
        const std::string error = Run(items, script, TApplyTo::nameandextension, preScript);
        EXPECT_EQ(error, "") << script;
        return items[0].NewName;
    }
    static const std::vector<std::string>& Log() { return Engine::LogList(); }
};

TEST_F(ScriptEngineTest, ResultBecomesTheNewNameByApplyTo) {
    struct Case {
        TApplyTo applyTo;
        const char* script;
        const char* expected;
    };
    // In extension mode the result replaces the extension and a missing dot is supplied: 'photo'
    // gives photo.photo, '.png' gives photo.png, and an empty text leaves the bare dot. Numbers
    // are turned into text, so 42 gives 42.jpg.
    const Case cases[] = {
        {TApplyTo::name, "return item.newBasename;", "photo.jpg"},
        {TApplyTo::name, "return 'x';", "x.jpg"},
        {TApplyTo::name, "return 42;", "42.jpg"},
        {TApplyTo::extension, "return item.newBasename;", "photo.photo"},
        {TApplyTo::extension, "return '.png';", "photo.png"},
        {TApplyTo::extension, "return '';", "photo."},
        {TApplyTo::nameandextension, "return item.newBasename;", "photo"},
        {TApplyTo::nameandextension, "return 'a.b.c';", "a.b.c"},
        // No result leaves the name alone.
        {TApplyTo::name, "var x = 1;", "photo.jpg"},
        {TApplyTo::name, "return null;", "photo.jpg"},
        {TApplyTo::extension, "return undefined;", "photo.jpg"},
    };
    for (const Case& c : cases) {
        // Fresh items for each case, because a result stored in NewName would change what
        // item.newBasename gives in the next one.
        TItems items({"photo.jpg"});
        EXPECT_EQ(Run(items, c.script, c.applyTo), "") << c.script;
        EXPECT_EQ(items[0].NewName, c.expected) << c.script;
    }
}

TEST_F(ScriptEngineTest, NameModeAppendsTheOriginalExtensionNotTheCurrentOne) {
    TItems items({"photo.jpg"});
    items[0].NewName = "photo.png";  // an earlier method changed it
    // The script sees the current new name, so newBasename is "photo" and the result photo_x; the
    // extension then comes from the original photo.jpg, and the .png is lost.
    EXPECT_EQ(Run(items, "return item.newBasename + '_x';", TApplyTo::name), "");
    EXPECT_EQ(items[0].NewName, "photo_x.jpg");
}

TEST_F(ScriptEngineTest, ItemArgumentsAndAppMembers) {
    TItems items({"a.txt", "b.txt", "c.txt"});
    // The joined text checks several things at once: this is the item, document and window are
    // other names for app, prevItem is null for the first item, and getItem counts from zero, so
    // getItem(2) is c.
    const std::string script =
        "return [index, this === item, app.currentIndex, app.currentItem === item, app.itemCount,"
        " app.prevItem === null ? 'none' : app.prevItem.name, app.getItem(2).name,"
        " document === app, window === app, console.log === log].join('|');";
    ASSERT_EQ(Run(items, script), "");
    EXPECT_EQ(items[0].NewName, "0|true|0|true|3|none|c|true|true|true");
    EXPECT_EQ(items[1].NewName, "1|true|1|true|3|a|c|true|true|true");
    EXPECT_EQ(items[2].NewName, "2|true|2|true|3|b|c|true|true|true");
}

TEST_F(ScriptEngineTest, PreScriptSharesTheGlobalScopeAndGlobalsCarryOver) {
    TItems items({"a.txt", "b.txt", "c.txt"});
    ASSERT_EQ(Run(items, "counter += 10; return tag(item.name);", TApplyTo::name,
                  "var counter = 0; function tag(s) { return s + '-' + counter; }"),
              "");
    // The pre-script runs once per run, not once per item. The counter therefore goes 10, 20, 30;
    // if the pre-script were repeated, the last item would show 10 again.
    EXPECT_EQ(items[0].NewName, "a-10.txt");
    EXPECT_EQ(items[2].NewName, "c-30.txt");
}

TEST_F(ScriptEngineTest, ReadsItemProperties) {
    TItems items({"Photo.JPG"});
    TRenInfo& it = items[0];
    it.NewName = "New.png";
    it.Size = 5000000000LL;  // beyond 32 bits
    it.IsImage = true;
    it.Checked = false;
    it.ErrorCode = 117;
    it.SetErrorMessage("bad");
    it.ModifiedDate = EncodeDateTime(2024, 1, 15, 10, 30, 5, 0);
    const std::string dir(it.Path());
    struct Case {
        const char* expr;
        std::string expected;
    };
    // Property names ignore case, as item.NAME shows, and dates that were not set read as null.
    // The typeof entries make sure that numbers and booleans reach the script as such and not as
    // text.
    const std::vector<Case> cases = {
        {"item.name", "Photo"},
        {"item.NAME", "Photo"},
        {"item.ext", ".JPG"},
        {"item.extension", ".JPG"},
        {"item.newName", "New.png"},
        {"item.newExt", ".png"},
        {"item.newBasename", "New"},
        {"item.path", dir},
        {"item.filename", dir + "Photo.JPG"},
        {"item.errorMessage", "bad"},
        {"typeof item.errorcode + item.errorcode", "number117"},
        {"typeof item.size + item.size", "number5000000000"},
        {"typeof item.isImage + item.isImage + item.isVideo", "booleantruefalse"},
        {"item.checked", "false"},
        {"item.mediaType", "image"},
        {"item.modifiedDate", "2024-01-15 10:30:05"},
        {"item.mediaDate === null", "true"},
        {"item.createdDate === null", "true"},
        {"item.index", "0"},
        {"JSON.stringify(item.Title)", "\"\""},  // not a property: metadata, none here
    };
    for (const Case& c : cases) {
        // Eval stores its result in NewName, so without this reset the newName cases would read
        // the previous answer.
        it.NewName = "New.png";
        EXPECT_EQ(Eval(items, std::string("return String(") + c.expr + ");"), c.expected) << c.expr;
    }
}

TEST_F(ScriptEngineTest, UnknownNamesReadMetadataAndOutsideToolValues) {
    TItems items({"song.mp3"});
    TRenInfo& it = items[0];
    it.MetaReader = std::make_unique<TMetaData>();
    it.MetaReader->AddValue("title", "Blue");
    it.ExifToolData().AddValue("artist", "Miles");
    // Marks the tool's values as present, so the artist added above is what the script reads.
    it.ExifToolLoaded = true;
    it.SetCsvValues({"c1", "c2"});
    // Metadata and tool names ignore case: 'Artist' finds the value stored as artist. CSV columns
    // count from one and may be given as a number or as digits in a text; a column past the end or
    // a text without a number gives an empty text.
    EXPECT_EQ(Eval(items,
                   "return [item.Title, item.metadata('title'), app.metadata('title'), app.exifToolValue('Artist'),"
                   " item.csv(2), item.csv('1'), item.csv(9), item.csv('x')].join('|');"),
              "Blue|Blue|Blue|Miles|c2|c1||");
}

TEST_F(ScriptEngineTest, ParseTagsEvaluatesAPatternForTheCurrentItem) {
    TItems items({"alpha.txt", "beta.txt"});
    // A pattern without tags comes back unchanged, and the tag part follows the current item, so
    // the same script gives different names.
    ASSERT_EQ(Run(items, "return app.parseTags('<Name>-x') + app.parseTags('plain');"), "");
    EXPECT_EQ(items[0].NewName, "alpha-xplain");
    EXPECT_EQ(items[1].NewName, "beta-xplain");
}

TEST_F(ScriptEngineTest, WritesNewNamePathAndDatesAndDropsOtherProperties) {
    // The zone must be fixed before dates are made, because the expected texts below include
    // Berlin's offsets of one hour in winter and two in summer.
    morvtest::SetTimeZone("Europe/Berlin");
    TItems items({"a.txt"});
    TRenInfo& it = items[0];
    ASSERT_EQ(Run(items,
                  "item.newPath = '/else/where/'; item.foo = 5;"
                  "item.newModifiedDate = new Date(2024, 0, 15, 10, 30, 0, 750);"  // winter
                  "item.newCreatedDate = new Date(2024, 6, 15, 10, 30);"          // summer
                  "return String(item.foo) + '|' + (item.newModifiedDate === undefined);",
                  TApplyTo::nameandextension),
              "");
    EXPECT_EQ(it.NewPath(), "/else/where/");
    EXPECT_EQ(it.NewName, "|false");  // foo reads metadata (none); newModifiedDate too
    // Each date keeps its own wall-clock time, whatever offset is in force today.
    EXPECT_EQ(FormatItemDateTime(it.NewModifiedDate), "2024-01-15 10:30:00");
    EXPECT_EQ(FormatItemDateTime(it.NewCreatedDate), "2024-07-15 10:30:00");

    struct Case {
        const char* value;
        const char* expected;  // "" when nothing is stored
    };
    // A text without a zone is taken as local time, and one ending in Z is converted: 07:08:09Z in
    // December becomes 08:08:09. Text that does not parse stores nothing and raises no script
    // error.
    const Case cases[] = {
        {"2023-05-06 07:08:09", "2023-05-06 07:08:09"},  // local time
        {"2023-05-06T07:08:09", "2023-05-06 07:08:09"},
        {"2023-12-06T07:08:09Z", "2023-12-06 08:08:09"},  // UTC, winter: +1
        {"2023-06-06T07:08:09.000Z", "2023-06-06 09:08:09"},  // UTC, summer: +2
        {"2023-05-06 07:08", ""},       // too short
        {"2023-13-06 07:08:09", ""},    // no such month
        {"2023-05-06 07:08:xx", ""},    // not digits
    };
    for (const Case& c : cases) {
        // Clears the previous case's date, so that a refused text leaves zero and can be told
        // apart from a stored value.
        it.NewModifiedDate = 0;
        ASSERT_EQ(Run(items, std::string("item.newModifiedDate = '") + c.value + "';"), "");
        EXPECT_EQ(it.NewModifiedDate > 0 ? FormatItemDateTime(it.NewModifiedDate) : "", c.expected) << c.value;
    }
}

// JavaScript strings are UTF-16 and may hold half a surrogate pair, which has no valid UTF-8 form.
// Each lone half becomes U+FFFD, while a full pair becomes one four-byte character. The unit D7FF
// lies just below the surrogate range and must pass through unchanged.
TEST_F(ScriptEngineTest, ScriptTextsBecomeWellFormedNames) {
    TItems items({"a.txt"});
    EXPECT_EQ(Eval(items, "return 'Ärger'.toUpperCase() + '-\\u00df';"), "ÄRGER-ß");
    EXPECT_EQ(Eval(items, "return 'x\\uD800y\\uDFFF';"), "x\xEF\xBF\xBDy\xEF\xBF\xBD");  // lone surrogates
    EXPECT_EQ(Eval(items, "return '\\uD83D\\uDE00\\uD7FF';"), "\xF0\x9F\x98\x80\xED\x9F\xBF");  // pairs stay
}

TEST_F(ScriptEngineTest, LogWritesTheRunLogAndTheCurrentItemsLog) {
    TItems items({"a.txt", "b.txt"});
    ASSERT_EQ(Run(items, "log('item', index); if (index == 1) console.log(1, {a: [1]}, null, undefined);",
                  TApplyTo::name, "log('before');"),
              "");
    // Arguments are joined with a comma and a space, and objects are written as indented JSON. The
    // pre-script's line has no current item, so it appears here but in neither item's log below.
    const std::vector<std::string> expected = {"before", "item, 0", "item, 1",
                                               "1, {\n  \"a\": [\n    1\n  ]\n}, null, undefined"};
    EXPECT_EQ(Log(), expected);
    EXPECT_EQ(items[0].ScriptLog(), "item, 0\r\n");
    EXPECT_EQ(items[1].ScriptLog(), "item, 1\r\n" + expected[3] + "\r\n");
}

// Calls the native functions directly, without the wrappers on app and item. Most take an item
// index first; a missing argument, or an index that is negative or past the end, gives undefined
// instead of an error. The last entry is a valid write and returns true, which shows that the
// others were refused for their arguments.
TEST_F(ScriptEngineTest, NativesWithTooFewArgumentsOrNoItemGiveUndefined) {
    TItems items({"a.txt"});
    const std::string script =
        "var r = [typeof appLog(0), typeof parseTags(0), typeof exifToolValue(0), typeof _Morv_metadata(0),"
        " typeof _Morv_csv(0), typeof RenInfoProperty(0), typeof SetRenInfoProperty(0, 'newName'),"
        " typeof _Morv_readFileText(), typeof _Morv_readFilePdf(), typeof _Morv_formatDate(5),"
        " typeof RenInfoProperty(1, 'name'), typeof RenInfoProperty(-1, 'name'), typeof parseTags(7, '<Name>'),"
        " typeof SetRenInfoProperty(3, 'newName', 'zz'), SetRenInfoProperty(0, 'newPath', '/p/')];"
        "appLog(5, 'still', 'logged');"
        "return r.join(',');";
    EXPECT_EQ(Eval(items, script),
              "undefined,undefined,undefined,undefined,undefined,undefined,undefined,undefined,undefined,"
              "undefined,undefined,undefined,undefined,undefined,true");
    // Index 5 has no item, yet the text still reaches the run's log. The earlier appLog(0) had no
    // text to log and added no line.
    EXPECT_EQ(Log(), std::vector<std::string>{"still, logged"});
    EXPECT_EQ(items[0].ScriptLog(), "");
}

// Converting a Symbol to text throws in JavaScript. Here the argument counts as empty and the call
// goes on, so the log line keeps its place as ", x" and the pattern gives nothing between the
// brackets.
TEST_F(ScriptEngineTest, ArgumentsThatCannotBecomeTextCountAsEmpty) {
    TItems items({"a.txt"});
    EXPECT_EQ(Eval(items, "appLog(0, Symbol('s'), 'x'); return '[' + app.parseTags(Symbol('p')) + ']';"), "[]");
    EXPECT_EQ(Log(), std::vector<std::string>{", x"});
}

// A C++ exception must not travel through the C code of QuickJS, so it has to arrive in the script
// as a JavaScript error whose message is the text of what().
TEST_F(ScriptEngineTest, ExceptionsOfTheProgramBecomeScriptErrors) {
    TItems items({"a.txt"});
    // Reading a tool value triggers this callback, which stands for a tool that fails. The second
    // run below triggers it again.
    items[0].SetOnExifToolLoad([](TRenInfo&) { throw std::runtime_error("tool broke"); });
    EXPECT_EQ(Eval(items, "try { app.exifToolValue('x'); return 'no'; } catch (e) { return e.message; }"),
              "tool broke");
    // Uncaught, it fails the run like any script error.
    EXPECT_EQ(Run(items, "return app.exifToolValue('x');"), "InternalError: tool broke");
}

// Results written before the error stay, and items after it are not touched: index 0 and 1 are
// renamed, index 2 throws, and index 3 keeps d.txt.
TEST_F(ScriptEngineTest, FirstErrorEndsTheRunWithTextAndStack) {
    TItems items({"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"});
    EXPECT_EQ(Run(items, "if (index == 2) throw new TypeError('third'); return 'ok' + index;"), "TypeError: third");
    // The script does not declare a function called main itself; the name comes from the code the
    // engine puts around it.
    EXPECT_NE(Engine::ErrorStack().find("main"), std::string::npos) << Engine::ErrorStack();
    EXPECT_EQ(items[0].NewName, "ok0");
    EXPECT_EQ(items[1].NewName, "ok1");
    EXPECT_EQ(items[3].NewName, "d.txt");

    struct Case {
        const char* preScript;
        const char* script;
        const char* errorStart;
    };
    // The first case ends in a line comment without a line break, which hides whatever the engine
    // appends on the same line and so gives a syntax error. The import fails because the
    // pre-script is not run as a module. Endless recursion must end as a script error, not as a
    // crash of the process.
    const Case cases[] = {
        {"", "return 'x'; // no line break after this", "SyntaxError"},
        {"", "return (;", "SyntaxError"},
        {"import x from 'y';", "return 'x';", "SyntaxError"},
        {"throw new Error('before');", "return 'x';", "Error: before"},
        {"", "throw 'plain text';", "plain text"},
        {"", "return undefinedThing.name;", "ReferenceError"},
        {"", "function f() { return f() + 1; } return f();", "InternalError: stack overflow"},  // no crash
        // A thrown value without a text still fails the run.
        {"", "throw Symbol('s');", "Script raised an exception that cannot be shown as text"},
        {"", "throw '';", "Script raised an exception that cannot be shown as text"},
    };
    for (const Case& c : cases) {
        TItems fresh({"a.txt"});
        const std::string error = Run(fresh, c.script, TApplyTo::nameandextension, c.preScript);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test; the wording after the prefix is left open.
        EXPECT_EQ(error.rfind(c.errorStart, 0), 0u) << c.script << " -> " << error;
        EXPECT_EQ(fresh[0].NewName, "a.txt") << c.script;
    }
}

TEST_F(ScriptEngineTest, StrictModeFollowsTheSetting) {
    TItems items({"a.txt"});
    EXPECT_EQ(Run(items, "undeclared = 5; return 'x';"), "");
    // Assigning to an undeclared name creates a global in loose mode and throws in strict mode.
    // The setting takes effect with the next run, since Run creates a new engine.
    Config().ScriptStrict = true;
    TItems strict({"a.txt"});
    EXPECT_EQ(Run(strict, "undeclared = 5; return 'x';").rfind("ReferenceError", 0), 0u);
    EXPECT_EQ(Run(strict, "return item.name + '!';"), "");  // the generated sources are strict-clean
    EXPECT_EQ(strict[0].NewName, "a!");
}

TEST_F(ScriptEngineTest, AnEngineThatCannotBeCreatedFailsTheRun) {
    TItems items({"a.txt"});
    ScriptEngineCreationFails() = true;
    // With no engine there is no script exception to report, so the run returns a fixed text and
    // leaves the names alone.
    EXPECT_EQ(Run(items, "return 'x';"), "Script engine could not be created");
    EXPECT_EQ(items[0].NewName, "a.txt");
}

TEST_F(ScriptEngineTest, ReadsApprovedFilesAndLogsRefusals) {
    TempDir dir;
    const std::string txt = dir / "names.txt";
    WriteFile(txt, "one\ntwo\nthree");
    WriteFile(dir / "data.bin", "x");
    TItems items({"a.txt"});
    // The offset counts from zero and applies only together with a length: (t, 4, 3) gives "two",
    // while (t, 4) gives the whole text. A negative offset reads from the start. A refused file
    // gives undefined, but readFileLines turns that into a list with one empty line.
    const std::string script =
        "var t = '" + txt + "'; var b = '" + dir / "data.bin" +
        "';"
        "return [app.readFileText(t), app.readFileText(t, 4), app.readFileText(t, 4, 3),"
        " app.readFileText(t, -4, 3), app.readFileLines(t).length, app.readFileLines(t)[2],"
        " typeof app.readFileText(b), typeof app.readFileText(b, 1, 2), JSON.stringify(app.readFileLines(b)),"
        " typeof app.readFileText('/etc/passwd'), typeof app.readFilePdf(t)].join('|');";
    EXPECT_EQ(Eval(items, script), "one\ntwo\nthree|one\ntwo\nthree|two|one|3|three|undefined|undefined|[\"\"]|"
                                   "undefined|undefined");
    const std::string notApproved =
        "File extension not in approved list (see Settings). Allowed extensions: .csv;.json;.txt";
    // One line per refusal, in call order; successful reads log nothing. Extra arguments are added
    // after the file name, and readFileLines reports under the name readFileText. The path
    // /etc/passwd has no approved extension either, but the folder is what gets reported.
    const std::vector<std::string> expected = {
        "readFileText: " + notApproved + ": " + dir / "data.bin",
        "readFileText: " + notApproved + ": " + dir / "data.bin" + ", 1, 2",
        "readFileText: " + notApproved + ": " + dir / "data.bin",
        "readFileText: Root folder \"/etc\" is not allowed: /etc/passwd",
        "readFilePdf: This method can only be used on files with the .pdf file extension: " + txt,
    };
    EXPECT_EQ(Log(), expected);
}

TEST_F(ScriptEngineTest, ReadFilePdfGivesPagesOfTheStore) {
    TempDir dir;
    const std::string pdf = dir / "doc.pdf";
    // The approved list holds no .pdf, yet this file can be read: readFilePdf goes by its own
    // extension check.
    WriteFile(pdf, morvtest::SimplePdf({"BT (p1) Tj ET", "BT (p2) Tj ET"}));
    TItems items({"a.txt"});
    const std::string result =
        Eval(items, "var f = '" + pdf + "'; return [app.readFilePdf(f), app.readFilePdf(f, 2), app.readFilePdf(f, 5)].join('|');");
    // The store is static and outlasts this test, so it is emptied before the temporary folder
    // goes out of scope.
    TBatchFileStore::Clear();
    // Without a page number the pages are joined by a line break; page numbers start at one, and a
    // page past the end gives an empty text.
    EXPECT_EQ(result, "p1\r\np2|p2|");
}

TEST_F(ScriptEngineTest, FormatDateUsesTheLocalWallClock) {
    morvtest::SetTimeZone("America/New_York");
    TItems items({"a.txt"});
    struct Case {
        const char* expr;
        const char* expected;
    };
    // The native function takes milliseconds that already stand for local time: 86400000 gives
    // 1970-01-02 even in New York, where converting from UTC would give the evening before. Zero,
    // negative, NaN and far too large values give undefined, so local midnight on 1970-01-01 does
    // too. Seconds are rounded with halves going to the even number: 58.5 and 57.5 both give 58.
    const Case cases[] = {
        {"app.formatDate('2024-01-15T10:30:00', 'yyyy-mm-dd')", "2024-01-15"},
        {"app.formatDate('2024-01-15T10:30:00', 'yyyy-mm-dd hh:nn:ss')", "2024-01-15 10:30:00"},
        {"app.formatDate(new Date(2024, 6, 4, 23, 59, 58), 'yyyy-mm-dd hh:nn:ss')", "2024-07-04 23:59:58"},
        {"app.formatDate(new Date(2024, 6, 4, 23, 59, 58, 500), 'ss')", "58"},  // halves to even
        {"app.formatDate(new Date(2024, 6, 4, 23, 59, 57, 500), 'ss')", "58"},
        {"typeof app.formatDate(new Date(1970, 0, 1), 'yyyy')", "undefined"},
        {"typeof app.formatDate(new Date(1960, 0, 1), 'yyyy')", "undefined"},
        {"typeof app.formatDate(new Date(NaN), 'yyyy')", "undefined"},
        {"typeof app.formatDate('not a date', 'yyyy')", "undefined"},
        {"typeof _Morv_formatDate(1e300, 'yyyy')", "undefined"},
        {"_Morv_formatDate(86400000, 'yyyy-mm-dd')", "1970-01-02"},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(items, std::string("return String(") + c.expr + ");"), c.expected) << c.expr;
}

TEST_F(ScriptEngineTest, HeavyBuiltInCallsStopWithinTwiceTheLimit) {
    // Each step of these loops is one long built-in call; the limit of one item is 3010 ms.
    const char* loops[] = {
        "while(true) new Array(1e6).fill(1);",
        "while(true) \"x\".repeat(1e7);",
        "var a = new Array(2e5).fill('abcdefgh'); while(true) JSON.stringify(a);",
    };
    for (const char* loop : loops) {
        SCOPED_TRACE(loop);
        TItems items({"a.txt"});
        const auto start = std::chrono::steady_clock::now();
        const std::string error = Run(items, loop);
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(error, "InternalError: interrupted");
        // Stops the test here if nothing was logged, because the next line reads the first entry.
        ASSERT_FALSE(Log().empty());
        EXPECT_EQ(Log()[0].rfind("Script timeout: Running time: ", 0), 0u) << Log()[0];
        EXPECT_GE(ms, 3000);
        EXPECT_LT(ms, 2 * 3010);
    }
}

// The first item finishes and the second loops, which shows that work done before the interruption
// is kept. With 100 items the reported time is at least 4000 ms, against a limit of 3010 ms for
// one item; both figures fit 3000 ms plus 10 ms per item.
TEST_F(ScriptEngineTest, EndlessLoopStopsAtTheTimeLimit) {
    std::vector<std::string> names;
    for (int i = 0; i < 100; ++i) {
        // The longest name, f99.txt, needs eight bytes with its end mark, so 16 are enough.
        char name[16];
        std::snprintf(name, sizeof name, "f%d.txt", i);
        names.push_back(name);
    }
    TItems items(names);
    const auto start = std::chrono::steady_clock::now();
    // Catching does not help the script: the interruption cannot be caught.
    const std::string error =
        Run(items, "if (index == 1) for (;;) { try { item.name; } catch (e) {} } return 'x' + index;");
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(error, "InternalError: interrupted");
    ASSERT_EQ(Log().size(), 1u);
    const std::string& line = Log()[0];
    ASSERT_EQ(line.rfind("Script timeout: Running time: ", 0), 0u) << line;
    ASSERT_EQ(line.substr(line.size() - 2), "ms");
    // The prefix checked above is 30 characters long, so this starts at the first digit, and stol
    // stops reading at the unit.
    const long reported = std::stol(line.substr(30));
    EXPECT_GE(reported, 4000);
    EXPECT_LT(reported, 5000);
    // The lower bound is 10 ms below the reported minimum, leaving room for small differences
    // between this clock and the engine's own measurement.
    EXPECT_GE(ms, 3990);
    EXPECT_LT(ms, 6000);
    EXPECT_EQ(items[0].NewName, "x0");
    EXPECT_EQ(items[1].NewName, "f1.txt");
}

TEST_F(ScriptEngineTest, CompletionEntries) {
    std::vector<std::string> list = {"stale"};
    Engine::GetCompletionItems("app", list);
    // The stale entry must be gone, so the list is replaced and not extended. The fatal check also
    // keeps front and back from being called on an empty list.
    ASSERT_EQ(list.size(), 13u);
    EXPECT_EQ(list.front(), "currentIndex: integer [readonly]");
    EXPECT_EQ(list.back(), "readFilePdf(filename, page): string");
    Engine::GetCompletionItems("window", list);
    EXPECT_EQ(list.size(), 13u);
    // Object names are matched exactly, unlike item properties in scripts: "App" is unknown and
    // empties the list.
    Engine::GetCompletionItems("App", list);
    EXPECT_TRUE(list.empty());
    Engine::GetCompletionItems("", list);
    // An empty object name asks for the top level, which offers the two root objects.
    EXPECT_EQ(list, (std::vector<std::string>{"app: object", "item: object"}));

    Engine::GetCompletionItems("item", list);
    const auto keys = TMetaDataDictionary::GetAllKeyNames();
    // The 23 fixed entries, at positions 0 to 22, come first; one entry per metadata key follows
    // in dictionary order, so key i is found at position 23 + i.
    ASSERT_EQ(list.size(), 23u + keys.size());
    EXPECT_EQ(list[0], "createdDate: string");
    EXPECT_EQ(list[20], "size: integer");
    EXPECT_EQ(list[22], "metadata(fieldName): string");
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string& entry = list[23 + i];
        // A key is offered either as a plain property or as a metadata('...') call. Both forms are
        // accepted here without checking which one a given key should get.
        EXPECT_TRUE(entry == keys[i] + ": string" || entry == "metadata('" + keys[i] + "'): string") << entry;
    }
}

}  // namespace
