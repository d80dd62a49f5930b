#include "platform/host/display/terminal/held_output.h"

#include <unistd.h>

#include <cerrno>

namespace platform::host::display::terminal {

HeldOutput::Result HeldOutput::WriteOrHold(int fd, std::string_view bytes) {
  std::lock_guard lock(mutex_);
  if (given_up_) return Result::kFailed;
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
      holding_.store(true, std::memory_order_release);
      return Result::kHeld;
    } else if (written < 0 && errno != EINTR) {
      return Result::kFailed;
    }
  }
  return Result::kWritten;
}

HeldOutput::Result HeldOutput::WriteHeld(int fd, std::size_t& written) {
  std::lock_guard lock(mutex_);
  written = 0;
  if (given_up_) return Result::kFailed;
  while (written < held_.size()) {
    const ssize_t count = write(fd, held_.data() + written, held_.size() - written);
    if (count > 0) {
      written += static_cast<std::size_t>(count);
    } else if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      break;
    } else if (count < 0 && errno != EINTR) {
      held_.clear();
      holding_.store(false, std::memory_order_release);
      return Result::kFailed;
    }
  }
  held_.erase(0, written);
  holding_.store(!held_.empty(), std::memory_order_release);
  return held_.empty() ? Result::kWritten : Result::kHeld;
}

void HeldOutput::GiveUp() {
  std::lock_guard lock(mutex_);
  given_up_ = true;
  held_.clear();
  holding_.store(false, std::memory_order_release);
}

}  // namespace platform::host::display::terminal
