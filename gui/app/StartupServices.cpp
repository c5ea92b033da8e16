#include "StartupServices.h"

namespace morv {

bool TStartupServices::FindPreviousVersion(std::string& version) {
    version.clear();
    return false;
}
void TStartupServices::ImportPreviousVersion() {}
void TStartupServices::LoadToolCapabilities() {}
void TStartupServices::StartUpdateCheck() {}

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
