#include "platform/host/display/terminal/graphics/picture_scale.h"

#include <algorithm>
#include <cstring>

#include "platform/host/display/terminal/graphics/indexed_image.h"

namespace platform::host::display::terminal::graphics {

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
  // The box columns showing picture columns [a, b) are [first_column_[a], first_column_[b]).
  first_column_.resize(static_cast<std::size_t>(picture_width) + 1);
  for (int column = 0; column <= picture_width; ++column) {
    first_column_[static_cast<std::size_t>(column)] = static_cast<int>(
        std::lower_bound(source_column_.begin(), source_column_.end(), column) - source_column_.begin());
  }
}

OutputRows PictureScaler::RowsShowing(picture::ImageRows rows) const {
  // The source rows go up with the output rows: the band is the first and last showing any.
  const auto first = std::lower_bound(source_row_.begin(), source_row_.end(), rows.first);
  const auto end = std::lower_bound(first, source_row_.end(), rows.end);
  if (first == end) return {};
  return {top_ + static_cast<int>(first - source_row_.begin()), top_ + static_cast<int>(end - source_row_.begin())};
}

picture::ImageRows PictureScaler::PictureRowsOf(OutputRows rows) const {
  const int first = std::max(rows.first - top_, 0);
  const int end = std::min(rows.end - top_, box_height_);
  if (end <= first) return {0, 0};
  return {source_row_[static_cast<std::size_t>(first)], source_row_[static_cast<std::size_t>(end - 1)] + 1};
}

void PictureScaler::Scale(const std::uint8_t* picture, OutputRows rows, std::uint8_t black, std::uint8_t* out) const {
  const std::size_t width = static_cast<std::size_t>(width_);
  int previous_source = -1;
  for (int y = rows.first; y < rows.end; ++y) {
    std::uint8_t* const row = out + static_cast<std::size_t>(y - rows.first) * width;
    const int box_y = y - top_;
    if (box_y < 0 || box_y >= box_height_) {
      std::memset(row, black, width);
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
    std::memset(row, black, static_cast<std::size_t>(left_));
    std::memset(row + left_ + box_width_, black, width - static_cast<std::size_t>(left_ + box_width_));
    const std::uint8_t* const from =
        picture + static_cast<std::size_t>(source) * static_cast<std::size_t>(picture_width_);
    std::uint8_t* const to = row + left_;
    // Each run of one colour fills the box columns that show it.
    const std::size_t picture_width = static_cast<std::size_t>(picture_width_);
    for (std::size_t run = 0; run < picture_width;) {
      const std::size_t end = RunEnd(from, run, picture_width);
      const int first = first_column_[run];
      std::memset(to + first, from[run], static_cast<std::size_t>(first_column_[end] - first));
      run = end;
    }
  }
}

}  // namespace platform::host::display::terminal::graphics
