#pragma once
// File-system and operating-system services: copying and moving without
// replacing, file times, the recycle bin, tick count, file information, open files,
// folder listings, the environment and the program's own paths.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Types.h"

namespace morv {

// File time: 100-nanosecond intervals since 1601-01-01 00:00:00 UTC.
using TFileTime = std::uint64_t;

// What one directory-entry query gives for a path.
class TLocalTimeCache;

struct TPlatformFileInfo {
    bool Exists = false;
    bool IsFolder = false;
    bool IsRegular = false;     // a regular file (not a folder, pipe or device)
    std::int64_t Size = 0;      // bytes; 0 for folders
    TDateTime Created = 0;      // local time; birth time where the file system keeps one, else the modified time
    TDateTime Modified = 0;     // local time
    TDateTime Accessed = 0;     // local time
};

// What an open file is.
struct TOpenFileInfo {
    bool IsFolder = false;
    bool IsRegular = false;  // a regular file (not a folder, pipe or device)
    std::int64_t Size = 0;   // bytes
    unsigned Permissions = 0;  // the permission bits
};

// An open file, closed with the object. Reads and writes go on after an interruption and
// move every byte asked for unless the file ends; a call that fails returns false with
// errno telling why.
class TPlatformFile {
public:
    TPlatformFile() = default;
    // Takes over a handle of the system (-1 for none).
    explicit TPlatformFile(int Handle) : handle_(Handle) {}
    ~TPlatformFile();
    TPlatformFile(TPlatformFile&& Other) noexcept;
    TPlatformFile& operator=(TPlatformFile&& Other) noexcept;
    TPlatformFile(const TPlatformFile&) = delete;
    TPlatformFile& operator=(const TPlatformFile&) = delete;

    // Opens an existing file for reading (links followed). With NoWait a named pipe or a
    // device does not make the call wait.
    bool OpenRead(const std::string& Path, bool NoWait = false);
    // Opens an existing file for reading and writing; a link is not followed.
    bool OpenReadWrite(const std::string& Path);
    // Creates a file that does not exist yet, never through a link, with the permission
    // bits (less the process's mask). False with EEXIST when the name is taken.
    bool CreateNew(const std::string& Path, unsigned Permissions, bool ReadWrite = false);
    // Creates a file for writing, or empties the one that is there.
    bool CreateOrTruncate(const std::string& Path);
    // Creates a new file readable by its owner only; the trailing "XXXXXX" of Path is
    // replaced by what makes the name free.
    bool CreateTemporary(std::string& Path);

    bool IsOpen() const { return handle_ >= 0; }
    int Handle() const { return handle_; }
    // Gives up the handle without closing it.
    int Release();
    // Closes the file; false when the system reports a failed write at the close.
    bool Close();

    bool GetInfo(TOpenFileInfo& Info) const;
    // Reads Count bytes at the current position, or at Offset; Done tells how many came
    // (fewer at the end of the file or after a failure).
    bool Read(void* Buffer, std::size_t Count, std::size_t& Done);
    // Reads from the current position to the end of the file, appending to Data.
    bool ReadToEnd(std::string& Data);
    bool ReadAt(void* Buffer, std::size_t Count, std::int64_t Offset, std::size_t& Done) const;
    bool Seek(std::int64_t Offset);
    // Writes all of the data at the current position, or at Offset.
    bool Write(std::string_view Data);
    bool WriteAt(std::string_view Data, std::int64_t Offset);
    // The data reaches the disk.
    bool Sync();
    bool SetPermissions(unsigned Permissions);

private:
    int handle_ = -1;
};

class TPlatformUtils {
public:
    // Milliseconds since system start.
    static std::uint64_t GetTickCount();
    // Microseconds since system start.
    static std::uint64_t GetTickCountUs();
    // The number of the running process.
    static int ProcessId();
    // The path of the running program file; empty when it is not known.
    static std::string ProgramFilePath();
    // The value of an environment variable; empty when it is not set.
    static std::string EnvironmentVariable(const std::string& Name);
    // The home folder of the user's account as the user database keeps it; empty when it
    // is not known.
    static std::string AccountHomeFolder();
    // $TMPDIR when it is an absolute path, else "/tmp".
    static std::string TemporaryFolder();
    // The working folder of the process; empty when it is not known.
    static std::string CurrentFolder();
    // The path made absolute by its text (the working folder before a relative one), with
    // "." and ".." resolved and no trailing '/'; links are not looked at.
    static std::string AbsolutePath(const std::string& Path);

    // SIGPIPE is ignored from now on. SIGINT, SIGTERM and SIGHUP end the process as usual,
    // except while a TStopDeferral lives: then they only note a stop request, a copy in
    // progress gives up (EINTR) and removes what it wrote, and the caller stops between
    // its steps.
    static void InstallStopSignals();
    class TStopDeferral {
    public:
        TStopDeferral();
        ~TStopDeferral();
        TStopDeferral(const TStopDeferral&) = delete;
        TStopDeferral& operator=(const TStopDeferral&) = delete;
    };
    // The signal of the first stop request, 0 while none came.
    static int StopSignal();
    // What the last failed copy or move had to say beyond errno (which extended attribute
    // the target could not keep, a copy that differs from its source); empty otherwise.
    static const std::string& LastFailureDetail();
    // After a move of a folder across file systems that failed with ENOTEMPTY: the copy is
    // complete at the target, and these source entries (full paths) had to stay.
    static const std::vector<std::string>& MoveLeftBehind();

    // Copies a file; false when the target exists (never replaced) or the copy fails.
    // Contents, permission bits, the modified and accessed times and what extended
    // attributes the target can hold are copied, under a temporary name in the target
    // folder that is checked and then renamed without replacing anything.
    static bool CopyFile(const std::string& Source, const std::string& Target);

    // Date-time to file time; with IsLocal the value is converted from local time to UTC
    // by the time-zone rules in force at that date.
    static TFileTime DateTimeToFileTime(TDateTime Value, bool IsLocal);
    // File time (UTC) to a date-time, in local time when ToLocal.
    static TDateTime FileTimeToDateTime(TFileTime Value, bool ToLocal);

    // Sets the times of a file from local date-times. The creation time cannot be set on
    // Linux and is ignored; a value of 0 leaves that time unchanged (dates before 1899-12-30
    // are negative and are set). The times are read back: one the file system did not
    // keep raises "Could not change timestamp" with the time it stored.
    // Raises "Could not open file" / "Could not change timestamp" (with the reason).
    static void SetFileTimes(const std::string& Path, TDateTime Created, TDateTime Accessed, TDateTime Modified);
    // Sets the modified time of a file or folder when Modified is not 0 (read back as by
    // SetFileTimes); the accessed time is kept. Raises "Could not open path" / "Could not
    // change timestamp" (with the reason).
    static void SetPathTimes(const std::string& Path, TDateTime Created, TDateTime Modified);

    // Moves a file or folder into the user's trash (freedesktop.org trash).
    static void MoveToRecycleBin(const std::string& Path);

    // Test against the process-wide path list (which nothing fills).
    static bool IsInPathList(const std::string& Path);

    // Renames within one file system; never replaces an existing target. A change of
    // letter case alone works on case-sensitive and case-insensitive file systems; a new
    // path that is the old one spelled another way (./a, a linked folder) is already done.
    // On failure errno tells why (EEXIST when the target exists, EXDEV across file systems).
    static bool RenameFile(const std::string& OldPath, const std::string& NewPath);
    // Renames, or across file systems copies (with every extended attribute: a target that
    // cannot keep one fails the move and keeps the source), checks and then deletes the
    // source (a folder with all its content; entries that changed in the source meanwhile
    // stay there, and the move fails with ENOTEMPTY, see MoveLeftBehind). Never replaces an existing target; a folder is never moved
    // into itself (EINVAL).
    static bool MoveFile(const std::string& OldPath, const std::string& NewPath);
    // Creates a folder with every missing parent; true when it exists afterwards.
    static bool ForceDirectories(const std::string& Path);
    // Deletes one file (not a folder).
    static bool DeleteFile(const std::string& Path);
    // Creates a new folder readable by its owner only; the trailing "XXXXXX" of Path is
    // replaced by what makes the name free.
    static bool CreateTemporaryFolder(std::string& Path);
    // Deletes an empty folder.
    static bool RemoveFolder(const std::string& Path);

    // Renames a file over Target, which it replaces: only for putting a new version of a
    // file of the program's own in its place.
    static bool ReplaceFile(const std::string& Source, const std::string& Target);

    // An entry of any kind exists at the path (links are not followed).
    static bool EntryExists(const std::string& Path);
    // The same, and whether that entry is a folder, in one look.
    static bool EntryExists(const std::string& Path, bool& IsFolder);
    // An entry other than a folder exists at the path (links are not followed).
    static bool FileExists(const std::string& Path);
    // A folder exists at the path (a link to a folder does not count).
    static bool DirectoryExists(const std::string& Path);
    // A regular file exists at the path (a link does not count).
    static bool RegularFileExists(const std::string& Path);
    // A regular file the user may run is at the path (links followed).
    static bool IsExecutableFile(const std::string& Path);
    // The user may create files in the folder.
    static bool CanWriteFolder(const std::string& Path);
    // Both paths name the same file or folder (same device and inode); links are followed
    // only with FollowLinks.
    static bool SameFile(const std::string& Path1, const std::string& Path2, bool FollowLinks = false);
    // Other names the entry at Path itself: the path spelled another way, or its name in
    // another letter case on a file system that ignores case. A second hard link under a
    // name of its own does not count. Links are not followed.
    static bool IsOwnEntry(const std::string& Path, const std::string& Other);
    // OldPath is a folder (not a link) and NewPath would lie inside it (links followed;
    // parts of NewPath that do not exist yet count by the nearest part that does).
    static bool MovesIntoItself(const std::string& OldPath, const std::string& NewPath);
    // The entry at Path (not followed when a link) lies on another file system than Target,
    // or than the nearest part of Target that exists (links followed). False when either
    // is not known.
    static bool OnOtherFileSystem(const std::string& Path, const std::string& Target);
    // Both are readable files (links followed) with the same size and bytes.
    static bool SameContents(const std::string& Path1, const std::string& Path2);
    // Path (not followed when a link) was made after Reference was last modified: both lie
    // on local file systems and Path's file system keeps birth times. False when unknown.
    static bool CreatedAfter(const std::string& Path, const std::string& Reference);

    // CreatedAfter for many paths against one reference, which is read once; the file
    // system of the paths is asked once for each folder in a row.
    class TCreatedAfterTest {
    public:
        explicit TCreatedAfterTest(const std::string& Reference);
        bool operator()(const std::string& Path);

    private:
        bool usable_ = false;  // the reference has a modified time on a local file system
        std::int64_t sec_ = 0;
        std::uint32_t nsec_ = 0;
        std::string folder_;   // the folder last asked about, and its answer
        bool folderLocal_ = false;
    };

    // The whole file (links followed); false, with errno telling why, when it cannot be
    // opened or read.
    static bool ReadWholeFile(const std::string& Path, std::string& Data);
    // Size, times and kind of a path (links followed). False when nothing is there.
    static bool GetFileInfo(const std::string& Path, TPlatformFileInfo& Info);
    // A link is at the path.
    static bool IsLink(const std::string& Path);
    // The modified time of a file (links followed) exactly as the file system keeps it,
    // so that it can be put back after a rewrite; an empty stamp when there is none.
    struct TModifiedStamp {
        bool Known = false;
        std::int64_t Seconds = 0;
        std::int64_t Nanoseconds = 0;
    };
    static TModifiedStamp GetModifiedStamp(const std::string& Path);
    // Puts the stamp back (the accessed time is kept); an empty stamp changes nothing.
    static bool SetModifiedStamp(const std::string& Path, const TModifiedStamp& Stamp);
    // The permission bits of the regular file at the path (links followed); false when
    // there is none.
    static bool RegularFilePermissions(const std::string& Path, unsigned& Permissions);
    // The permission bits a new file gets when it asks for 0666 (the process's mask off).
    static unsigned NewFilePermissions();
    // The absolute path with links, "." and ".." resolved; empty when it does not resolve.
    static std::string RealPath(const std::string& Path);
    // Calls OnName with the name of each entry of the folder ("." and ".." aside) until it
    // returns false. False, with errno telling why, when the folder cannot be opened.
    static bool ListFolder(const std::string& Folder, const std::function<bool(std::string_view)>& OnName);
    // The same for a name relative to an open folder (FolderFd); the times converted with
    // the cache when one is given.
    static bool GetFileInfoAt(int FolderFd, const char* Name, TPlatformFileInfo& Info,
                              TLocalTimeCache* Times = nullptr);
    // The short form of a path; Linux has none, so the path itself.
    static std::string ShortPathName(const std::string& Path);
};

// The one file-name comparison of the system: true when the two names (or paths) name
// the same entry as the file system compares them. Case-sensitive on Linux.
bool SameFileName(std::string_view Name1, std::string_view Name2);

// A path is listed or added only when it is valid UTF-8.
bool PathIsValidUtf8(std::string_view Path);
// The path holds a control character (a byte below 32, NUL included, or 127). Such a path
// is refused like one that is not valid UTF-8: the system would cut it at a NUL, and a
// line break would split the lists and logs it is written to.
bool PathHasControlChar(std::string_view Path);
// The path for messages: bytes that are not valid UTF-8, and control characters, are
// shown as \xNN.
std::string PathForDisplay(std::string_view Path);

}  // namespace morv
