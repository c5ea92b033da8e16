#pragma once
// The ".morv" file association and the shell context menu as this platform keeps them, and
// the start of the program with a registration switch.
//
// The association is a shared-mime-info type and a desktop entry under the user's data
// folder ($XDG_DATA_HOME, else ~/.local/share):
//   mime/packages/morvane-morv.xml      type "application/x-morvane" with the glob "*.morv"
//   applications/morvane-file.desktop   Exec="<program>" %f, MimeType=application/x-morvane;
// The context menu is a file-manager action file in the same folder:
//   kio/servicemenus/morvane.desktop (Dolphin) and nautilus/scripts/Morvane (Nautilus).
// The query routines answer from these files only.
#include <string>
#include <vector>

namespace morv {

inline constexpr const char* kMorvMimeType = "application/x-morvane";
inline constexpr const char* kMorvFileGlob = "*.morv";

// Start-up switches of the windowed program that change a registration.
inline constexpr const char* kSwitchRegisterContextMenu = "registercontextmenu";
inline constexpr const char* kSwitchUnregisterContextMenu = "unregistercontextmenu";
inline constexpr const char* kSwitchAddFileAssociation = "addfileassociation";
inline constexpr const char* kSwitchRemoveFileAssociation = "removefileassociation";

class TFileAssociation {
public:
    // Answers for the running program's own executable.
    TFileAssociation();
    // Answers for another program file (tests, tools).
    explicit TFileAssociation(std::string programPath);

    // True when the mime package declares the type with the glob "*.morv", and the desktop
    // entry's [Desktop Entry] group has MimeType listing the type and an Exec line equal to
    // ExecLine(). Nothing is written.
    bool IsAssociated() const;
    // Writes the mime package and the desktop entry (each atomically), then tells the
    // desktop through update-mime-database, update-desktop-database and "xdg-mime default"
    // where they are installed. Raises EFileCreateError when a file cannot be written.
    void Associate() const;
    // Deletes the two files (they carry our names only), takes our desktop entry out of the
    // user's mimeapps.list (where "xdg-mime default" put it) and tells the desktop. Raises
    // EInOutError when one exists and cannot be deleted.
    void Unassociate() const;

    // $XDG_CONFIG_HOME/mimeapps.list, else ~/.config/mimeapps.list.
    static std::string MimeAppsListPath();
    // The text of a mimeapps.list without the desktop entry among the applications of the
    // type in its default and added groups; a key left without applications goes, every
    // other line stays as it is.
    static std::string WithoutDesktopEntry(const std::string& text, const std::string& mimeType,
                                           const std::string& entry);

    // The user's data folder with a trailing '/'.
    static std::string UserDataFolder();
    static std::string MimePackagePath();
    static std::string DesktopEntryPath();
    // The desktop entry's file name, as the desktop's defaults name it.
    static std::string DesktopEntryName();
    // The program path quoted by the desktop-entry rules, a blank and "%f".
    static std::string ExecLine(const std::string& programPath);
    // Contents of the two files for a program; the registration writes these.
    static std::string MimePackageText();
    static std::string DesktopEntryText(const std::string& programPath);

private:
    std::string programPath_;
};

// The data folders of the shared-mime-info database, those that take precedence first:
// the user's data folder, then those of $XDG_DATA_DIRS (else /usr/local/share and
// /usr/share); no trailing '/'.
std::vector<std::string> MimeDataFolders();
// The desktop's name for files with the extension (".ext", any letter case): the comment
// without a language of the MIME type that the simple "*.ext" globs of the folders'
// mime/globs2 files give it. The heaviest glob wins; of equal weights the one of the
// earlier folder, within a file the later line. Empty when there is none. Globs and
// comments are read once for each list of folders.
std::string MimeTypeName(const std::string& ext, const std::vector<std::string>& folders);
std::string MimeTypeName(const std::string& ext);  // in MimeDataFolders()

// The action files of the context-menu registration; registered when any of them exists.
std::vector<std::string> ContextMenuActionFiles();
bool IsContextMenuActionRegistered();

// Path of the running program file (/proc/self/exe).
std::string GetProgramFilePath();

// Starts a program with the given arguments (no shell; the working folder and environment
// are the caller's) and returns without waiting; the child is reaped in the background.
// False when the program could not be started.
bool StartProgramDetached(const std::string& program, const std::vector<std::string>& arguments);

// Starts the running program again with one registration switch, for the change that
// needs the rights of the system (on this platform the program itself, unelevated).
bool RunProgramWithSwitch(const std::string& switchName);

// Runs a desktop tool found on PATH, its output discarded, and waits for it (timeoutMs at
// most, then it is ended). False when it is not installed, failed or took too long.
bool RunDesktopTool(const std::vector<std::string>& arguments, int timeoutMs = 30000);

}  // namespace morv
