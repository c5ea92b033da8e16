/*
 * Passes the item list, both scripts and the name part to a QuickJS engine object and runs it once
 * for the whole list. A failure is known only by a non-empty error text after the run, and is then
 * put on every item.
 */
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
        item->SetErrorMessage(error);
    }
}

void TBatchMethodScript::ExchangeFields(TMethodFields& f) {
    f.Block("script", Script);
    f.Block("prescript", PreScript);
    f.Part(ApplyTo);
}

void TBatchMethodScript::FieldsLoaded(bool) {
    // An empty stored script would leave the function without a return value.
    if (Script.empty()) Script = kDefaultScript;
}

}  // namespace morv
