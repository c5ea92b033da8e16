/*
 * Keeps the process's parameters in one shared list and sorts such a list into method file,
 * folders, files and refused entries. SetProcessParameters replaces the whole list.
 * SplitCommandLine does not read the shared list itself: it works on the parameters and folder
 * passed in and asks the file system what exists.
 */
#include "ProcessParams.h"

#include "PlatformUtils.h"
#include "StuffPaths.h"
#include "Utf8.h"

namespace morv {

namespace {

std::vector<std::string>& Params() {
    static std::vector<std::string> params;
    return params;
}

// The extension of the path's last part, lower-cased, by the system's extension rule.
std::string LowerExtension(const std::string& path) {
    return AsciiLowerCase(PathExtension(path));
}

}  // namespace

void SetProcessParameters(int argc, char** argv) {
    std::vector<std::string> p;
    for (int i = 1; i < argc; ++i) p.emplace_back(argv[i] ? argv[i] : "");
    Params() = std::move(p);
}

void SetProcessParameters(std::vector<std::string> params) { Params() = std::move(params); }

const std::vector<std::string>& ProcessParameters() { return Params(); }

TCommandLineItems SplitCommandLine(const std::vector<std::string>& params, const std::string& currentFolder) {
    TCommandLineItems out;
    if (params.empty()) return out;
    const std::string folder = IncludeTrailingPathDelimiter(currentFolder);
    for (size_t i = 0; i < params.size(); ++i) {
        const std::string& p = params[i];
        if (!PathIsValidUtf8(p)) {
            out.Refused.push_back(p);
            continue;
        }
        // Just the very first parameter can be the method file; a ".morv" file later in the list
        // is treated as an ordinary file. Its existence is not checked here.
        if (i == 0 && LowerExtension(p) == ".morv") {
            out.MethodFile = p;
            continue;
        }
        // With "/home/u" as the current folder, "a.txt" becomes "/home/u/a.txt"; "sub/a.txt" has a
        // slash and stays as given.
        const std::string path = p.find('/') == std::string::npos ? folder + p : p;
        if (TPlatformUtils::DirectoryExists(path)) out.Folders.push_back(path);
        else if (TPlatformUtils::FileExists(path)) out.Files.push_back(path);
    }
    return out;
}

std::string RefusedParametersMessage(const std::vector<std::string>& refused) {
    std::string text = "These parameters are not valid UTF-8 and were not added:";
    for (const std::string& r : refused) {
        text += '\n';
        text += PathForDisplay(r);
    }
    return text;
}

}  // namespace morv
