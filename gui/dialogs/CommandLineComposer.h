#pragma once
// The command line of the console program built from the command-line dialog's fields,
// quoted for a POSIX shell.
#include <string>

namespace morv {

enum class TCommandItemSource { cisPath, cisList, cisFile };

struct TCommandLineFields {
    std::string MethodListFile;
    bool Folders = false;  // item types: files or folders
    TCommandItemSource Source = TCommandItemSource::cisPath;
    std::string Path;
    bool Subfolders = false;
    std::string Mask;
    std::string RegexMask;
    std::string Items;  // one path per line
    std::string ItemsFile;
    std::string Order;
    bool OrderReverse = false;
    std::string LogFile;
    int BatchMode = 0;  // 0 rename, 1 move, 2 copy
    std::string Destination;
};

// A value as one shell word: as it is when it holds only A-Z a-z 0-9 _ . / : = @ % + , -
// (and is not empty), else in single quotes with each ' written as '\''.
std::string ShellQuote(const std::string& value);
// The switches in the console program's order, each value one shell word; pairs with an
// empty value are left out.
std::string ComposeSwitches(const TCommandLineFields& fields);
// The quoted program path, a blank and the switches.
std::string ComposeCommandLine(const std::string& programPath, const TCommandLineFields& fields);
// The console program beside the running program.
std::string ConsoleProgramPath();
// A shell script running the command: "#!/bin/sh", the command, each line ending in LF.
std::string CommandLineScript(const std::string& command);

}  // namespace morv
