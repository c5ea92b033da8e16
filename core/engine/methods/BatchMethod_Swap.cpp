/*
 * Exchanges the text before and after one occurrence of a separator in the name part. Apply passes
 * the part of each matching, error-free item through SwapText, which does the work on plain
 * strings.
 */
#include "BatchMethod_Swap.h"

#include "BatchList.h"
#include "ItemStatus.h"
#include "RenInfo.h"
#include "StuffDates.h"
#include "lang.h"

namespace morv {

namespace {

// Values outside 1 to 10 fall back to the first occurrence: 0 and 11 both give 1.
std::int32_t ValidOccurrence(std::int32_t occurrence) {
    return occurrence < 1 || occurrence > 10 ? 1 : occurrence;
}

}  // namespace

std::string TBatchMethodSwap::GetDisplayName() const {
    return lang::methodname_swap();
}

std::string TBatchMethodSwap::SwapText(const std::string& text, const std::string& separator, int occurrence) {
    if (separator.empty() || occurrence < 1) return text;
    std::size_t at = std::string::npos, from = 0;
    for (int n = 0; n < occurrence; ++n) {
        at = text.find(separator, from);
        if (at == std::string::npos) return text;
        // Continuing behind the whole separator keeps matches from overlapping.
        from = at + separator.size();
    }
    // "a-b-c" swapped at the second "-" (at = 3) becomes "c-a-b".
    return text.substr(at + separator.size()) + separator + text.substr(0, at);
}

void TBatchMethodSwap::Apply(TBatchList& items, bool /*testMode*/) {
    if (Separator.empty()) return;
    // The member starts at 0, which SwapText would answer with unchanged text.
    if (Occurrence < 1) Occurrence = 1;
    for (int i = 0; i < items.Count(); ++i) {
        TRenInfo& item = *items.GetItem(i);
        if (!MatchesCondition(item) || item.ErrorCode != stOk) continue;
        SetNamePart(item, ApplyTo, SwapText(GetNamePart(item, ApplyTo), Separator, Occurrence));
    }
}

void TBatchMethodSwap::ExchangeFields(TMethodFields& f) {
    f.Text("separator", Separator);
    f.Part(ApplyTo);
    f.Number("occurrence", Occurrence, 0);
}

void TBatchMethodSwap::FieldsLoaded(bool) { Occurrence = ValidOccurrence(Occurrence); }

}  // namespace morv
