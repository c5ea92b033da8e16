#pragma once
// The undo journal: what one real batch did (old and new full path of every item that
// was renamed, moved or copied), its file form, the list of stored journals and the
// revert of chosen pairs.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Exception.h"
#include "PlatformUtils.h"
#include "StuffBatchMode.h"
#include "Types.h"

namespace morv {

class TUndoItem {
public:
    // Raises "Old filename cannot be blank", then "New filename cannot be blank".
    TUndoItem(const std::string& oldFileName, const std::string& newFileName);
    std::string NewFileName;  // full path after the batch
    std::string OldFileName;  // full path before the batch
};

enum class TUndoType : int { utFiles = 0, utFolders = 1 };

class TUndoList {
public:
    TUndoList() = default;
    ~TUndoList();
    // A copy holds the pairs, not the open journal.
    TUndoList(const TUndoList& other);
    TUndoList& operator=(const TUndoList& other);

    TUndoType UndoType = TUndoType::utFiles;
    std::string FileName;  // the journal last written or read
    TBatchMode BatchMode = TBatchMode::bmRename;
    // The "datetime" LoadFromFile read: the journal keeps the time of its batch when it is
    // written again. Empty for a new journal (the time of writing is taken).
    std::string DateTimeText;

    void Add(const std::string& oldFileName, const std::string& newFileName);
    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    // Raises outside 0 to Count - 1.
    const TUndoItem& GetItem(int32_t index) const;
    void Delete(int32_t index);
    // Empties FileName, DateTimeText and the pairs.
    void Clear();
    void Reserve(size_t n) { Items.reserve(n); }

    // Writes the journal (created anew, replacing a file of that name; a write that fails
    // leaves the old file as it was) and sets FileName. Raises EFileCreateError when it
    // cannot be written.
    void SaveToFile(const std::string& fileName);
    // Raises EFileCreateError, and changes nothing, when SaveToFile could not write the
    // journal as it is now into its folder (a read-only folder, a full disk, a size limit).
    void CheckCanSave(const std::string& fileName) const;
    // Bytes a pair takes in the journal beyond its two paths.
    static constexpr size_t kJournalPairBytes = 64;
    // The journal of a batch while it runs: written into a new file like SaveToNewFile
    // (false, nothing written, when an entry of that name exists) and kept open. Pairs
    // added with Append reach the file together, at the latest half a millisecond after the
    // last write (so a pair that took longer than that to do is written at once), and with
    // CloseJournal, which leaves the form SaveToFile writes. The file is a whole journal at
    // every moment, also when the process is killed (with blanks before its last brackets
    // while it is open). Sets FileName; raises
    // EFileCreateError when it cannot be written.
    // expectedBytes: about how much text the pairs to come take (room is kept for them).
    bool OpenJournal(const std::string& fileName, bool isPrivate = false, size_t expectedBytes = 0);
    // Add, and with a journal open, the pair written to it as above. Raises
    // EFileCreateError when the journal cannot be written; the pairs are in the list then,
    // and JournalFailed is set.
    void Append(const std::string& oldFileName, const std::string& newFileName);
    // The pair of a file operation about to be done, with a journal open written to it at
    // once (with the pairs Append keeps waiting), so that the journal names the entry
    // before it moves, whenever the process ends. EndPair then says whether the operation
    // was done: the pair joins the list, or is taken out of the journal again. Both raise
    // like Append; after a failed BeginPair the operation must not be done.
    void BeginPair(const std::string& oldFileName, const std::string& newFileName);
    void EndPair(bool done);
    bool JournalOpen() const { return journal_.file.IsOpen(); }
    bool JournalFailed() const { return journal_.failed; }
    // Writes what is pending and closes the journal; raises like Append.
    void CloseJournal();

    // Writes the journal into a new file: false (and nothing written) when an entry of
    // that name exists, so that no other journal is ever replaced. isPrivate: readable by the
    // owner only. Sets FileName; raises EFileCreateError when it cannot be written.
    bool SaveToNewFile(const std::string& fileName, bool isPrivate = false);
    // Clear, then reads a journal and sets FileName. Raises for a file that cannot be
    // read, JSON that is no object, a bad undo type or batch mode, a blank name.
    void LoadFromFile(const std::string& fileName);
    // The "datetime" of a journal (0 when it is not 19 characters long).
    static TDateTime ReadDateTime(const std::string& fileName);

    // "files", "folders"; raises "Unknown undotype".
    static std::string UndoTypeToStr(TUndoType value);
    // "files" or "folders" exactly; raises "Unkown undotype: " with the text.
    static TUndoType StrToUndoType(const std::string& text);

    // The journal text SaveToFile writes, with the given "datetime".
    std::string FormatJournal(const std::string& dateTimeText) const;

private:
    // The open journal: the offset where the next pair goes (the closing brackets after it
    // are written again each time).
    struct TJournalFile {
        TPlatformFile file;
        bool failed = false;
        size_t pairsEnd = 0;    // offset after the last pair written
        size_t blanksEnd = 0;   // offset of the closing brackets
        std::string pending;    // pairs not written yet, each with the separator before it
        std::vector<size_t> pendingEnds;  // where each pending pair ends in `pending`
        uint64_t lastWriteUs = 0;
        size_t begunLength = 0;  // bytes of the begun pair in the file (0: none written)
    };
    void WritePending();
    void AbandonOpenJournal();
    void RewriteOpenJournal(size_t blanks, size_t pendingFrom);
    void WithdrawBegun();
    std::vector<TUndoItem> Items;
    TJournalFile journal_;
    std::optional<TUndoItem> begun_;  // between BeginPair and EndPair
};

// What became of one chosen pair.
struct TUndoPairOutcome {
    int32_t Index = 0;   // the pair's index in the list before the revert
    bool Reverted = false;
    std::string Error;   // why it failed, naming its paths
};

// Result of reverting pairs of a journal.
struct TUndoRevertResult {
    int32_t Reverted = 0;
    int32_t Failed = 0;
    std::vector<std::string> Errors;  // one message per failed pair, naming its paths
    std::vector<TUndoPairOutcome> Pairs;  // every chosen pair, by ascending index
    bool JournalDeleted = false;      // every pair was reverted and the journal file removed
    // The journal could not be written again (or deleted) after the pairs were reverted.
    std::string JournalError;
};

// Reverts the chosen pairs (indexes into the list; all pairs when All is used) from the
// last to the first, so chains made by the batch unwind in order. A pair fails with a
// message, and nothing is replaced or deleted, when its old path is taken by another
// entry, when its current file is gone, when the entry at its new path is not the one the
// batch made (a folder where a file was renamed or the other way round, or one made after
// the journal was written), or when a copy no longer equals its original; the others go
// on. Reverted pairs are removed from the list.
// Afterwards the journal named by FileName is written again when pairs remain (keeping
// its date and its file time), or deleted when none remain (nothing is written when
// FileName is empty). Before any pair is touched, a journal that could not be written
// again raises EFileCreateError (CheckCanSave), so a journal never stays behind listing
// pairs that were reverted.
TUndoRevertResult RevertUndoList(TUndoList& list, const std::vector<int32_t>& chosen);
TUndoRevertResult RevertUndoList(TUndoList& list);

class TUndoJob {
public:
    std::string FileName;   // full path of a journal
    TDateTime DateTime = 0;
};

class TUndoJobList {
public:
    void Clear() { Jobs.clear(); }
    // Rebuilds the list from the undo folder (the given one, else the data folder's),
    // newest name first, and deletes journals that are 30 days old or older (also those
    // without a readable date). A journal that cannot be read at all is skipped and left
    // where it is.
    void Refresh(const std::string& undoFolder = std::string());
    int32_t Count() const { return static_cast<int32_t>(Jobs.size()); }
    const TUndoJob& GetItem(int32_t index) const { return Jobs.at(static_cast<size_t>(index)); }
    // Paths of the journals Refresh skipped because they could not be read.
    std::vector<std::string> Skipped;

private:
    std::vector<TUndoJob> Jobs;
};

}  // namespace morv
