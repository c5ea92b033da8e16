/*
 * Records what a batch did as pairs of old and new names, keeps them in a JSON journal and can put
 * them back. A list is filled with Add and written by SaveToFile; LoadFromFile brings it back and
 * remembers its path. RevertUndoList undoes chosen pairs, takes the successful ones out of the
 * list and rewrites or deletes the file at that path, so the journal keeps the pairs that are
 * still open. TUndoJobList lists the journals of a folder and deletes those past an age limit.
 */
#include "UndoList.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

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
    // Add builds its pair here, so a journal entry that lacks one of the names makes the whole
    // load fail.
    if (OldFileName.empty()) throw Exception("Old filename cannot be blank");
    if (NewFileName.empty()) throw Exception("New filename cannot be blank");
}

// ---- TUndoList ----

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
    // Pairs behind the removed one move down by one index, so indexes noted earlier for them no
    // longer fit.
    Items.erase(Items.begin() + Index);
}

void TUndoList::Clear() {
    FileName.clear();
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
    // Matching is exact. A journal without an undotype arrives here as empty text and is refused.
    throw Exception("Unkown undotype: " + Text);
}

namespace {

// A JSON string literal as the JSON formatter writes it (UTF-8 kept, control characters,
// quote and backslash escaped). Text that is not valid UTF-8 goes through the formatter.
void AppendJSONString(std::string& out, const std::string& text) {
    if (!IsValidUtf8(text)) {
        // The replace handler writes U+FFFD for bad bytes, where the formatter's default handler
        // would throw.
        out += TJSON(text).dump(-1, ' ', false, TJSON::error_handler_t::replace);
        return;
    }
    static const char* const hex = "0123456789abcdef";
    out += '"';
    for (char ch : text) {
        // As a signed char, a byte of a multi-byte UTF-8 character would be negative and pass for
        // a control character below 0x20.
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 15];
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

}  // namespace

std::string TUndoList::FormatJournal(const std::string& dateTimeText) const {
    // Written directly in the formatter's layout (indent 2), as journals can hold many pairs.
    std::string out;
    size_t size = 256;
    // The fixed text around one pair, quotes included, takes up to 62 characters, so 64 covers it.
    // Escapes may need more; the string then grows by itself.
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
        out += "    {\n      \"oldfilename\": ";
        AppendJSONString(out, Items[i].OldFileName);
        out += ",\n      \"newfilename\": ";
        AppendJSONString(out, Items[i].NewFileName);
        out += i + 1 < Items.size() ? "\n    },\n" : "\n    }\n";
    }
    out += "  ]\n}";
    return out;
}

void TUndoList::SaveToFile(const std::string& FileName) {
    // The date is the time of this save, so a journal rewritten after a partial revert starts its
    // age limit anew.
    SaveTextFile(FileName, FormatJournal(FormatLogDateTime(NowLocal())));
    this->FileName = FileName;
}

void TUndoList::LoadFromFile(const std::string& FileName) {
    // Clear also empties the remembered path, which is set again only at the end. A load that
    // throws halfway therefore leaves a list tied to no file.
    Clear();
    const TJSON obj = LoadJSONFile(FileName);
    UndoType = StrToUndoType(JSONGetStr(obj, "undotype", ""));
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
    // lstat looks at the entry itself, so a link whose target is gone still counts as present.
    return ::lstat(path.c_str(), &st) == 0;
}

// Reverts one pair; empty text on success, else the reason.
std::string RevertPair(TBatchMode mode, const TUndoItem& pair) {
    const std::string& current = pair.NewFileName;
    const std::string& previous = pair.OldFileName;
    if (!EntryExists(current))
        return "Cannot revert \"" + current + "\": it is no longer there";
    // With the original gone, the copy may hold the only data left. In the other modes an old name
    // in use blocks the way back, unless both names lead to the same file, as "a.txt" and "A.txt"
    // do on a file system that ignores case.
    if (mode == TBatchMode::bmCopy) {
        if (!EntryExists(previous))
            return "Cannot revert \"" + current + "\": the original \"" + previous +
                   "\" is gone, so the copy is kept";
    } else if (EntryExists(previous) && !TPlatformUtils::SameFile(previous, current)) {
        return "Cannot revert \"" + current + "\" to \"" + previous + "\": that name is taken by another file";
    }
    // Cleared so that a failure that sets no errno is not explained by an older one.
    errno = 0;
    if (RevertBatchOperation(mode, current, previous)) return std::string();
    // Saved before the message is built, since memory allocation may change errno.
    const int err = errno;
    return "Cannot revert \"" + current + "\" to \"" + previous + "\"" +
           (err ? std::string(": ") + std::strerror(err) : std::string());
}

}  // namespace

TUndoRevertResult RevertUndoList(TUndoList& List, const std::vector<int32_t>& Chosen) {
    TUndoRevertResult result;
    // Indexes outside the list are dropped without an error. Repeats must go, because after Delete
    // the same index would name another pair. With three pairs, {2, 0, 2, 9} becomes {0, 2} and is
    // worked as 2, then 0; deleting 2 leaves index 0 valid.
    std::vector<int32_t> order;
    for (int32_t i : Chosen)
        if (i >= 0 && i < List.Count()) order.push_back(i);
    std::sort(order.begin(), order.end());
    order.erase(std::unique(order.begin(), order.end()), order.end());
    // Last first: a batch that renamed b to c and then a to b is undone as b to a, c to b.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const std::string error = RevertPair(List.BatchMode, List.GetItem(*it));
        if (error.empty()) {
            List.Delete(*it);
            ++result.Reverted;
        } else {
            result.Errors.push_back(error);
            ++result.Failed;
        }
    }
    // Errors were collected from the last pair to the first; this puts them in list order.
    std::reverse(result.Errors.begin(), result.Errors.end());
    if (!List.FileName.empty()) {
        // Pairs that failed or were not chosen are still in the list and are saved for another
        // try. A list without a path touches no journal.
        if (List.Count() > 0) {
            List.SaveToFile(List.FileName);
        } else {
            result.JournalDeleted = TPlatformUtils::DeleteFile(List.FileName);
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
        // Only a journal whose date could be read gets here, so a damaged one is not deleted. A
        // date equal to the limit already counts as too old.
        if (when > limit) {
            Jobs.push_back(TUndoJob{*it, when});
        } else {
            TPlatformUtils::DeleteFile(*it);
        }
    }
}

}  // namespace morv
