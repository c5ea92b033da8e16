#include "UndoList.h"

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

TUndoItem::TUndoItem(const std::string& oldFileName, const std::string& newFileName)
    : NewFileName(newFileName), OldFileName(oldFileName) {
    if (oldFileName.empty()) throw Exception("Old filename cannot be blank");
    if (newFileName.empty()) throw Exception("New filename cannot be blank");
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

void TUndoList::Add(const std::string& oldFileName, const std::string& newFileName) {
    Items.emplace_back(oldFileName, newFileName);
}

const TUndoItem& TUndoList::GetItem(int32_t index) const {
    if (index < 0 || index >= Count())
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    return Items[static_cast<size_t>(index)];
}

void TUndoList::Delete(int32_t index) {
    if (index < 0 || index >= Count())
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    Items.erase(Items.begin() + index);
}

void TUndoList::Clear() {
    FileName.clear();
    DateTimeText.clear();
    Items.clear();
}

std::string TUndoList::UndoTypeToStr(TUndoType value) {
    switch (value) {
        case TUndoType::utFiles: return "files";
        case TUndoType::utFolders: return "folders";
    }
    throw Exception("Unknown undotype");
}

TUndoType TUndoList::StrToUndoType(const std::string& text) {
    if (text == "files") return TUndoType::utFiles;
    if (text == "folders") return TUndoType::utFolders;
    throw Exception("Unkown undotype: " + text);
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

// Writes a new file, created exclusively (never through a link, never over another file),
// and leaves it open; not open when the name is taken. Raises EFileCreateError for other
// failures, removing what was written.
TPlatformFile WriteNewFileOpen(const std::string& path, const std::string& data, unsigned mode, bool readWrite = false) {
    TPlatformFile file;
    if (!file.CreateNew(path, mode, readWrite)) {
        if (errno == EEXIST) return file;
        throw EFileCreateError("Unable to create file \"" + path + "\": " + std::strerror(errno));
    }
    if (!file.WriteAt(data, 0)) {
        const int err = errno;
        file.Close();
        TPlatformUtils::DeleteFile(path);
        throw EFileCreateError("Unable to write file \"" + path + "\": " + std::strerror(err));
    }
    return file;
}

// The same, closed afterwards: false when the name is taken.
bool WriteNewFile(const std::string& path, const std::string& data, unsigned mode) {
    TPlatformFile file = WriteNewFileOpen(path, data, mode);
    if (!file.IsOpen()) return false;
    if (!file.Close()) {
        const int err = errno;
        TPlatformUtils::DeleteFile(path);
        throw EFileCreateError("Unable to write file \"" + path + "\": " + std::strerror(err));
    }
    return true;
}

}  // namespace

namespace {

// Writes the text into a new file beside the file (with the file's access rights when it
// is there) and returns its name. Raises EFileCreateError, leaving nothing behind.
std::string WriteBeside(const std::string& path, const std::string& text) {
    unsigned mode = 0666;
    if (TPlatformUtils::RegularFilePermissions(path, mode)) mode &= 0777;
    static unsigned counter = 0;
    std::string temp;
    for (int attempt = 0;; ++attempt) {
        temp = path + ".tmp-" + std::to_string(TPlatformUtils::ProcessId()) + "-" + std::to_string(counter++);
        if (WriteNewFile(temp, text, mode)) return temp;
        if (attempt >= 100) throw EFileCreateError("Unable to create file \"" + temp + "\": " + std::strerror(EEXIST));
    }
}

// Writes the text beside the file and then puts it in the file's place, so that a write
// that fails half-way, or a process killed meanwhile, leaves the file as it was. A file
// that is replaced keeps its access rights.
void ReplaceFileWith(const std::string& path, const std::string& text) {
    const std::string temp = WriteBeside(path, text);
    if (!TPlatformUtils::ReplaceFile(temp, path)) {
        const int err = errno;
        TPlatformUtils::DeleteFile(temp);
        throw EFileCreateError("Unable to create file \"" + path + "\": " + std::strerror(err));
    }
}

}  // namespace

void TUndoList::SaveToFile(const std::string& fileName) {
    ReplaceFileWith(fileName, FormatJournal(DateTimeText.empty() ? FormatLogDateTime(NowLocal()) : DateTimeText));
    this->FileName = fileName;
}

void TUndoList::CheckCanSave(const std::string& fileName) const {
    const std::string temp = WriteBeside(fileName, FormatJournal(FormatLogDateTime(NowLocal())));
    TPlatformUtils::DeleteFile(temp);
}

bool TUndoList::SaveToNewFile(const std::string& fileName, bool isPrivate) {
    if (!WriteNewFile(fileName, FormatJournal(FormatLogDateTime(NowLocal())), isPrivate ? 0600 : 0666)) return false;
    this->FileName = fileName;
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
constexpr uint64_t kJournalWriteIntervalUs = 500;

uint64_t NowMicros() { return TPlatformUtils::GetTickCountUs(); }

}  // namespace

void TUndoList::RewriteOpenJournal(size_t blanks, size_t pendingFrom) {
    // What the file holds up to its last pair, then the pairs not written yet (those from
    // pendingFrom on).
    std::string text(journal_.pairsEnd, '\0');
    size_t got = 0;
    const bool read = journal_.file.ReadAt(text.data(), text.size(), 0, got);
    if (got < text.size())
        throw EFileOpenError("Unable to read file \"" + FileName + "\": " + std::strerror(read ? EIO : errno));
    text.append(journal_.pending, pendingFrom, std::string::npos);
    const size_t pairsEnd = text.size();
    text.reserve(text.size() + blanks + kFilesTail.size());
    text.append(blanks, ' ');
    text += kFilesTail;
    ReplaceFileWith(FileName, text);
    TPlatformFile file;
    if (!file.OpenReadWrite(FileName)) throw EFileOpenError("Unable to open file \"" + FileName + "\": " + std::strerror(errno));
    journal_.file = std::move(file);
    journal_.pairsEnd = pairsEnd;
    journal_.blanksEnd = pairsEnd + blanks;
    journal_.pending.clear();
    journal_.pendingEnds.clear();
}

bool TUndoList::OpenJournal(const std::string& fileName, bool isPrivate, size_t expectedBytes) {
    CloseJournal();
    journal_ = TJournalFile();
    std::string text = FormatJournal(FormatLogDateTime(NowLocal()));
    text.resize(text.size() - (Items.empty() ? kEmptyFilesTail.size() - 1 : kFilesTail.size()));  // keeps "["
    const size_t pairsEnd = text.size();
    // Room for the pairs to come, and for the blanks a pair that starts a new page leaves.
    const size_t blanks = std::max(kJournalBlanks, expectedBytes + expectedBytes / 8);
    text.reserve(text.size() + blanks + kFilesTail.size());
    text.append(blanks, ' ');
    text += kFilesTail;
    TPlatformFile file = WriteNewFileOpen(fileName, text, isPrivate ? 0600 : 0666, true);
    if (!file.IsOpen()) return false;
    journal_.file = std::move(file);
    journal_.pairsEnd = pairsEnd;
    journal_.blanksEnd = pairsEnd + blanks;
    this->FileName = fileName;
    return true;
}

void TUndoList::Append(const std::string& oldFileName, const std::string& newFileName) {
    const bool first = Items.empty();
    Add(oldFileName, newFileName);
    if (!journal_.file.IsOpen()) return;
    journal_.pending += first ? "\n" : ",\n";
    AppendJournalPair(journal_.pending, Items.back());
    journal_.pendingEnds.push_back(journal_.pending.size());
    // One write per pair costs as much as a rename; pairs that come fast share one.
    if (NowMicros() - journal_.lastWriteUs >= kJournalWriteIntervalUs) WritePending();
}

void TUndoList::BeginPair(const std::string& oldFileName, const std::string& newFileName) {
    begun_.emplace(oldFileName, newFileName);
    journal_.begunLength = 0;
    if (!journal_.file.IsOpen()) return;
    const size_t from = journal_.pending.size();
    journal_.pending += Items.empty() ? "\n" : ",\n";
    AppendJournalPair(journal_.pending, *begun_);
    const size_t length = journal_.pending.size() - from;
    journal_.pendingEnds.push_back(journal_.pending.size());
    try {
        WritePending();
    } catch (...) {
        begun_.reset();
        throw;
    }
    journal_.begunLength = length;
}

void TUndoList::EndPair(bool done) {
    if (!begun_) return;
    if (done) {
        Items.push_back(std::move(*begun_));
        begun_.reset();
        journal_.begunLength = 0;
        return;
    }
    begun_.reset();
    WithdrawBegun();
}

// The begun pair is the last one in the file: blanks take its place, in one write when
// it lies within one page (as every pair shorter than a page does), else through a new
// file, so the file stays a whole journal.
void TUndoList::WithdrawBegun() {
    const size_t length = journal_.begunLength;
    journal_.begunLength = 0;
    if (!journal_.file.IsOpen() || length == 0 || length > journal_.pairsEnd) return;
    const size_t start = journal_.pairsEnd - length;
    try {
        if (start / kJournalPage == (journal_.pairsEnd - 1) / kJournalPage) {
            if (!journal_.file.WriteAt(std::string(length, ' '), static_cast<int64_t>(start)))
                throw EFileCreateError("Unable to write file \"" + FileName + "\": " + std::strerror(errno));
            journal_.pairsEnd = start;
        } else {
            journal_.pairsEnd = start;
            RewriteOpenJournal(std::max(kJournalBlanks, start), journal_.pending.size());
        }
    } catch (const std::exception&) {
        AbandonOpenJournal();
        throw;
    }
}

// A write failed: the open journal is given up, what waited for it is dropped.
void TUndoList::AbandonOpenJournal() {
    journal_.failed = true;
    journal_.file.Close();
    journal_.pending.clear();
    journal_.pendingEnds.clear();
}

void TUndoList::WritePending() {
    if (!journal_.file.IsOpen() || journal_.pending.empty()) return;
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
            if (!journal_.file.WriteAt(std::string_view(journal_.pending).substr(from, to - from),
                                       static_cast<int64_t>(at)))
                throw EFileCreateError("Unable to write file \"" + FileName + "\": " + std::strerror(errno));
            journal_.pairsEnd = at + (to - from);
            from = to;
            pair = last;
        }
    } catch (const std::exception&) {
        AbandonOpenJournal();
        throw;
    }
    journal_.pending.clear();
    journal_.pendingEnds.clear();
    journal_.lastWriteUs = NowMicros();
}

void TUndoList::CloseJournal() {
    if (!journal_.file.IsOpen()) return;
    WritePending();
    journal_.file.Close();
    // The finished form; should that fail, the open form stays, which is a whole journal too.
    try {
        ReplaceFileWith(FileName, FormatJournal(FormatLogDateTime(NowLocal())));
    } catch (const std::exception&) {
    }
}

void TUndoList::LoadFromFile(const std::string& fileName) {
    Clear();
    const TJSON obj = LoadJSONFile(fileName);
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
    this->FileName = fileName;
}

TDateTime TUndoList::ReadDateTime(const std::string& fileName) {
    const TJSON obj = LoadJSONFile(fileName);
    return ParseLogDateTime(JSONGetStr(obj, "datetime", ""));
}

// ---- Revert ----

namespace {

// Reverts one pair; empty text on success, else the reason. Only what the batch made is
// undone: a copy that changed since stays, and so does an entry at the new path that is
// not the one the batch renamed (another kind of entry, or one made after the journal).
std::string RevertPair(const TUndoList& list, const TUndoItem& pair, TPlatformUtils::TCreatedAfterTest* madeLater) {
    const std::string& current = pair.NewFileName;
    const std::string& previous = pair.OldFileName;
    bool isFolder = false;
    if (!TPlatformUtils::EntryExists(current, isFolder)) {
        // The journal names each entry before the batch moves it: a batch that was ended
        // right then leaves a pair that never happened.
        if (TPlatformUtils::EntryExists(previous) && list.BatchMode != TBatchMode::bmCopy)
            return "Skipped \"" + previous + "\": it was not renamed to \"" + current +
                   "\" (the batch ended before), so there is nothing to revert";
        return "Cannot revert \"" + current + "\": it is no longer there";
    }
    if (list.BatchMode == TBatchMode::bmCopy) {
        if (!TPlatformUtils::EntryExists(previous))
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
    if (isFolder != folders)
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
    if (err == EEXIST || (TPlatformUtils::EntryExists(previous) && !TPlatformUtils::IsOwnEntry(current, previous)))
        return "Cannot revert \"" + current + "\" to \"" + previous + "\": that name is taken by another file";
    return "Cannot revert \"" + current + "\" to \"" + previous + "\"" +
           (err ? std::string(": ") + std::strerror(err) : std::string());
}

}  // namespace

TUndoRevertResult RevertUndoList(TUndoList& list, const std::vector<int32_t>& chosen) {
    TUndoRevertResult result;
    std::vector<int32_t> order;
    for (int32_t i : chosen)
        if (i >= 0 && i < list.Count()) order.push_back(i);
    std::sort(order.begin(), order.end());
    order.erase(std::unique(order.begin(), order.end()), order.end());
    // The journal must be writable before anything changes; its file time tells which
    // entries were made after the batch, so it is kept over the rewrite.
    TPlatformUtils::TModifiedStamp journal;
    const bool hasJournal = !list.FileName.empty();
    if (hasJournal) {
        list.CheckCanSave(list.FileName);
        journal = TPlatformUtils::GetModifiedStamp(list.FileName);
    }
    std::optional<TPlatformUtils::TCreatedAfterTest> madeLater;
    if (hasJournal) madeLater.emplace(list.FileName);
    // Last first: a batch that renamed b to c and then a to b is undone as b to a, c to b.
    result.Pairs.resize(order.size());
    for (size_t k = order.size(); k-- > 0;) {
        const int32_t index = order[k];
        TUndoPairOutcome& outcome = result.Pairs[k];
        outcome.Index = index;
        outcome.Error = RevertPair(list, list.GetItem(index), madeLater ? &*madeLater : nullptr);
        outcome.Reverted = outcome.Error.empty();
        if (outcome.Reverted) {
            list.Delete(index);
            ++result.Reverted;
        } else {
            ++result.Failed;
        }
    }
    for (const TUndoPairOutcome& outcome : result.Pairs)
        if (!outcome.Reverted) result.Errors.push_back(outcome.Error);
    if (hasJournal) {
        if (list.Count() > 0) {
            try {
                list.SaveToFile(list.FileName);
                TPlatformUtils::SetModifiedStamp(list.FileName, journal);
            } catch (const std::exception& e) {
                result.JournalError = e.what();
            }
        } else {
            result.JournalDeleted = TPlatformUtils::DeleteFile(list.FileName);
            if (!result.JournalDeleted)
                result.JournalError = "Unable to delete file \"" + list.FileName + "\": " + std::strerror(errno);
        }
    }
    return result;
}

TUndoRevertResult RevertUndoList(TUndoList& list) {
    std::vector<int32_t> all(static_cast<size_t>(list.Count()));
    for (int32_t i = 0; i < list.Count(); ++i) all[static_cast<size_t>(i)] = i;
    return RevertUndoList(list, all);
}

// ---- TUndoJobList ----

void TUndoJobList::Refresh(const std::string& undoFolder) {
    Clear();
    Skipped.clear();
    const TDateTime limit = NowLocal() - 30.0;
    const std::string folder = undoFolder.empty() ? GetAppFilePath(TAppFileKind::afkUndoFolder) : undoFolder;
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
