#pragma once
// Lets worker threads hand results to a GUI object that may be gone by then: Post queues
// the call to the object's thread unless the object released the guard first.
#include <QObject>
#include <functional>
#include <memory>
#include <mutex>

namespace morv {

class TQueuedCallGuard {
public:
    explicit TQueuedCallGuard(QObject* target) : target_(target) {}
    // From any thread: runs call on the target's thread (Qt drops it when the target is
    // deleted before); nothing after Release.
    void Post(std::function<void()> call) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (target_) QMetaObject::invokeMethod(target_, std::move(call), Qt::QueuedConnection);
    }
    // On the target's thread, before the target goes.
    void Release() {
        std::lock_guard<std::mutex> lock(mutex_);
        target_ = nullptr;
    }

private:
    std::mutex mutex_;
    QObject* target_;
};

using TQueuedCallGuardPtr = std::shared_ptr<TQueuedCallGuard>;

}  // namespace morv
