/*
 * Loads the machine-wide settings from an INI file, at path_ when one was given, else at the
 * program's own location.
 */
#include "uGlobalSettings.h"

#include "IniFile.h"
#include "StuffDates.h"
#include "StuffPaths.h"

namespace morv {

TTriState StrToTriState(std::string_view text) { return TextToTriState(text); }

std::string TGlobalSettings::FilePath() const {
    return path_.empty() ? GetAppFilePath(TAppFileKind::afkGlobalSettings) : path_;
}

void TGlobalSettings::Load() {
    TMemIniFile ini(FilePath());
    Location = ini.ReadInteger(kGlobalSettingsSection, "location", 0);
    CheckForUpdates = StrToTriState(ini.ReadString(kGlobalSettingsSection, "checkforupdates", "null"));
    ProgramAnalytics = StrToTriState(ini.ReadString(kGlobalSettingsSection, "programanalytics", "null"));
    // Set last, so a read that raises leaves it false and EnsureLoaded tries again.
    Loaded = true;
}

}  // namespace morv
