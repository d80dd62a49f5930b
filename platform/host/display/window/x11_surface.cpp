#include "platform/host/display/window/x11_surface.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdint>
#include <optional>

#include "platform/host/display/window/x11_window.h"

namespace platform::host::display::window {

namespace {

// Whether the server could attach the shared memory: its refusal comes as an X error.
bool attach_refused = false;
int NoteRefusal(Display* /*display*/, XErrorEvent* /*error*/) {
  attach_refused = true;
  return 0;
}

}  // namespace

bool X11Surface::Open(SDL_Window* window) {
  Close();
  const std::optional<X11Window> x11 = X11WindowOf(window);
  if (!x11) return false;
  Display* display = x11->display;
  XWindowAttributes attributes{};
  if (!XShmQueryExtension(display) || !XGetWindowAttributes(display, x11->window, &attributes) ||
      attributes.depth != 24 || attributes.visual == nullptr || attributes.visual->red_mask != 0xFF0000 ||
      attributes.visual->green_mask != 0x00FF00 || attributes.visual->blue_mask != 0x0000FF) {
    return false;
  }
  sdl_window_ = window;
  display_ = display;
  window_ = x11->window;
  visual_ = attributes.visual;
  gc_ = XCreateGC(display, window_, 0, nullptr);
  return gc_ != nullptr;
}

void X11Surface::Close(bool display_gone) {
  FreeImage(display_gone);
  if (gc_ != nullptr && !display_gone) XFreeGC(static_cast<Display*>(display_), static_cast<GC>(gc_));
  gc_ = nullptr;
  display_ = nullptr;
  sdl_window_ = nullptr;
}

bool X11Surface::MakeImage(int width, int height) {
  Display* display = static_cast<Display*>(display_);
  auto* shared = new XShmSegmentInfo{};
  shared_memory_ = shared;
  shared->shmid = -1;
  XImage* image = XShmCreateImage(display, static_cast<Visual*>(visual_), 24, ZPixmap, nullptr, shared,
                                  static_cast<unsigned>(width), static_cast<unsigned>(height));
  image_ = image;
  if (image == nullptr || image->bits_per_pixel != 32) return false;
  const std::size_t bytes = static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(height);
  shared->shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (shared->shmid < 0) return false;
  void* memory = shmat(shared->shmid, nullptr, 0);
  // Marked for removal at once: it goes when the server and this process have let go of it.
  shmctl(shared->shmid, IPC_RMID, nullptr);
  // shmat reports a failure as the address -1.
  if (reinterpret_cast<std::intptr_t>(memory) == -1) return false;
  shared->shmaddr = image->data = static_cast<char*>(memory);
  shared->readOnly = False;
  // The one round trip: a server that cannot reach this memory (another machine's) refuses it.
  attach_refused = false;
  const XErrorHandler previous = XSetErrorHandler(NoteRefusal);
  const bool attached = XShmAttach(display, shared) && XSync(display, False) && !attach_refused;
  XSetErrorHandler(previous);
  if (!attached) {
    shmdt(memory);
    shared->shmaddr = image->data = nullptr;
    return false;
  }
  surface_ =
      SDL_CreateRGBSurfaceWithFormatFrom(memory, width, height, 32, image->bytes_per_line, SDL_PIXELFORMAT_RGB888);
  return surface_ != nullptr;
}

void X11Surface::FreeImage(bool display_gone) {
  if (surface_ != nullptr) SDL_FreeSurface(surface_);
  surface_ = nullptr;
  auto* shared = static_cast<XShmSegmentInfo*>(shared_memory_);
  auto* image = static_cast<XImage*>(image_);
  if (shared != nullptr && shared->shmaddr != nullptr) {
    // The server lets go in its own time; the memory lasts until it has.
    if (!display_gone) XShmDetach(static_cast<Display*>(display_), shared);
    shmdt(shared->shmaddr);
  }
  if (image != nullptr) {
    image->data = nullptr;
    XDestroyImage(image);
  }
  delete shared;
  shared_memory_ = nullptr;
  image_ = nullptr;
}

SDL_Surface* X11Surface::Surface() {
  if (!open()) return nullptr;
  int width = 0, height = 0;
  SDL_GetWindowSizeInPixels(sdl_window_, &width, &height);
  if (surface_ != nullptr && surface_->w == width && surface_->h == height) return surface_;
  FreeImage(false);
  if (width > 0 && height > 0 && MakeImage(width, height)) return surface_;
  // No shared image to be had: SDL's surface from now on.
  Close();
  return nullptr;
}

void X11Surface::Put(const SDL_Rect* areas, int count) {
  if (surface_ == nullptr) return;
  Display* display = static_cast<Display*>(display_);
  for (int i = 0; i < count; ++i) {
    const SDL_Rect& area = areas[i];
    XShmPutImage(display, window_, static_cast<GC>(gc_), static_cast<XImage*>(image_), area.x, area.y, area.x, area.y,
                 static_cast<unsigned>(area.w), static_cast<unsigned>(area.h), False);
  }
  XFlush(display);
}

}  // namespace platform::host::display::window
