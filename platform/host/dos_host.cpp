#include "platform/host/dos_host.h"

#include "platform/host/child_process.h"

namespace platform::host {

bool DosHost::RunChild(const char* path, char* const* arguments) {
  return RunChildProcess(path, arguments, Environment());
}

}  // namespace platform::host
