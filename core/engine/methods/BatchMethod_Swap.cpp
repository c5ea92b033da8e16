#include "BatchMethod_Swap.h"

#include "BatchList.h"
#include "ItemStatus.h"
#include "RenInfo.h"
#include "StuffDates.h"
#include "lang.h"

namespace morv {

namespace {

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
        from = at + separator.size();
    }
    return text.substr(at + separator.size()) + separator + text.substr(0, at);
}

void TBatchMethodSwap::Apply(TBatchList& items, bool /*testMode*/) {
    if (Separator.empty()) return;
    if (Occurrence < 1) Occurrence = 1;
    for (int i = 0; i < items.Count(); ++i) {
        TRenInfo& item = *items.GetItem(i);
        if (!MatchesCondition(item) || item.ErrorCode != stOk) continue;
        SetNamePart(item, ApplyTo, SwapText(GetNamePart(item, ApplyTo), Separator, Occurrence));
    }
}

void TBatchMethodSwap::LoadFromStrings(const TMethodValues& values) {
    Separator = values.Value("separator");
    ApplyTo = StrToApplyTo(values.Value("applyto"));
    Occurrence = ValidOccurrence(StrToIntDef(values.Value("occurrence"), 0));
}

void TBatchMethodSwap::SaveToStrings(TMethodValues& values) const {
    values.SetValue("separator", Separator);
    values.SetValue("applyto", ApplyToToStr(ApplyTo));
    values.SetValue("occurrence", std::to_string(Occurrence));
}

void TBatchMethodSwap::LoadFromJSON(const TJSON& obj) {
    TBatchMethod::LoadFromJSON(obj);
    Separator = JSONGetStr(obj, "separator", "");
    ApplyTo = StrToApplyTo(JSONGetStr(obj, "applyto", ""));
    Occurrence = ValidOccurrence(JSONGetInt(obj, "occurrence", 0));
}

TJSON TBatchMethodSwap::SaveToJSON() const {
    TJSON obj = TBatchMethod::SaveToJSON();
    obj["separator"] = Separator;
    obj["applyto"] = ApplyToToStr(ApplyTo);
    obj["occurrence"] = Occurrence;
    return obj;
}

}  // namespace morv
