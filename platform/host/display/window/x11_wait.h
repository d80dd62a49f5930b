#pragma once

// The window's sleep on X11: poll on the X connection and an eventfd. A frame or the child's
// screen wakes the window with one write to the eventfd, where SDL's own wake sends a message
// to the window through the X server and back (a write and reads on the waking thread, the X
// server's work, and more reads of the X connection on the window's).

#include <SDL.h>

namespace platform::host::display::window {

class X11Wait {
 public:
  X11Wait() = default;
  X11Wait(const X11Wait&) = delete;
  X11Wait& operator=(const X11Wait&) = delete;
  ~X11Wait() { Close(); }

  // False where the window is not on X11 (Wayland, SDL's drivers that show nothing): SDL's
  // own wait is used there.
  bool Open(SDL_Window* window);
  void Close();
  bool open() const { return wake_fd_ >= 0; }

  // Any thread: the next Sleep returns at once, or the current one ends.
  void Wake();
  // Until the X connection has something to read, a Wake, or `timeout_ms` (-1: none). The
  // caller has taken what SDL had read of the connection before (SDL_PollEvent). True when
  // the X connection may have something to read: woken by a Wake alone (a frame), SDL need
  // not look at it again.
  bool Sleep(int timeout_ms);

 private:
  void* display_ = nullptr;  // Xlib's Display of SDL's connection
  int x_fd_ = -1;
  int wake_fd_ = -1;
};

}  // namespace platform::host::display::window
