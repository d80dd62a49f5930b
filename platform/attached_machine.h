#pragma once

// The machine and host that the platform services of this run reach (set by AttachMachine).

#include "platform/host_link.h"
#include "platform/machine/machine.h"

namespace platform {

machine::Machine& AttachedMachine();
HostLink& AttachedHost();

}  // namespace platform
