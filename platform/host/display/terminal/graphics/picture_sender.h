#pragma once

// The VGA picture kept up to date in the terminal: the whole picture at first, then for each
// frame only the rows that changed. Only those rows are rendered, fitted and encoded: kitty gets
// the rectangle of the changed pixel rows replaced in the image it shows; sixels and inline
// images are drawn over the cell rows that hold the changed rows, as images of their own.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/display/terminal/graphics/indexed_image.h"
#include "platform/host/display/terminal/graphics/picture_protocol.h"
#include "platform/host/display/terminal/graphics/picture_scale.h"
#include "platform/host/display/terminal/graphics/png_writer.h"
#include "platform/host/display/terminal/graphics/sixel_image.h"
#include "platform/machine/frame.h"

namespace platform::host::display::terminal::graphics {

// Where the 80x25 screen is: its top left cell (0-based) and a cell's pixels (0 when unknown:
// the terminal then scales the picture, given at its own size, onto the cells).
struct PicturePlace {
  int row = 0;
  int column = 0;
  int cell_width = 0;
  int cell_height = 0;
  bool on_last_row = false;  // the screen's last row is the terminal's
};

class PictureSender {
 public:
  explicit PictureSender(PictureProtocol protocol) : protocol_(protocol) {}

  // Appends what turns the terminal's picture of `before` into that of `frame`, or the whole
  // picture where `before` is null (none of ours shown, or the place changed); nothing where
  // the two look the same. The cursor is left anywhere.
  void Append(const machine::Frame& frame, const machine::Frame* before, const PicturePlace& place, std::string& out);

 private:
  PictureProtocol protocol_;
  PicturePlace place_{};
  PictureScaler scaler_;
  ColourNumbers numbers_;
  std::vector<std::uint8_t> picture_;  // the renderer's picture as colour numbers
  IndexedImage band_;
  PngWriter png_;
  SixelEncoder sixel_;
};

}  // namespace platform::host::display::terminal::graphics
