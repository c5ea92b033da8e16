/*
 * Turns one command line into one batch run. DoRun makes a single pass: it builds a
 * TConsoleController, brings the arguments into one spelling, copies the switch values into the
 * controller and calls its Execute. A first word that is not a switch, or is the help switch,
 * prints text instead and no batch is run. Failures caught in that pass become a line on standard
 * output and an exit code: 2 for an unusable argument, 1 for the rest.
 */
#include "MorvConsole.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ConsoleController.h"
#include "StuffBatchMode.h"
#include "Utf8.h"
#include "column.h"
#include "uVersion.h"

namespace morv {

namespace {

// Switch names; a word that starts with '/' is a switch only when it names one of them.
bool IsSwitchName(const std::string& lowerName) {
    // A switch works with a slash only if its short and long names are both listed here; after a
    // dash the name is not checked against this list.
    static const char* const kNames[] = {"h", "help", "v", "verify", "e", "execute", "t", "type", "p",
                                         "path", "s", "subs", "i", "items", "f", "files", "msk", "mask",
                                         "r", "regex", "m", "mode", "d", "destination", "o", "order",
                                         "od", "orderdesc", "l", "log"};
    for (const char* n : kNames)
        if (lowerName == n) return true;
    return false;
}

// The arguments after the program path: a switch becomes "-" and its name in lower case;
// values stay as they are.
std::vector<std::string> NormalizedArguments() {
    std::vector<std::string> args;
    for (int i = 1; i <= TCustomApplication::ParamCount(); ++i) {
        std::string arg = TCustomApplication::ParamStr(i);
        if (!arg.empty() && (arg[0] == '-' || arg[0] == '/')) {
            std::string name = AsciiLowerCase(std::string_view(arg).substr(1));
            // A slash may also begin a path, so it marks a switch only before a known name:
            // "/Items" becomes "-items" while "/home/data" stays a value.
            if (arg[0] == '-' || IsSwitchName(name)) {
                arg.assign(1, '-');
                arg += name;
            }
        }
        args.push_back(std::move(arg));
    }
    return args;
}

// One switch line of the help text: the description begins after 33 characters.
std::string HelpLine(const std::string& left, const std::string& description) {
    // The leading blank counts towards the 33: "-h, -help" has 9 characters, 10 with the blank,
    // and gets 23 more. An empty left side gives a continuation line, indented to the same column.
    // A left side that is too long is not cut; the description follows it at once.
    std::string line = " " + left;
    if (line.size() < 33) line.resize(33, ' ');
    return line + description;
}

// The caption of a column as a switch value: lower case, no blanks.
std::string SortName(const std::string& caption) {
    std::string name = Utf8LowerCase(caption);
    std::erase(name, ' ');
    return name;
}

}  // namespace

// With this set, an exception that leaves DoRun ends the application. Otherwise the run loop would
// call DoRun again, as its Terminate would have been skipped.
TMorvConsole::TMorvConsole() { StopOnException = true; }

TMorvConsole::~TMorvConsole() = default;

void TMorvConsole::DoRun() {
    ParseCommandLine();
    // Covers the early returns of the parse too, so the loop makes one pass even when only help
    // was shown.
    Terminate();
}

void TMorvConsole::ParseCommandLine() {
    std::unique_ptr<TConsoleController> controller;
    try {
        // Built before the arguments are looked at, so settings that cannot be loaded are reported
        // even when only help was asked for.
        controller = std::make_unique<TConsoleController>();
        controller->LeaveItemsToProcessEnd = true;
    } catch (const std::exception& e) {
        // Settings that cannot be loaded: nothing is run.
        WriteStdOutLine(std::string("Error: ") + e.what());
        ExitCode() = 1;
        return;
    }
    const std::vector<std::string> args = NormalizedArguments();

    // Searches the whole list, values included. A flag cannot be taken for the value of another
    // switch, since getSwitchValue refuses a value that begins with a dash.
    auto hasFlag = [&](const char* shortName, const char* longName) {
        for (const std::string& a : args)
            if (a == shortName || a == longName) return true;
        return false;
    };
    // Gives the word after the switch, or empty text when the switch is absent. The short name is
    // searched through the whole list before the long one, so "-path a -p b" gives "b"; of two
    // equal names the first counts. A switch at the end, or followed by an empty word or another
    // switch, throws with the given message.
    auto getSwitchValue = [&](const char* shortName, const char* longName, const char* message) -> std::string {
        size_t i = 0;
        while (i < args.size() && args[i] != shortName) ++i;
        if (i == args.size()) {
            i = 0;
            while (i < args.size() && args[i] != longName) ++i;
        }
        if (i == args.size()) return std::string();
        if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1][0] == '-') throw EInvalidInputParam(message);
        return args[i + 1];
    };

    try {
        if (args.empty() || args[0].empty() || args[0][0] != '-') {
            PrintHelp();
            return;
        }
        // Help is recognised in the first place only, and "order" must be in lower case, because
        // values keep their spelling.
        if (args[0] == "-help" || args[0] == "-h") {
            if (args.size() > 1 && args[1] == "order")
                PrintSortColumns();
            else
                PrintHelp();
            return;
        }

        TConsoleController& c = *controller;
        c.Verify = hasFlag("-v", "-verify");
        c.Subfolders = hasFlag("-s", "-subs");
        c.MethodListFile = getSwitchValue("-e", "-execute", "Invalid batch method list file");

        const std::string type = AsciiLowerCase(getSwitchValue("-t", "-type", "Invalid item type"));
        if (!type.empty() && type != "files" && type != "folders")
            throw EInvalidInputParam("Invalid item type: " + type);
        c.Folders = type == "folders";

        c.FolderPath = getSwitchValue("-p", "-path", "Invalid folder path");
        c.ItemsFile = getSwitchValue("-i", "-items", "Invalid items file");
        c.LogFile = getSwitchValue("-l", "-log", "Invalid log file");
        c.FilesList = getSwitchValue("-f", "-files", "Invalid list of files");
        c.Mask = AsciiLowerCase(getSwitchValue("-msk", "-mask", "Invalid file mask"));
        c.Regex = getSwitchValue("-r", "-regex", "Invalid regular expression mask");

        const std::string mode = AsciiLowerCase(getSwitchValue("-m", "-mode", "Invalid batch mode"));
        // Without the switch the controller keeps the mode it already has. The words are checked
        // here so that a wrong one ends with exit code 2.
        if (!mode.empty()) {
            if (mode != "rename" && mode != "copy" && mode != "move")
                throw EInvalidInputParam("Invalid batch mode: " + mode);
            c.BatchMode = StrToBatchMode(mode);
            c.BatchModeText = mode;
        }

        c.Destination = getSwitchValue("-d", "-destination", "Invalid destination folder");
        c.OrderColumn = getSwitchValue("-o", "-order", "Invalid order column");
        c.OrderDescending = hasFlag("-od", "-orderdesc");

        c.Execute();
    } catch (const EInvalidInputParam& e) {
        WriteStdOutLine(e.what());
        ExitCode() = 2;
    } catch (const std::exception& e) {
        WriteStdOutLine(std::string("Error: ") + e.what());
        ExitCode() = 1;
    }
}

void TMorvConsole::PrintHelp() {
    const std::vector<std::string> lines = {
        kProgramName,
        "",
        "Syntax: morvc [options]",
        "",
        "Example: morvc -e batch.morv -p \"c:\\temp\" ",
        "",
        HelpLine("-h, -help", "Display help."),
        HelpLine("-v, -verify", "Verify results. Only test the batch."),
        HelpLine("-e, -execute <methodlist file>", "Execute batch method list file."),
        HelpLine("-t, -type <files|folders>", "Perform batch on files or folders."),
        HelpLine("", "Default: files."),
        HelpLine("-p, -path <folder path>", "Folder to perform batch on. "),
        HelpLine("", "Cannot be used with -i or -f."),
        HelpLine("-s, -subs", "Also add items from sub folders. Only with -p."),
        HelpLine("-i, -items <items file>", "File containing files or folders to execute"),
        HelpLine("", "batch on. Cannot be used with -p or -f."),
        HelpLine("-f, -files <file1;file2...>", "List of files (separated by ;) to perform the "),
        HelpLine("", "batch on. Cannot be used with -i or -p."),
        HelpLine("-o, -order <column>", "Column to sort items by. Default: filename"),
        HelpLine("", "For more info type: morvc help order"),
        HelpLine("-od, -orderdesc", "Order in reverse order"),
        HelpLine("-l, -log <log file>", "File to output batch result to."),
        HelpLine("-m, -mode <rename|copy|move>", "Batch mode. Default: rename."),
        HelpLine("-d, -destination <dest folder>", "Destination folder when using -m copy or "),
        HelpLine("", "-m move."),
        HelpLine("-msk, -mask <mask1;mask2...>", "Only perform batch on files matching this mask"),
        HelpLine("", "Only with -p."),
        HelpLine("-r, -regex", "Only perform batch on files matching this"),
        HelpLine("", "regular expression. Only with -p."),
        "",
        std::string("More information at ") + MORV_WEB_ADDRESS,
    };
    for (const std::string& line : lines) WriteStdOutLine(line);
}

void TMorvConsole::PrintSortColumns() {
    WriteStdOutLine(kProgramName);
    WriteStdOutLine("Sorting columns.");
    WriteStdOutLine("");
    TColumnList columns = TColumnList::CreateAllColumns(false);
    for (int i = 0; i < columns.Count(); ++i)
        if (columns[i].Sortable) WriteStdOutLine(SortName(columns[i].Caption));
    WriteStdOutLine("Or use any metadata field");
}

}  // namespace morv
