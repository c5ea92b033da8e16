/*
 * Asks a web service whether a newer program version exists and remembers the last check in one
 * section of an INI file. TUpdater::Query builds the address, downloads the reply and reads the
 * marker and the version from it; StartUpdaterThread does the same away from the caller's thread.
 * DecideUpdateStart is a pure rule over a loaded TUpdateFileState and the clock. The query itself
 * stores nothing, so whoever wants its result at the next start has to fill a state and Save it.
 */
#include "Updater.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "BackgroundTasks.h"
#include "Guid.h"
#include "IniFile.h"
#include "JsonUtil.h"
#include "lang.h"
#include "uConfig.h"
#include "uVersion.h"

namespace morv {

namespace {

constexpr const char* kSection = "update";
constexpr const char* kMarker = "[UPDATE]";

}  // namespace

std::string TUpdater::RequestUrl(const std::string& clientId, const std::string& language) {
    const std::string& host = Config().UpdateHost;
    if (host.empty()) return {};
    return "https://" + host + "/softwareupdate?obj=" + std::to_string(kUpdateProductId) +
           "&ver=" + std::to_string(kProgramVersion) + "&cli=" + clientId +
           "&lang=" + (language.empty() ? std::string("en") : language);
}

bool TUpdater::HasUpdate(const std::string& reply) { return reply.find(kMarker) != std::string::npos; }

std::string TUpdater::ParseVersion(const std::string& reply) {
    // "[UPDATE][nnnnnnnn]": characters 9 and 18 (from 1) are the brackets.
    if (reply.size() < 18 || reply[8] != '[' || reply[17] != ']') return {};
    long long number = 0;
    const char* first = reply.data() + 9;
    const char* last = reply.data() + 17;
    // All eight places from 9 to 16 must be digits that parse to the end: "[UPDATE][04260000]"
    // gives 4260000, while "[UPDATE][426000x]" stops early and gives an empty text, as does a
    // number of zero.
    const auto [end, ec] = std::from_chars(first, last, number);
    if (ec != std::errc() || end != last || number == 0) return {};
    return VersionToStr(number);
}

bool TUpdater::Query() {
    NewVersion.clear();
    Failed = false;
    try {
        const std::string url = RequestUrl(ClientId, TLang::CurrentLanguage());
        const std::string reply = url.empty() ? std::string() : DownloadFile(url);
        // A missing host ends here too, so it counts as a failure just like an empty download.
        if (reply.empty()) {
            Failed = true;
            return false;
        }
        // The marker may stand anywhere in the reply but the version only at its fixed place, so
        // true can come with an empty NewVersion.
        NewVersion = ParseVersion(reply);
        return HasUpdate(reply);
    } catch (const std::exception&) {
        Failed = true;
        NewVersion.clear();
        return false;
    }
}

TUpdateFileState TUpdateFileState::Load(const std::string& path) {
    TUpdateFileState s;
    s.CurrentVersion = kProgramVersion;
    try {
        TMemIniFile ini(path);
        s.Client = ini.ReadString(kSection, "client", "");
        const std::string time = ini.ReadString(kSection, "time", "0");
        char* end = nullptr;
        const double value = std::strtod(time.c_str(), &end);
        // A time with trailing text counts as 0, which DecideUpdateStart takes for long ago and
        // answers with a query.
        s.Time = (end && *end == '\0') ? value : 0;
        s.CurrentVersion = ini.ReadInteger(kSection, "currentversion", kProgramVersion);
        s.HasUpdate = ini.ReadBool(kSection, "has_update", false);
        s.NewVersion = ini.ReadString(kSection, "newversion", "");
    } catch (const std::exception&) {
    }
    return s;
}

void TUpdateFileState::Save(const std::string& path) const {
    // Read first: the file also holds keys of other writers ("writecheck" of the portable
    // start), which are kept.
    TMemIniFile ini(path);
    char time[32];
    std::snprintf(time, sizeof time, "%.10f", Time);
    ini.WriteString(kSection, "client", Client);
    ini.WriteString(kSection, "time", time);
    ini.WriteInteger(kSection, "currentversion", CurrentVersion);
    ini.WriteBool(kSection, "has_update", HasUpdate);
    ini.WriteString(kSection, "newversion", NewVersion);
    ini.UpdateFile();
}

std::string NewUpdateClientId() {
    // The GUID's text without its non-word characters.
    std::string id;
    for (char c : NewGuidText())
        if (c != '-') id += c;
    return id;
}

TUpdateStartAction DecideUpdateStart(const TUpdateFileState& state, TDateTime now, bool checksEnabled) {
    if (!checksEnabled) return TUpdateStartAction::usaNothing;
    // With now = 100.5 the limit is 99.5: for the running version, a check at 100.0 shows a stored
    // update or else does nothing, and one at 99.0 leads to a query.
    const TDateTime limit = now - 1;
    if (state.HasUpdate && state.CurrentVersion == kProgramVersion && state.Time > limit)
        return TUpdateStartAction::usaShowStored;
    if (state.Time < limit || state.CurrentVersion != kProgramVersion) return TUpdateStartAction::usaQuery;
    return TUpdateStartAction::usaNothing;
}

void StartUpdaterThread(const std::string& clientId,
                        std::function<void(bool hasUpdate, const std::string& newVersion)> done) {
    StartBackgroundTask([clientId, done = std::move(done)] {
        bool hasUpdate = false;
        std::string version;
        try {
            TUpdater updater;
            updater.ClientId = clientId;
            hasUpdate = updater.Query();
            version = updater.NewVersion;
        } catch (...) {
        }
        // Outside the try block, so the caller gets its answer even when the query threw: false
        // and an empty version.
        done(hasUpdate, version);
    });
}

}  // namespace morv
