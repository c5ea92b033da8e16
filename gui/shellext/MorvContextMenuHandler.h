#pragma once
// "Add to Morvane": hands the selected paths to the running window, or starts the program
// and hands them over once its window listens.
#include <string>
#include <vector>

namespace morv {

class TMorvContextMenuHandler {
public:
    // Paths as the file manager gives them; relative ones are made absolute against the
    // current folder.
    std::vector<std::string> Files;

    std::string GetCaption() const;
    std::string GetHint() const;

    // The hand-over. Returns 0 when the window took the paths; else 1 with the message
    // ("Error", a line break and the reason) in error. A path with a control character
    // is refused before anything is sent.
    int Execute(std::string& error);

    // How long a started program is waited for, at most.
    int StartWaitMs = 30000;
};

}  // namespace morv
