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
            if (find.empty()) continue;
            const std::string with = replacement->Evaluate(item, i);
            if (RegularExpressions) {
                regex.SetExpression(find);
                try {
                    part = regex.ReplaceOccurrence(part, BackslashGroupsToDollar(with), true, Occurrence);
                } catch (const ERegexCompileError& e) {
                    // Every item the expression would change is marked, so none is
                    // renamed as if the method were not there.
                    item.SetErrorCode(stInvalidRegex);
                    item.ErrorMessage = e.what();
                    failed = true;
                    break;
                }
            } else {
                part = ReplaceSearchText(part, find, with, search.Wildcard, CaseSensitive, Occurrence);
            }
        }
        if (!failed) SetNamePart(item, ApplyTo, part);
    }
}

void TBatchMethodReplace::LoadFromStrings(const TMethodValues& values) {
    Replace = values.Value("replace");
    ReplaceWith = values.Value("replacewith");
    CaseSensitive = values.Value("casesensitive") == "1";
    ApplyTo = StrToApplyTo(values.Value("applyto"));
    RegularExpressions = values.Value("regularexpressions") == "1";
    Occurrence = StrToIntDef(values.Value("occurrence"), 0);
}

void TBatchMethodReplace::SaveToStrings(TMethodValues& values) const {
    values.SetValue("replace", Replace);
    values.SetValue("replacewith", ReplaceWith);
    values.SetValue("casesensitive", CaseSensitive ? "1" : "0");
    values.SetValue("applyto", ApplyToToStr(ApplyTo));
    values.SetValue("regularexpressions", RegularExpressions ? "1" : "0");
    values.SetValue("occurrence", std::to_string(Occurrence));
}

void TBatchMethodReplace::LoadFromJSON(const TJSON& obj) {
    TBatchMethod::LoadFromJSON(obj);
    Replace = JSONGetStr(obj, "replace", "");
    ReplaceWith = JSONGetStr(obj, "replacewith", "");
    CaseSensitive = JSONGetBool(obj, "casesensitive", false);
    RegularExpressions = JSONGetBool(obj, "regularexpressions", false);
    ApplyTo = StrToApplyTo(JSONGetStr(obj, "applyto", ""));
    Occurrence = JSONGetInt(obj, "occurrence", 0);
}

TJSON TBatchMethodReplace::SaveToJSON() const {
    TJSON obj = TBatchMethod::SaveToJSON();
    obj["replace"] = Replace;
    obj["replacewith"] = ReplaceWith;
    obj["casesensitive"] = CaseSensitive;
    obj["regularexpressions"] = RegularExpressions;
    obj["applyto"] = ApplyToToStr(ApplyTo);
    obj["occurrence"] = Occurrence;
    return obj;
}

}  // namespace morv
