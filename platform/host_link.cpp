#include "platform/host_link.h"

extern char** environ;

namespace platform {

char* const* HostLink::Environment() const { return environ; }

}  // namespace platform
