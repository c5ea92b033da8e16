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
    explicit TPlatformFile(int handle) : handle_(handle) {}
    ~TPlatformFile();
    TPlatformFile(TPlatformFile&& other) noexcept;
    TPlatformFile& operator=(TPlatformFile&& other) noexcept;
    TPlatformFile(const TPlatformFile&) = delete;
    TPlatformFile& operator=(const TPlatformFile&) = delete;

    // Opens an existing file for reading (links followed). With noWait a named pipe or a
    // device does not make the call wait.
    bool OpenRead(const std::string& path, bool noWait = false);
    // Opens an existing file for reading and writing; a link is not followed.
    bool OpenReadWrite(const std::string& path);
    // Creates a file that does not exist yet, never through a link, with the permission
    // bits (less the process's mask). False with EEXIST when the name is taken.
    bool CreateNew(const std::string& path, unsigned permissions, bool readWrite = false);
    // Creates a file for writing, or empties the one that is there.
    bool CreateOrTruncate(const std::string& path);
    // Creates a new file readable by its owner only; the trailing "XXXXXX" of path is
    // replaced by what makes the name free.
    bool CreateTemporary(std::string& path);

    bool IsOpen() const { return handle_ >= 0; }
    int Handle() const { return handle_; }
    // Gives up the handle without closing it.
    int Release();
    // Closes the file; false when the system reports a failed write at the close.
    bool Close();

    bool GetInfo(TOpenFileInfo& info) const;
    // Reads count bytes at the current position, or at Offset; done tells how many came
    // (fewer at the end of the file or after a failure).
    bool Read(void* buffer, std::size_t count, std::size_t& done);
    // Reads from the current position to the end of the file, appending to data.
    bool ReadToEnd(std::string& data);
    bool ReadAt(void* buffer, std::size_t count, std::int64_t offset, std::size_t& done) const;
    bool Seek(std::int64_t offset);
    // Writes all of the data at the current position, or at offset.
    bool Write(std::string_view data);
    bool WriteAt(std::string_view data, std::int64_t offset);
    // The data reaches the disk.
    bool Sync();
    bool SetPermissions(unsigned permissions);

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
    static std::string EnvironmentVariable(const std::string& name);
    // The home folder of the user's account as the user database keeps it; empty when it
    // is not known.
    static std::string AccountHomeFolder();
    // $TMPDIR when it is an absolute path, else "/tmp".
    static std::string TemporaryFolder();
    // The working folder of the process; empty when it is not known.
    static std::string CurrentFolder();
    // The path made absolute by its text (the working folder before a relative one), with
    // "." and ".." resolved and no trailing '/'; links are not looked at.
    static std::string AbsolutePath(const std::string& path);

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
    static bool CopyFile(const std::string& source, const std::string& target);

    // Date-time to file time; with isLocal the value is converted from local time to UTC
    // by the time-zone rules in force at that date.
    static TFileTime DateTimeToFileTime(TDateTime value, bool isLocal);
    // File time (UTC) to a date-time, in local time when toLocal.
    static TDateTime FileTimeToDateTime(TFileTime value, bool toLocal);

    // Sets the times of a file from local date-times. The creation time cannot be set on
    // Linux and is ignored; a value of 0 leaves that time unchanged (dates before 1899-12-30
    // are negative and are set). The times are read back: one the file system did not
    // keep raises "Could not change timestamp" with the time it stored.
    // Raises "Could not open file" / "Could not change timestamp" (with the reason).
    static void SetFileTimes(const std::string& path, TDateTime created, TDateTime accessed, TDateTime modified);
    // Sets the modified time of a file or folder when modified is not 0 (read back as by
    // SetFileTimes); the accessed time is kept. Raises "Could not open path" / "Could not
    // change timestamp" (with the reason).
    static void SetPathTimes(const std::string& path, TDateTime created, TDateTime modified);

    // Moves a file or folder into the user's trash (freedesktop.org trash).
    static void MoveToRecycleBin(const std::string& path);

    // Test against the process-wide path list (which nothing fills).
    static bool IsInPathList(const std::string& path);

    // Renames within one file system; never replaces an existing target. A change of
    // letter case alone works on case-sensitive and case-insensitive file systems; a new
    // path that is the old one spelled another way (./a, a linked folder) is already done.
    // On failure errno tells why (EEXIST when the target exists, EXDEV across file systems).
    static bool RenameFile(const std::string& oldPath, const std::string& newPath);
    // Renames, or across file systems copies (with every extended attribute: a target that
    // cannot keep one fails the move and keeps the source), checks and then deletes the
    // source (a folder with all its content; entries that changed in the source meanwhile
    // stay there, and the move fails with ENOTEMPTY, see MoveLeftBehind). Never replaces an existing target; a folder is never moved
    // into itself (EINVAL).
    static bool MoveFile(const std::string& oldPath, const std::string& newPath);
    // Creates a folder with every missing parent; true when it exists afterwards.
    static bool ForceDirectories(const std::string& path);
    // Deletes one file (not a folder).
    static bool DeleteFile(const std::string& path);
    // Creates a new folder readable by its owner only; the trailing "XXXXXX" of path is
    // replaced by what makes the name free.
    static bool CreateTemporaryFolder(std::string& path);
    // Deletes an empty folder.
    static bool RemoveFolder(const std::string& path);

    // Renames a file over target, which it replaces: only for putting a new version of a
    // file of the program's own in its place.
    static bool ReplaceFile(const std::string& source, const std::string& target);

    // An entry of any kind exists at the path (links are not followed).
    static bool EntryExists(const std::string& path);
    // The same, and whether that entry is a folder, in one look.
    static bool EntryExists(const std::string& path, bool& isFolder);
    // An entry other than a folder exists at the path (links are not followed).
    static bool FileExists(const std::string& path);
    // A folder exists at the path (a link to a folder does not count).
    static bool DirectoryExists(const std::string& path);
    // A regular file exists at the path (a link does not count).
    static bool RegularFileExists(const std::string& path);
    // A regular file the user may run is at the path (links followed).
    static bool IsExecutableFile(const std::string& path);
    // The user may create files in the folder.
    static bool CanWriteFolder(const std::string& path);
    // Both paths name the same file or folder (same device and inode); links are followed
    // only with followLinks.
    static bool SameFile(const std::string& path1, const std::string& path2, bool followLinks = false);
    // other names the entry at path itself: the path spelled another way, or its name in
    // another letter case on a file system that ignores case. A second hard link under a
    // name of its own does not count. Links are not followed.
    static bool IsOwnEntry(const std::string& path, const std::string& other);
    // oldPath is a folder (not a link) and newPath would lie inside it (links followed;
    // parts of newPath that do not exist yet count by the nearest part that does).
    static bool MovesIntoItself(const std::string& oldPath, const std::string& newPath);
    // The entry at path (not followed when a link) lies on another file system than target,
    // or than the nearest part of target that exists (links followed). False when either
    // is not known.
    static bool OnOtherFileSystem(const std::string& path, const std::string& target);
    // Both are readable files (links followed) with the same size and bytes.
    static bool SameContents(const std::string& path1, const std::string& path2);
    // Removes from the folder the temporaries of copies (and of moves across file systems)
    // that processes which no longer run left behind when they were killed: entries named
    // ".morv-copy-<process id>-<n>" owned by this user, whose process is gone. Returns their
    // full paths.
    static std::vector<std::string> RemoveStaleCopies(const std::string& folder);
    // path (not followed when a link) was made after reference was last modified: both lie
    // on local file systems and path's file system keeps birth times. False when unknown.
    static bool CreatedAfter(const std::string& path, const std::string& reference);

    // CreatedAfter for many paths against one reference, which is read once; the file
    // system of the paths is asked once for each folder in a row.
    class TCreatedAfterTest {
    public:
        explicit TCreatedAfterTest(const std::string& reference);
        bool operator()(const std::string& path);

    private:
        bool usable_ = false;  // the reference has a modified time on a local file system
        std::int64_t sec_ = 0;
        std::uint32_t nsec_ = 0;
        std::string folder_;   // the folder last asked about, and its answer
        bool folderLocal_ = false;
    };

    // The whole file (links followed); false, with errno telling why, when it cannot be
    // opened or read.
    static bool ReadWholeFile(const std::string& path, std::string& data);
    // Size, times and kind of a path (links followed). False when nothing is there.
    static bool GetFileInfo(const std::string& path, TPlatformFileInfo& info);
    // A link is at the path.
    static bool IsLink(const std::string& path);
    // The modified time of a file (links followed) exactly as the file system keeps it,
    // so that it can be put back after a rewrite; an empty stamp when there is none.
    struct TModifiedStamp {
        bool Known = false;
        std::int64_t Seconds = 0;
        std::int64_t Nanoseconds = 0;
    };
    static TModifiedStamp GetModifiedStamp(const std::string& path);
    // Puts the stamp back (the accessed time is kept); an empty stamp changes nothing.
    static bool SetModifiedStamp(const std::string& path, const TModifiedStamp& stamp);
    // The permission bits of the regular file at the path (links followed); false when
    // there is none.
    static bool RegularFilePermissions(const std::string& path, unsigned& permissions);
    // The permission bits a new file gets when it asks for 0666 (the process's mask off).
    static unsigned NewFilePermissions();
    // The absolute path with links, "." and ".." resolved; empty when it does not resolve.
    static std::string RealPath(const std::string& path);
    // Calls onName with the name of each entry of the folder ("." and ".." aside) until it
    // returns false. False, with errno telling why, when the folder cannot be opened.
    static bool ListFolder(const std::string& folder, const std::function<bool(std::string_view)>& onName);
    // The same for a name relative to an open folder (folderFd); the times converted with
    // the cache when one is given.
    static bool GetFileInfoAt(int folderFd, const char* name, TPlatformFileInfo& info,
                              TLocalTimeCache* times = nullptr);
    // The short form of a path; Linux has none, so the path itself.
    static std::string ShortPathName(const std::string& path);
};

// The one file-name comparison of the system: true when the two names (or paths) name
// the same entry as the file system compares them. Case-sensitive on Linux.
bool SameFileName(std::string_view name1, std::string_view name2);

// A path is listed or added only when it is valid UTF-8.
bool PathIsValidUtf8(std::string_view path);
// The path holds a control character (a byte below 32, NUL included, or 127). Such a path
// is refused like one that is not valid UTF-8: the system would cut it at a NUL, and a
// line break would split the lists and logs it is written to.
bool PathHasControlChar(std::string_view path);
// The path for messages: bytes that are not valid UTF-8, and control characters, are
// shown as \xNN.
std::string PathForDisplay(std::string_view path);

}  // namespace morv
