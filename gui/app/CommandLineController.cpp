/*
 * Picks the start-up switches out of the parameters and passes each, in order, to one replaceable
 * action shared by all controllers.
 */
#include "CommandLineController.h"

#include "FileAssociation.h"
#include "ProcessParams.h"

namespace morv {

bool IsStartupSwitch(const std::string& p) {
    return p == kSwitchRegisterContextMenu || p == kSwitchUnregisterContextMenu || p == kSwitchAddFileAssociation ||
           p == kSwitchRemoveFileAssociation || p == "clearsettings";
}

TCommandLineController::TCommandLineController() : params_(ProcessParameters()) {}
TCommandLineController::TCommandLineController(std::vector<std::string> params) : params_(std::move(params)) {}

std::function<void(const std::string&)>& TCommandLineController::SwitchAction() {
    static std::function<void(const std::string&)> action;
    return action;
}

bool TCommandLineController::Execute() {
    // No parameters at all yields false. A foreign parameter also does, but the switches after it
    // still run.
    bool all = !params_.empty();
    for (const std::string& p : params_) {
        if (!IsStartupSwitch(p)) {
            all = false;
            continue;
        }
        // Without an action, the switch still counts as recognised.
        if (SwitchAction()) SwitchAction()(p);
    }
    return all;
}

}  // namespace morv
