#pragma once
// The start-up switches of the windowed program. The registrations themselves are done
// by the shell-registration unit; until it exists, a switch is recognised and handed to
// an action that can be replaced.
#include <functional>
#include <string>
#include <vector>

namespace morv {

// "registercontextmenu", "unregistercontextmenu", "addfileassociation",
// "removefileassociation", "clearsettings": matched exactly.
bool IsStartupSwitch(const std::string& param);

class TCommandLineController {
public:
    // Reads the process parameters.
    TCommandLineController();
    explicit TCommandLineController(std::vector<std::string> params);

    // Runs every switch among the parameters; true when every parameter was one.
    bool Execute();

    // What running one switch does (the shell-registration unit sets it).
    static std::function<void(const std::string&)>& SwitchAction();

private:
    std::vector<std::string> params_;
};

}  // namespace morv
