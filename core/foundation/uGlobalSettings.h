#pragma once
// The machine-wide settings file beside the program: section "globalsettings" with
// "location", "checkforupdates" and "programanalytics".
#include <cstdint>
#include <string>
#include <string_view>

#include "Types.h"

namespace morv {

inline constexpr const char* kGlobalSettingsSection = "globalsettings";

// "false" 0, "true" 1 (ASCII case ignored), any other text unknown.
TTriState StrToTriState(std::string_view text);

class TGlobalSettings {
public:
    int32_t Location = 0;
    bool Loaded = false;
    TTriState CheckForUpdates = TTriState::tsUnknown;
    TTriState ProgramAnalytics = TTriState::tsUnknown;

    // The file is the global settings file of the program folder; not read yet.
    TGlobalSettings() = default;
    // Reads another file instead.
    explicit TGlobalSettings(std::string path) : path_(std::move(path)) {}

    // Reads the file (a missing file, section or key gives the defaults) and sets Loaded.
    // A file that exists but cannot be read raises EFileOpenError.
    void Load();
    void EnsureLoaded() {
        if (!Loaded) Load();
    }
    // Path of the file read.
    std::string FilePath() const;

private:
    std::string path_;
};

}  // namespace morv
