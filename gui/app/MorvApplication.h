#pragma once
// The application object: an exception that reaches the event loop stops here and is
// shown; the loop goes on.
#include <QApplication>
#include <exception>
#include <functional>
#include <string>

namespace morv {

class TMorvApplication : public QApplication {
public:
    TMorvApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The application's exception handler (the main window installs its own).
    std::function<void(const std::string& message)> OnException;
    // Shows the message through OnException, else the default box.
    void HandleException(const std::string& message);

    // "Error", two CRs and the message.
    static std::string ErrorText(const std::string& message);
    // The default display: the "Error" box under the application's title.
    static void ShowErrorBox(const std::string& message);

    static TMorvApplication* Instance();
};

}  // namespace morv
