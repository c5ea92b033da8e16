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
        if (!TakesItem(item, invalid)) continue;
        if (Mask.empty()) continue;
        std::string value;
        prepared->Evaluate(value, item, i);
        SetNamePart(item, ApplyTo, value);
    }
}

void TBatchMethodNewName::LoadFromStrings(const TMethodValues& values) {
    Mask = values.Value("mask");
    TagPage = 0;
    const std::string page = values.Value("tagpage");
    try {
        size_t used = 0;
        const long v = std::stol(page, &used);
        if (used == page.size() && v >= INT32_MIN && v <= INT32_MAX) TagPage = static_cast<std::int32_t>(v);
    } catch (const std::exception&) {
    }
    ApplyTo = StrToApplyTo(values.Value("applyto"));
}

void TBatchMethodNewName::SaveToStrings(TMethodValues& values) const {
    values.SetValue("mask", Mask);
    values.SetValue("tagpage", std::to_string(TagPage));
    values.SetValue("applyto", ApplyToToStr(ApplyTo));
}

void TBatchMethodNewName::LoadFromJSON(const TJSON& obj) {
    TBatchMethod::LoadFromJSON(obj);
    Mask = JSONGetStr(obj, "mask", "");
    TagPage = JSONGetInt(obj, "tagpage", 0);
    ApplyTo = StrToApplyTo(JSONGetStr(obj, "applyto", ""));
}

TJSON TBatchMethodNewName::SaveToJSON() const {
    TJSON obj = TBatchMethod::SaveToJSON();
    obj["mask"] = Mask;
    obj["tagpage"] = TagPage;
    obj["applyto"] = ApplyToToStr(ApplyTo);
    return obj;
}

}  // namespace morv
