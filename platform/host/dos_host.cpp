#include "platform/host/dos_host.h"

#include "platform/host/child_process.h"

namespace platform::host {

bool DosHost::RunChild(const char* path, char* const* arguments) {
  if (ChildRunner* own = display_.OwnChildRunner()) return own->Run(path, arguments, Environment());
  if (RunChildProcess(path, arguments, Environment())) return true;
  display_.ShowChildFailure(path, errno);
  return false;
}

}  // namespace platform::host
