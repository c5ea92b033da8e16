/*
 * Receives lists of paths from other processes over a Unix socket and passes them to the window
 * one frame at a time. A notifier on the listening socket leads to Accept, which sets up a TClient
 * per connection; ReadClient feeds its bytes to the frame reader, acknowledges a whole frame and
 * puts its paths in queue_. Drain empties that queue through OnPaths whenever CanHandle permits.
 * Everything is driven by Qt notifiers and timers, so a running event loop is needed and no call
 * may block for long.
 */
#include "HandOverReceiver.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstring>

#include "ContextMenu.h"

namespace morv {

// State of one connection, stored in clients_ under its descriptor. The notifier and timer belong
// to the receiver as Qt parent, so erasing the entry does not release them; DropClient does that.
struct THandOverReceiver::TClient {
    int fd = -1;
    QSocketNotifier* notifier = nullptr;
    QTimer* stall = nullptr;
    THandOverFrameReader reader;
};

// The timer is only set up here. Drain starts it when frames have to wait, and it then asks again
// every 50 ms.
THandOverReceiver::THandOverReceiver(QObject* parent) : QObject(parent) {
    drainTimer_ = new QTimer(this);
    drainTimer_->setInterval(50);
    connect(drainTimer_, &QTimer::timeout, this, [this] { Drain(); });
}

THandOverReceiver::~THandOverReceiver() { Close(); }

// Gives up any earlier socket first, so it can be called again with another path. On failure
// Error() holds the reason and no descriptor stays open.
bool THandOverReceiver::Listen(const std::string& socketPath) {
    Close();
    error_.clear();
    sockaddr_un addr{};
    // The path must fit into sun_path together with its closing zero, hence >= and not >. The
    // memcpy below copies size() + 1 bytes and relies on this.
    if (socketPath.empty() || socketPath.size() >= sizeof(addr.sun_path)) {
        error_ = "The hand-over socket path is not usable.";
        return false;
    }
    struct stat st {};
    // lstat looks at the entry itself, so a symbolic link is judged as a link and not by its
    // target.
    if (::lstat(socketPath.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            error_ = "\"" + socketPath + "\" exists and is not a socket; paths from the file manager are not received.";
            return false;
        }
        std::string ignored;
        const TSendResult probe = SendHandOver(socketPath, std::string(1, '\0'), 2000, ignored);
        if (probe == TSendResult::srSent) {
            error_ = "Another window receives the paths from the file manager.";
            return false;
        }
        ::unlink(socketPath.c_str());  // stale
    }
    // Non-blocking, because Accept loops until no connection is left and would otherwise hang the
    // window; SOCK_CLOEXEC keeps the socket out of programs started later.
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd_ < 0) {
        error_ = std::strerror(errno);
        return false;
    }
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
    // bind creates the socket file with the current umask; 0077 leaves group and others without
    // access. The mask applies to the whole process and is put back straight away.
    const mode_t old = ::umask(0077);
    const int rc = ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    ::umask(old);
    if (rc != 0 || ::listen(listenFd_, 16) != 0) {
        error_ = "Could not listen on \"" + socketPath + "\": " + std::strerror(errno);
        ::close(listenFd_);
        listenFd_ = -1;
        return false;
    }
    // Set only after bind and listen succeeded, since Close deletes the file named by path_.
    path_ = socketPath;
    notifier_ = new QSocketNotifier(listenFd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { Accept(); });
    return true;
}

// Can be called repeatedly. Frames already queued are kept, and the drain timer may still deliver
// them.
void THandOverReceiver::Close() {
    while (!clients_.empty()) DropClient(clients_.begin()->first);
    // The notifier goes before its descriptor is closed, as Qt must not watch a closed one.
    if (notifier_) {
        delete notifier_;
        notifier_ = nullptr;
    }
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        // Only our own socket goes.
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    path_.clear();
}

void THandOverReceiver::Accept() {
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) return;
        ucred cred{};
        socklen_t len = sizeof(cred);
        // Only processes of the same user are served; if the peer's user cannot be read, the
        // connection is refused as well.
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::getuid()) {
            ::close(fd);
            ++Dropped;
            continue;
        }
        auto client = std::make_unique<TClient>();
        client->fd = fd;
        client->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        // The lambdas capture the descriptor and look the client up in clients_, so they hold no
        // pointer to an entry that may have been erased.
        connect(client->notifier, &QSocketNotifier::activated, this, [this, fd] { ReadClient(fd); });
        client->stall = new QTimer(this);
        client->stall->setSingleShot(true);
        connect(client->stall, &QTimer::timeout, this, [this, fd] {
            ++Dropped;
            DropClient(fd);
        });
        client->stall->start(kHandOverStallMs);
        clients_[fd] = std::move(client);
    }
}

// Reads until the socket has no more data for now. After DropClient the reference c is dead, so
// each such branch returns at once.
void THandOverReceiver::ReadClient(int fd) {
    auto it = clients_.find(fd);
    if (it == clients_.end()) return;
    TClient& c = *it->second;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n <= 0) {  // the sender went before the frame was whole
            ++Dropped;
            DropClient(fd);
            return;
        }
        c.reader.Feed(buf, static_cast<size_t>(n));
        if (c.reader.State() == THandOverFrameReader::TState::fsTooLarge) {
            ++Dropped;
            DropClient(fd);
            return;
        }
        if (c.reader.State() == THandOverFrameReader::TState::fsDone) {
            // Confirms receipt, not that the paths were added. MSG_NOSIGNAL avoids a SIGPIPE if
            // the sender has left, and the paths are kept even if the byte cannot be sent.
            const char ack = kHandOverAck;
            (void)::send(fd, &ack, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            // Taken before DropClient, which destroys the reader.
            std::vector<std::string> paths = c.reader.Paths();
            DropClient(fd);
            if (!paths.empty()) {
                queue_.push_back(std::move(paths));
                Drain();
            }
            return;
        }
        // Restarted after each piece, so the limit applies to silence between pieces and not to
        // the whole transfer.
        c.stall->start(kHandOverStallMs);
    }
}

// Often runs inside a signal of the very notifier or timer it removes, hence deleteLater instead
// of delete. Both are switched off before the descriptor is closed. An unknown descriptor is
// ignored.
void THandOverReceiver::DropClient(int fd) {
    auto it = clients_.find(fd);
    if (it == clients_.end()) return;
    TClient* c = it->second.get();
    c->notifier->setEnabled(false);
    c->notifier->deleteLater();
    c->stall->stop();
    c->stall->deleteLater();
    ::close(fd);
    clients_.erase(it);
}

void THandOverReceiver::Drain() {
    while (!queue_.empty()) {
        // Asked again before each frame, as handling one may start work that makes the next wait.
        // Without a CanHandle, frames pass freely.
        if (CanHandle && !CanHandle()) {
            if (!drainTimer_->isActive()) drainTimer_->start();
            return;
        }
        std::vector<std::string> paths = std::move(queue_.front());
        // Removed before OnPaths runs, so a nested Drain cannot deliver the same frame twice.
        queue_.erase(queue_.begin());
        if (OnPaths) OnPaths(paths);
    }
    drainTimer_->stop();
}

}  // namespace morv
