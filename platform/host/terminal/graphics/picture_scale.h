#pragma once

// The rendered VGA picture fitted into the pixels of the 80x25 cell area: the largest 4:3
// rectangle there, as a monitor shows the mode, centred, black around it, each pixel the nearest
// picture pixel (whole steps where the sizes are multiples), so that every level stays exact.

#include <vector>

#include "platform/host/pixels/image.h"

namespace platform::host::terminal::graphics {

// `out` becomes `width` x `height`; the mapping is cached between calls of the same sizes.
class PictureScaler {
 public:
  void Scale(const pixels::Image& picture, int width, int height, pixels::Image& out);

 private:
  void Plan(int picture_width, int picture_height, int width, int height);

  int picture_width_ = 0, picture_height_ = 0, width_ = 0, height_ = 0;
  int left_ = 0, top_ = 0, box_width_ = 0, box_height_ = 0;
  std::vector<int> source_column_;  // for each column of the box
  std::vector<int> source_row_;     // for each row of the box
};

}  // namespace platform::host::terminal::graphics
