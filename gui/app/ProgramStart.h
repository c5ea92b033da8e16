#pragma once
// The main routine of the windowed program.
#include <functional>

namespace morv {

class TMorvMain;

// Runs the program: the start-up switches, else the window and its message loop.
// Returns the exit code.
int RunMorvane(int argc, char** argv);

// The interactive part on the existing application object: settings, colour scheme, the
// main window, the message loop and what is saved after it. An error before the loop
// shows the "Error" box and gives 1; a declined first use gives 0 with nothing saved.
// afterCreate runs once the window exists, before it is shown.
int RunMainWindow(const std::function<void(TMorvMain&)>& afterCreate = {});

}  // namespace morv
