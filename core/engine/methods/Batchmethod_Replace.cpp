/*
 * Replaces search texts, or the matches of one regular expression, in the chosen part of each
 * accepted item's name. Apply prepares the tag patterns once before the loop, then evaluates
 * search and replacement for every item, since tag values can differ between items. The searches
 * run in order on the same string, so a later one also sees text that an earlier one put in. The
 * part is stored only if no expression failed.
 */
#include "Batchmethod_Replace.h"

#include <vector>

#include "BatchList.h"
#include "ItemStatus.h"
#include "Regex.h"
#include "RenInfo.h"
#include "SearchTexts.h"
#include "StuffDates.h"
#include "lang.h"
#include "uPreparedTags.h"

namespace morv {

std::string TBatchMethodReplace::GetDisplayName() const {
    return lang::methodname_replace();
}

void TBatchMethodReplace::Apply(TBatchList& items, bool /*testMode*/) {
    struct TSearch {
        TPreparedTags* Pattern;
        bool Wildcard;
    };
    std::vector<TSearch> searches;
    // A null replacement leaves searches empty, so the inner loop has nothing to run and the
    // pointer is not dereferenced.
    TPreparedTags* replacement = GetPreparedTags(ReplaceWith);
    bool invalidTags = !replacement;
    if (!invalidTags) {
        const std::vector<std::string> texts =
            RegularExpressions ? std::vector<std::string>{Replace} : SplitSearchTexts(Replace);
        for (const auto& text : texts) {
            TPreparedTags* p = GetPreparedTags(text);
            if (!p) {
                invalidTags = true;
                break;
            }
            searches.push_back({p, !RegularExpressions && IsWildcardSearch(text)});
        }
    }
    // Compiled again only when the expression's value changes from item to item.
    TRegex regex;
    regex.SetCaseInsensitive(!CaseSensitive);

    for (int i = 0; i < items.Count(); ++i) {
        TRenInfo& item = *items.GetItem(i);
        if (!TakesItem(item, invalidTags)) continue;
        std::string part = GetNamePart(item, ApplyTo);
        bool failed = false;
        for (const auto& search : searches) {
            const std::string find = search.Pattern->Evaluate(item, i);
            // A search whose tags come out empty for this item is skipped; the other searches
            // still run.
            if (find.empty()) continue;
            const std::string with = replacement->Evaluate(item, i);
            if (RegularExpressions) {
                regex.SetExpression(find);
                // Covers a rejected expression as well as a match the engine gave up on, because
                // TRegex raises both as the same exception type.
                try {
                    part = regex.ReplaceOccurrence(part, BackslashGroupsToDollar(with), true, Occurrence);
                } catch (const ERegexCompileError& e) {
                    // Every item the expression would change is marked, so none is
                    // renamed as if the method were not there.
                    item.SetErrorCode(stInvalidRegex);
                    item.SetErrorMessage(e.what());
                    failed = true;
                    break;
                }
            } else {
                // The occurrence is not shared out between the texts: each search receives the
                // full number.
                part = ReplaceSearchText(part, find, with, search.Wildcard, CaseSensitive, Occurrence);
            }
        }
        if (!failed) SetNamePart(item, ApplyTo, part);
    }
}

void TBatchMethodReplace::ExchangeFields(TMethodFields& f) {
    f.Text("replace", Replace);
    f.Text("replacewith", ReplaceWith);
    f.Flag("casesensitive", CaseSensitive);
    f.Flag("regularexpressions", RegularExpressions);
    f.Part(ApplyTo);
    f.Number("occurrence", Occurrence, 0);
}

}  // namespace morv
