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
                    item.ErrorMessage = e.what();
                    break;
                }
            } else {
                part = ReplaceSearchText(part, find, "", IsWildcardSearch(text), CaseSensitive, 0);
            }
        }
        SetNamePart(item, ApplyTo, part);
    }
}

void TBatchMethodRemovePattern::LoadFromStrings(const TMethodValues& values) {
    Pattern = values.Value("pattern");
    CaseSensitive = values.Value("casesensitive") == "1";
    ApplyTo = StrToApplyTo(values.Value("applyto"));
    RegularExpressions = values.Value("regularexpressions") == "1";
}

void TBatchMethodRemovePattern::SaveToStrings(TMethodValues& values) const {
    values.SetValue("pattern", Pattern);
    values.SetValue("casesensitive", CaseSensitive ? "1" : "0");
    values.SetValue("applyto", ApplyToToStr(ApplyTo));
    values.SetValue("regularexpressions", RegularExpressions ? "1" : "0");
}

void TBatchMethodRemovePattern::LoadFromJSON(const TJSON& obj) {
    TBatchMethod::LoadFromJSON(obj);
    Pattern = JSONGetStr(obj, "pattern", "");
    CaseSensitive = JSONGetBool(obj, "casesensitive", false);
    RegularExpressions = JSONGetBool(obj, "regularexpressions", false);
    ApplyTo = StrToApplyTo(JSONGetStr(obj, "applyto", ""));
}

TJSON TBatchMethodRemovePattern::SaveToJSON() const {
    TJSON obj = TBatchMethod::SaveToJSON();
    obj["pattern"] = Pattern;
    obj["casesensitive"] = CaseSensitive;
    obj["regularexpressions"] = RegularExpressions;
    obj["applyto"] = ApplyToToStr(ApplyTo);
    return obj;
}

}  // namespace morv
