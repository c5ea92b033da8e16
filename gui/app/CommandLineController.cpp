#include "CommandLineController.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ContextMenu.h"
#include "Exception.h"
#include "FileAssociation.h"
#include "InstanceLock.h"
#include "ProcessParams.h"
#include "StuffPaths.h"

namespace morv {

namespace {

constexpr const char* kSwitchClearSettings = "clearsettings";
constexpr const char* kHelperName = "morvcm64";

std::string HelperPath(const std::string& programPath) {
    const size_t slash = programPath.rfind('/');
    return (slash == std::string::npos ? std::string() : programPath.substr(0, slash + 1)) + kHelperName;
}

}  // namespace

bool IsStartupSwitch(const std::string& p) {
    return p == kSwitchRegisterContextMenu || p == kSwitchUnregisterContextMenu || p == kSwitchAddFileAssociation ||
           p == kSwitchRemoveFileAssociation || p == kSwitchClearSettings;
}

TCommandLineController::TCommandLineController()
    : RestartProgram(GetProgramFilePath()), params_(ProcessParameters()) {}
TCommandLineController::TCommandLineController(std::vector<std::string> params) : params_(std::move(params)) {}

std::function<void(const std::string&)>& TCommandLineController::SwitchAction() {
    static std::function<void(const std::string&)> action;
    return action;
}

bool TCommandLineController::Execute() {
    bool all = !params_.empty();
    for (const std::string& p : params_) {
        if (!IsStartupSwitch(p)) {
            all = false;
            continue;
        }
        if (SwitchAction()) SwitchAction()(p);
        else RunSwitch(p);
    }
    return all;
}

void TCommandLineController::RunSwitch(const std::string& name) {
    if (name == kSwitchRegisterContextMenu) RegisterContextMenu();
    else if (name == kSwitchUnregisterContextMenu) UnregisterContextMenu();
    else if (name == kSwitchAddFileAssociation) AddFileAssociation();
    else if (name == kSwitchRemoveFileAssociation) RemoveFileAssociation();
    else if (name == kSwitchClearSettings) ClearSettings();
}

void TCommandLineController::RegisterContextMenu() {
    const std::string program = GetProgramFilePath();
    std::string error;
    if (!TContextMenu::RegisterServer(program, HelperPath(program), error)) throw Exception(error);
}

void TCommandLineController::UnregisterContextMenu() {
    std::string error;
    if (!TContextMenu::UnregisterServer(error)) throw Exception(error);
}

void TCommandLineController::AddFileAssociation() { TFileAssociation().Associate(); }

void TCommandLineController::RemoveFileAssociation() { TFileAssociation().Unassociate(); }

void TCommandLineController::ClearSettings() {
    if (!TInstanceLock::WaitUntilFree(kInstanceLockName, ClearSettingsWaitMs))
        throw Exception("Morvane is still running; the settings were not cleared.");
    for (TAppFileKind kind : {TAppFileKind::afkSettingsFile, TAppFileKind::afkMethodsFile}) {
        const std::string path = GetAppFilePath(kind);
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            throw Exception("Could not delete \"" + path + "\": " + std::strerror(errno));
    }
    if (!RestartProgram.empty() && !StartProgramDetached(RestartProgram, {""}))
        throw Exception("Could not start \"" + RestartProgram + "\".");
}

}  // namespace morv
