#pragma once
// One console run: the options read from the command line, their checks, the log file,
// the method list, the gathering, filtering and sorting of the items, and the batch.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ConsoleWriter.h"
#include "Exception.h"
#include "StuffBatchMode.h"
#include "StuffScan.h"

namespace morv {

class TBatchList;
class TBatchMethod;
class TBatchMethodOutputFolder;
class TBatchRunnerConsole;
class TColumn;
class TColumnList;

// A bad command line or a failed option check.
MORV_DECLARE_EXCEPTION(EInvalidInputParam)

// Item-list additions of the console program. Each path becomes an item that reads its
// file data and (unless readMetaData is false) its metadata; a path already in the list raises EAlreadyInListException. A
// relative path is taken from the working folder, and trailing separators are dropped,
// so items, result lines and the undo journal hold absolute paths.
void AddItem(TBatchList& list, const std::string& path, bool isFolder, bool checkKind = true,
             bool readMetaData = true);
void AddFile(TBatchList& list, const std::string& path);
void AddFolder(TBatchList& list, const std::string& path);
// checkKind: refuse a path of the other kind (a folder among files and the reverse).
void AddFiles(TBatchList& list, const std::vector<std::string>& paths, bool checkKind = true,
              bool readMetaData = true);
void AddFolders(TBatchList& list, const std::vector<std::string>& paths, bool checkKind = true,
                bool readMetaData = true);

// Deletes every entry in which the expression (case-sensitive) finds no match anywhere.
// A bad expression raises the engine's exception, also for an empty list.
void FilterByRegex(std::vector<std::string>& list, const std::string& expression);
// The same over gathered paths, keeping each path's file information with it.
void FilterByRegex(TGatheredFiles& gathered, const std::string& expression);

// The lines of an items file: UTF-8 (a byte-order mark skipped) or UTF-16 with its
// byte-order mark; lines end in LF or CR LF. Empty lines name no item and are left out.
// Raises EFileOpenError when the file cannot be read.
std::vector<std::string> ReadItemsFile(const std::string& path);

class TConsoleController {
public:
    bool Verify = false;           // -v: test run
    std::string MethodListFile;    // -e
    bool Folders = false;          // -t folders
    std::string FolderPath;        // -p
    std::string ItemsFile;         // -i
    std::string LogFile;           // -l
    TBatchMode BatchMode = TBatchMode::bmRename;  // -m
    std::string Destination;       // -d
    std::unique_ptr<TBatchRunnerConsole> Runner;
    int LogStream = -1;            // the open log file; -1 when none
    std::string FilesList;         // -f: paths separated by ';'
    bool Subfolders = false;       // -s
    std::string Mask;              // -msk: masks separated by ';' (lower case)
    std::string Regex;             // -r
    std::string OrderColumn;       // -o
    bool OrderDescending = false;  // -od
    std::string BatchModeText;     // the -m word; empty when -m was not given
    // Whether AddToBatch reads the items' metadata; Execute sets it to what the run needs.
    bool ReadMetaData = true;
    // The process ends with the controller: the items are left to the end of the process
    // rather than freed one by one.
    bool LeaveItemsToProcessEnd = false;

    // Loads config.json (raises when it cannot be used) and makes the runner with its
    // item list and output-folder method.
    TConsoleController();
    ~TConsoleController();
    TConsoleController(const TConsoleController&) = delete;
    TConsoleController& operator=(const TConsoleController&) = delete;

    // One run. Its exceptions end up as a line and an exit code: a bad option 2, any
    // other failure 1; a batch with a failed item sets 3.
    void Execute();
    void Validate();
    void CollectItems(std::vector<std::string>& paths);
    // The same, keeping the file information a folder scan asked for.
    void CollectItems(TGatheredFiles& gathered);
    void AddToBatch(const std::vector<std::string>& paths);
    void AddToBatch(TGatheredFiles&& gathered);
    TColumn& FindSortColumn();
    // Whether the run of the loaded methods, rule, mode and sort column needs the items'
    // metadata; when not, the items skip reading it and the names stay the same.
    bool RunNeedsMetaData();
    // Standard output, and the log file when one is open (UTF-8, CR LF).
    void WriteLogLine(const std::string& line);
    // The log file only (nothing when none is open).
    void WriteLogFileLine(const std::string& line);

    TBatchList& Items() { return *items_; }

private:
    void OpenLogFile();

    std::unique_ptr<TBatchList> items_;
    std::unique_ptr<TBatchMethodOutputFolder> outputFolderMethod_;
    // The methods of the run live until the controller ends.
    std::vector<std::unique_ptr<TBatchMethod>> methods_;
    std::unique_ptr<TColumnList> columns_;
    std::unique_ptr<TColumn> fieldColumn_;
    TConsoleWriter writer_;
};

}  // namespace morv
