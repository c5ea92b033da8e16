#pragma once
// What the main window's test and batch road computes without any widget: the status-bar
// texts, the four result lists of a real batch, the rows of the error dialog, the rows and
// checks of the pre-renaming summary, and the blocking target files of a test.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "StuffBatchMode.h"

namespace morv {

class TBatchList;
class TRenInfo;

// The per-status counters of the last run, index code - 100.
using TStatusCounts = std::array<int32_t, 31>;

struct TStatusBarState {
    int32_t Total = 0;
    int32_t Marked = 0;
    int32_t Errors = 0;  // marked items whose status is not an OK code
    std::string ItemCount;  // "Items: 7 (10)"
    std::string ErrorText;  // "Errors: 2"
    std::string Status;     // "Status: OK" or "Status: Got Errors"
    bool GotErrors() const { return Errors > 0; }
};
// The state of the list (null: no list).
TStatusBarState StatusBarState(const TBatchList* items);
// "<caption>: Enabled" or "<caption>: Disabled".
std::string PairRenamingStatusText(const std::string& caption, bool on);

// The full paths of one real batch by outcome, in processing order.
struct TBatchResultLists {
    std::vector<std::string> AllItems;            // new path when OK, else old path
    std::vector<std::string> ItemsWithoutErrors;  // new paths of OK items
    std::vector<std::string> ItemsWithErrors;     // old paths of failed items
    std::vector<std::string> UnchangedItems;      // old paths of OK items that did not change
    // Files one processed item; true when it failed.
    bool File(const TRenInfo& item);
    void Clear();
};

// The add-files choice after a batch (setting "main.addfilesafterbatch").
enum TAddFilesChoice : int32_t { afNone = 0, afAll = 1, afWithErrors = 2, afWithoutErrors = 3, afUnchanged = 4,
                                 afAsk = 100 };
// The list of a choice (null for none or anything else).
const std::vector<std::string>* AddFilesList(const TBatchResultLists& lists, int choice);
// The five entries of the choice, with the counts once the batch has ended.
std::vector<std::string> AddFilesEntries(const TBatchResultLists* counts);

// "(105) File already exists".
std::string StatusCodeText(int32_t code);
// An item's error text as the lists show it: status text, and ": " and the message.
std::string ItemErrorText(const TRenInfo& item);

// One row of the error dialog: an item that cannot be renamed.
struct TErrorRow {
    std::string Filename;
    std::string Text;  // "(%d) %s"
};
std::vector<TErrorRow> ErrorRows(const TBatchList& items);

// What the pre-renaming summary shows.
struct TPreRenamingInput {
    bool Files = true;
    int32_t Total = 0;
    int32_t Checked = 0;
    int32_t ActiveMethods = 0;
    TBatchMode Mode = TBatchMode::bmRename;
    std::string BatchModeCaption = "Batch mode:";
    std::string OutputFolderCaption = "Output folder:";
    std::string OutputFolder;
    std::string CollisionRuleCaption = "Name collision rule";
    std::string CollisionRuleText;
    std::string PairRenamingCaption = "Pair renaming";
    bool PairRenaming = true;
    const TStatusCounts* Counts = nullptr;  // the last run's, null before any
};
using TSummaryRow = std::pair<std::string, std::string>;
std::vector<TSummaryRow> PreRenamingRows(const TPreRenamingInput& input);
// The first check that fails ("No files in the list", "No renaming methods"), else empty.
std::string PreRenamingCheck(int32_t itemCount, int32_t methodCount, TBatchMode mode);

// A new list of the files that block the batch: the new full path of every marked item
// with status 105, as a file or a folder as the item is, in list order.
std::unique_ptr<TBatchList> BlockingTargets(const TBatchList& items);

}  // namespace morv
