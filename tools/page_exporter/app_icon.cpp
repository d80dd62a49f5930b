#include "tools/page_exporter/app_icon.h"

#include <algorithm>
#include <cmath>

#include "platform/host/picture/vga_renderer.h"

namespace tools::page_exporter {

namespace picture = platform::host::picture;

namespace {

// The "NO" of the title page with a cell of black on either side: columns 29-50, rows 3-7.
constexpr int kFirstColumn = 29;
constexpr int kColumns = 22;
constexpr int kFirstRow = 3;
constexpr int kRows = 5;
constexpr int kSquare = (kColumns + 2) * picture::kCellWidth;  // 216: a cell of black beyond that

// How much of the source span [begin, end) lies in source pixel `index`.
double Overlap(double begin, double end, int index) {
  return std::max(0.0, std::min(end, index + 1.0) - std::max(begin, static_cast<double>(index)));
}

}  // namespace

picture::Image ScaleImage(const picture::Image& source, int width, int height) {
  picture::Image scaled{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3)};
  const double x_step = static_cast<double>(source.width) / width;
  const double y_step = static_cast<double>(source.height) / height;
  for (int y = 0; y < height; ++y) {
    const double top = y * y_step;
    const double bottom = top + y_step;
    for (int x = 0; x < width; ++x) {
      const double left = x * x_step;
      const double right = left + x_step;
      double sum[3] = {0, 0, 0};
      double area = 0;
      for (int sy = static_cast<int>(top); sy < std::min(source.height, static_cast<int>(std::ceil(bottom))); ++sy) {
        const double row_weight = Overlap(top, bottom, sy);
        for (int sx = static_cast<int>(left); sx < std::min(source.width, static_cast<int>(std::ceil(right))); ++sx) {
          const double weight = row_weight * Overlap(left, right, sx);
          const std::uint8_t* pixel = &source.rgb[(static_cast<std::size_t>(sy) * source.width + sx) * 3];
          for (int c = 0; c < 3; ++c) sum[c] += weight * pixel[c];
          area += weight;
        }
      }
      std::uint8_t* out = &scaled.rgb[(static_cast<std::size_t>(y) * width + x) * 3];
      for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>(std::lround(sum[c] / area));
    }
  }
  return scaled;
}

picture::Image DrawAppIcon(const picture::Image& title, int size) {
  picture::Image square{kSquare, kSquare, std::vector<std::uint8_t>(static_cast<std::size_t>(kSquare) * kSquare * 3)};
  const int crop_width = kColumns * picture::kCellWidth;
  const int crop_height = kRows * picture::kCellHeight;
  const int from_x = picture::kBorderLeft + kFirstColumn * picture::kCellWidth;
  const int from_y = picture::kBorderTop + kFirstRow * picture::kCellHeight;
  const int to_x = (kSquare - crop_width) / 2;
  const int to_y = (kSquare - crop_height) / 2;
  for (int y = 0; y < crop_height; ++y) {
    const auto from = title.rgb.begin() + (static_cast<std::ptrdiff_t>(from_y + y) * title.width + from_x) * 3;
    std::copy(from, from + crop_width * 3,
              square.rgb.begin() + (static_cast<std::ptrdiff_t>(to_y + y) * kSquare + to_x) * 3);
  }
  return ScaleImage(square, size, size);
}

}  // namespace tools::page_exporter
