#pragma once

// The X11 connection and window under an SDL window, for the parts of the window that talk to
// the X server themselves (its sleep, its shared pixels, its error handlers).

#include <SDL.h>
#include <X11/Xlib.h>

#include <optional>

namespace platform::host::display::window {

struct X11Window {
  Display* display;
  Window window;
};

// Nothing when `window` is not an X11 window (Wayland, the dummy driver, none).
std::optional<X11Window> X11WindowOf(SDL_Window* window);

}  // namespace platform::host::display::window
