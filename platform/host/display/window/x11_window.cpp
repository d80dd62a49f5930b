#include "platform/host/display/window/x11_window.h"

#include <SDL_syswm.h>

namespace platform::host::display::window {

std::optional<X11Window> X11WindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 ||
      !info.info.x11.display) {
    return std::nullopt;
  }
  return X11Window{info.info.x11.display, info.info.x11.window};
}

}  // namespace platform::host::display::window
