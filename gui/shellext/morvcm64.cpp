// The helper the file managers' "Add to Morvane" actions run with the selected paths.
#include <cstdio>
#include <string>

#include "MorvContextMenuHandler.h"

int main(int argc, char** argv) {
    morv::TMorvContextMenuHandler handler;
    for (int i = 1; i < argc; ++i) handler.Files.emplace_back(argv[i]);
    std::string error;
    const int rc = handler.Execute(error);
    if (rc != 0) std::fprintf(stderr, "%s\n", error.c_str());
    return rc;
}
