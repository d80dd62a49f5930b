#include "platform/host/terminal/graphics/picture_scale.h"

#include <algorithm>
#include <cstring>

namespace platform::host::terminal::graphics {

void PictureScaler::SetSizes(int picture_width, int picture_height, int width, int height, bool keep_shape) {
  picture_width_ = picture_width;
  picture_height_ = picture_height;
  width_ = width;
  height_ = height;
  box_width_ = keep_shape ? std::min(width, height * 4 / 3) : width;
  box_height_ = keep_shape ? std::min(height, width * 3 / 4) : height;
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

OutputRows PictureScaler::RowsShowing(pixels::ImageRows rows) const {
  // The source rows go up with the output rows: the band is the first and last showing any.
  const auto first = std::lower_bound(source_row_.begin(), source_row_.end(), rows.first);
  const auto end = std::lower_bound(first, source_row_.end(), rows.end);
  if (first == end) return {};
  return {top_ + static_cast<int>(first - source_row_.begin()), top_ + static_cast<int>(end - source_row_.begin())};
}

pixels::ImageRows PictureScaler::PictureRowsOf(OutputRows rows) const {
  const int first = std::max(rows.first - top_, 0);
  const int end = std::min(rows.end - top_, box_height_);
  if (end <= first) return {0, 0};
  return {source_row_[static_cast<std::size_t>(first)], source_row_[static_cast<std::size_t>(end - 1)] + 1};
}

void PictureScaler::Scale(const pixels::Image& picture, OutputRows rows, IndexedImage& out) {
  const std::size_t width = static_cast<std::size_t>(width_);
  out.width = width_;
  out.height = std::max(rows.end - rows.first, 0);
  out.pixels.resize(width * static_cast<std::size_t>(out.height));
  numbers_.Start(out.colours);
  const std::size_t picture_stride = static_cast<std::size_t>(picture.width) * 3;
  int previous_source = -1;
  for (int y = rows.first; y < rows.end; ++y) {
    std::uint8_t* const row = out.pixels.data() + static_cast<std::size_t>(y - rows.first) * width;
    const int box_y = y - top_;
    if (box_y < 0 || box_y >= box_height_) {
      std::memset(row, numbers_.NumberOf(0u), width);
      previous_source = -1;
      continue;
    }
    const int source = source_row_[static_cast<std::size_t>(box_y)];
    if (source == previous_source) {
      // A picture row shown on several output rows: copied from the row above.
      std::memcpy(row, row - width, width);
      continue;
    }
    previous_source = source;
    if (box_width_ < width_) {
      const std::uint8_t black = numbers_.NumberOf(0u);
      std::memset(row, black, static_cast<std::size_t>(left_));
      std::memset(row + left_ + box_width_, black, width - static_cast<std::size_t>(left_ + box_width_));
    }
    const std::uint8_t* const from = picture.rgb.data() + static_cast<std::size_t>(source) * picture_stride;
    std::uint8_t* const to = row + left_;
    // Runs of one colour are the rule: the number is looked up once a run.
    std::uint32_t last_colour = 0xFFFFFFFFu;
    std::uint8_t last_number = 0;
    for (int x = 0; x < box_width_; ++x) {
      const std::uint8_t* const rgb = from + static_cast<std::size_t>(source_column_[static_cast<std::size_t>(x)]) * 3;
      const std::uint32_t colour = std::uint32_t{rgb[0]} << 16 | std::uint32_t{rgb[1]} << 8 | rgb[2];
      if (colour != last_colour) {
        last_colour = colour;
        last_number = numbers_.NumberOf(colour);
      }
      to[x] = last_number;
    }
  }
}

}  // namespace platform::host::terminal::graphics
