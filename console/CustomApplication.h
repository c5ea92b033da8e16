#pragma once
// The console application object of the class library: the run loop, the parameters,
// the process exit code and the default display of an exception that reaches the loop.
#include <exception>
#include <string>
#include <string_view>

namespace morv {

// The exit code the process ends with; 0 at start.
int& ExitCode();

// Writes one line (a line end added) to standard output, in UTF-8: bytes that are not
// valid UTF-8 are shown as \xNN.
void WriteStdOutLine(std::string_view line);

class TCustomApplication {
public:
    TCustomApplication() = default;
    virtual ~TCustomApplication() = default;
    TCustomApplication(const TCustomApplication&) = delete;
    TCustomApplication& operator=(const TCustomApplication&) = delete;

    std::string Title;
    // An exception that reaches the run loop ends the application.
    bool StopOnException = false;

    // Calls DoRun until the application is terminated; an exception from DoRun goes to
    // HandleException.
    void Run();
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }

    // The process arguments, set once by the program's main routine.
    static void SetArguments(int argc, char** argv);
    // Number of arguments after the program path.
    static int ParamCount();
    // Argument i (1 to ParamCount; 0 is the program path).
    static std::string ParamStr(int i);

protected:
    virtual void DoRun() = 0;
    // Shows the exception; terminates when StopOnException is set.
    virtual void HandleException(const std::exception& e);
    // "Exception at <address>: <class>:" and the message on the next line.
    virtual void ShowException(const std::exception& e);

private:
    bool terminated_ = false;
};

}  // namespace morv
