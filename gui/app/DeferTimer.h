#pragma once
// The restartable timer of dialogs that recompute on every keystroke: each Restart stops
// and starts it again, so the work runs once, the interval after the last change.
#include <QTimer>
#include <functional>

namespace morv {

class TDeferTimer : public QTimer {
public:
    TDeferTimer(QObject* parent, int intervalMs, std::function<void()> work);
    ~TDeferTimer() override;
    TDeferTimer(const TDeferTimer&) = delete;
    TDeferTimer& operator=(const TDeferTimer&) = delete;

    void Restart() {
        stop();
        start();
    }
    // Runs the pending work now; false when none was pending.
    bool Flush();

private:
    std::function<void()> work_;
};

// Runs the pending work of every deferring timer until none is pending (for tests, which
// do not wait for the intervals). Returns how many ran.
int FlushDeferTimers();

}  // namespace morv
