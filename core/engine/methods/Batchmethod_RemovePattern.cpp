/*
 * Strips the hits of Pattern from the chosen part of the name of each item that TakesItem accepts.
 * Apply turns Pattern into search texts once, then evaluates their tags per item and chains the
 * removals, so a text works on what the texts before it left over. The result goes back through
 * SetNamePart after the last text. ExchangeFields ties the options to the keys they are stored
 * under.
 */
#include "Batchmethod_RemovePattern.h"

#include <vector>

#include "BatchList.h"
#include "ItemStatus.h"
#include "Regex.h"
#include "RenInfo.h"
#include "SearchTexts.h"
#include "lang.h"
#include "uPreparedTags.h"

namespace morv {

std::string TBatchMethodRemovePattern::GetDisplayName() const {
    return lang::methodname_removepattern();
}

void TBatchMethodRemovePattern::Apply(TBatchList& items, bool /*testMode*/) {
    const std::vector<std::string> texts =
        RegularExpressions ? std::vector<std::string>{Pattern} : SplitSearchTexts(Pattern);
    const bool invalidTags = !AllValidTagPatterns(texts);
    TRegex regex;
    regex.SetCaseInsensitive(!CaseSensitive);

    for (int i = 0; i < items.Count(); ++i) {
        TRenInfo& item = *items.GetItem(i);
        if (!TakesItem(item, invalidTags)) continue;
        std::string part = GetNamePart(item, ApplyTo);
        for (const auto& text : texts) {
            const std::string find = EvaluateTagPattern(text, item, i);
            if (find.empty()) continue;
            if (RegularExpressions) {
                // The expression is the text itself; its value only tells whether to run it.
                regex.SetExpression(text);
                try {
                    part = regex.ReplaceOccurrence(part, "", false, 0);
                } catch (const ERegexCompileError& e) {
                    item.SetErrorCode(stInvalidRegex);
                    item.SetErrorMessage(e.what());
                    // A regular expression is the only entry in texts, so part still holds the
                    // name as it was read and SetNamePart writes it back unchanged beside the
                    // error.
                    break;
                }
            } else {
                part = ReplaceSearchText(part, find, "", IsWildcardSearch(text), CaseSensitive, 0);
            }
        }
        SetNamePart(item, ApplyTo, part);
    }
}

void TBatchMethodRemovePattern::ExchangeFields(TMethodFields& f) {
    f.Text("pattern", Pattern);
    f.Flag("casesensitive", CaseSensitive);
    f.Flag("regularexpressions", RegularExpressions);
    f.Part(ApplyTo);
}

}  // namespace morv
