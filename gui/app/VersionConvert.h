#pragma once
// Import of the previous major version's data (3.88 up to 4.0): its INI settings become
// config.json, its method list the current one, its pattern list the empty pattern list.
#include <string>

namespace morv {

class TVersionConvert {
public:
    // $XDG_DATA_HOME/Quorbel/Morvane 3/Data/, or the program folder's Data/ when the old
    // globalsettings.ini says location 1; computed once.
    static std::string GetOldDataFolder();
    // The old file of a file kind (1, 3, 5, 13, 14); raises "FileIndex key not supported"
    // for any other.
    static std::string GetOldFilePath(int kind);
    // False when config.json exists or the old settings do not; else the old version's
    // text and whether it lies in 3.88 up to 4.0.
    static bool CanImport(std::string& version);
    // Patterns, method list (copied, never replacing) and settings; raises after the
    // other steps when the method list could not be copied.
    static void ImportAll();
    static void ConvertSettings();
    // Forgets the cached folder (tests).
    static void ClearCache();
};

}  // namespace morv
