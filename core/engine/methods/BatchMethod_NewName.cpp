/*
 * Evaluates one tag pattern for each matching item and writes the result to the chosen name part,
 * with the pattern prepared once before the loop.
 */
#include "BatchMethod_NewName.h"

#include <cstdint>
#include <stdexcept>

#include "BatchList.h"
#include "ItemStatus.h"
#include "RenInfo.h"
#include "lang.h"
#include "uPreparedTags.h"

namespace morv {

std::string TBatchMethodNewName::GetDisplayName() const {
    return lang::methodname_newname();
}

void TBatchMethodNewName::Apply(TBatchList& items, bool /*testMode*/) {
    TPreparedTags* prepared = GetPreparedTags(Mask);
    const bool invalid = prepared == nullptr;
    for (int i = 0; i < items.Count(); ++i) {
        TRenInfo& item = *items.GetItem(i);
        // Must come before Evaluate, since prepared is null when the mask is invalid.
        if (!TakesItem(item, invalid)) continue;
        // An empty mask leaves names as they are instead of blanking them.
        if (Mask.empty()) continue;
        std::string value;
        prepared->Evaluate(value, item, i);
        SetNamePart(item, ApplyTo, value);
    }
}

void TBatchMethodNewName::ExchangeFields(TMethodFields& f) {
    f.Text("mask", Mask);
    f.Number("tagpage", TagPage, 0);
    f.Part(ApplyTo);
}

}  // namespace morv
