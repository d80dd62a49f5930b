#pragma once

// The rendered VGA picture fitted into the pixels of the 80x25 cell area: the largest 4:3
// rectangle there, as a monitor shows the mode, centred, black around it, each pixel the nearest
// picture pixel (whole steps where the sizes are multiples), so that every level stays exact.
// Any band of output rows can be made on its own, from just the picture rows it shows. The
// pixels are colour numbers (IndexedImage), so a pixel is a byte to copy.

#include <cstdint>
#include <vector>

#include "platform/host/picture/image.h"
#include "platform/host/picture/vga_renderer.h"

namespace platform::host::display::terminal::graphics {

// Output rows [first, end).
struct OutputRows {
  int first = 0;
  int end = 0;
  bool empty() const { return end <= first; }
  bool operator==(const OutputRows&) const = default;
};

class PictureScaler {
 public:
  // A picture of picture_width x picture_height into width x height; `keep_shape` false
  // stretches it over the whole area instead (for a terminal that scales the picture itself,
  // given at its own size).
  void SetSizes(int picture_width, int picture_height, int width, int height, bool keep_shape = true);
  int width() const { return width_; }
  int height() const { return height_; }

  // The output rows that show any of the picture rows `rows`.
  OutputRows RowsShowing(picture::ImageRows rows) const;
  // The picture rows that output rows `rows` show.
  picture::ImageRows PictureRowsOf(OutputRows rows) const;

  // Output rows `rows` of the fit of `picture` (colour numbers, of the picture size set; only
  // the picture rows the band shows are read) into `out`, width() numbers a row, `black` around
  // the box.
  void Scale(const std::uint8_t* picture, OutputRows rows, std::uint8_t black, std::uint8_t* out) const;

 private:
  int picture_width_ = 0, picture_height_ = 0, width_ = 0, height_ = 0;
  int left_ = 0, top_ = 0, box_width_ = 0, box_height_ = 0;
  std::vector<int> source_column_;  // for each column of the box
  std::vector<int> first_column_;   // for each picture column and one past: the first box column at or right of it
  std::vector<int> source_row_;     // for each row of the box
};

}  // namespace platform::host::display::terminal::graphics
