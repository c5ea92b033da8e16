// morvc: runs a method-list file over the items named on the command line.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "MorvConsole.h"
#include "PlatformUtils.h"

int main(int argc, char** argv) {
    // A standard stream that was closed gets /dev/null, so that no file the program opens
    // (the log file) takes its number and receives the output a second time.
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1) continue;
        const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
    morv::TPlatformUtils::InstallStopSignals();
    morv::TCustomApplication::SetArguments(argc, argv);
    int code = 0;
    {
        morv::TMorvConsole app;
        app.Title = "Morvane";
        app.Run();
        code = morv::ExitCode();
    }
    std::fflush(stdout);
    return code;
}
