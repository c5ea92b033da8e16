#pragma once
// The start-up switches of the windowed program: they run before any window or lock
// exists, and the program ends when every parameter was one.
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

    // Runs every switch among the parameters, in order; true when every parameter was
    // one. A switch that fails raises (its message is the reason); the ones before stay done.
    bool Execute();

    void RegisterContextMenu();
    void UnregisterContextMenu();
    void AddFileAssociation();
    void RemoveFileAssociation();
    // Waits for every window to end (ClearSettingsWaitMs at most), deletes config.json and
    // methods.morv of the data folder, then starts the program again. Raises, deleting
    // nothing, when a window still runs.
    void ClearSettings();

    // Replaces the routine of a switch (tests); empty runs the routine above.
    static std::function<void(const std::string&)>& SwitchAction();
    // The program started again after "clearsettings"; empty starts none.
    std::string RestartProgram;
    int ClearSettingsWaitMs = 30000;

private:
    void RunSwitch(const std::string& name);
    std::vector<std::string> params_;
};

}  // namespace morv
