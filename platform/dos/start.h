#pragma once

// Binding the program's platform services to a machine and a host, and the start of the
// program as DOS runs it.

#include "platform/dos/host_link.h"
#include "platform/machine/pc/machine.h"

namespace platform::dos {

// Before the program runs: the machine its accesses go to and the host that lends it the
// terminal or window and runs child programs.
void AttachMachine(machine::pc::Machine& machine, HostLink& host);

// The program's start: program variables zeroed, text mode 3 when the display is in another
// mode, TextAttribute taken from under the cursor, the millisecond wait calibrated, the
// interrupt vectors saved.
void StartProgram();

}  // namespace platform::dos
