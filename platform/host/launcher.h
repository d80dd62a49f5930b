#pragma once

// The nocarrier command: reads the options, sets up the machine, the pacer and the chosen back
// end, runs the program on its own thread and returns the exit code for main.

namespace platform::host {

using ProgramMain = void (*)();

int Launch(int argc, char** argv, ProgramMain program);

}  // namespace platform::host
