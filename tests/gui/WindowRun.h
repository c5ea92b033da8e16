#pragma once
// Runs the main window as the program does, for tests that need its event loop.
#include <QApplication>
#include <QTimer>
#include <functional>

#include "MainU.h"
#include "ProgramStart.h"

namespace morvtest {

// whileRunning runs once the start-up timer is done, then the window is closed. A run that
// never gets there ends after timeoutMs with 99.
inline int RunWindow(std::function<void(morv::TMorvMain&)> whileRunning = {}, int timeoutMs = 20000) {
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QApplication::exit(99); });
    watchdog.start(timeoutMs);
    const int code = morv::RunMainWindow([whileRunning](morv::TMorvMain& w) {
        w.OnStartupDone = [&w, whileRunning] {
            QTimer::singleShot(0, &w, [&w, whileRunning] {
                if (whileRunning) whileRunning(w);
                w.close();
            });
        };
    });
    watchdog.stop();
    return code;
}

}  // namespace morvtest
