#pragma once
// The rows of the undo window's pair list without the widgets: one row per pair of the
// chosen journal with the check of whether it can still be reverted, the marks, and the
// revert of the marked rows through the engine.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "StuffBatchMode.h"

namespace morv {

class TUndoList;
class TUndoItem;

struct TUndoFileRow {
    std::string OldName;    // file name part of the old path
    std::string NewName;    // file name part of the new path
    std::string Status;     // the "Error" column
    std::string OldFolder;  // folder part of the old path, with its trailing '/'
    std::string NewFolder;
    std::string Detail;     // why a revert failed
    int32_t Pair = -1;      // index of the row's pair in the journal; -1 once reverted
    bool Checked = true;
};

class TUndoFileRows {
public:
    // The "OK" and "Item reverted OK" texts are those of the language at creation.
    TUndoFileRows();

    std::vector<TUndoFileRow> Rows;
    std::string OkText;
    std::string RevertedText;

    // One checked row per pair of the journal, in journal order, with its check.
    void Load(const TUndoList& list);
    void Clear() { Rows.clear(); }
    // The row is drawn as good: it passed its check, or it was reverted.
    bool IsGood(const TUndoFileRow& row) const { return row.Status == OkText || row.Status == RevertedText; }

    void CheckAll(bool checked);
    // Unchecks every row that is not good.
    void UncheckErroneous();

    // Reverts the pairs of the checked rows (the engine goes from the last to the first) and
    // writes the journal again, or deletes it when no pair is left. A reverted row reads
    // "Item reverted OK" and is unchecked; a failed one reads "Could not revert item" with
    // the reason in Detail. Returns the number of failures. Raises, with nothing changed,
    // when the journal could not be written again. JournalError: a rewrite that failed
    // after the pairs were reverted (empty when none).
    int32_t Revert(TUndoList& list, std::string& journalError);

    // The "Error" text of a pair as it is on disk now: "OK" or what blocks it. freedFirst: a
    // later pair of the journal made the pair's old path, so its revert frees that path first.
    std::string PairStatus(const TUndoList& list, const TUndoItem& pair, bool freedFirst = false) const;
    // Captions of the new-name and new-folder columns for the batch mode.
    static std::pair<std::string, std::string> ModeCaptions(TBatchMode mode);
};

}  // namespace morv
