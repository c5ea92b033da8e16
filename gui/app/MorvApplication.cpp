/*
 * Wraps event delivery so that an exception thrown by a handler becomes a message instead of
 * unwinding through Qt's event loop. notify catches it, and HandleException passes the text to
 * OnException or, when none is set, to the error box.
 */
#include "MorvApplication.h"

#include "PromptService.h"
#include "QtText.h"

namespace morv {

TMorvApplication::TMorvApplication(int& argc, char** argv) : QApplication(argc, argv) {}

// Null when no application object exists or when it is of another class.
TMorvApplication* TMorvApplication::Instance() { return dynamic_cast<TMorvApplication*>(QCoreApplication::instance()); }

std::string AppTitle() { return FromQ(QGuiApplication::applicationDisplayName()); }

std::string TMorvApplication::ErrorText(const std::string& message) { return "Error\r\r" + message; }

void TMorvApplication::ShowErrorBox(const std::string& message) {
    Prompts().MessageBox(QApplication::activeWindow(), AppTitle(),
                         ErrorText(message), TMsgDlgType::mtError, mbOK);
}

void TMorvApplication::HandleException(const std::string& message) {
    if (OnException) OnException(message);
    else ShowErrorBox(message);
}

bool TMorvApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        HandleException(e.what());
    } catch (...) {
        HandleException("Unknown exception");
    }
    // The receiver's handling was cut short, so the event is reported as not handled.
    return false;
}

}  // namespace morv
