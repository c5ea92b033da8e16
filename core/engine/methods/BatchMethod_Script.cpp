#include "BatchMethod_Script.h"

#include "BatchList.h"
#include "BatchMethod_Script_QuickJS.h"
#include "ItemStatus.h"
#include "RenInfo.h"
#include "lang.h"

namespace morv {

std::string TBatchMethodScript::GetDisplayName() const { return lang::methodname_script(); }

void TBatchMethodScript::Apply(TBatchList& items, bool /*testMode*/) {
    TBatchMethod_Script_QuickJS engine;
    engine.Items = items.Items();
    engine.Script = Script;
    engine.PreScript = PreScript;
    engine.ApplyTo = ApplyTo;
    engine.Execute();
    const std::string& error = TBatchMethod_Script_QuickJS::ErrorText();
    if (error.empty()) return;
    for (TRenInfo* item : items.Items()) {
        item->SetErrorCode(stInvalidScript);
        item->ErrorMessage = error;
    }
}

void TBatchMethodScript::LoadFromStrings(const TMethodValues& values) {
    Script = UnescapeLineBreaks(values.Value("script"));
    PreScript = UnescapeLineBreaks(values.Value("prescript"));
    ApplyTo = StrToApplyTo(values.Value("applyto"));
    if (Script.empty()) Script = kDefaultScript;
}

void TBatchMethodScript::SaveToStrings(TMethodValues& values) const {
    values.SetValue("script", EscapeLineBreaks(Script));
    values.SetValue("prescript", EscapeLineBreaks(PreScript));
    values.SetValue("applyto", ApplyToToStr(ApplyTo));
}

void TBatchMethodScript::LoadFromJSON(const TJSON& obj) {
    TBatchMethod::LoadFromJSON(obj);
    Script = JSONGetStr(obj, "script", "");
    PreScript = JSONGetStr(obj, "prescript", "");
    ApplyTo = StrToApplyTo(JSONGetStr(obj, "applyto", ""));
    if (Script.empty()) Script = kDefaultScript;
}

TJSON TBatchMethodScript::SaveToJSON() const {
    TJSON obj = TBatchMethod::SaveToJSON();
    obj["script"] = Script;
    obj["prescript"] = PreScript;
    obj["applyto"] = ApplyToToStr(ApplyTo);
    return obj;
}

}  // namespace morv
