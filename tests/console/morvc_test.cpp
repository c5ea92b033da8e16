// End-to-end tests of morvc: the built program runs as a process over real folders, with
// its own data folder; standard output, the log file, the exit code and the disk are checked.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "ConsoleTestUtil.h"

using namespace morvtest;
using Lines = std::vector<std::string>;

namespace {

// "Result: <status>, "<old>" -> "<new>"".
std::string Res(const std::string& status, const std::string& from, const std::string& to) {
    // The two paths go in as they are, without escaping, so an expected line must spell them
    // exactly as the program prints them: absolute and with '/' between the parts.
    return "Result: " + status + ", \"" + from + "\" -> \"" + to + "\"";
}

// The lines of a batch after the first one (which holds the time).
Lines BatchLog(bool test, const std::string& items, const std::string& methods, const std::string& mode,
               const Lines& results, int ok, int failed) {
    // The caller passes ok and failed, which are not counted from results, so the totals are
    // checked on their own. Both numbers must be kept in step with the results whenever a case
    // changes.
    Lines v{test ? "Running batch in test mode" : "Running batch", "", "Items: " + items, "Methods: " + methods,
            "Batch mode: " + mode, ""};
    v.insert(v.end(), results.begin(), results.end());
    // With no results the blank line after the batch mode and the one before the end line stand
    // next to each other, so a batch of no items is expected to show two blank lines in a row. The
    // last "" stands for the blank line that closes the block.
    v.insert(v.end(), {"", test ? "Test batch ended" : "Batch ended", "OK: " + std::to_string(ok),
                       "Failed: " + std::to_string(failed), ""});
    return v;
}

// Checks the first line ("Morvane 4.25 - " and the time) and returns the others.
Lines Body(const Lines& lines) {
    // This function returns a value, and the fatal ASSERT_ macros only compile in functions
    // returning void, so the empty case is reported with ADD_FAILURE and left by hand. Without the
    // early return, lines[0] and begin() + 1 would reach past the end of an empty vector.
    if (lines.empty()) {
        ADD_FAILURE() << "no output";
        return {};
    }
    // The time differs from run to run, so only its form is matched. regex_match needs the whole
    // line to fit, so text after the seconds fails too. As a non-fatal check it lets the remaining
    // lines still be compared.
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(Morvane 4\.25 - \d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")))
        << lines[0];
    return Lines(lines.begin() + 1, lines.end());
}

// Fixture of the tests below. GoogleTest builds a new object for each test and calls SetUp before
// the body, so In and List are set afresh each time. SetUp makes the item folder but not the
// method list: a test writes its own, through WriteDefaultList or WriteMethodList, before a run
// that needs one.
class Morvc : public TConsoleTest {
protected:
    void SetUp() override {
        In = Path("in");
        List = Path("list.morv");
        std::filesystem::create_directories(In);
    }
    // A method list with New Name "<Name>_<Inc Nr:001>" and New Case lower.
    void WriteDefaultList(const TMethodListOptions& options = {}) {
        // The methods run in the order given. For IMG_0001.txt as first item, New Name makes
        // IMG_0001_001 and New Case then makes img_0001_001. The extension is left alone:
        // Ärger.TXT as third item becomes ärger_003.TXT. The number follows the item's place in
        // the sorted list, not digits in its name.
        WriteMethodList(List, {NewNameMethod("<Name>_<Inc Nr:001>"), NewCaseMethod("lower")}, options);
    }
    std::string In;    // folder of the items
    std::string List;  // method-list file
};

// ---- Help and the sort-column list --------------------------------------------------------

const Lines kHelp = {
    "Morvane 4.25",
    "",
    "Syntax: morvc [options]",
    "",
    "Example: morvc -e batch.morv -p \"c:\\temp\" ",
    "",
    " -h, -help                       Display help.",
    " -v, -verify                     Verify results. Only test the batch.",
    " -e, -execute <methodlist file>  Execute batch method list file.",
    " -t, -type <files|folders>       Perform batch on files or folders.",
    "                                 Default: files.",
    " -p, -path <folder path>         Folder to perform batch on. ",
    "                                 Cannot be used with -i or -f.",
    " -s, -subs                       Also add items from sub folders. Only with -p.",
    " -i, -items <items file>         File containing files or folders to execute",
    "                                 batch on. Cannot be used with -p or -f.",
    " -f, -files <file1;file2...>     List of files (separated by ;) to perform the ",
    "                                 batch on. Cannot be used with -i or -p.",
    " -o, -order <column>             Column to sort items by. Default: filename",
    "                                 For more info type: morvc help order",
    " -od, -orderdesc                 Order in reverse order",
    " -l, -log <log file>             File to output batch result to.",
    " -m, -mode <rename|copy|move>    Batch mode. Default: rename.",
    " -d, -destination <dest folder>  Destination folder when using -m copy or ",
    "                                 -m move.",
    " -msk, -mask <mask1;mask2...>    Only perform batch on files matching this mask",
    "                                 Only with -p.",
    " -r, -regex                      Only perform batch on files matching this",
    "                                 regular expression. Only with -p.",
    "",
    "More information at https://www.morvane.example",
};

// The column newfilename is not in this list. Tests below still pass it to -o, because it leaves
// the items in the order they were gathered.
const Lines kSortColumns = {"Morvane 4.25", "Sorting columns.", "", "filename", "path", "extension",
                            "createddate", "modifieddate", "index", "size", "Or use any metadata field"};

// Help is expected when there are no arguments, when the first argument is not a switch, and when
// it is a help switch. The switch itself ignores case and may start with '-' or '/', while the
// word order after it must be lower case. The exit code is 0 in these cases, even for a first
// argument that is no switch.
TEST_F(Morvc, HelpAndSortColumns) {
    Touch(In, {"a.txt"});
    WriteDefaultList();
    struct Case {
        // Points at one of the two constants above, which outlive the table, so the long help text
        // is not copied into each row.
        Lines args;
        const Lines* expected;
    };
    const std::vector<Case> cases = {
        {{}, &kHelp},
        {{"list.morv", "-p", "in"}, &kHelp},  // first argument is no switch
        {{"/tmp", "-e", "list.morv"}, &kHelp},  // a path, not a switch
        {{"-h"}, &kHelp},
        {{"-HELP", "-e", "list.morv", "-p", "in"}, &kHelp},  // the rest is ignored
        {{"-H", "ORDER"}, &kHelp},  // the value is case-sensitive
        {{"-help", "order"}, &kSortColumns},
        {{"/h", "order"}, &kSortColumns},
        {{"/Help", "order", "more"}, &kSortColumns},
    };
    for (const Case& c : cases) {
        TMorvcResult r = Run(c.args);
        // The arguments joined by spaces only label a failure, so that the output tells which row
        // of the table went wrong.
        std::string joined;
        for (const std::string& a : c.args) joined += a + " ";
        EXPECT_EQ(r.ExitCode, 0) << joined;
        EXPECT_EQ(r.Lines(), *c.expected) << joined;
    }
    // The -HELP row carries a complete and valid batch after the switch. The unchanged name and
    // the missing journal show that help kept that batch from running.
    EXPECT_EQ(ListFolder(In), Lines{"a.txt"});
    EXPECT_TRUE(Journals().empty());
}

// ---- Bad options: exit code 2 -----------------------------------------------------------

TEST_F(Morvc, BadOptionsEndWithTheirMessageAndExitCode2) {
    // The item, the method list and the items file are all valid, so a row fails only through the
    // options it is written to test.
    Touch(In, {"a.txt"});
    WriteDefaultList();
    WriteFile(Path("items.txt"), Path("in/a.txt") + "\n");
    struct Case {
        Lines args;
        std::string message;
    };
    // A switch with no usable value after it counts as missing its value. In "-r", "/P" the second
    // word is itself a switch, so -r has none. In the -execute row the long form has a good value,
    // but the bare -e is the one looked at. Rows with two faults fix the order of the checks:
    // missing.morv is reported before nofile.txt, and nofile.txt before nodir. Where a file or
    // folder is expected, something of the other kind counts as not found.
    const std::vector<Case> cases = {
        // values that are missing, or begin with '-', or are a switch written with '/'
        {{"-e"}, "Invalid batch method list file"},
        {{"-e", "-p", "in"}, "Invalid batch method list file"},
        {{"-e", "list.morv", "-t"}, "Invalid item type"},
        {{"-e", "list.morv", "-p"}, "Invalid folder path"},
        {{"-e", "list.morv", "-p", "in", "-i", "-v"}, "Invalid items file"},
        {{"-e", "list.morv", "-p", "in", "-l"}, "Invalid log file"},
        {{"-e", "list.morv", "-files", ""}, "Invalid list of files"},
        {{"-e", "list.morv", "-p", "in", "-msk"}, "Invalid file mask"},
        {{"-e", "list.morv", "-p", "in", "-r", "/P"}, "Invalid regular expression mask"},
        {{"-e", "list.morv", "-p", "in", "-m"}, "Invalid batch mode"},
        {{"-e", "list.morv", "-p", "in", "-m", "copy", "-d", "-o"}, "Invalid destination folder"},
        {{"-e", "list.morv", "-p", "in", "-order"}, "Invalid order column"},
        // the short form wins over the long one
        {{"-execute", "list.morv", "-e"}, "Invalid batch method list file"},
        // bad words (lower-cased in the message)
        {{"-e", "list.morv", "-p", "in", "-t", "Dirs"}, "Invalid item type: dirs"},
        {{"-e", "list.morv", "-p", "in", "-m", "DELETE"}, "Invalid batch mode: delete"},
        // the checks of the controller, in their order
        {{"-v", "-p", "in"}, "No method list file"},
        {{"-e", "missing.morv", "-i", "nofile.txt"}, "Method list file not found: missing.morv"},
        {{"-e", "in", "-p", "in"}, "Method list file not found: in"},
        {{"-e", "list.morv", "-i", "nofile.txt", "-p", "nodir"}, "Items file not found: nofile.txt"},
        {{"-e", "list.morv", "-p", "nodir"}, "Folder path not found: nodir"},
        {{"-e", "list.morv", "-p", "list.morv"}, "Folder path not found: list.morv"},
        {{"-e", "list.morv", "-v"}, "No items file, folder path, or files list supplied"},
        {{"-e", "list.morv", "-i", "items.txt", "-m", "Copy"},
         "Destination folder needed when using the copy or move batch mode"},
        {{"/E", "list.morv", "/P", "in", "/M", "move"},
         "Destination folder needed when using the copy or move batch mode"},
    };
    for (const Case& c : cases) {
        TMorvcResult r = Run(c.args);
        std::string joined;
        for (const std::string& a : c.args) joined += a + " ";
        EXPECT_EQ(r.ExitCode, 2) << joined;
        // One line is the whole output. Messages about options have no "Error: " in front, unlike
        // the errors with exit code 1 tested further down, and the line with the program name and
        // time is not printed.
        EXPECT_EQ(r.Lines(), Lines{c.message}) << joined;
    }
    EXPECT_EQ(ListFolder(In), Lines{"a.txt"});
    EXPECT_TRUE(Journals().empty());
}

TEST_F(Morvc, OptionCheckFailureGoesToTheLogFileToo) {
    // Content from before the run shows whether the log is appended to or replaced.
    WriteFile(Path("run.log"), "old line\r\n");
    TMorvcResult r = Run({"-e", "missing.morv", "-p", "in", "-l", "run.log"});
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_EQ(r.Lines(), Lines{"Method list file not found: missing.morv"});
    // The log gets the same text as standard output, ended by CR LF.
    EXPECT_EQ(ReadFile(Path("run.log")), "old line\r\nMethod list file not found: missing.morv\r\n");

    // A name that is not valid UTF-8 is shown with \xNN, so output and log stay UTF-8.
    TMorvcResult bad = Run({"-e", "\xFF.morv", "-p", "in", "-l", "run.log"});
    EXPECT_EQ(bad.ExitCode, 2);
    // In the expected text \\xFF is four plain characters: a backslash, x, F and F. The argument
    // itself held the single byte 0xFF.
    EXPECT_EQ(bad.Lines(), Lines{"Method list file not found: \\xFF.morv"});
    // The second run appends as well, so the file now holds the old line and one message from each
    // run.
    EXPECT_EQ(ReadFile(Path("run.log")),
              "old line\r\nMethod list file not found: missing.morv\r\nMethod list file not found: \\xFF.morv\r\n");
}

// ---- Unexpected errors: exit code 1 -----------------------------------------------------

TEST_F(Morvc, ErrorsOfTheRunEndWithExitCode1AndRenameNothing) {
    Touch(In, {"a.txt", "b.txt"});
    WriteDefaultList();
    // The third line repeats the first. The batch is refused as a whole rather than run with the
    // double entry dropped.
    WriteFile(Path("dup.txt"), Path("in/a.txt") + "\n" + Path("in/b.txt") + "\n" + Path("in/a.txt") + "\n");
    // The array and the object are never closed, so this is not valid JSON. The next file is valid
    // JSON and fails only through the word delete.
    WriteFile(Path("broken.morv"), "{\"methods\": [");
    WriteFile(Path("badmode.morv"), R"({"batchmode": "delete", "methods": []})");

    TMorvcResult dup = Run({"-e", "list.morv", "-i", "dup.txt", "-l", "dup.log"});
    EXPECT_EQ(dup.ExitCode, 1);
    EXPECT_EQ(dup.Lines(), Lines{"Error: File already in list"});
    // By now the log file is in use, so errors of the run reach it as well as standard output.
    EXPECT_EQ(ReadFile(Path("dup.log")), "Error: File already in list\r\n");

    // The parenthesis is never closed. Only the "Error: " in front is checked here and for the
    // broken method list, so the wording after it may change without breaking the test.
    TMorvcResult regex = Run({"-e", "list.morv", "-p", "in", "-r", "a(b"});
    EXPECT_EQ(regex.ExitCode, 1);
    // The fatal check comes first because the next line reads element 0, which does not exist when
    // there is no output.
    ASSERT_EQ(regex.Lines().size(), 1u) << regex.Out;
    // rfind with start position 0 can match only at the very beginning, so a result of 0 means the
    // line starts with "Error: ".
    EXPECT_EQ(regex.Lines()[0].rfind("Error: ", 0), 0u) << regex.Out;

    TMorvcResult broken = Run({"-e", "broken.morv", "-p", "in"});
    EXPECT_EQ(broken.ExitCode, 1);
    ASSERT_EQ(broken.Lines().size(), 1u) << broken.Out;
    EXPECT_EQ(broken.Lines()[0].rfind("Error: ", 0), 0u) << broken.Out;

    TMorvcResult mode = Run({"-e", "badmode.morv", "-p", "in"});
    EXPECT_EQ(mode.ExitCode, 1);
    // No -m is given, so the bad word comes from the method list file. On the command line the
    // same word is an option error: exit code 2 and "Invalid batch mode: delete".
    EXPECT_EQ(mode.Lines(), Lines{"Error: Batch mode not recognized (delete)"});

    // A log file that cannot be opened: the line goes to standard output only.
    std::filesystem::create_directories(Path("logdir"));
    TMorvcResult log = Run({"-e", "list.morv", "-p", "in", "-l", "logdir"});
    EXPECT_EQ(log.ExitCode, 1);
    EXPECT_EQ(log.Lines(), Lines{"Error: Unable to open file \"logdir\""});
    // Here the log file does not exist and neither does its folder, so the message speaks of
    // creating, while the existing folder logdir above gave one about opening.
    TMorvcResult logNew = Run({"-e", "list.morv", "-p", "in", "-l", "nodir/run.log"});
    EXPECT_EQ(logNew.ExitCode, 1);
    EXPECT_EQ(logNew.Lines(), Lines{"Error: Unable to create file \"nodir/run.log\""});

    // The runs with a bad log file had a valid batch otherwise. The unchanged names show that a
    // log that cannot be used stops the batch before the first rename.
    EXPECT_EQ(ListFolder(In), (Lines{"a.txt", "b.txt"}));
    EXPECT_TRUE(Journals().empty());
}

TEST_F(Morvc, SettingsThatCannotBeLoadedEndTheRunWithExitCode1) {
    Touch(In, {"a.txt"});
    WriteDefaultList();
    // The value after the colon is missing, so the settings file cannot be parsed.
    WriteFile(DataFolder() + "config.json", "{\"rename.replacechar\": ");
    // Even -h fails, so the settings must load before the arguments are acted on. The message has
    // to name config.json, because otherwise the user could not tell it from a fault in the method
    // list.
    for (const Lines& args : {Lines{"-e", "list.morv", "-p", "in"}, Lines{"-h"}}) {
        TMorvcResult r = Run(args);
        EXPECT_EQ(r.ExitCode, 1);
        ASSERT_EQ(r.Lines().size(), 1u) << r.Out;
        EXPECT_EQ(r.Lines()[0].rfind("Error: ", 0), 0u) << r.Out;
        EXPECT_NE(r.Out.find("config.json"), std::string::npos) << r.Out;
    }
    EXPECT_EQ(ListFolder(In), Lines{"a.txt"});
    EXPECT_TRUE(Journals().empty());
}

// ---- A run: output, log file, disk, journal -----------------------------------------------

TEST_F(Morvc, TestRunShowsTheBatchAndChangesNothing) {
    // Created out of order, so the expected order has to come from the default sort by file name.
    // IMG_0010 is third in the list and therefore gets 003.
    Touch(In, {"IMG_0010.txt", "IMG_0002.txt", "IMG_0001.txt"});
    WriteDefaultList();
    TMorvcResult r = Run({"-v", "-e", "list.morv", "-p", "in"});
    EXPECT_EQ(r.ExitCode, 0) << r.Out;
    EXPECT_EQ(Body(r.Lines()), BatchLog(true, "3 files", "2 - newname, newcase", "Rename",
                                        {Res("OK", In + "/IMG_0001.txt", In + "/img_0001_001.txt"),
                                         Res("OK", In + "/IMG_0002.txt", In + "/img_0002_002.txt"),
                                         Res("OK", In + "/IMG_0010.txt", In + "/img_0010_003.txt")},
                                        3, 0));
    EXPECT_EQ(ListFolder(In), (Lines{"IMG_0001.txt", "IMG_0002.txt", "IMG_0010.txt"}));
    // A test run leaves no journal, as there is nothing to undo. Tests that mix both kinds of run
    // rely on this when they count journals.
    EXPECT_TRUE(Journals().empty());
}

TEST_F(Morvc, RealRunRenamesLogsAndWritesTheJournal) {
    Touch(In, {"IMG_0002.txt", "IMG_0001.txt", "Ärger.TXT"});
    WriteDefaultList();
    WriteFile(Path("run.log"), "earlier run\r\n");

    // The test run must come before the real one. Afterwards the files carry their new names, and
    // the same command would give other results.
    TMorvcResult test = Run({"-v", "-e", "list.morv", "-p", "in"});
    TMorvcResult r = Run({"-e", "list.morv", "-p", "in", "-l", "run.log"});
    EXPECT_EQ(r.ExitCode, 0) << r.Out;
    const Lines results = {Res("OK", In + "/IMG_0001.txt", In + "/img_0001_001.txt"),
                           Res("OK", In + "/IMG_0002.txt", In + "/img_0002_002.txt"),
                           Res("OK", In + "/Ärger.TXT", In + "/ärger_003.TXT")};
    EXPECT_EQ(Body(r.Lines()), BatchLog(false, "3 files", "2 - newname, newcase", "Rename", results, 3, 0));
    // The test run promised the same results.
    EXPECT_EQ(test.ResultLines(), results);
    EXPECT_EQ(ListFolder(In), (Lines{"img_0001_001.txt", "img_0002_002.txt", "ärger_003.TXT"}));

    // The log file: the old content, then the same lines as standard output, UTF-8 with CR LF.
    std::string log = ReadFile(Path("run.log"));
    ASSERT_EQ(log.rfind("earlier run\r\n", 0), 0u);
    // The expected log is built from the real standard output, time included, so the two must
    // agree in every line, the first one too.
    std::string expected;
    for (const std::string& l : r.Lines()) expected += l + "\r\n";
    // 13 is the length of "earlier run" (11 characters) plus CR and LF. It must change together
    // with that text.
    EXPECT_EQ(log.substr(13), expected);
    // The letters are given as bytes, C3 84 for Ä and C3 A4 for ä, so this check holds the log to
    // UTF-8 whatever encoding the compiler assumes for the source.
    EXPECT_NE(log.find("\"" + In + "/\xC3\x84rger.TXT\" -> \"" + In + "/\xC3\xA4rger_003.TXT\"\r\n"), std::string::npos);

    // The journal of the batch, in the undo folder where the windowed program finds it.
    const Lines journals = Journals();
    // Just one journal, although two runs were made: the test run before it wrote none.
    ASSERT_EQ(journals.size(), 1u);
    const ordered_json j = ordered_json::parse(ReadFile(journals[0]));
    EXPECT_EQ(j["type"], "undo");
    EXPECT_EQ(j["program"], "Morvane 4.25");
    EXPECT_EQ(j["undotype"], "files");
    EXPECT_EQ(j["batchmode"], "Rename");
    // The size is checked fatally before the entries are read by index. They stand in the order of
    // the result lines, so entry 2 is Ärger.TXT.
    ASSERT_EQ(j["files"].size(), 3u);
    EXPECT_EQ(j["files"][0]["oldfilename"], In + "/IMG_0001.txt");
    EXPECT_EQ(j["files"][0]["newfilename"], In + "/img_0001_001.txt");
    EXPECT_EQ(j["files"][2]["oldfilename"], In + "/Ärger.TXT");
    EXPECT_EQ(j["files"][2]["newfilename"], In + "/ärger_003.TXT");
    // Cutting off the undo folder leaves the bare file name, which must be digits followed by
    // .json and nothing else.
    const std::string name = journals[0].substr(UndoFolder().size());
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(\d+\.json)"))) << name;
}

TEST_F(Morvc, EmptyFolderRunsABatchOfNoItems) {
    WriteDefaultList();
    TMorvcResult test = Run({"-v", "-e", "list.morv", "-p", "in"});
    EXPECT_EQ(test.ExitCode, 0);
    EXPECT_EQ(Body(test.Lines()), BatchLog(true, "0 files", "2 - newname, newcase", "Rename", {}, 0, 0));
    TMorvcResult real = Run({"-e", "list.morv", "-p", "in"});
    EXPECT_EQ(real.ExitCode, 0);
    EXPECT_EQ(Body(real.Lines()), BatchLog(false, "0 files", "2 - newname, newcase", "Rename", {}, 0, 0));
    const Lines journals = Journals();
    ASSERT_EQ(journals.size(), 1u);
    // A real batch still writes its journal when it had no items, with an empty array rather than
    // without the files key.
    EXPECT_EQ(ordered_json::parse(ReadFile(journals[0]))["files"], ordered_json::array());
}

// ---- Failed items: exit code 3 ----------------------------------------------------------

TEST_F(Morvc, FailedItemsGiveExitCode3InTestAndRealRuns) {
    // b2.txt takes no part in the duplicate run. It is there as the occupied target of the second
    // half.
    Touch(In, {"a.txt", "b.txt", "c.txt", "b2.txt"});
    // Three items with one new name: duplicates. A test run changes nothing but still fails.
    WriteMethodList(List, {NewNameMethod("same")});
    // The files are given as c, a, b, and newfilename keeps them so, which makes the order of the
    // result lines certain. Each name becomes "same" plus the extension .txt, so the three targets
    // are equal and all three items fail, not just the second and third.
    TMorvcResult test = Run({"-v", "-e", "list.morv", "-f", "in/c.txt;in/a.txt;in/b.txt", "-o", "newfilename"});
    EXPECT_EQ(test.ExitCode, 3) << test.Out;
    EXPECT_EQ(Body(test.Lines()), BatchLog(true, "3 files", "1 - newname", "Rename",
                                           {Res("Possible duplicate filenames", In + "/c.txt", In + "/same.txt"),
                                            Res("Possible duplicate filenames", In + "/a.txt", In + "/same.txt"),
                                            Res("Possible duplicate filenames", In + "/b.txt", In + "/same.txt")},
                                           0, 3));
    EXPECT_EQ(ListFolder(In), (Lines{"a.txt", "b.txt", "b2.txt", "c.txt"}));

    // A real run where one target exists: the other item is renamed, the existing file kept.
    WriteFile(In + "/b2.txt", "keep me");
    // a.txt becomes a2.txt, which is free, while b.txt becomes b2.txt, which exists. The default
    // sort puts a.txt first although -f names b.txt first.
    WriteMethodList(List, {NewNameMethod("<Name>2")});
    TMorvcResult real = Run({"-e", "list.morv", "-f", "in/b.txt;in/a.txt"});
    EXPECT_EQ(real.ExitCode, 3) << real.Out;
    EXPECT_EQ(Body(real.Lines()), BatchLog(false, "2 files", "1 - newname", "Rename",
                                           {Res("OK", In + "/a.txt", In + "/a2.txt"),
                                            Res("File already exists", In + "/b.txt", In + "/b2.txt")},
                                           1, 1));
    EXPECT_EQ(ListFolder(In), (Lines{"a2.txt", "b.txt", "b2.txt", "c.txt"}));
    EXPECT_EQ(ReadFile(In + "/b2.txt"), "keep me");
    const Lines journals = Journals();
    ASSERT_EQ(journals.size(), 1u);
    const ordered_json j = ordered_json::parse(ReadFile(journals[0]));
    // The journal lists only what was really renamed. An entry for b.txt would make an undo touch
    // the b2.txt that was there before.
    ASSERT_EQ(j["files"].size(), 1u);
    EXPECT_EQ(j["files"][0]["oldfilename"], In + "/a.txt");
}

// ---- Item sources ----------------------------------------------------------------------

TEST_F(Morvc, FolderWithMasksAndSubfolders) {
    // .hidden.jpg and .dot/e.jpg match *.jpg but appear in no expected list: hidden files are left
    // out, and hidden folders are not entered.
    Touch(In, {"b.JPG", "a.png", "c.txt", "README", ".hidden.jpg", "sub/d.jpg", "sub/deeper/a.jpg", ".dot/e.jpg"});
    WriteMethodList(List, {NewNameMethod("x<Name>")});
    struct Case {
        Lines extra;
        Lines names;  // old names, in result order
    };
    // The two rows with subfolders find the same three files. With newfilename the gathering order
    // shows, while the default sort compares only the file name, so sub/deeper/a.jpg comes before
    // b.JPG and sub/d.jpg.
    const std::vector<Case> cases = {
        {{}, {"a.png", "b.JPG", "c.txt", "README"}},  // natural order, letters without regard to case
        {{"-msk", "*.JPG"}, {"b.JPG"}},  // masks ignore case
        {{"-msk", "*.jpg;*.png"}, {"a.png", "b.JPG"}},
        {{"-msk", "*.txt;READ*"}, {"c.txt", "README"}},
        // subfolders: the folder's own files first, then each subfolder's tree, then sorted by file name
        {{"-s", "-msk", "*.jpg", "-o", "newfilename"}, {"b.JPG", "sub/d.jpg", "sub/deeper/a.jpg"}},
        {{"-subs", "-mask", "*.jpg"}, {"sub/deeper/a.jpg", "b.JPG", "sub/d.jpg"}},
    };
    for (const Case& c : cases) {
        Lines args = {"-v", "-e", "list.morv", "-p", "in"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        TMorvcResult r = Run(args);
        EXPECT_EQ(r.ExitCode, 0) << r.Out;
        Lines expected;
        for (const std::string& n : c.names) {
            // The new prefix belongs in front of the file name, not the path. For sub/deeper/a.jpg
            // the last slash is at 10, the folder is "sub/deeper/", the name "a.jpg", and the
            // expected target ends in sub/deeper/xa.jpg. A name without a slash gets an empty
            // folder.
            const size_t slash = n.rfind('/');
            const std::string folder = slash == std::string::npos ? "" : n.substr(0, slash + 1);
            const std::string name = n.substr(folder.size());
            expected.push_back(Res("OK", In + "/" + n, In + "/" + folder + "x" + name));
        }
        EXPECT_EQ(r.ResultLines(), expected) << c.extra.size();
    }
}

TEST_F(Morvc, ItemsFileInUtf8AndUtf16) {
    Touch(In, {"b.txt", "a.txt", "ü.txt", "other.txt"});
    WriteMethodList(List, {NewNameMethod("<Name>_1")});
    const std::string a = Path("in/a.txt"), b = Path("in/b.txt"), u = Path("in/ü.txt");
    // UTF-8 with a byte-order mark and CR LF, a relative line, blank lines, no line end at the end.
    WriteFile(Path("utf8.txt"), "\xEF\xBB\xBF" + b + "\r\n\r\nin/" + "\xC3\xBC.txt\r\n" + a);
    // UTF-16 little endian with its byte-order mark.
    // UTF-16 with its byte-order mark, in either byte order.
    auto utf16 = [](const std::u16string& s, bool bigEndian) {
        // The byte-order mark is U+FEFF itself, written as FE FF in big endian and FF FE in little
        // endian.
        std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (char16_t c : s) {
            // Each unit is split into two bytes. For ü, U+00FC, high is 00 and low is FC, so
            // little endian writes FC 00 and big endian 00 FC.
            const char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
            out += bigEndian ? high : low;
            out += bigEndian ? low : high;
        }
        return out;
    };
    // Each byte is widened to one UTF-16 unit. That is right only for ASCII, as a letter of two
    // UTF-8 bytes would turn into two wrong characters.
    const std::u16string rootU16(root_.path().begin(), root_.path().end());  // ASCII temp path
    const std::u16string lines16 = rootU16 + u"/in/\u00FC.txt\r\n" + rootU16 + u"/in/b.txt\r\n";
    WriteFile(Path("utf16.txt"), utf16(lines16, false));
    WriteFile(Path("utf16be.txt"), utf16(lines16, true));

    // Gathering order is kept when the sort column cannot sort (newfilename).
    TMorvcResult r8 = Run({"-v", "-e", "list.morv", "-i", "utf8.txt", "-o", "newfilename"});
    EXPECT_EQ(r8.ExitCode, 0) << r8.Out;
    // Three results from the file show that its blank line is skipped, that the relative line is
    // made absolute, that the mark does not stick to the first path, and that the last line counts
    // without a line end.
    EXPECT_EQ(r8.ResultLines(), (Lines{Res("OK", b, In + "/b_1.txt"), Res("OK", u, In + "/ü_1.txt"),
                                       Res("OK", a, In + "/a_1.txt")}));
    TMorvcResult r16 = Run({"-v", "-e", "list.morv", "-items", "utf16.txt", "-o", "newfilename"});
    EXPECT_EQ(r16.ExitCode, 0) << r16.Out;
    EXPECT_EQ(r16.ResultLines(), (Lines{Res("OK", u, In + "/ü_1.txt"), Res("OK", b, In + "/b_1.txt")}));
    TMorvcResult be = Run({"-v", "-e", "list.morv", "-i", "utf16be.txt", "-o", "newfilename"});
    EXPECT_EQ(be.ResultLines(), r16.ResultLines()) << be.Out;

    // The items file wins over -p and -f without a message.
    TMorvcResult both = Run({"-v", "-e", "list.morv", "-p", "in", "-f", "in/other.txt", "-i", "utf16.txt"});
    EXPECT_EQ(both.ExitCode, 0);
    // Only the items file names two items. The folder holds four files and the -f list one, so the
    // count alone tells which source was used.
    EXPECT_EQ(both.ResultLines().size(), 2u) << both.Out;
}

TEST_F(Morvc, FilesListAndRegexFilterOnEverySource) {
    Touch(In, {"a.jpg", "b.JPG", "c.jpg.txt", "d.png"});
    WriteMethodList(List, {NewNameMethod("<Name>_1")});
    // Relative paths with plain LF line ends, in contrast to the CR LF files of the test before.
    WriteFile(Path("items.txt"), "in/a.jpg\nin/b.JPG\nin/c.jpg.txt\n");
    const Lines onlyA = {Res("OK", In + "/a.jpg", In + "/a_1.jpg")};

    // The empty entry between ";;" and the one after the last ";" are skipped and cause no error.
    TMorvcResult files = Run({"-v", "-e", "list.morv", "-f", "in/d.png;in/a.jpg;;in/b.JPG;", "-o", "newfilename"});
    EXPECT_EQ(files.ExitCode, 0) << files.Out;
    EXPECT_EQ(files.ResultLines(), (Lines{Res("OK", In + "/d.png", In + "/d_1.png"), onlyA[0],
                                          Res("OK", In + "/b.JPG", In + "/b_1.JPG")}));
    // The expression is case-sensitive and searches the whole path.
    for (const Lines& source : {Lines{"-p", "in"}, Lines{"-i", "items.txt"}, Lines{"-f", "in/a.jpg;in/b.JPG"}}) {
        // In the expression \.jpg$ the dot is literal and the match must end the path. b.JPG fails
        // on case and c.jpg.txt because .jpg is not at its end, so a.jpg alone is left from each
        // of the three sources.
        Lines args = {"-v", "-e", "list.morv", "-r", "\\.jpg$"};
        args.insert(args.end(), source.begin(), source.end());
        TMorvcResult r = Run(args);
        EXPECT_EQ(r.ExitCode, 0) << r.Out;
        EXPECT_EQ(r.ResultLines(), onlyA) << source[0];
    }
    // The slash and folder name can match only because the whole path is searched. The class [ab]
    // then lets a.jpg and b.JPG through and keeps out c.jpg.txt and d.png.
    TMorvcResult path = Run({"-v", "-e", "list.morv", "-p", "in", "-regex", "in/[ab]"});
    EXPECT_EQ(path.ResultLines().size(), 2u) << path.Out;
}

TEST_F(Morvc, FoldersAsItems) {
    std::filesystem::create_directories(In + "/Beta/Inner");
    std::filesystem::create_directories(In + "/Alpha");
    std::filesystem::create_directories(In + "/.hidden");
    Touch(In, {"file.txt", "Alpha/x.txt"});
    WriteMethodList(List, {NewCaseMethod("upper")});

    // The item type is accepted with a capital letter. -s brings in Beta/Inner, while .hidden and
    // file.txt are not among the items.
    TMorvcResult test = Run({"-v", "-e", "list.morv", "-t", "Folders", "-p", "in", "-s"});
    EXPECT_EQ(test.ExitCode, 0) << test.Out;
    // A test run touches nothing: its lines follow the list (the real run renames inner folders first).
    EXPECT_EQ(Body(test.Lines()), BatchLog(true, "3 folders", "1 - newcase", "Rename",
                                           {Res("OK", In + "/Alpha", In + "/ALPHA"),
                                            Res("OK", In + "/Beta", In + "/BETA"),
                                            Res("OK", In + "/Beta/Inner", In + "/Beta/INNER")},
                                           3, 0));

    // Without -s only the two outer folders are renamed. Inner keeps its name, which the last run
    // of this test depends on.
    TMorvcResult real = Run({"-e", "list.morv", "-type", "folders", "-p", "in"});
    EXPECT_EQ(real.ExitCode, 0) << real.Out;
    EXPECT_EQ(real.ResultLines(),
              (Lines{Res("OK", In + "/Alpha", In + "/ALPHA"), Res("OK", In + "/Beta", In + "/BETA")}));
    EXPECT_EQ(ListFolder(In), (Lines{".hidden", "ALPHA", "BETA", "file.txt"}));
    // The file inside moved along with its renamed folder.
    EXPECT_EQ(ListFolder(In + "/ALPHA"), Lines{"x.txt"});
    const Lines journals = Journals();
    ASSERT_EQ(journals.size(), 1u);
    const ordered_json j = ordered_json::parse(ReadFile(journals[0]));
    EXPECT_EQ(j["undotype"], "folders");
    EXPECT_EQ(j["files"][1]["oldfilename"], In + "/Beta");
    EXPECT_EQ(j["files"][1]["newfilename"], In + "/BETA");

    // Folders named in a files list, with the trailing separator that shell completion adds.
    TMorvcResult listed = Run({"-v", "-e", "list.morv", "-t", "folders", "-f", "in/BETA/Inner/"});
    // The path uses BETA, the name left by the real run above, so this step cannot be moved before
    // it. The trailing '/' is gone from both paths of the result.
    EXPECT_EQ(listed.ResultLines(), Lines{Res("OK", In + "/BETA/Inner", In + "/BETA/INNER")}) << listed.Out;
}

// ---- Sorting ----------------------------------------------------------------------------

TEST_F(Morvc, OrderByColumnDescendingAndByMetadataField) {
    // The sizes are 100, 9, 10 and 0 bytes, chosen so that comparing them as text would show: "10"
    // and "100" come before "9" as strings, but 9 must come first as a number.
    WriteFile(In + "/big.txt", std::string(100, 'x'));
    WriteFile(In + "/small.txt", std::string(9, 'x'));
    WriteFile(In + "/mid.txt", std::string(10, 'x'));
    WriteFile(In + "/empty.dat", "");
    // The name stays the same, so the result lines serve only to show the order of the items.
    WriteMethodList(List, {NewNameMethod("<Name>")});
    // Given in this order through -f, so the gathering order is known.
    const std::string files = "in/mid.txt;in/big.txt;in/empty.dat;in/small.txt";
    auto order = [&](const Lines& extra) {
        Lines args = {"-v", "-e", "list.morv", "-f", files};
        args.insert(args.end(), extra.begin(), extra.end());
        TMorvcResult r = Run(args);
        EXPECT_EQ(r.ExitCode, 0) << r.Out;
        Lines names;
        for (const std::string& l : r.ResultLines()) {
            // The first place where the folder occurs is the old path. Adding its length and 1
            // skips the folder and the slash, and the name runs up to the closing quote, so a line
            // with "<In>/mid.txt" gives mid.txt.
            const size_t start = l.find(In) + In.size() + 1;
            names.push_back(l.substr(start, l.find('"', start) - start));
        }
        return names;
    };
    const Lines gathered = {"mid.txt", "big.txt", "empty.dat", "small.txt"};
    EXPECT_EQ(order({}), (Lines{"big.txt", "empty.dat", "mid.txt", "small.txt"}));  // by file name
    EXPECT_EQ(order({"-od"}), (Lines{"small.txt", "mid.txt", "empty.dat", "big.txt"}));
    EXPECT_EQ(order({"-o", "size"}), (Lines{"empty.dat", "small.txt", "mid.txt", "big.txt"}));
    EXPECT_EQ(order({"-order", "size", "-orderdesc"}), (Lines{"big.txt", "mid.txt", "small.txt", "empty.dat"}));
    // dat comes before txt, and the three txt files keep the order mid, big, small in which they
    // were given. The sort must therefore be stable.
    EXPECT_EQ(order({"-o", "extension"}), (Lines{"empty.dat", "mid.txt", "big.txt", "small.txt"}));
    // Not sortable: the gathering order stays.
    EXPECT_EQ(order({"-o", "newfilename"}), gathered);
    // No column of that name ("Size" is not "size"): the metadata field, empty for all, so
    // equal items keep their order, also descending.
    EXPECT_EQ(order({"-o", "Size"}), gathered);
    // Sorting and then turning the whole list round would reverse these equal items. The
    // descending order has to come from the comparison instead.
    EXPECT_EQ(order({"-o", "Artist", "-od"}), gathered);
}

// ---- Batch modes and destination -----------------------------------------------------------

TEST_F(Morvc, CopyAndMoveWithDestinationFromCommandLineOrFile) {
    Touch(In, {"a.txt", "b.txt"});
    const std::string out = Path("out");

    // -m copy -d: copies under the new names, the sources stay.
    WriteMethodList(List, {NewNameMethod("<Name>_copy")});
    // The mode is accepted in capitals and shown as "Copy" in the output. The test does not create
    // the destination folder, so the run has to make it.
    TMorvcResult copy = Run({"-e", "list.morv", "-p", "in", "-m", "COPY", "-d", out});
    EXPECT_EQ(copy.ExitCode, 0) << copy.Out;
    EXPECT_EQ(Body(copy.Lines()), BatchLog(false, "2 files", "1 - newname", "Copy",
                                           {Res("OK", In + "/a.txt", out + "/a_copy.txt"),
                                            Res("OK", In + "/b.txt", out + "/b_copy.txt")},
                                           2, 0));
    EXPECT_EQ(ListFolder(In), (Lines{"a.txt", "b.txt"}));
    EXPECT_EQ(ListFolder(out), (Lines{"a_copy.txt", "b_copy.txt"}));
    Lines journals = Journals();
    ASSERT_EQ(journals.size(), 1u);
    EXPECT_EQ(ordered_json::parse(ReadFile(journals[0]))["batchmode"], "Copy");

    // The file says move with an output folder: used when the command line names neither.
    const std::string moved = Path("moved");
    // The runs from here on share one method list file that says move. The -v runs come first,
    // because the real move at the end empties the folder they read.
    TMethodListOptions moveOptions;
    moveOptions.BatchMode = "move";
    moveOptions.OutputFolder = moved;
    WriteMethodList(List, {NewNameMethod("<Name>_m")}, moveOptions);
    TMorvcResult v = Run({"-v", "-e", "list.morv", "-f", "in/a.txt"});
    EXPECT_EQ(Body(v.Lines()), BatchLog(true, "1 files", "1 - newname", "Move",
                                        {Res("OK", In + "/a.txt", moved + "/a_m.txt")}, 1, 0));
    // -d wins over the file's folder; '/' in a relative value is kept (below each item's folder).
    TMorvcResult d = Run({"-v", "-e", "list.morv", "-f", "in/a.txt", "-d", "sub/dir"});
    // A relative destination is resolved against the folder of the item, not the working folder,
    // so sub/dir becomes in/sub/dir.
    EXPECT_EQ(d.ResultLines(), Lines{Res("OK", In + "/a.txt", In + "/sub/dir/a_m.txt")}) << d.Out;
    // -m rename wins over the file's move.
    TMorvcResult rename = Run({"-v", "-e", "list.morv", "-f", "in/a.txt", "-m", "rename"});
    // With rename the output folder of the file is not used either: the target stays in the item's
    // own folder.
    EXPECT_EQ(Body(rename.Lines()), BatchLog(true, "1 files", "1 - newname", "Rename",
                                             {Res("OK", In + "/a.txt", In + "/a_m.txt")}, 1, 0));
    // The real move, with the file's mode and folder.
    TMorvcResult real = Run({"-e", "list.morv", "-p", "in"});
    EXPECT_EQ(real.ExitCode, 0) << real.Out;
    EXPECT_TRUE(ListFolder(In).empty());
    EXPECT_EQ(ListFolder(moved), (Lines{"a_m.txt", "b_m.txt"}));
    journals = Journals();
    // One journal from the copy and one from this move, none from the test runs between them.
    // Index 1 below counts on the later batch coming second.
    ASSERT_EQ(journals.size(), 2u);
    const ordered_json j = ordered_json::parse(ReadFile(journals[1]));
    EXPECT_EQ(j["batchmode"], "Move");
    EXPECT_EQ(j["files"][0]["newfilename"], moved + "/a_m.txt");
}

TEST_F(Morvc, CopyNeverReplacesAnExistingFile) {
    // Different contents let the last check tell whether the existing file was overwritten.
    WriteFile(In + "/a.txt", "new");
    WriteFile(Path("out/a.txt"), "keep me");
    WriteMethodList(List, {NewNameMethod("<Name>")});
    TMorvcResult r = Run({"-e", "list.morv", "-p", "in", "-m", "copy", "-d", "../out"});
    EXPECT_EQ(r.ExitCode, 3) << r.Out;
    // "../out" starts from the item's folder in, and the result shows the path already resolved,
    // without the "..".
    EXPECT_EQ(r.ResultLines(), Lines{Res("File already exists", In + "/a.txt", Path("out/a.txt"))});
    EXPECT_EQ(ReadFile(Path("out/a.txt")), "keep me");
}

TEST_F(Morvc, RelativePathsBecomeAbsolute) {
    Touch(In, {"a.txt"});
    WriteMethodList(List, {NewNameMethod("b")});
    // The second argument makes in the working folder, so "../list.morv" is the list beside it and
    // "." is in itself.
    TMorvcResult r = Run({"-e", "../list.morv", "-p", "."}, In);
    EXPECT_EQ(r.ExitCode, 0) << r.Out;
    EXPECT_EQ(r.ResultLines(), Lines{Res("OK", In + "/a.txt", In + "/b.txt")});
    const Lines journals = Journals();
    ASSERT_EQ(journals.size(), 1u);
    // The journal holds the absolute path too, so an undo does not depend on the folder the
    // program was started from.
    EXPECT_EQ(ordered_json::parse(ReadFile(journals[0]))["files"][0]["oldfilename"], In + "/a.txt");
}

TEST_F(Morvc, ExampleOfTheReadme) {
    const std::string photos = std::string(MORV_SOURCE_DIR) + "/examples/photos";
    // This run works on the source tree itself, not on a temporary folder, so -v must stay: a real
    // run would rename the example files. Adding or renaming files in examples/photos changes the
    // expected lines.
    TMorvcResult r = Run({"-v", "-e", std::string(MORV_SOURCE_DIR) + "/examples/rename.morv", "-p", photos});
    EXPECT_EQ(r.ExitCode, 0) << r.Out;
    EXPECT_EQ(Body(r.Lines()), BatchLog(true, "4 files", "2 - newname, newcase", "Rename",
                                        {Res("OK", photos + "/IMG_0001.txt", photos + "/img_0001_001.txt"),
                                         Res("OK", photos + "/IMG_0002.txt", photos + "/img_0002_002.txt"),
                                         Res("OK", photos + "/IMG_0003.txt", photos + "/img_0003_003.txt"),
                                         Res("OK", photos + "/IMG_0010.txt", photos + "/img_0010_004.txt")},
                                        4, 0));
}

}  // namespace
