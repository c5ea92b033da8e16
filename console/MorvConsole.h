#pragma once
// The console program's application object: reads the command line into one controller,
// prints the help text or the list of sort columns, or runs one batch.
#include "CustomApplication.h"

// The maker's web address shown at the end of the help text; a setting of the build.
#ifndef MORV_WEB_ADDRESS
#define MORV_WEB_ADDRESS "https://www.morvane.example"
#endif

namespace morv {

class TMorvConsole : public TCustomApplication {
public:
    TMorvConsole();
    ~TMorvConsole() override;

    virtual void PrintHelp();
    void ParseCommandLine();
    void PrintSortColumns();

protected:
    void DoRun() override;
};

}  // namespace morv
