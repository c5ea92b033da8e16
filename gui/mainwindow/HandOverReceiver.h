#pragma once
// The window's end of the hand-over: listens on the socket named after the window class,
// reads frames, acknowledges them and queues their paths until the window may add them.
#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;
class QTimer;

namespace morv {

class THandOverFrameReader;

class THandOverReceiver : public QObject {
public:
    explicit THandOverReceiver(QObject* parent = nullptr);
    ~THandOverReceiver() override;

    // Listens on socketPath. A live socket there means another window serves: false. A
    // stale socket is replaced; a file or link of another kind is left alone: false.
    bool Listen(const std::string& socketPath);
    void Close();
    const std::string& Error() const { return error_; }
    const std::string& SocketPath() const { return path_; }

    // Whether queued paths may be handed on now (no batch, test or add running).
    std::function<bool()> CanHandle;
    // Receives the pieces of one frame.
    std::function<void(const std::vector<std::string>&)> OnPaths;
    // Frames dropped (too large, short, stalled), for the log and tests.
    int Dropped = 0;

    // Hands on the queued frames when CanHandle allows it.
    void Drain();

private:
    struct TClient;
    void Accept();
    void ReadClient(int fd);
    void DropClient(int fd);

    int listenFd_ = -1;
    std::string path_;
    std::string error_;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* drainTimer_ = nullptr;
    std::map<int, std::unique_ptr<TClient>> clients_;
    std::vector<std::vector<std::string>> queue_;
};

}  // namespace morv
