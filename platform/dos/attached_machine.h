#pragma once

// The machine and host that the platform services of this run reach (set by AttachMachine).

#include "platform/dos/host_link.h"
#include "platform/machine/pc/machine.h"

namespace platform::dos {

// Set by AttachMachine; every access of the program goes through them.
extern machine::pc::Machine* attached_machine;
extern HostLink* attached_host;

inline machine::pc::Machine& AttachedMachine() { return *attached_machine; }
inline HostLink& AttachedHost() { return *attached_host; }

}  // namespace platform::dos
