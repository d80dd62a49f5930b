#pragma once

// The window's X errors, taken instead of Xlib's defaults, which end the process at once with
// exit code 1 and no way back (an editor on the window's terminal left running, a recording's
// files left): an error about the window, or its destruction, means another client closed it
// (a window manager's close that is no request, xdotool windowclose); a lost connection (the
// client killed, the X server gone) means the display went away. Xlib calls the handlers on
// the thread that reads the connection, the window's loop, which looks at both after each look
// at its events and ends the show.

#include <SDL.h>

namespace platform::host::display::window {

class X11Errors {
 public:
  X11Errors() = default;
  X11Errors(const X11Errors&) = delete;
  X11Errors& operator=(const X11Errors&) = delete;
  ~X11Errors() { Close(); }

  // Takes the errors of `window`'s connection; false (nothing taken) where it is not on X11.
  bool Open(SDL_Window* window);
  // Takes the errors of requests sent so far (SDL gives the connection back Xlib's own handler
  // before it closes it, and an error read then ends the process).
  void Sync();
  // Xlib's handlers back; after SDL has let go of the connection.
  void Close();

  // The window was destroyed from outside.
  bool window_gone() const;
  // The connection to the X server is lost: nothing more can be shown.
  bool display_lost() const;
  // Whether an X event (as SDL passes it on, SDL_SYSWMEVENT) is the window's destruction; the
  // window is gone from then on.
  bool NoteWindowDestroyed(const SDL_Event& event);

 private:
  void* display_ = nullptr;  // Xlib's Display of SDL's connection
};

}  // namespace platform::host::display::window
