// The window's shared-memory pixels on X11 (run on an Xvfb display by x11_under_xvfb.sh): what is
// drawn and put is what the window holds, only the rows put are changed, and after a resize the
// surface has the window's new size.

#include "platform/host/display/window/x11_surface.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

// Xlib's macros (None, Bool, Status) last: they clash with names in the headers above.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace platform::host::display::window {
namespace {

class X11SurfaceTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    setenv("SDL_VIDEODRIVER", "x11", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window_ = SDL_CreateWindow("x11 surface", 0, 0, 64, 48, SDL_WINDOW_RESIZABLE);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_EQ(SDL_GetWindowWMInfo(window_, &info), SDL_TRUE);
    display_ = info.info.x11.display;
    x_window_ = info.info.x11.window;
    XSync(display_, False);
    ASSERT_TRUE(surface_.Open(window_)) << "Xvfb shares memory and has a 24-bit TrueColor visual";
  }
  void TearDown() override {
    surface_.Close();
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  static std::uint32_t Colour(int x, int y, std::uint32_t seed) {
    return (static_cast<std::uint32_t>(x) * 2654435761u ^ static_cast<std::uint32_t>(y) * 40503u ^ seed) & 0xFFFFFF;
  }
  // Fills rows [first, end) of the surface with a pattern of `seed`.
  static void Fill(SDL_Surface& surface, int first, int end, std::uint32_t seed) {
    for (int y = first; y < end; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface.pixels) + y * surface.pitch);
      for (int x = 0; x < surface.w; ++x) row[x] = Colour(x, y, seed);
    }
  }
  // The first pixel of rows [first, end) the window does not hold as `seed` drew it, as "x,y".
  std::string Mismatch(int width, int first, int end, std::uint32_t seed) {
    XSync(display_, False);
    XImage* image = XGetImage(display_, x_window_, 0, first, static_cast<unsigned>(width),
                              static_cast<unsigned>(end - first), AllPlanes, ZPixmap);
    if (image == nullptr) return "no image";
    std::string found;
    for (int y = first; y < end && found.empty(); ++y) {
      for (int x = 0; x < width && found.empty(); ++x) {
        if ((XGetPixel(image, x, y - first) & 0xFFFFFF) != Colour(x, y, seed)) {
          found = std::to_string(x) + "," + std::to_string(y);
        }
      }
    }
    XDestroyImage(image);
    return found;
  }

  SDL_Window* window_ = nullptr;
  Display* display_ = nullptr;
  unsigned long x_window_ = 0;
  X11Surface surface_;
};

TEST_F(X11SurfaceTest, WhatIsPutIsWhatTheWindowHolds) {
  SDL_Surface* surface = surface_.Surface();
  ASSERT_NE(surface, nullptr);
  ASSERT_EQ(surface->w, 64);
  ASSERT_EQ(surface->h, 48);
  Fill(*surface, 0, 48, 1);
  const SDL_Rect whole{0, 0, 64, 48};
  surface_.Put(&whole, 1);
  EXPECT_EQ(Mismatch(64, 0, 48, 1), "");
  // Two bands far apart drawn anew and put; the rows between keep what they had.
  Fill(*surface, 4, 10, 2);
  Fill(*surface, 30, 40, 2);
  Fill(*surface, 10, 30, 3);  // drawn, not put
  const SDL_Rect bands[] = {{0, 4, 64, 6}, {0, 30, 64, 10}};
  surface_.Put(bands, 2);
  EXPECT_EQ(Mismatch(64, 4, 10, 2), "");
  EXPECT_EQ(Mismatch(64, 30, 40, 2), "");
  EXPECT_EQ(Mismatch(64, 10, 30, 1), "");
}

TEST_F(X11SurfaceTest, AResizedWindowGetsASurfaceOfItsSize) {
  ASSERT_NE(surface_.Surface(), nullptr);
  SDL_SetWindowSize(window_, 200, 100);
  XSync(display_, False);
  SDL_Surface* surface = surface_.Surface();
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->w, 200);
  EXPECT_EQ(surface->h, 100);
  Fill(*surface, 0, 100, 4);
  const SDL_Rect whole{0, 0, 200, 100};
  surface_.Put(&whole, 1);
  EXPECT_EQ(Mismatch(200, 0, 100, 4), "");
}

}  // namespace
}  // namespace platform::host::display::window
