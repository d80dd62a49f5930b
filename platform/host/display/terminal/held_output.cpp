#include "platform/host/display/terminal/held_output.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform::host::display::terminal {

HeldOutput::Result HeldOutput::WriteOrHold(int fd, std::string_view bytes) {
  if (!held_.empty()) {
    held_ += bytes;
    return Result::kHeld;
  }
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      held_ = bytes;
      return Result::kHeld;
    } else if (written < 0 && errno != EINTR) {
      return Result::kFailed;
    }
  }
  return Result::kWritten;
}

std::string HeldOutput::Take() {
  std::string bytes = std::move(held_);
  held_.clear();
  return bytes;
}

}  // namespace platform::host::display::terminal
