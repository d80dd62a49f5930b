#pragma once

// The picture the window shows: the frame drawn at a monitor's shape (736x562, the VGA's
// scanlines repeated to 1.35 rows each), and that picture scaled into the window's pixels the
// way SDL's software renderer scales a texture of this logical size: the largest area of the
// picture's shape that fits, centred, black bars beside it, each window pixel the picture pixel
// under its centre. Drawing only the rows of the picture that changed gives the rows of the
// window to present, and the window's pixels come out as a whole redraw would leave them.

#include <cstdint>
#include <vector>

#include "platform/host/picture/vga_renderer.h"
#include "platform/machine/frame.h"

namespace platform::host::display::window {

inline constexpr int kPictureWidth = picture::kImageWidth;                       // 736
inline constexpr int kPictureHeight = (picture::kImageHeight * 135 + 50) / 100;  // 562

// 32-bit pixels 0xFFRRGGBB (SDL_PIXELFORMAT_RGB888), rows `pitch` bytes apart.
struct PixelTarget {
  std::uint8_t* pixels = nullptr;
  int pitch = 0;
  int width = 0;
  int height = 0;
};

// Rows [first, end) of the picture or of the window.
struct RowBand {
  int first = 0;
  int end = 0;
  bool empty() const { return end <= first; }
  bool operator==(const RowBand&) const = default;
};

// A rectangle of pixels; empty when w or h is 0.
struct PixelArea {
  int x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
  bool operator==(const PixelArea&) const = default;
};

// Where the picture lies in a window `width` x `height` and which picture pixel each window
// pixel there shows.
class WindowLayout {
 public:
  WindowLayout() = default;
  WindowLayout(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  PixelArea area() const { return area_; }
  // The picture column of the area's column x (0 to area().w - 1), the picture row of its row y.
  int PictureColumn(int x) const { return columns_[static_cast<std::size_t>(x)]; }
  int PictureRow(int y) const { return rows_[static_cast<std::size_t>(y)]; }
  // Every column its own picture column: a row is copied, not scaled.
  bool columns_one_to_one() const { return columns_one_to_one_; }
  // The window is the picture's size: its pixels are the picture's.
  bool one_to_one() const { return width_ == kPictureWidth && height_ == kPictureHeight; }
  // The window rows that show the picture rows `picture_rows`.
  RowBand WindowRowsOf(RowBand picture_rows) const;

 private:
  int width_ = 0, height_ = 0;
  PixelArea area_;
  std::vector<int> columns_;
  std::vector<int> rows_;
  bool columns_one_to_one_ = false;
};

class WindowPicture {
 public:
  WindowPicture();

  // Draws the frame's image rows `rows` (all of them by default) into the picture; returns the
  // picture rows drawn.
  RowBand Draw(const machine::Frame& frame, picture::ImageRows rows = {});
  // The same into `target` of the picture's size (a window as large as the picture).
  static RowBand DrawInto(const PixelTarget& target, const machine::Frame& frame, picture::ImageRows rows = {});

  // The picture's pixels, kPictureWidth x kPictureHeight, rows kPictureWidth * 4 bytes apart.
  std::uint8_t* pixels() { return pixels_.data(); }
  const std::uint8_t* pixels() const { return pixels_.data(); }
  static constexpr int kPitch = kPictureWidth * 4;

  // Scales the picture rows `picture_rows` into `target`, laid out by `layout` (made for the
  // target's size), and returns the window pixels written: the area's rows that show them.
  PixelArea ScaleRows(const WindowLayout& layout, const PixelTarget& target, RowBand picture_rows) const;
  // The whole window: the bars black, the picture scaled into the area.
  void ScaleAll(const WindowLayout& layout, const PixelTarget& target) const;

 private:
  std::vector<std::uint8_t> pixels_;
};

}  // namespace platform::host::display::window
