#include "platform/host/display/window/x11_errors.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>
#include <optional>

#include "platform/host/display/window/x11_window.h"

namespace platform::host::display::window {

namespace {

// Xlib's error handlers are the process's: one window at a time takes them.
std::atomic<unsigned long> taken_window{0};  // its X window, 0 while none
std::atomic<bool> window_destroyed{false};
std::atomic<bool> connection_lost{false};
XErrorHandler previous_error_handler = nullptr;
XIOErrorHandler previous_io_error_handler = nullptr;
bool handlers_taken = false;

// A request on the window failed because it is gone; other failed requests (SDL does not look
// at the outcome of all of its own) are passed over, as toolkits do.
int OnError(Display* /*display*/, XErrorEvent* error) {
  const unsigned long window = taken_window.load(std::memory_order_relaxed);
  if (window != 0 && error->resourceid == window) window_destroyed.store(true, std::memory_order_release);
  return 0;
}

// The connection is lost. Xlib says so on standard error unless the handler does, then calls
// the exit handler, which would end the process: both return, and Xlib's calls return with
// nothing from then on.
int OnConnectionLost(Display* /*display*/) {
  connection_lost.store(true, std::memory_order_release);
  return 0;
}
void OnConnectionLostExit(Display* /*display*/, void* /*data*/) {}

}  // namespace

bool X11Errors::Open(SDL_Window* window) {
  Close();
  const std::optional<X11Window> x11 = X11WindowOf(window);
  if (!x11) return false;
  window_destroyed.store(false, std::memory_order_release);
  connection_lost.store(false, std::memory_order_release);
  taken_window.store(x11->window, std::memory_order_release);
  previous_error_handler = XSetErrorHandler(OnError);
  previous_io_error_handler = XSetIOErrorHandler(OnConnectionLost);
  XSetIOErrorExitHandler(x11->display, OnConnectionLostExit, nullptr);
  handlers_taken = true;
  display_ = x11->display;
  // The window's destruction comes as an X event SDL passes on only when asked.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  return true;
}

void X11Errors::Sync() {
  if (display_ != nullptr && !display_lost()) XSync(static_cast<Display*>(display_), False);
}

void X11Errors::Close() {
  display_ = nullptr;
  if (!handlers_taken) return;
  XSetErrorHandler(previous_error_handler);
  XSetIOErrorHandler(previous_io_error_handler);
  handlers_taken = false;
  taken_window.store(0, std::memory_order_release);
}

bool X11Errors::window_gone() const { return window_destroyed.load(std::memory_order_acquire); }

bool X11Errors::display_lost() const { return connection_lost.load(std::memory_order_acquire); }

bool X11Errors::NoteWindowDestroyed(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr || event.syswm.msg->subsystem != SDL_SYSWM_X11) {
    return false;
  }
  const XEvent& x = event.syswm.msg->msg.x11.event;
  const unsigned long window = taken_window.load(std::memory_order_acquire);
  if (window == 0 || x.type != DestroyNotify || x.xdestroywindow.window != window) return false;
  window_destroyed.store(true, std::memory_order_release);
  return true;
}

}  // namespace platform::host::display::window
