#include "ConsoleController.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "BatchList.h"
#include "BatchMethod.h"
#include "BatchMethodPersist.h"
#include "BatchMethod_OutputFolder.h"
#include "BatchRunnerConsole.h"
#include "CustomApplication.h"
#include "ItemSort.h"
#include "ItemStatus.h"
#include "JsonUtil.h"
#include "MetadataPrefetch.h"
#include "NameCollisionRule.h"
#include "PlatformUtils.h"
#include "RegexSearch.h"
#include "RenInfo.h"
#include "StuffScan.h"
#include "TextEncoding.h"
#include "Utf8.h"
#include "column.h"
#include "uConfig.h"

namespace morv {

namespace {

// The working folder, read once.
const std::string& WorkingFolder() {
    static const std::string folder = [] {
        std::string buf(4096, '\0');
        while (!getcwd(buf.data(), buf.size())) {
            if (errno != ERANGE) return std::string();
            buf.resize(buf.size() * 2);
        }
        buf.resize(std::strlen(buf.c_str()));
        return buf;
    }();
    return folder;
}

// Absolute form of a path: taken from the working folder when relative, "." parts and
// doubled or trailing separators removed. ".." parts stay, because a link before them
// decides where they lead.
std::string AbsoluteItemPath(const std::string& path) {
    std::string full = (!path.empty() && path[0] == '/') ? path : WorkingFolder() + "/" + path;
    std::string out;
    out.reserve(full.size());
    size_t i = 0;
    while (i < full.size()) {
        while (i < full.size() && full[i] == '/') ++i;
        size_t j = full.find('/', i);
        if (j == std::string::npos) j = full.size();
        std::string_view part(full.data() + i, j - i);
        if (!part.empty() && part != ".") {
            out += '/';
            out.append(part);
        }
        i = j;
    }
    return out.empty() ? std::string("/") : out;
}

// A scanned folder as its items' paths name it (absolute, without trailing separator).
std::string ItemFolderKey(const std::string& folder) {
    const std::string inside = AbsoluteItemPath(folder + "/x");
    const size_t slash = inside.rfind('/');
    return slash == 0 ? std::string("/") : inside.substr(0, slash);
}

// Pieces of a text between the delimiters, each taken as it stands.
std::vector<std::string> SplitText(const std::string& text, char delimiter) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t pos = text.find(delimiter, start);
        parts.push_back(text.substr(start, pos == std::string::npos ? std::string::npos : pos - start));
        if (pos == std::string::npos) break;
        start = pos + 1;
    }
    return parts;
}

// A regular file (or anything but a folder) exists there; links are followed.
bool FileThere(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool FolderThere(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Which byte of each pair is zero in all pairs (0 or 1; -1 when neither): UTF-16 text
// without a byte-order mark, little-endian when the second bytes are zero.
int ZeroByteOfEveryPair(const std::string& bytes) {
    if (bytes.size() < 2 || bytes.size() % 2 != 0) return -1;
    for (int which = 0; which < 2; ++which) {
        bool all = true, other = false;
        for (size_t i = 0; i + 1 < bytes.size() && all; i += 2) {
            all = bytes[i + which] == 0;
            other = other || bytes[i + 1 - which] != 0;
        }
        if (all && other) return which;
    }
    return -1;
}

}  // namespace

// ---- Item-list additions -------------------------------------------------------------

namespace {

// The path is absolute, without "." parts and doubled or trailing separators: its own
// absolute form.
bool IsAbsoluteItemPath(std::string_view path) {
    if (path.empty() || path[0] != '/') return false;
    if (path.size() == 1) return true;
    size_t i = 0;
    while (i < path.size()) {
        size_t j = path.find('/', i + 1);
        if (j == std::string_view::npos) j = path.size();
        const std::string_view part = path.substr(i + 1, j - i - 1);
        if (part.empty() || part == ".") return false;
        i = j;
    }
    return true;
}

// The absolute path of an item of the kind asked for: a folder is renamed as a folder and a
// file as a file, or the journal could not undo it. Raises EInvalidInputParam otherwise.
// Paths that a folder scan found are of their kind already and are not looked at again.
// A path that is absolute already is taken over as it is.
std::string ItemPathOfKind(std::string&& path, bool isFolder, bool checkKind) {
    std::string full = IsAbsoluteItemPath(path) ? std::move(path) : AbsoluteItemPath(path);
    struct stat st;
    if (checkKind && PathIsValidUtf8(full) && !PathHasControlChar(full) && ::lstat(full.c_str(), &st) == 0 &&
        S_ISDIR(st.st_mode) != isFolder)
        throw EInvalidInputParam((isFolder ? "Not a folder: " : "Is a folder: ") + PathForDisplay(full) +
                                 " (folders are renamed with -t folders, files without it)");
    return full;
}

}  // namespace

void AddItem(TBatchList& list, const std::string& path, bool isFolder, bool checkKind, bool readMetaData) {
    auto item = std::make_unique<TRenInfo>(ItemPathOfKind(std::string(path), isFolder, checkKind), !isFolder);
    item->ReadFileSystemInfo();
    if (readMetaData) item->ReadMetaData();
    list.Add(item.get());
    item.release();
}

void AddFile(TBatchList& list, const std::string& path) { AddItem(list, path, false); }
void AddFolder(TBatchList& list, const std::string& path) { AddItem(list, path, true); }

namespace {

// The file items of the paths, in their order. All files join the list before any reads
// its metadata, so that the files only the outside tool reads are read by one run of it
// for the whole list; the metadata of all is then read on the worker pool. The file-system
// data of each is read as it joins, while it is at hand. Infos, when given, holds the file
// information of each path, asked already by the scan.
void AddFileItems(TBatchList& list, std::vector<std::string>&& paths, const std::vector<TPlatformFileInfo>* infos,
                  bool checkKind, bool readMetaData) {
    const TRenInfoList& items = list.Items();
    const size_t first = items.size();
    size_t read = first;  // the items before it have their file-system data
    auto readNew = [&] {
        for (; read < items.size(); ++read) {
            const size_t at = read - first;
            items[read]->ReadFileSystemInfo(infos && at < infos->size() ? &(*infos)[at] : nullptr,
                                            read > first ? items[read - 1] : nullptr);
        }
    };
    try {
        list.Reserve(paths.size());
        // Each group lookup misses the cache unless asked for some items ahead.
        constexpr size_t kAhead = 32;
        for (size_t i = 0; i < std::min(kAhead, paths.size()); ++i) list.PrefetchGroup(paths[i]);
        for (size_t i = 0; i < paths.size(); ++i) {
            if (i + kAhead < paths.size()) list.PrefetchGroup(paths[i + kAhead]);
            auto item = std::make_unique<TRenInfo>(ItemPathOfKind(std::move(paths[i]), false, checkKind), true);
            item->ExifToolBatch = &list.Items();
            list.Add(item.get());
            item.release();
            readNew();
        }
    } catch (...) {
        readNew();
        if (readMetaData) ReadItemsMetaData(items, first, items.size());
        throw;
    }
    if (readMetaData) ReadItemsMetaData(items, first, items.size());
}

}  // namespace

void AddFiles(TBatchList& list, const std::vector<std::string>& paths, bool checkKind, bool readMetaData) {
    AddFileItems(list, std::vector<std::string>(paths), nullptr, checkKind, readMetaData);
}

void AddFolders(TBatchList& list, const std::vector<std::string>& paths, bool checkKind, bool readMetaData) {
    for (const std::string& p : paths) AddItem(list, p, true, checkKind, readMetaData);
}

namespace {

// Keeps the entries in which the expression finds a match; calls kept(from, to) for each
// entry that stays, in order.
template <class Kept>
void FilterEntries(std::vector<std::string>& list, const std::string& expression, Kept kept) {
    std::vector<TRegexGroup> groups;
    RegexSearch(expression, std::string_view(), false, groups);  // compiles, or raises
    size_t to = 0;
    for (size_t from = 0; from < list.size(); ++from) {
        if (!RegexSearch(expression, list[from], false, groups)) continue;
        if (to != from) list[to] = std::move(list[from]);
        kept(from, to);
        ++to;
    }
    list.resize(to);
}

}  // namespace

void FilterByRegex(std::vector<std::string>& list, const std::string& expression) {
    FilterEntries(list, expression, [](size_t, size_t) {});
}

void FilterByRegex(TGatheredFiles& gathered, const std::string& expression) {
    std::vector<TPlatformFileInfo>& infos = gathered.Infos;
    const bool withInfos = infos.size() == gathered.Paths.size();
    FilterEntries(gathered.Paths, expression, [&](size_t from, size_t to) {
        if (withInfos) infos[to] = infos[from];
    });
    infos.resize(withInfos ? gathered.Paths.size() : 0);
}

std::vector<std::string> ReadItemsFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw EFileOpenError("Unable to open file \"" + path + "\"");
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw EFileOpenError("Unable to open file \"" + path + "\"");

    bool hadMark = false;
    std::string text = DecodeByByteOrderMark(bytes, hadMark);
    if (!hadMark) {
        if (const int zero = ZeroByteOfEveryPair(bytes); zero >= 0)
            text = zero == 1 ? Utf16LEToUtf8(bytes) : Utf16BEToUtf8(bytes);  // UTF-16 without a mark
    }

    // LF or CR LF; empty lines name nothing.
    std::vector<std::string> lines = SplitTextLines(text, TLineBreaks::lbLfDropCr);
    lines.erase(std::remove(lines.begin(), lines.end(), std::string()), lines.end());
    return lines;
}

// ---- TConsoleController ----------------------------------------------------------------

TConsoleController::TConsoleController() {
    Config().Load();
    LoadStatusTexts();
    items_ = std::make_unique<TBatchList>();
    outputFolderMethod_ = std::make_unique<TBatchMethodOutputFolder>();
    Runner = std::make_unique<TBatchRunnerConsole>();
    Runner->OnLog = [this](const std::string& line) { WriteLogLine(line); };
    Runner->Items = items_.get();
    Runner->OutputFolderMethod = outputFolderMethod_.get();
}

TConsoleController::~TConsoleController() {
    writer_.Flush();
    writer_.SetLogFile(-1, std::string());
    if (LogStream >= 0) close(LogStream);
    LogStream = -1;
    if (items_ && LeaveItemsToProcessEnd) {
        // A volatile static the compiler keeps: the list stays reachable, no leak for a checker.
        static TBatchList* volatile leftToProcessEnd = nullptr;
        leftToProcessEnd = items_.release();
    }
    if (items_) items_->Clear();
}

void TConsoleController::OpenLogFile() {
    const bool existed = access(LogFile.c_str(), F_OK) == 0;
    int fd = open(LogFile.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (existed) throw EFileOpenError("Unable to open file \"" + LogFile + "\"");
        throw EFileCreateError("Unable to create file \"" + LogFile + "\"");
    }
    LogStream = fd;
    writer_.SetLogFile(fd, LogFile);
}

void TConsoleController::WriteLogLine(const std::string& line) {
    writer_.Line(line);
}

void TConsoleController::WriteLogFileLine(const std::string& line) {
    writer_.LogLine(line);
}

void TConsoleController::Validate() {
    if (MethodListFile.empty()) throw EInvalidInputParam("No method list file");
    if (!FileThere(MethodListFile)) throw EInvalidInputParam("Method list file not found: " + MethodListFile);
    if (!ItemsFile.empty() && !FileThere(ItemsFile)) throw EInvalidInputParam("Items file not found: " + ItemsFile);
    if (!FolderPath.empty() && !FolderThere(FolderPath))
        throw EInvalidInputParam("Folder path not found: " + FolderPath);
    if (ItemsFile.empty() && FolderPath.empty() && FilesList.empty())
        throw EInvalidInputParam("No items file, folder path, or files list supplied");
    if (BatchMode != TBatchMode::bmRename && Destination.empty())
        throw EInvalidInputParam("Destination folder needed when using the copy or move batch mode");
}

void TConsoleController::CollectItems(std::vector<std::string>& paths) {
    TGatheredFiles gathered;
    CollectItems(gathered);
    paths.insert(paths.end(), std::make_move_iterator(gathered.Paths.begin()),
                 std::make_move_iterator(gathered.Paths.end()));
}

void TConsoleController::CollectItems(TGatheredFiles& gathered) {
    std::vector<std::string>& paths = gathered.Paths;
    std::vector<std::string> masks = Mask.empty() ? std::vector<std::string>{"*.*"} : SplitText(Mask, ';');
    if (!ItemsFile.empty()) {
        std::vector<std::string> lines = ReadItemsFile(ItemsFile);
        paths.insert(paths.end(), lines.begin(), lines.end());
    } else if (!FilesList.empty()) {
        // An empty piece (";;" or a last ';') names no item.
        for (std::string& piece : SplitText(FilesList, ';'))
            if (!piece.empty()) paths.push_back(std::move(piece));
    } else {
        // What the scan skipped goes to standard error and into the log file.
        TScanProblems problems;
        if (Folders)
            ListSubFolders(FolderPath, paths, Subfolders, &problems);
        else {
            GatherFilesInFolder(FolderPath, Subfolders, gathered, masks, &problems);
            // The scan keys its folders as it was given them; the items' paths are absolute.
            for (const auto& [counted, count] : gathered.Counts) {
                std::string key = ItemFolderKey(counted);
                if (key != counted) ItemCountCache().insert_or_assign(std::move(key), count);
            }
            for (TFolderListing& listing : gathered.Listings) listing.Folder = ItemFolderKey(listing.Folder);
        }
        for (const std::string& problem : problems) {
            std::fprintf(stderr, "%s\n", problem.c_str());
            WriteLogFileLine(problem);
        }
    }
    if (gathered.Infos.size() != paths.size()) gathered.Infos.clear();
    if (!Regex.empty()) FilterByRegex(gathered, Regex);
}

void TConsoleController::AddToBatch(const std::vector<std::string>& paths) {
    TGatheredFiles gathered;
    gathered.Paths = paths;
    AddToBatch(std::move(gathered));
}

void TConsoleController::AddToBatch(TGatheredFiles&& gathered) {
    // Paths the user named are checked for their kind; a folder scan's are of their kind.
    const bool named = !ItemsFile.empty() || !FilesList.empty();
    if (Folders)
        AddFolders(*items_, gathered.Paths, named, ReadMetaData);
    else
        AddFileItems(*items_, std::move(gathered.Paths), gathered.Infos.empty() ? nullptr : &gathered.Infos, named,
                     ReadMetaData);
}

TColumn& TConsoleController::FindSortColumn() {
    if (!columns_) columns_ = std::make_unique<TColumnList>(TColumnList::CreateAllColumns(false));
    if (OrderColumn.empty()) return (*columns_)[0];
    for (int i = 0; i < columns_->Count(); ++i) {
        std::string name = Utf8LowerCase((*columns_)[i].Caption);
        std::erase(name, ' ');
        if (name == OrderColumn) return (*columns_)[i];
    }
    fieldColumn_ = TColumn::CreateWithType(ctMetaData, OrderColumn);
    return *fieldColumn_;
}

bool TConsoleController::RunNeedsMetaData() {
    return Runner->NeedsMetadata() || FindSortColumn().ReadsMetadata();
}

void TConsoleController::Execute() {
    std::unique_ptr<TNameCollisionRule> rule;
    try {
        if (!LogFile.empty()) OpenLogFile();
        Validate();

        const std::string commandDestination = Destination;
        const TBatchMode commandMode = BatchMode;
        bool pairRename = Config().RenamePairRename;
        TBatchMethodPersist::LoadFromFile(MethodListFile, methods_, rule, BatchMode, Destination, pairRename);
        Config().RenamePairRename = pairRename;  // for this run only; never saved
        if (!commandDestination.empty()) Destination = commandDestination;
        if (!BatchModeText.empty()) BatchMode = commandMode;

        Runner->Methods.clear();
        for (const auto& m : methods_) Runner->Methods.push_back(m.get());
        Runner->CollisionRule = rule.get();
        Runner->ItemsAreFiles = !Folders;
        Runner->BatchMode = BatchMode;
        outputFolderMethod_->OutputFolder = Destination;
        ReadMetaData = RunNeedsMetaData();

        {
            TGatheredFiles gathered;
            CollectItems(gathered);
            Runner->FolderListings = std::move(gathered.Listings);
            AddToBatch(std::move(gathered));
        }

        SortItemsByColumn(*items_, FindSortColumn(), OrderDescending);

        writer_.WriteThrough = !Verify;
        Runner->Run(Verify);
        if (Runner->ErrorCount > 0) ExitCode() = 3;
    } catch (const EInvalidInputParam& e) {
        WriteLogLine(e.what());
        ExitCode() = 2;
    } catch (const std::exception& e) {
        WriteLogLine(std::string("Error: ") + e.what());
        ExitCode() = 1;
    }
    writer_.Flush();
    Runner->CollisionRule = nullptr;
}

}  // namespace morv
