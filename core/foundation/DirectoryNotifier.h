#pragma once
// Change notifications of folders (inotify on Linux) with a stop event (an eventfd), so a
// worker can wait for either. The change kinds are those a watcher needs: a file complete
// in the folder, removed from it, its attributes changed, a folder made or taken away, and
// the loss of events when the system's queue ran over.
#include <cstdint>
#include <string>
#include <vector>

namespace morv {

enum class TDirChangeKind : uint8_t {
    dcAdded,       // written and closed, or moved in
    dcRemoved,     // deleted or moved out
    dcModified,    // attributes changed
    dcOverflow,    // events were lost: the folder must be scanned again
    dcWatchGone,   // the watched folder itself was deleted, moved or unmounted
};

struct TDirChange {
    int32_t Watch = -1;  // the watch the change belongs to (-1 for an overflow)
    TDirChangeKind Kind = TDirChangeKind::dcAdded;
    bool IsFolder = false;
    std::string Name;  // entry name inside the watched folder (empty for the folder itself)
};

class TDirectoryNotifier {
public:
    enum class TWaitResult { wrChanges, wrStopped, wrTimeout, wrError };

    // Raises Exception with the system's message when no notifier can be made.
    TDirectoryNotifier();
    ~TDirectoryNotifier();
    TDirectoryNotifier(const TDirectoryNotifier&) = delete;
    TDirectoryNotifier& operator=(const TDirectoryNotifier&) = delete;

    // Watches one folder (links are not followed). The watch id, or -1 with the reason in
    // error; limitReached tells that the system's number of watches is used up.
    int32_t AddWatch(const std::string& folder, std::string& error, bool& limitReached);
    void RemoveWatch(int32_t watch);
    // Waits for changes or the stop event; a negative time-out waits without limit.
    TWaitResult Wait(int timeoutMs);
    // Appends the changes that are ready (does not block). False on a read error.
    bool Read(std::vector<TDirChange>& changes, std::string& error);
    // Sets the stop event; safe from any thread. Wait answers wrStopped from then on.
    void Stop();

private:
    int fd_ = -1;
    int stopFd_ = -1;
};

}  // namespace morv
