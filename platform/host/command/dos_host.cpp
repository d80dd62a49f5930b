#include "platform/host/command/dos_host.h"

#include "platform/host/child/child_process.h"

namespace platform::host::command {

bool DosHost::RunChild(const char* path, char* const* arguments) {
  if (viewer_ != nullptr) return viewer_->Run(path, arguments, Environment());
  if (child::ChildRunner* own = display_.OwnChildRunner()) return own->Run(path, arguments, Environment());
  if (child::RunChildProcess(path, arguments, Environment())) return true;
  display_.ShowChildFailure(path, errno);
  return false;
}

}  // namespace platform::host::command
