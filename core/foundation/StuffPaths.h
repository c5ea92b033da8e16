#pragma once
// Paths of the files and folders the system keeps for itself, and the data folder.
// Folder paths end with '/'; file paths do not.
#include <cstddef>
#include <string>
#include <vector>
#include <string_view>

namespace morv {

// The nine characters that file names may not hold, in this order.
constexpr const char* ForbiddenFileNameChars = "<>:\"/\\|*?";

// The extension rule: a name's extension starts at its last dot, unless that dot is the
// name's first character (".bashrc" has none). The byte offset of that dot, or npos.
std::size_t NameExtensionDot(std::string_view name);
// The same for the last part of a path (after the last '/').
std::size_t PathExtensionDot(std::string_view path);
// The extension of a path's last part with its dot; empty when it has none.
std::string PathExtension(std::string_view path);
// A path's last part: what follows its last '/', the whole path when it has none.
std::string PathLastPart(std::string_view path);

enum class TAppFileKind : int {
    afkDataFolder = 0,            // the data folder
    afkUndoFolder = 1,            // data folder + "UndoLists/"
    afkLanguageFolder = 2,        // program folder + "Lang/"
    afkGlobalSettings = 3,        // program folder + "globalsettings"
    afkProgramMethodsFolder = 4,  // program folder + "BatchMethods/"
    afkMethodsFile = 5,           // data folder + "methods.morv"
    afkUpdateFile = 6,            // data folder + "update"
    afkSettingsFile = 13,         // data folder + "config.json"
    afkToolCache = 15,            // data folder + "exiftool.json"
    afkProgramToolCache = 16,     // program folder + "exiftool.json"
};

// The path of a kind. The program folder is computed once; the data folder on the first
// request of a kind that lies in it, then kept until ClearDataFolderCache. Kinds in the
// program folder (the global settings file among them) never compute it, so asking for
// them creates no folder in the user's home.
std::string GetAppFilePath(TAppFileKind kind);
// Folder of the running program (of /proc/self/exe), with a trailing '/'.
std::string GetProgramFolder();
// Reads "location" from the global settings file and returns GetDataFolder of it, creating
// that folder (and missing parents) when absent; a folder that cannot be created is still
// returned.
std::string ReadSettingsLocation();
// Location 1: program folder + "MorvData/"; otherwise the user's application-data folder
// ($XDG_DATA_HOME when absolute, else ~/.local/share) + "Quorbel/Morvane 4/Data/".
// Does not touch the disk.
std::string GetDataFolder(int location);
// The user's home folder ($HOME, else the password database's entry, else "/tmp").
std::string HomeFolder();
// The user's application-data folder with a trailing '/': $XDG_DATA_HOME when it is an
// absolute path (a relative value is ignored, as the XDG rules say), else
// ~/.local/share/.
std::string UserDataHome();
// The user's configuration folder with a trailing '/': $XDG_CONFIG_HOME when it is an
// absolute path, else ~/.config/.
std::string UserConfigHome();
// Forgets the cached data folder, so that the next request computes it again.
void ClearDataFolderCache();
// Uses another program folder (and forgets both cached folders); an empty text goes back
// to the folder of the running program. For tests and tools that run outside the
// installation folder.
void SetProgramFolderOverride(const std::string& folder);
// Copies a folder tree file by file. Entries whose name starts with '.' are not copied,
// nor links to folders. Files of the same name in the target are replaced (the settings
// dialog asks the user first); each file is written beside its target and then put in
// place, so a failed copy leaves the old file whole. With keepDatesOff false a copy gets
// the source's last-write time. Failed copies are skipped; the paths that could not be
// written (or a source folder that could not be read) are added to failed when given.
void CopyFolderRecursive(const std::string& source, const std::string& target, bool keepDatesOff,
                         std::vector<std::string>* failed = nullptr);
// Adds a trailing '/' when missing (not to an empty text).
std::string IncludeTrailingPathDelimiter(const std::string& path);
// Creates the folder and any missing parents; true when it exists afterwards.
bool ForceDirectories(const std::string& path);
// The absolute folder (with a trailing '/') that `relative` names from `baseFolder` (which
// counts from the working folder when relative), with "." and ".." parts resolved.
std::string ResolveRelativeFolder(const std::string& baseFolder, const std::string& relative);

}  // namespace morv
