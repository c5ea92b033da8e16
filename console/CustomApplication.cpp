/*
 * Calls DoRun until the program is terminated, and turns an exception that escapes it into a
 * printed report and a non-zero exit code. The arguments and the exit code are shared by the whole
 * process. SetArguments must come before the parameter queries, which otherwise see an empty
 * command line.
 */
#include "CustomApplication.h"

#include <cstdio>
#include <typeinfo>

#include "Exception.h"
#include "PlatformUtils.h"

namespace morv {

namespace {
int gArgc = 0;
char** gArgv = nullptr;
}  // namespace

int& ExitCode() {
    static int code = 0;
    return code;
}

void WriteStdOutLine(std::string_view line) {
    if (!PathIsValidUtf8(line)) {
        WriteStdOutLine(PathForDisplay(line));
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

void TCustomApplication::SetArguments(int argc, char** argv) {
    gArgc = argc;
    gArgv = argv;
}

// The program name is not counted: for "prog -v x" this gives 2, and ParamStr finds the arguments
// at 1 and 2.
int TCustomApplication::ParamCount() { return gArgc > 0 ? gArgc - 1 : 0; }

std::string TCustomApplication::ParamStr(int i) {
    if (i < 0 || i >= gArgc || !gArgv[i]) return std::string();
    return gArgv[i];
}

void TCustomApplication::Run() {
    while (!terminated_) {
        try {
            DoRun();
        } catch (const std::exception& e) {
            HandleException(e);
        }
    }
}

void TCustomApplication::HandleException(const std::exception& e) {
    ShowException(e);
    // A failure that ends the program is never reported as success.
    if (ExitCode() == 0) ExitCode() = 1;
    // Without StopOnException the loop in Run goes on and calls DoRun again.
    if (StopOnException) Terminate();
}

void TCustomApplication::ShowException(const std::exception& e) {
    const auto* own = dynamic_cast<const Exception*>(&e);
    const char* className = own ? own->ClassName() : typeid(e).name();
    char address[40];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(&e));
    WriteStdOutLine(std::string("Exception at ") + address + ": " + className + ":");
    WriteStdOutLine(e.what());
    std::fflush(stdout);
}

}  // namespace morv
