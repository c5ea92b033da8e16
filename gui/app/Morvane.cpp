// Morvane: the windowed batch renamer.
#include "ProgramStart.h"

int main(int argc, char** argv) { return morv::RunMorvane(argc, argv); }
