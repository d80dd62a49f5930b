#pragma once

// The machine and host that the platform services of this run reach (set by AttachMachine).

#include "platform/host_link.h"
#include "platform/machine/machine.h"

namespace platform {

// Set by AttachMachine; every access of the program goes through them.
extern machine::Machine* attached_machine;
extern HostLink* attached_host;

inline machine::Machine& AttachedMachine() { return *attached_machine; }
inline HostLink& AttachedHost() { return *attached_host; }

}  // namespace platform
