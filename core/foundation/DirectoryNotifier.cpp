/*
 * Reports changes in watched folders through an inotify descriptor, with an eventfd beside it to
 * end the waiting. A worker adds its watches, then alternates between Wait, which tells what is
 * ready, and Read, which empties the queue and turns the kernel's events into TDirChange records.
 * Stop may come from another thread and reaches the worker through Wait.
 */
#include "DirectoryNotifier.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "Exception.h"

namespace morv {

namespace {

// IN_ONLYDIR makes adding a watch fail for anything but a folder, and IN_EXCL_UNLINK ends the
// events of entries that were unlinked while still open.
constexpr uint32_t kWatchMask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_ATTRIB | IN_DELETE | IN_MOVED_FROM | IN_CREATE |
                                IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;

}  // namespace

TDirectoryNotifier::TDirectoryNotifier() {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) throw Exception(std::string("Folder watching is not available: ") + std::strerror(errno));
    stopFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (stopFd_ < 0) {
        // close may change errno, so the reason is saved first.
        const int e = errno;
        ::close(fd_);
        throw Exception(std::string("Folder watching is not available: ") + std::strerror(e));
    }
}

TDirectoryNotifier::~TDirectoryNotifier() {
    if (fd_ >= 0) ::close(fd_);
    if (stopFd_ >= 0) ::close(stopFd_);
}

// inotify gives the same id when a folder is added again, so one RemoveWatch ends the watching for
// both callers.
int32_t TDirectoryNotifier::AddWatch(const std::string& folder, std::string& error, bool& limitReached) {
    limitReached = false;
    const int wd = inotify_add_watch(fd_, folder.c_str(), kWatchMask);
    if (wd < 0) {
        limitReached = errno == ENOSPC;
        error = std::strerror(errno);
        return -1;
    }
    return wd;
}

// The kernel answers a removal with IN_IGNORED, which Read reports as dcWatchGone, so that change
// also follows a deliberate removal.
void TDirectoryNotifier::RemoveWatch(int32_t watch) {
    if (watch >= 0) inotify_rm_watch(fd_, watch);
}

TDirectoryNotifier::TWaitResult TDirectoryNotifier::Wait(int timeoutMs) {
    pollfd fds[2] = {{stopFd_, POLLIN, 0}, {fd_, POLLIN, 0}};
    for (;;) {
        const int n = ::poll(fds, 2, timeoutMs < 0 ? -1 : timeoutMs);
        if (n < 0) {
            if (errno == EINTR) continue;
            return TWaitResult::wrError;
        }
        // Tested before the changes, so a stop wins even when events are waiting.
        if (fds[0].revents) return TWaitResult::wrStopped;
        if (n == 0) return TWaitResult::wrTimeout;
        if (fds[1].revents & POLLIN) return TWaitResult::wrChanges;
        return TWaitResult::wrError;
    }
}

bool TDirectoryNotifier::Read(std::vector<TDirChange>& changes, std::string& error) {
    alignas(inotify_event) char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            // The descriptor does not block; EAGAIN means that the queue is empty, which is the
            // normal end.
            if (errno == EAGAIN) return true;
            error = std::strerror(errno);
            return false;
        }
        if (n == 0) return true;
        // Events differ in length: a 16-byte head, then ev.len bytes of name padded with zeros.
        // For a.txt the name takes 16 bytes, so the next event starts 32 further on. `at` moves on
        // before the event is sorted, so the `continue` lines below cannot stall the loop.
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
            inotify_event ev;
            std::memcpy(&ev, buffer + at, sizeof ev);
            const char* name = buffer + at + sizeof(inotify_event);
            at += static_cast<ssize_t>(sizeof(inotify_event) + ev.len);
            TDirChange c;
            c.Watch = ev.wd;
            c.IsFolder = (ev.mask & IN_ISDIR) != 0;
            if (ev.len > 0) c.Name.assign(name, strnlen(name, ev.len));
            // The first match decides the kind, so loss of events and loss of the folder come
            // before changes to entries. A deleted folder can give dcWatchGone twice, for
            // IN_DELETE_SELF and for the IN_IGNORED after it.
            if (ev.mask & IN_Q_OVERFLOW) {
                c.Kind = TDirChangeKind::dcOverflow;
            } else if (ev.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED)) {
                c.Kind = TDirChangeKind::dcWatchGone;
            } else if (ev.mask & (IN_DELETE | IN_MOVED_FROM)) {
                c.Kind = TDirChangeKind::dcRemoved;
            } else if (ev.mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) {
                c.Kind = TDirChangeKind::dcAdded;
            } else if (ev.mask & IN_CREATE) {
                // A new file counts when it is complete; a new folder at once.
                if (!c.IsFolder) continue;
                c.Kind = TDirChangeKind::dcAdded;
            } else if (ev.mask & IN_ATTRIB) {
                c.Kind = TDirChangeKind::dcModified;
            } else {
                continue;
            }
            changes.push_back(std::move(c));
        }
    }
}

void TDirectoryNotifier::Stop() {
    // An eventfd takes exactly eight bytes and adds them to its counter. Wait does not read the
    // counter back, so the event stays set.
    const uint64_t one = 1;
    ssize_t r;
    do {
        r = ::write(stopFd_, &one, sizeof one);
    } while (r < 0 && errno == EINTR);
}

}  // namespace morv
