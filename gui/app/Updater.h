#pragma once
// The update check: the query of the maker's update service, its reply, the small INI file
// "update" that keeps the last automatic check, and the rule that decides at start whether
// to ask the service, show the stored result or do nothing.
#include <functional>
#include <string>

#include "StuffDates.h"

namespace morv {

inline constexpr int kUpdateProductId = 16;

class TUpdater {
public:
    std::string ClientId;    // input
    std::string NewVersion;  // output: the newer version's text, or empty
    bool Failed = false;     // output: no reply came (network, TLS or HTTP failure)

    // Asks the service; true when the reply holds "[UPDATE]". Errors give false.
    bool Query();
    // "https://<host>/softwareupdate?obj=16&ver=4250000&cli=<id>&lang=<code>"; empty
    // without a host.
    static std::string RequestUrl(const std::string& clientId, const std::string& language);
    // The version text read from the fixed positions after "[UPDATE]", or empty.
    static std::string ParseVersion(const std::string& reply);
    static bool HasUpdate(const std::string& reply);
};

// The contents of the update file.
struct TUpdateFileState {
    std::string Client;
    TDateTime Time = 0;
    int CurrentVersion = 0;
    bool HasUpdate = false;
    std::string NewVersion;

    // A missing file or missing keys give the defaults ("currentversion": the running
    // version); a file that cannot be read too.
    static TUpdateFileState Load(const std::string& path);
    // Writes these keys into the file, keeping its other keys and sections. Raises an
    // exception when the file cannot be read or written.
    void Save(const std::string& path) const;
};

// 32 upper-case hexadecimal digits from a new random GUID.
std::string NewUpdateClientId();

enum class TUpdateStartAction { usaNothing, usaShowStored, usaQuery };
// The start rule: stored notice within a day of the same version, a query after a day
// or for a new version, else nothing; nothing at all when checks are switched off.
TUpdateStartAction DecideUpdateStart(const TUpdateFileState& state, TDateTime now, bool checksEnabled);

// Runs TUpdater::Query on a background task and hands its result to done (on that task's
// thread: the caller queues it to its own).
void StartUpdaterThread(const std::string& clientId,
                        std::function<void(bool hasUpdate, const std::string& newVersion)> done);

}  // namespace morv
