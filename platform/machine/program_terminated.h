#pragma once

#include "platform/machine/exit_codes.h"

namespace platform::machine {

// Unwinds the program's thread when the program ends: by its own exit, by a break that the host
// signalled, or by a test's time limit. Caught where the program was started.
struct ProgramTerminated {
  int exit_code;
};

// A test's time limit ran out before the program ended.
struct VirtualTimeLimitReached {};

}  // namespace platform::machine
