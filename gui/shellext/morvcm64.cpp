// The helper the file managers' "Add to Morvane" actions run with the selected paths.
#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "MorvContextMenuHandler.h"

namespace {

bool HasEnv(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// Started from a file manager nobody reads standard error: the reason goes into a message
// box when a display can be opened, else to standard error.
void ShowError(const std::string& text, char* program) {
    if (!HasEnv("DISPLAY") && !HasEnv("WAYLAND_DISPLAY") && !HasEnv("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "%s\n", text.c_str());
        return;
    }
    // A display that cannot be opened falls back to a platform without one.
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    const QByteArray desktop = HasEnv("WAYLAND_DISPLAY") ? QByteArray("wayland;xcb") : QByteArray("xcb");
    qputenv("QT_QPA_PLATFORM", (chosen.isEmpty() ? desktop : chosen) + ";offscreen");
    int argc = 1;  // the paths are no toolkit options
    char* argv[] = {program, nullptr};
    QApplication app(argc, argv);
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
        std::fprintf(stderr, "%s\n", text.c_str());
        return;
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Morvane"), QString::fromStdString(text), QMessageBox::Ok);
    box.exec();
}

}  // namespace

int main(int argc, char** argv) {
    morv::TMorvContextMenuHandler handler;
    for (int i = 1; i < argc; ++i) handler.Files.emplace_back(argv[i]);
    std::string error;
    const int rc = handler.Execute(error);
    if (rc != 0) ShowError(error, argv[0]);
    return rc;
}
