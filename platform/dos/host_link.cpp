#include "platform/dos/host_link.h"

extern char** environ;

namespace platform::dos {

char* const* HostLink::Environment() const { return environ; }

}  // namespace platform::dos
