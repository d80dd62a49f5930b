// The window's picture scaled into the window's pixels: the same pixels SDL's software renderer
// makes of the picture as a texture of its logical size (the window looked so before it drew
// into its surface itself), and the rows of a changed frame presented alone leave the window as
// a whole redraw would.

#include "platform/host/display/window/window_picture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/host/picture/frame_appearance.h"
#include "tests/window/prompt_frame.h"

namespace platform::host::display::window {
namespace {

// A window's pixels in memory.
struct WindowPixels {
  WindowPixels(int pixels_wide, int pixels_high, std::uint8_t fill)
      : width(pixels_wide),
        height(pixels_high),
        bytes(static_cast<std::size_t>(pixels_wide) * static_cast<std::size_t>(pixels_high) * 4, fill) {}
  PixelTarget target() { return {bytes.data(), width * 4, width, height}; }
  std::uint32_t at(int x, int y) const {
    std::uint32_t pixel = 0;
    std::memcpy(&pixel,
                bytes.data() +
                    (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4,
                4);
    return pixel & 0xFFFFFF;  // the colour; X shows no more of a 24-bit pixel
  }
  int width, height;
  std::vector<std::uint8_t> bytes;
};

// The picture through SDL's software renderer with the logical size set, as the window drew it.
WindowPixels ThroughSdlsRenderer(const WindowPicture& picture, int width, int height) {
  WindowPixels window(width, height, 0);
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(window.bytes.data(), width, height, 32, width * 4, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kPictureWidth, kPictureHeight);
  SDL_UpdateTexture(texture, nullptr, picture.pixels(), WindowPicture::kPitch);
  SDL_RenderSetLogicalSize(renderer, kPictureWidth, kPictureHeight);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture, nullptr, nullptr);
  SDL_RenderPresent(renderer);
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  return window;
}

// Every picture pixel a colour of its own: its column and row.
void CodeEachPixel(WindowPicture& picture) {
  for (int y = 0; y < kPictureHeight; ++y) {
    for (int x = 0; x < kPictureWidth; ++x) {
      const std::uint32_t pixel = 0xFF000000u | static_cast<std::uint32_t>(x) << 10 | static_cast<std::uint32_t>(y);
      std::memcpy(
          picture.pixels() + static_cast<std::size_t>(y) * WindowPicture::kPitch + static_cast<std::size_t>(x) * 4,
          &pixel, 4);
    }
  }
}

// The first pixel where two windows differ, as text; empty when they are the same.
std::string FirstDifference(const WindowPixels& got, const WindowPixels& want) {
  for (int y = 0; y < want.height; ++y) {
    for (int x = 0; x < want.width; ++x) {
      if (got.at(x, y) != want.at(x, y)) {
        char text[96];
        std::snprintf(text, sizeof text, "at %d,%d: %06X, wanted %06X", x, y, got.at(x, y), want.at(x, y));
        return text;
      }
    }
  }
  return "";
}

struct SizeCase {
  int width, height;
  const char* why;
};

TEST(WindowPictureTest, ScalesAsSdlsSoftwareRendererDid) {
  const SizeCase cases[] = {
      {736, 562, "the window as it opens: one to one"},
      {1472, 1124, "twice the size"},
      {1024, 768, "full screen on a 4:3 display: bars left and right"},
      {1920, 1080, "full screen on a 16:9 display"},
      {368, 281, "the smallest window"},
      {800, 562, "a little wider: rows one to one, bars beside"},
      {736, 700, "taller: bars above and below"},
      {507, 387, "the picture a pixel narrower than its area"},
      {2542, 592, "the picture a row shorter than its area"},
      {999, 1001, "odd sizes"},
  };
  auto picture = std::make_unique<WindowPicture>();
  CodeEachPixel(*picture);
  for (const SizeCase& size : cases) {
    SCOPED_TRACE(size.why);
    const WindowLayout layout(size.width, size.height);
    WindowPixels window(size.width, size.height, 0xAB);  // nothing left of what was there
    picture->ScaleAll(layout, window.target());
    EXPECT_EQ(FirstDifference(window, ThroughSdlsRenderer(*picture, size.width, size.height)), "");
  }
}

struct StepCase {
  const machine::Frame* frame;
  const machine::Frame* before;  // the frame the window shows
  int last_text_row;             // the cursor's rows: scanline 14 of the prompt's row to the end of this one
  const char* why;
};

TEST(WindowPictureTest, ACursorBlinkPresentsOnlyTheCursorsRowsAndLeavesTheWholePicture) {
  auto on = PromptFrame();
  auto off = PromptFrame();
  off->cursor_blink_on = false;
  auto moved = PromptFrame();
  moved->cursor_cell = static_cast<std::uint16_t>(machine::TextCell(0, 24));
  const StepCase steps[] = {
      {off.get(), on.get(), kPromptRow, "the blink's off phase"},
      {on.get(), off.get(), kPromptRow, "the on phase again"},
      {moved.get(), on.get(), 24, "the cursor moved to the last row: the rows between too"},
  };
  const SizeCase sizes[] = {{736, 562, "one to one"}, {1024, 768, "full screen, scaled, bars beside"}};
  for (const SizeCase& size : sizes) {
    SCOPED_TRACE(size.why);
    const WindowLayout layout(size.width, size.height);
    auto picture = std::make_unique<WindowPicture>();
    WindowPixels window(size.width, size.height, 0);
    picture->Draw(*on);
    picture->ScaleAll(layout, window.target());
    for (const StepCase& step : steps) {
      SCOPED_TRACE(step.why);
      const RowBand drawn = picture->Draw(*step.frame, picture::ChangedImageRows(*step.frame, *step.before));
      const PixelArea presented = picture->ScaleRows(layout, window.target(), drawn);

      auto whole = std::make_unique<WindowPicture>();
      whole->Draw(*step.frame);
      WindowPixels redrawn(size.width, size.height, 0);
      whole->ScaleAll(layout, redrawn.target());
      EXPECT_EQ(FirstDifference(window, redrawn), "");

      const int first_scanline = picture::kBorderTop + kPromptRow * picture::kCellHeight + 14;
      const int end_scanline = picture::kBorderTop + step.last_text_row * picture::kCellHeight + 16;
      const RowBand cursor_rows = layout.WindowRowsOf(
          {picture::OutputRowOf(first_scanline, kPictureHeight), picture::OutputRowOf(end_scanline, kPictureHeight)});
      EXPECT_EQ(presented,
                (PixelArea{layout.area().x, cursor_rows.first, layout.area().w, cursor_rows.end - cursor_rows.first}));
      if (step.last_text_row == kPromptRow) {
        // Two scanlines of 1.35 picture rows each, scaled to the window.
        EXPECT_LE(presented.h, static_cast<int>(2 * 1.35 * layout.area().h / kPictureHeight) + 2);
      }
    }
  }
}

TEST(WindowPictureTest, AWindowTooSmallOrOfAnotherSizeIsLeftAlone) {
  const WindowLayout none(0, 0);
  EXPECT_TRUE(none.area().empty());
  auto picture = std::make_unique<WindowPicture>();
  WindowPixels window(800, 600, 0xAB);
  const WindowLayout other(736, 562);
  EXPECT_TRUE(picture->ScaleRows(other, window.target(), {0, kPictureHeight}).empty());
  picture->ScaleAll(other, window.target());
  EXPECT_EQ(window.at(0, 0), 0xABABABu) << "a layout for another size writes nothing";
}

}  // namespace
}  // namespace platform::host::display::window
