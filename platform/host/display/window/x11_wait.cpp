#include "platform/host/display/window/x11_wait.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>

#include "platform/host/display/window/x11_window.h"

namespace platform::host::display::window {

bool X11Wait::Open(SDL_Window* window) {
  Close();
  const std::optional<X11Window> x11 = X11WindowOf(window);
  if (!x11) return false;
  wake_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake_fd_ < 0) return false;
  display_ = x11->display;
  x_fd_ = ConnectionNumber(static_cast<Display*>(display_));
  return true;
}

void X11Wait::Close() {
  if (wake_fd_ >= 0) close(wake_fd_);
  wake_fd_ = -1;
  x_fd_ = -1;
  display_ = nullptr;
}

void X11Wait::Wake() {
  const std::uint64_t one = 1;
  // A full counter (never, at one write a frame) wakes the sleep as well.
  while (write(wake_fd_, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

bool X11Wait::Sleep(int timeout_ms) {
  // Requests still in Xlib's buffer go out first: their answers may be what ends the sleep.
  XFlush(static_cast<Display*>(display_));
  pollfd fds[2] = {{x_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
  const int ready = poll(fds, 2, timeout_ms);
  if (ready < 0) return true;  // interrupted: look at everything
  if ((fds[1].revents & POLLIN) != 0) {
    std::uint64_t count = 0;
    while (read(wake_fd_, &count, sizeof count) < 0 && errno == EINTR) {
    }
  }
  return fds[0].revents != 0;
}

}  // namespace platform::host::display::window
