#pragma once

// What main hands the program to: the launcher of the build (the command's in command/, the
// browser page's in display/web) reads the options, sets up the machine, the pacer and the
// display, runs the program and returns the exit code for main.

namespace platform::host::run {

using ProgramMain = void (*)();

int Launch(int argc, char** argv, ProgramMain program);

}  // namespace platform::host::run
