#pragma once

// The window's pixels on X11 when no GPU draws them: an image in memory shared with the X server,
// of the window's size, whose rows are put into the window without waiting for the server. SDL's
// own window surface ends every update with a round trip to the server (XSync), which blocks the
// window's thread a second time each frame, after the frame's own wake.
//
// Nothing is waited for, so a server more than a frame behind may copy a row after the next
// frame has been drawn into it: it shows the newer row a moment early. Every row drawn is put
// after it is drawn, so what the window shows in the end is always what was drawn last.

#include <SDL.h>

namespace platform::host::display::window {

class X11Surface {
 public:
  X11Surface() = default;
  X11Surface(const X11Surface&) = delete;
  X11Surface& operator=(const X11Surface&) = delete;
  ~X11Surface() { Close(); }

  // False where the window is not on X11, the server shares no memory with this process (a
  // remote display) or the window's visual is not one of 32-bit pixels as SDL_PIXELFORMAT_RGB888
  // has them: SDL's window surface is used there.
  bool Open(SDL_Window* window);
  // Lets go of the image; `display_gone`: the server is not there to tell.
  void Close(bool display_gone = false);
  bool open() const { return gc_ != nullptr; }

  // The surface for the window's size now (made anew when it changed), or null when none could be
  // made: SDL's must be used from then on.
  SDL_Surface* Surface();
  // Puts the `count` areas of the surface (in window pixels) into the window and sends them.
  void Put(const SDL_Rect* areas, int count);

 private:
  bool MakeImage(int width, int height);
  void FreeImage(bool display_gone);

  SDL_Window* sdl_window_ = nullptr;
  void* display_ = nullptr;  // Xlib's Display of SDL's connection
  unsigned long window_ = 0;
  void* visual_ = nullptr;
  void* gc_ = nullptr;
  void* image_ = nullptr;          // XImage over the shared memory
  void* shared_memory_ = nullptr;  // XShmSegmentInfo
  SDL_Surface* surface_ = nullptr;
};

}  // namespace platform::host::display::window
