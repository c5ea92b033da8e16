/*
 * Supplies the start-up services: the defaults hand the import to TVersionConvert, and
 * StartupServices returns the replacement set by SetStartupServices, if there is one, on each
 * call.
 */
#include "StartupServices.h"

#include "GuiHelper.h"
#include "VersionConvert.h"

namespace morv {

bool TStartupServices::FindPreviousVersion(std::string& version) { return TVersionConvert::CanImport(version); }

void TStartupServices::ImportPreviousVersion() {
    try {
        // A failed import is shown and then dropped, so the caller goes on.
        TVersionConvert::ImportAll();
    } catch (const std::exception& e) {
        TAppGuiHelper::ShowError(e.what());
    }
}
void TStartupServices::LoadToolCapabilities() {}

namespace {
TStartupServices*& Current() {
    static TStartupServices* s = nullptr;
    return s;
}
}  // namespace

TStartupServices& StartupServices() {
    static TStartupServices defaults;
    return Current() ? *Current() : defaults;
}

void SetStartupServices(TStartupServices* services) { Current() = services; }

}  // namespace morv
