#pragma once

// One run of the presentation's main procedure, as both launchers (the native command and the
// browser page) make it: the exit code it ended with.

#include <cstdio>

#include "platform/host/run/launch.h"
#include "platform/machine/exit_codes.h"
#include "platform/machine/program_terminated.h"

namespace platform::host::run {

// A program that returns ends with 0 and one that terminates with its code; anything else thrown
// out of it is a fault of the machine, reported on stderr.
inline int RunProgram(ProgramMain program) {
  try {
    program();
  } catch (const machine::ProgramTerminated& end) {
    return end.exit_code;
  } catch (...) {
    std::fprintf(stderr, "nocarrier: the emulated machine stopped unexpectedly\n");
    return machine::kMachineFailureExitCode;
  }
  return machine::kNormalExitCode;
}

}  // namespace platform::host::run
