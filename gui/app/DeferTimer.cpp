/*
 * Runs delayed work once per start, and lets all pending work be run at once through a list in
 * which every live timer enters and removes itself.
 */
#include "DeferTimer.h"

#include <algorithm>
#include <vector>

namespace morv {

namespace {

std::vector<TDeferTimer*>& LiveTimers() {
    static std::vector<TDeferTimer*> timers;
    return timers;
}

}  // namespace

TDeferTimer::TDeferTimer(QObject* parent, int intervalMs, std::function<void()> work)
    : QTimer(parent), work_(std::move(work)) {
    setInterval(intervalMs);
    setSingleShot(true);
    connect(this, &QTimer::timeout, this, [this] {
        if (work_) work_();
    });
    LiveTimers().push_back(this);
}

TDeferTimer::~TDeferTimer() {
    auto& live = LiveTimers();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

bool TDeferTimer::Flush() {
    if (!isActive()) return false;
    // Stopped before the work, so the work may start the timer again.
    stop();
    if (work_) work_();
    return true;
}

int FlushDeferTimers() {
    int ran = 0;
    for (bool again = true; again;) {
        again = false;
        // A copy, since work may create or destroy timers; the check below skips destroyed ones,
        // and another pass catches newly started ones.
        const std::vector<TDeferTimer*> timers = LiveTimers();
        for (TDeferTimer* t : timers) {
            const auto& live = LiveTimers();
            if (std::find(live.begin(), live.end(), t) == live.end()) continue;
            if (t->Flush()) {
                ++ran;
                again = true;
            }
        }
    }
    return ran;
}

}  // namespace morv
