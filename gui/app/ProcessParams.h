#pragma once
// The windowed program's parameters, as the bytes the process got, and how the window
// splits them into a method-list file, files and folders.
#include <string>
#include <vector>

namespace morv {

// Keeps a copy of argv[1..argc-1].
void SetProcessParameters(int argc, char** argv);
void SetProcessParameters(std::vector<std::string> params);
const std::vector<std::string>& ProcessParameters();

struct TCommandLineItems {
    std::string MethodFile;            // a first parameter ending in ".morv" (any case), as given
    std::vector<std::string> Files;    // existing files
    std::vector<std::string> Folders;  // existing folders
    std::vector<std::string> Refused;  // parameters that are not valid UTF-8
};

// The first parameter with the extension ".morv" becomes the method file; every other
// one without a folder part gets currentFolder in front; existing files and folders are
// kept, others dropped; a parameter that is not valid UTF-8 is refused.
TCommandLineItems SplitCommandLine(const std::vector<std::string>& params, const std::string& currentFolder);

// The text shown for refused parameters.
std::string RefusedParametersMessage(const std::vector<std::string>& refused);

}  // namespace morv
