#pragma once

// Ctrl-Break from a host key. The first is the PC's: the machine's keyboard notes it and the
// program ends at its next console access. A second one while that break is still pending
// (the program has not ended) is taken as a break signalled by DOS: the program ends at once.
// For one thread: the back end's.

#include "platform/machine/host_port.h"

namespace platform::host::text {

class BreakKeys {
 public:
  void Press(const machine::HostPort& port) {
    if (pending_) {
      port.RequestHalt(machine::kBreakExitCode);
      return;
    }
    pending_ = port.keys.PressBreak();
  }

 private:
  // Every break the program takes ends it, so one pressed stays pending until the end.
  bool pending_ = false;
};

}  // namespace platform::host::text
