#include "UndoFileRows.h"

#include <algorithm>
#include <unordered_map>

#include "FileNameKey.h"
#include "PlatformUtils.h"
#include "UndoList.h"
#include "lang.h"

namespace morv {

namespace {

// Folder part (with its trailing '/') and name part of a full path.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {std::string(), path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

std::string NotFoundText(bool folders, TBatchMode mode) {
    switch (mode) {
        case TBatchMode::bmMove: return folders ? lang::movedfoldercouldnotbefound() : lang::movedfilecouldnotbefound();
        case TBatchMode::bmCopy: return folders ? lang::copiedfoldercouldnotbefound() : lang::copiedfilecouldnotbefound();
        case TBatchMode::bmRename: break;
    }
    return folders ? lang::renamedfoldercouldnotbefound() : lang::renamedfilecouldnotbefound();
}

}  // namespace

TUndoFileRows::TUndoFileRows() : OkText(lang::txtok()), RevertedText(lang::txtitemrevertedok()) {}

std::pair<std::string, std::string> TUndoFileRows::ModeCaptions(TBatchMode mode) {
    switch (mode) {
        case TBatchMode::bmMove: return {lang::txtmoveditem(), lang::txtmoveditempath()};
        case TBatchMode::bmCopy: return {lang::txtcopieditem(), lang::txtcopieditempath()};
        case TBatchMode::bmRename: break;
    }
    return {lang::txtrenameditem(), lang::txtrenameditempath()};
}

std::string TUndoFileRows::PairStatus(const TUndoList& list, const TUndoItem& pair, bool freedFirst) const {
    // The entries are looked at as the revert will see them: a link is the entry the batch
    // renamed, not the file it points to. The old path blocks a rename or move back only
    // when it is another entry than the renamed one, so a change of letter case passes, and
    // not when a later pair of the journal moves that entry away first (a chain the batch
    // made: b to c, then a to b).
    const std::string& now = pair.NewFileName;
    const std::string& before = pair.OldFileName;
    const bool folders = list.UndoType == TUndoType::utFolders;
    const bool copy = list.BatchMode == TBatchMode::bmCopy;
    auto there = [folders](const std::string& path) {
        return folders ? TPlatformUtils::DirectoryExists(path) : TPlatformUtils::FileExists(path);
    };
    if (!there(now)) return NotFoundText(folders, list.BatchMode);
    if (!copy) {
        const bool taken = TPlatformUtils::FileExists(before) || TPlatformUtils::DirectoryExists(before);
        if (taken && !freedFirst && !TPlatformUtils::IsOwnEntry(now, before))
            return folders ? lang::originalfolderstillexists() : lang::originalfilestillexists();
    } else if (!there(before)) {
        return folders ? lang::originalfoldernotfound() : lang::originalfilenotfound();
    }
    return OkText;
}

void TUndoFileRows::Load(const TUndoList& list) {
    Rows.clear();
    Rows.reserve(static_cast<size_t>(list.Count()));
    // The last pair that made each new path; the revert goes from the last pair to the first.
    std::unordered_map<std::string, int32_t> madeBy;
    madeBy.reserve(static_cast<size_t>(list.Count()));
    for (int32_t i = 0; i < list.Count(); ++i) madeBy[FileNameKey(list.GetItem(i).NewFileName)] = i;
    for (int32_t i = 0; i < list.Count(); ++i) {
        const TUndoItem& pair = list.GetItem(i);
        const auto later = madeBy.find(FileNameKey(pair.OldFileName));
        TUndoFileRow row;
        std::tie(row.OldFolder, row.OldName) = SplitPath(pair.OldFileName);
        std::tie(row.NewFolder, row.NewName) = SplitPath(pair.NewFileName);
        row.Status = PairStatus(list, pair, later != madeBy.end() && later->second > i);
        row.Pair = i;
        Rows.push_back(std::move(row));
    }
}

void TUndoFileRows::CheckAll(bool checked) {
    for (TUndoFileRow& row : Rows) row.Checked = checked;
}

void TUndoFileRows::UncheckErroneous() {
    for (TUndoFileRow& row : Rows)
        if (!IsGood(row)) row.Checked = false;
}

int32_t TUndoFileRows::Revert(TUndoList& list, std::string& journalError) {
    std::vector<int32_t> chosen;
    std::vector<TUndoFileRow*> byPair(static_cast<size_t>(list.Count()), nullptr);
    for (TUndoFileRow& row : Rows) {
        if (row.Pair < 0 || row.Pair >= list.Count()) continue;
        byPair[static_cast<size_t>(row.Pair)] = &row;
        if (row.Checked) chosen.push_back(row.Pair);
    }
    const TUndoRevertResult result = RevertUndoList(list, chosen);
    for (const TUndoPairOutcome& outcome : result.Pairs) {
        TUndoFileRow* row = byPair[static_cast<size_t>(outcome.Index)];
        if (!row) continue;
        if (outcome.Reverted) {
            row->Status = RevertedText;
            row->Detail.clear();
            row->Checked = false;
            row->Pair = -1;
        } else {
            row->Status = lang::txtitemnotreverted();
            row->Detail = outcome.Error;
        }
    }
    // The pairs left keep their order in the journal.
    int32_t next = 0;
    for (TUndoFileRow& row : Rows)
        if (row.Pair >= 0) row.Pair = next++;
    journalError = result.JournalError;
    return result.Failed;
}

}  // namespace morv
