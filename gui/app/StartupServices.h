#pragma once
// Services the main window calls while it starts and that other units provide: the import
// of the previous major version's data and the outside metadata tool's capabilities.
// The defaults import the previous version's data (VersionConvert.h) and do nothing else.
#include <string>

namespace morv {

class TStartupServices {
public:
    virtual ~TStartupServices() = default;
    // True when data of the previous major version exists; version is its number, or
    // empty when unknown.
    virtual bool FindPreviousVersion(std::string& version);
    virtual void ImportPreviousVersion();
    // Loads the outside metadata tool's capability cache, refreshing it when needed.
    virtual void LoadToolCapabilities();
};

TStartupServices& StartupServices();
// Uses other services (not owned); null goes back to the defaults.
void SetStartupServices(TStartupServices* services);

}  // namespace morv
