#include "UndoList.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include "JsonUtil.h"
#include "PlatformUtils.h"
#include "StuffDates.h"
#include "StuffPaths.h"
#include "StuffScan.h"
#include "Utf8.h"
#include "uVersion.h"

namespace morv {

// ---- TUndoItem ----

TUndoItem::TUndoItem(const std::string& OldFileName, const std::string& NewFileName)
    : NewFileName(NewFileName), OldFileName(OldFileName) {
    if (OldFileName.empty()) throw Exception("Old filename cannot be blank");
    if (NewFileName.empty()) throw Exception("New filename cannot be blank");
}

// ---- TUndoList ----

TUndoList::~TUndoList() {
    try {
        CloseJournal();
    } catch (...) {
        // Whoever kept the journal open has asked JournalFailed before.
    }
}

TUndoList::TUndoList(const TUndoList& other)
    : UndoType(other.UndoType),
      FileName(other.FileName),
      BatchMode(other.BatchMode),
      DateTimeText(other.DateTimeText),
      Items(other.Items) {}

TUndoList& TUndoList::operator=(const TUndoList& other) {
    if (this == &other) return *this;
    try {
        CloseJournal();
    } catch (...) {
    }
    UndoType = other.UndoType;
    FileName = other.FileName;
    BatchMode = other.BatchMode;
    DateTimeText = other.DateTimeText;
    Items = other.Items;
    return *this;
}

void TUndoList::Add(const std::string& OldFileName, const std::string& NewFileName) {
    Items.emplace_back(OldFileName, NewFileName);
}

const TUndoItem& TUndoList::GetItem(int32_t Index) const {
    if (Index < 0 || Index >= Count())
        throw Exception("List index out of bounds (" + std::to_string(Index) + ")");
    return Items[static_cast<size_t>(Index)];
}

void TUndoList::Delete(int32_t Index) {
    if (Index < 0 || Index >= Count())
        throw Exception("List index out of bounds (" + std::to_string(Index) + ")");
    Items.erase(Items.begin() + Index);
}

void TUndoList::Clear() {
    FileName.clear();
    DateTimeText.clear();
    Items.clear();
}

std::string TUndoList::UndoTypeToStr(TUndoType Value) {
    switch (Value) {
        case TUndoType::utFiles: return "files";
        case TUndoType::utFolders: return "folders";
    }
    throw Exception("Unknown undotype");
}

TUndoType TUndoList::StrToUndoType(const std::string& Text) {
    if (Text == "files") return TUndoType::utFiles;
    if (Text == "folders") return TUndoType::utFolders;
    throw Exception("Unkown undotype: " + Text);
}

namespace {

// One pair as the journal holds it, without the separator after it.
void AppendJournalPair(std::string& out, const TUndoItem& item) {
    out += "    {\n      \"oldfilename\": ";
    AppendJSONString(out, item.OldFileName);
    out += ",\n      \"newfilename\": ";
    AppendJSONString(out, item.NewFileName);
    out += "\n    }";
}

constexpr std::string_view kEmptyFilesTail = "[]\n}";
constexpr std::string_view kFilesTail = "\n  ]\n}";

}  // namespace

std::string TUndoList::FormatJournal(const std::string& dateTimeText) const {
    // Written directly in the formatter's layout (indent 2), as journals can hold many pairs.
    std::string out;
    size_t size = 256;
    for (const auto& item : Items) size += item.OldFileName.size() + item.NewFileName.size() + 64;
    out.reserve(size);
    auto key = [&](const char* name, const std::string& value, bool last = false) {
        out += "  \"";
        out += name;
        out += "\": ";
        AppendJSONString(out, value);
        if (!last) out += ",\n";
    };
    out += "{\n";
    key("type", "undo");
    key("datetime", dateTimeText);
    key("program", kProgramName);
    out += "  \"version\": " + std::to_string(kProgramVersion) + ",\n";
    key("undotype", UndoTypeToStr(UndoType));
    key("batchmode", BatchModeToStr(BatchMode));
    if (Items.empty()) {
        out += "  \"files\": []\n}";
        return out;
    }
    out += "  \"files\": [\n";
    for (size_t i = 0; i < Items.size(); ++i) {
        AppendJournalPair(out, Items[i]);
        out += i + 1 < Items.size() ? ",\n" : "\n";
    }
    out += "  ]\n}";
    return out;
}

namespace {

// Writes all of the data at the offset; errno on failure.
bool WriteAt(int fd, std::string_view data, size_t offset) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::pwrite(fd, data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Writes a new file, created exclusively (never through a link, never over another file),
// and leaves it open: the descriptor, or -1 when the name is taken. Raises EFileCreateError
// for other failures, removing what was written.
int WriteNewFileOpen(const std::string& path, const std::string& data, mode_t mode, int access = O_WRONLY) {
    const int fd = ::open(path.c_str(), access | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) {
        if (errno == EEXIST) return -1;
        throw EFileCreateError("Unable to create file \"" + path + "\": " + std::strerror(errno));
    }
    if (!WriteAt(fd, data, 0)) {
        const int err = errno;
        ::close(fd);
        ::unlink(path.c_str());
        throw EFileCreateError("Unable to write file \"" + path + "\": " + std::strerror(err));
    }
    return fd;
}

// The same, closed afterwards: false when the name is taken.
bool WriteNewFile(const std::string& path, const std::string& data, mode_t mode) {
    const int fd = WriteNewFileOpen(path, data, mode);
    if (fd < 0) return false;
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(path.c_str());
        throw EFileCreateError("Unable to write file \"" + path + "\": " + std::strerror(err));
    }
    return true;
}

}  // namespace

namespace {

// Writes the text into a new file beside the file (with the file's access rights when it
// is there) and returns its name. Raises EFileCreateError, leaving nothing behind.
std::string WriteBeside(const std::string& path, const std::string& text) {
    struct stat old;
    const mode_t mode = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode) ? (old.st_mode & 0777) : 0666;
    static unsigned counter = 0;
    std::string temp;
    for (int attempt = 0;; ++attempt) {
        temp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        if (WriteNewFile(temp, text, mode)) return temp;
        if (attempt >= 100) throw EFileCreateError("Unable to create file \"" + temp + "\": " + std::strerror(EEXIST));
    }
}

// Writes the text beside the file and then puts it in the file's place, so that a write
// that fails half-way, or a process killed meanwhile, leaves the file as it was. A file
// that is replaced keeps its access rights.
void ReplaceFileWith(const std::string& path, const std::string& text) {
    const std::string temp = WriteBeside(path, text);
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        throw EFileCreateError("Unable to create file \"" + path + "\": " + std::strerror(err));
    }
}

}  // namespace

void TUndoList::SaveToFile(const std::string& FileName) {
    ReplaceFileWith(FileName, FormatJournal(DateTimeText.empty() ? FormatLogDateTime(NowLocal()) : DateTimeText));
    this->FileName = FileName;
}

void TUndoList::CheckCanSave(const std::string& FileName) const {
    const std::string temp = WriteBeside(FileName, FormatJournal(FormatLogDateTime(NowLocal())));
    ::unlink(temp.c_str());
}

bool TUndoList::SaveToNewFile(const std::string& FileName, bool Private) {
    if (!WriteNewFile(FileName, FormatJournal(FormatLogDateTime(NowLocal())), Private ? 0600 : 0666)) return false;
    this->FileName = FileName;
    return true;
}

// While a journal is open, its file is the finished form with blanks between the last pair
// and the closing brackets, which stay at the end of the file: "files": [ pairs blanks ] }.
// Pairs go into the blanks, each write within one page of the file, which the system
// writes whole even when the process is killed; more blanks, and the finished form at the
// end, come through a new file put in the journal's place. So the file is a whole journal
// at every moment.
namespace {

constexpr size_t kJournalPage = 4096;
constexpr size_t kJournalBlanks = 256 * 1024;
constexpr int64_t kJournalWriteIntervalUs = 500;

int64_t NowMicros() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

}  // namespace

void TUndoList::RewriteOpenJournal(size_t blanks, size_t pendingFrom) {
    // What the file holds up to its last pair, then the pairs not written yet (those from
    // pendingFrom on).
    std::string text(journal_.pairsEnd, '\0');
    size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::pread(journal_.fd, text.data() + got, text.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw EFileOpenError("Unable to read file \"" + FileName + "\": " + std::strerror(n < 0 ? errno : EIO));
        got += static_cast<size_t>(n);
    }
    text.append(journal_.pending, pendingFrom, std::string::npos);
    const size_t pairsEnd = text.size();
    text.append(blanks, ' ');
    text += kFilesTail;
    ReplaceFileWith(FileName, text);
    const int fd = ::open(FileName.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) throw EFileOpenError("Unable to open file \"" + FileName + "\": " + std::strerror(errno));
    ::close(journal_.fd);
    journal_.fd = fd;
    journal_.pairsEnd = pairsEnd;
    journal_.blanksEnd = pairsEnd + blanks;
    journal_.pending.clear();
    journal_.pendingEnds.clear();
}

bool TUndoList::OpenJournal(const std::string& FileName, bool Private, size_t ExpectedBytes) {
    CloseJournal();
    journal_ = TJournalFile();
    std::string text = FormatJournal(FormatLogDateTime(NowLocal()));
    text.resize(text.size() - (Items.empty() ? kEmptyFilesTail.size() - 1 : kFilesTail.size()));  // keeps "["
    const size_t pairsEnd = text.size();
    // Room for the pairs to come, and for the blanks a pair that starts a new page leaves.
    const size_t blanks = std::max(kJournalBlanks, ExpectedBytes + ExpectedBytes / 8);
    text.append(blanks, ' ');
    text += kFilesTail;
    const int fd = WriteNewFileOpen(FileName, text, Private ? 0600 : 0666, O_RDWR);
    if (fd < 0) return false;
    journal_.fd = fd;
    journal_.pairsEnd = pairsEnd;
    journal_.blanksEnd = pairsEnd + blanks;
    this->FileName = FileName;
    return true;
}

void TUndoList::Append(const std::string& OldFileName, const std::string& NewFileName) {
    const bool first = Items.empty();
    Add(OldFileName, NewFileName);
    if (journal_.fd < 0) return;
    journal_.pending += first ? "\n" : ",\n";
    AppendJournalPair(journal_.pending, Items.back());
    journal_.pendingEnds.push_back(journal_.pending.size());
    // One write per pair costs as much as a rename; pairs that come fast share one.
    if (NowMicros() - journal_.lastWriteUs >= kJournalWriteIntervalUs) WritePending();
}

void TUndoList::WritePending() {
    if (journal_.fd < 0 || journal_.pending.empty()) return;
    try {
        size_t from = 0, pair = 0;
        while (pair < journal_.pendingEnds.size()) {
            size_t at = journal_.pairsEnd;
            const size_t pageEnd = (at / kJournalPage + 1) * kJournalPage;
            // The pairs that fit into the rest of this page; a pair that does not starts the
            // next page (the blanks before it stay).
            size_t last = pair;
            while (last < journal_.pendingEnds.size() && at + (journal_.pendingEnds[last] - from) <= pageEnd) ++last;
            if (last == pair) {
                const size_t length = journal_.pendingEnds[pair] - from;
                if (length > kJournalPage || pageEnd + length > journal_.blanksEnd) {
                    // A pair longer than a page, or no blanks left: a new file holds them all.
                    RewriteOpenJournal(std::max(kJournalBlanks, journal_.pairsEnd), from);
                    break;
                }
                journal_.pairsEnd = at = pageEnd;
                continue;
            }
            if (at + (journal_.pendingEnds[last - 1] - from) > journal_.blanksEnd) {
                RewriteOpenJournal(std::max(kJournalBlanks, journal_.pairsEnd), from);
                break;
            }
            const size_t to = journal_.pendingEnds[last - 1];
            if (!WriteAt(journal_.fd, std::string_view(journal_.pending).substr(from, to - from), at))
                throw EFileCreateError("Unable to write file \"" + FileName + "\": " + std::strerror(errno));
            journal_.pairsEnd = at + (to - from);
            from = to;
            pair = last;
        }
    } catch (const std::exception&) {
        journal_.failed = true;
        ::close(journal_.fd);
        journal_.fd = -1;
        journal_.pending.clear();
        journal_.pendingEnds.clear();
        throw;
    }
    journal_.pending.clear();
    journal_.pendingEnds.clear();
    journal_.lastWriteUs = NowMicros();
}

void TUndoList::CloseJournal() {
    if (journal_.fd < 0) return;
    WritePending();
    ::close(journal_.fd);
    journal_.fd = -1;
    // The finished form; should that fail, the open form stays, which is a whole journal too.
    try {
        ReplaceFileWith(FileName, FormatJournal(FormatLogDateTime(NowLocal())));
    } catch (const std::exception&) {
    }
}

void TUndoList::LoadFromFile(const std::string& FileName) {
    Clear();
    const TJSON obj = LoadJSONFile(FileName);
    UndoType = StrToUndoType(JSONGetStr(obj, "undotype", ""));
    DateTimeText = JSONGetStr(obj, "datetime", "");
    BatchMode = StrToBatchMode(JSONGetStr(obj, "batchmode", "Rename"));
    if (const TJSON* files = JSONFind(obj, "files")) {
        if (!files->is_array()) throw EJSONInvalidCast("Invalid type cast");
        Items.reserve(files->size());
        for (const auto& element : *files) {
            if (!element.is_object()) throw EJSONInvalidCast("Invalid type cast");
            Add(JSONGetStr(element, "oldfilename", ""), JSONGetStr(element, "newfilename", ""));
        }
    }
    this->FileName = FileName;
}

TDateTime TUndoList::ReadDateTime(const std::string& FileName) {
    const TJSON obj = LoadJSONFile(FileName);
    return ParseLogDateTime(JSONGetStr(obj, "datetime", ""));
}

// ---- Revert ----

namespace {

bool EntryExists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Reverts one pair; empty text on success, else the reason. Only what the batch made is
// undone: a copy that changed since stays, and so does an entry at the new path that is
// not the one the batch renamed (another kind of entry, or one made after the journal).
std::string RevertPair(const TUndoList& list, const TUndoItem& pair, TPlatformUtils::TCreatedAfterTest* madeLater) {
    const std::string& current = pair.NewFileName;
    const std::string& previous = pair.OldFileName;
    struct stat st;
    if (::lstat(current.c_str(), &st) != 0)
        return "Cannot revert \"" + current + "\": it is no longer there";
    if (list.BatchMode == TBatchMode::bmCopy) {
        if (!EntryExists(previous))
            return "Cannot revert \"" + current + "\": the original \"" + previous +
                   "\" is gone, so the copy is kept";
        // The revert itself compares the copy with the original; why it refused is asked
        // only then, so a large copy is read once.
        errno = 0;
        if (RevertBatchOperation(list.BatchMode, current, previous)) return std::string();
        const int err = errno;
        if (!IsUnchangedCopy(current, previous))
            return "Cannot revert \"" + current + "\": it is no longer the same as the original \"" + previous +
                   "\", so the copy is kept";
        return "Cannot revert \"" + current + "\"" + (err ? std::string(": ") + std::strerror(err) : std::string());
    }
    const bool folders = list.UndoType == TUndoType::utFolders;
    if (S_ISDIR(st.st_mode) != folders)
        return "Cannot revert \"" + current + "\": it is a " + (folders ? "file" : "folder") + " now, not the " +
               (folders ? "folder" : "file") + " the batch renamed";
    if (madeLater && (*madeLater)(current))
        return "Cannot revert \"" + current + "\": it was created after the batch, so it is not the " +
               (folders ? "folder" : "file") + " the batch renamed";
    // The move back never replaces anything: an old name taken by another entry makes it
    // fail, and why is asked only then.
    errno = 0;
    if (RevertBatchOperation(list.BatchMode, current, previous)) return std::string();
    const int err = errno;
    if (err == EEXIST || (EntryExists(previous) && !TPlatformUtils::IsOwnEntry(current, previous)))
        return "Cannot revert \"" + current + "\" to \"" + previous + "\": that name is taken by another file";
    return "Cannot revert \"" + current + "\" to \"" + previous + "\"" +
           (err ? std::string(": ") + std::strerror(err) : std::string());
}

}  // namespace

TUndoRevertResult RevertUndoList(TUndoList& List, const std::vector<int32_t>& Chosen) {
    TUndoRevertResult result;
    std::vector<int32_t> order;
    for (int32_t i : Chosen)
        if (i >= 0 && i < List.Count()) order.push_back(i);
    std::sort(order.begin(), order.end());
    order.erase(std::unique(order.begin(), order.end()), order.end());
    // The journal must be writable before anything changes; its file time tells which
    // entries were made after the batch, so it is kept over the rewrite.
    struct stat journal {};
    const bool hasJournal = !List.FileName.empty();
    if (hasJournal) {
        List.CheckCanSave(List.FileName);
        if (::stat(List.FileName.c_str(), &journal) != 0) journal.st_mtim.tv_nsec = UTIME_OMIT;
    }
    std::optional<TPlatformUtils::TCreatedAfterTest> madeLater;
    if (hasJournal) madeLater.emplace(List.FileName);
    // Last first: a batch that renamed b to c and then a to b is undone as b to a, c to b.
    result.Pairs.resize(order.size());
    for (size_t k = order.size(); k-- > 0;) {
        const int32_t index = order[k];
        TUndoPairOutcome& outcome = result.Pairs[k];
        outcome.Index = index;
        outcome.Error = RevertPair(List, List.GetItem(index), madeLater ? &*madeLater : nullptr);
        outcome.Reverted = outcome.Error.empty();
        if (outcome.Reverted) {
            List.Delete(index);
            ++result.Reverted;
        } else {
            ++result.Failed;
        }
    }
    for (const TUndoPairOutcome& outcome : result.Pairs)
        if (!outcome.Reverted) result.Errors.push_back(outcome.Error);
    if (hasJournal) {
        if (List.Count() > 0) {
            try {
                List.SaveToFile(List.FileName);
                const timespec times[2] = {{0, UTIME_OMIT}, journal.st_mtim};
                ::utimensat(AT_FDCWD, List.FileName.c_str(), times, 0);
            } catch (const std::exception& e) {
                result.JournalError = e.what();
            }
        } else {
            result.JournalDeleted = TPlatformUtils::DeleteFile(List.FileName);
            if (!result.JournalDeleted)
                result.JournalError = "Unable to delete file \"" + List.FileName + "\": " + std::strerror(errno);
        }
    }
    return result;
}

TUndoRevertResult RevertUndoList(TUndoList& List) {
    std::vector<int32_t> all(static_cast<size_t>(List.Count()));
    for (int32_t i = 0; i < List.Count(); ++i) all[static_cast<size_t>(i)] = i;
    return RevertUndoList(List, all);
}

// ---- TUndoJobList ----

void TUndoJobList::Refresh(const std::string& UndoFolder) {
    Clear();
    Skipped.clear();
    const TDateTime limit = NowLocal() - 30.0;
    const std::string folder = UndoFolder.empty() ? GetAppFilePath(TAppFileKind::afkUndoFolder) : UndoFolder;
    std::vector<std::string> files;
    FindFilesInFolder(folder, false, files, {"*.json"});
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        TDateTime when = 0;
        try {
            when = TUndoList::ReadDateTime(*it);
        } catch (const std::exception&) {
            // A damaged journal stays where it is; the others are still listed.
            Skipped.push_back(*it);
            continue;
        }
        if (when > limit) {
            Jobs.push_back(TUndoJob{*it, when});
        } else {
            TPlatformUtils::DeleteFile(*it);
        }
    }
}

}  // namespace morv
