// morvc: runs a method-list file over the items named on the command line.
#include <cstdio>

#include "MorvConsole.h"

int main(int argc, char** argv) {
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
