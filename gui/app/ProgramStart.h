#pragma once
// The main routine of the windowed program.
namespace morv {

// Runs the program: the start-up switches, else the window and its message loop.
// Returns the exit code.
int RunMorvane(int argc, char** argv);

}  // namespace morv
