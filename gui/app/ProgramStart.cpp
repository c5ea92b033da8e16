#include "ProgramStart.h"

#include <QDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "CommandLineController.h"
#include "DarkStyle.h"
#include "InstanceLock.h"
#include "MainU.h"
#include "MorvApplication.h"
#include "ProcessParams.h"
#include "uConfig.h"

namespace morv {

namespace {

bool HandleStartupSwitches(int argc, char** argv) {
    if (argc <= 1) return false;
    SetProcessParameters(argc, argv);
    TCommandLineController controller;
    return controller.Execute();
}

}  // namespace

int RunMorvane(int argc, char** argv) {
    // 2, 3. The switches run without a window, a lock or the settings.
    try {
        if (HandleStartupSwitches(argc, argv)) return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Morvane: %s\n", e.what());
        return 1;
    }

    // 4. Held while the window runs; nothing tests it.
    TInstanceLock lock;
    if (!lock.Acquire(kInstanceLockName)) std::fprintf(stderr, "Morvane: %s\n", lock.Error().c_str());

    // 5. The application object (it takes its own options out of argv).
    TMorvApplication app(argc, argv);
    // The name only, no display name: the window system would add a display name to every
    // window title.
    QCoreApplication::setApplicationName(QStringLiteral("Morvane"));
    SetProcessParameters(argc, argv);

    const int code = RunMainWindow();
    lock.Release();
    return code;
}

int RunMainWindow(const std::function<void(TMorvMain&)>& afterCreate) {
    std::unique_ptr<TMorvMain> main;
    try {
        // 6.
        Config().Reload();
        // 7.
        SetPreferredAppMode(ColorModeToPreferredMode(Config().ColorMode));
        ApplyDarkStyle();
        // 8, 9.
        main = std::make_unique<TMorvMain>();
    } catch (const std::exception& e) {
        TMorvApplication::ShowErrorBox(e.what());
        return 1;
    }
    if (main->Terminated()) return 0;
    if (qEnvironmentVariableIsSet("MORVANE_QUIT_AFTER_STARTUP"))
        main->OnStartupDone = [w = main.get()] { QTimer::singleShot(0, w, [w] { w->close(); }); };
    if (afterCreate) afterCreate(*main);
    main->show();
    // 10.
    const int loop = QApplication::exec();
    const bool saved = main->FormDestroy();
    main.reset();
    if (loop != 0) return loop;
    return saved ? 0 : 1;
}

}  // namespace morv
