/*
 * Cuts a run of characters out of the chosen name part of each matching item and puts it back
 * elsewhere. Start, target and count are patterns prepared once before the loop, then resolved per
 * item in that order, because the count, and a relative target, are looked up from the start
 * already found. The text work sits in a static function that needs no item.
 */
#include "BatchMethod_Move.h"

#include "BatchList.h"
#include "ItemStatus.h"
#include "RegexSearch.h"
#include "RenInfo.h"
#include "TagPositions.h"
#include "Utf8.h"
#include "lang.h"
#include "uPreparedTags.h"

namespace morv {

std::string TBatchMethodMove::GetDisplayName() const {
    return lang::methodname_move();
}

std::string TBatchMethodMove::MoveRun(const std::string& text, int from, int count, int to, bool backwards) {
    // 64-bit arithmetic: positions and counts may be as large as an int holds.
    int64_t target = to;
    // A backwards target of 0 or below counts as the first position, while forwards it fails the
    // next test and leaves the text unchanged.
    if (backwards && target < 2) target = 1;
    if (from < 1 || count < 1 || target < 1) return text;
    // Backwards, from is the last character of the run: from 5 with count 2 gives n = 4,
    // characters 4 and 5.
    const int64_t n = backwards ? static_cast<int64_t>(from) - count + 1 : from;
    if (n < 1) return text;
    const std::string run = Utf8Copy(text, static_cast<int>(n), count);
    if (backwards) target = target + 1 - count;
    // Cutting the run shortens the text, so a target beyond it shifts left. In "abcdefgh" with
    // from 2, count 2 and to 6, target becomes 5 and "bc" goes into "adefgh" to give "adefbcgh".
    if (n + count < target) target = target - static_cast<int64_t>(Utf8Length(run)) + 1;
    std::string rest = Utf8Delete(text, static_cast<int>(n), count);
    if (target < static_cast<int64_t>(Utf8Length(rest))) return Utf8Insert(run, rest, target < 1 ? 1 : static_cast<int>(target));
    return rest + run;
}

void TBatchMethodMove::Apply(TBatchList& items, bool /*testMode*/) {
    TPreparedTags* fromPattern = PreparedPosition(MoveFrom);
    TPreparedTags* toPattern = PreparedPosition(MoveTo);
    TPreparedTags* countPattern = PreparedPosition(MoveCount);
    const bool invalid = !fromPattern || !toPattern || !countPattern;

    for (int i = 0; i < items.Count(); ++i) {
        TRenInfo& item = *items.GetItem(i);
        if (!MatchesCondition(item)) continue;
        if (invalid) {
            item.SetErrorCode(stInvalidTag);
            continue;
        }
        std::string part = GetNamePart(item, ApplyTo);
        try {
            const int from = FindTextPosition(part, *fromPattern, i, 1, item, false, Backwards, RegularExpressions);
            const int to = FindTextPosition(part, *toPattern, i, Relative && !RegularExpressions ? from : 1, item,
                                            false, Backwards, RegularExpressions);
            const int count = FindTextPosition(part, *countPattern, i, from, item, true, Backwards,
                                               RegularExpressions);
            // This is the only assignment to part in the block, so after a regex error the
            // unchanged text is what gets written back.
            part = MoveRun(part, from, count, to, Backwards);
        } catch (const ERegexCompileError& e) {
            item.SetErrorCode(stInvalidRegex);
            item.SetErrorMessage(e.what());
        }
        SetNamePart(item, ApplyTo, part);
    }
}

void TBatchMethodMove::ExchangeFields(TMethodFields& f) {
    f.Text("movefrom", MoveFrom);
    f.Text("movecount", MoveCount);
    f.Text("moveto", MoveTo);
    f.Flag("relative", Relative);
    f.Flag("backwards", Backwards);
    f.Part(ApplyTo);
    f.Flag("regularexpressions", RegularExpressions);
}

void TBatchMethodMove::FieldsLoaded(bool) {
    if (MoveFrom.empty()) MoveFrom.push_back('1');
    if (MoveCount.empty()) MoveCount.push_back('1');
    if (MoveTo.empty()) MoveTo.push_back('1');
}

}  // namespace morv
