#include "platform/host/terminal/graphics/picture_scale.h"

#include <algorithm>
#include <cstring>

namespace platform::host::terminal::graphics {

void PictureScaler::Plan(int picture_width, int picture_height, int width, int height) {
  picture_width_ = picture_width;
  picture_height_ = picture_height;
  width_ = width;
  height_ = height;
  box_width_ = std::min(width, height * 4 / 3);
  box_height_ = std::min(height, width * 3 / 4);
  left_ = (width - box_width_) / 2;
  top_ = (height - box_height_) / 2;
  source_column_.resize(static_cast<std::size_t>(box_width_));
  source_row_.resize(static_cast<std::size_t>(box_height_));
  // The picture pixel under each output pixel's centre.
  for (int x = 0; x < box_width_; ++x) {
    source_column_[static_cast<std::size_t>(x)] = static_cast<int>((2LL * x + 1) * picture_width / (2LL * box_width_));
  }
  for (int y = 0; y < box_height_; ++y) {
    source_row_[static_cast<std::size_t>(y)] = static_cast<int>((2LL * y + 1) * picture_height / (2LL * box_height_));
  }
}

void PictureScaler::Scale(const pixels::Image& picture, int width, int height, pixels::Image& out) {
  if (picture.width != picture_width_ || picture.height != picture_height_ || width != width_ || height != height_) {
    Plan(picture.width, picture.height, width, height);
  }
  out.width = width;
  out.height = height;
  out.rgb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 0);
  const std::size_t stride = static_cast<std::size_t>(width) * 3;
  int previous_source = -1;
  for (int y = 0; y < box_height_; ++y) {
    std::uint8_t* row = out.rgb.data() + static_cast<std::size_t>(top_ + y) * stride + static_cast<std::size_t>(left_) * 3;
    const int source = source_row_[static_cast<std::size_t>(y)];
    if (source == previous_source) {
      // A picture row shown on several output rows: copied from the row above.
      std::memcpy(row, row - stride, static_cast<std::size_t>(box_width_) * 3);
      continue;
    }
    previous_source = source;
    const std::uint8_t* from = picture.rgb.data() + static_cast<std::size_t>(source) * static_cast<std::size_t>(picture.width) * 3;
    for (int x = 0; x < box_width_; ++x) {
      std::memcpy(row + static_cast<std::size_t>(x) * 3, from + static_cast<std::size_t>(source_column_[static_cast<std::size_t>(x)]) * 3, 3);
    }
  }
}

}  // namespace platform::host::terminal::graphics
