#include "platform/host/display/window/window_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::host::display::window {

namespace {

// Nearest-pixel stretch of `source` pixels over `destination` ones in 16.16 fixed point,
// starting half a step in: each destination pixel takes the source pixel under its centre.
std::vector<int> NearestMap(int source, int destination) {
  std::vector<int> map(static_cast<std::size_t>(std::max(destination, 0)));
  if (destination <= 0) return map;
  const auto step =
      static_cast<std::uint32_t>((static_cast<std::uint64_t>(source) << 16) / static_cast<std::uint64_t>(destination));
  std::uint32_t position = step / 2;
  for (int& picture_pixel : map) {
    picture_pixel = static_cast<int>(position >> 16);
    position += step;
  }
  return map;
}

}  // namespace

WindowLayout::WindowLayout(int width, int height) : width_(width), height_(height) {
  if (width <= 0 || height <= 0) return;
  // As SDL's logical size works it out, in its float arithmetic: the scale of the side that
  // fits, the other side of the area floored and centred; the picture's copy is the area taken
  // back to picture pixels and forth again, which may leave it a pixel short of the area.
  const float want_aspect = static_cast<float>(kPictureWidth) / static_cast<float>(kPictureHeight);
  const float real_aspect = static_cast<float>(width) / static_cast<float>(height);
  float scale = 0;
  PixelArea viewport{0, 0, width, height};
  if (std::fabs(want_aspect - real_aspect) < 0.0001f) {
    scale = static_cast<float>(width) / static_cast<float>(kPictureWidth);
  } else if (want_aspect > real_aspect) {
    scale = static_cast<float>(width) / static_cast<float>(kPictureWidth);
    viewport.h = static_cast<int>(std::floor(static_cast<float>(kPictureHeight) * scale));
    viewport.y = (height - viewport.h) / 2;
  } else {
    scale = static_cast<float>(height) / static_cast<float>(kPictureHeight);
    viewport.w = static_cast<int>(std::floor(static_cast<float>(kPictureWidth) * scale));
    viewport.x = (width - viewport.w) / 2;
  }
  const float logical_width = static_cast<float>(viewport.w) / scale;
  const float logical_height = static_cast<float>(viewport.h) / scale;
  area_ = {viewport.x, viewport.y, static_cast<int>(logical_width * scale), static_cast<int>(logical_height * scale)};
  columns_ = NearestMap(kPictureWidth, area_.w);
  rows_ = NearestMap(kPictureHeight, area_.h);
  columns_one_to_one_ = area_.w == kPictureWidth;
}

RowBand WindowLayout::WindowRowsOf(RowBand picture_rows) const {
  // The rows' picture rows never go down.
  const auto first = std::lower_bound(rows_.begin(), rows_.end(), picture_rows.first);
  const auto end = std::lower_bound(first, rows_.end(), picture_rows.end);
  return {area_.y + static_cast<int>(first - rows_.begin()), area_.y + static_cast<int>(end - rows_.begin())};
}

// Black until the first frame.
WindowPicture::WindowPicture() : pixels_(static_cast<std::size_t>(kPitch) * kPictureHeight) {}

RowBand WindowPicture::Draw(const machine::Frame& frame, picture::ImageRows rows) {
  return DrawInto({pixels_.data(), kPitch, kPictureWidth, kPictureHeight}, frame, rows);
}

RowBand WindowPicture::DrawInto(const PixelTarget& target, const machine::Frame& frame, picture::ImageRows rows) {
  rows.first = std::max(rows.first, 0);
  rows.end = std::min(rows.end, picture::kImageHeight);
  if (rows.empty() || target.width != kPictureWidth || target.height != kPictureHeight) return {};
  const RowBand drawn{picture::OutputRowOf(rows.first, kPictureHeight), picture::OutputRowOf(rows.end, kPictureHeight)};
  picture::RenderFrameXrgb8888(
      frame, target.pixels + static_cast<std::size_t>(drawn.first) * static_cast<std::size_t>(target.pitch),
      target.pitch, kPictureHeight, rows);
  return drawn;
}

PixelArea WindowPicture::ScaleRows(const WindowLayout& layout, const PixelTarget& target, RowBand picture_rows) const {
  const PixelArea area = layout.area();
  if (area.empty() || target.width != layout.width() || target.height != layout.height()) return {};
  const RowBand window_rows = layout.WindowRowsOf(picture_rows);
  if (window_rows.empty()) return {};
  const std::size_t row_bytes = static_cast<std::size_t>(area.w) * 4;
  const std::uint8_t* previous_source = nullptr;
  std::uint8_t* previous = nullptr;
  for (int y = window_rows.first; y < window_rows.end; ++y) {
    std::uint8_t* const out = target.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(target.pitch) +
                              static_cast<std::size_t>(area.x) * 4;
    const std::uint8_t* const source =
        pixels_.data() + static_cast<std::size_t>(layout.PictureRow(y - area.y)) * kPitch;
    if (source == previous_source) {
      // A picture row shown on several window rows is scaled once.
      std::memcpy(out, previous, row_bytes);
    } else if (layout.columns_one_to_one()) {
      std::memcpy(out, source, row_bytes);
    } else {
      const auto* in = reinterpret_cast<const std::uint32_t*>(source);
      auto* pixel = reinterpret_cast<std::uint32_t*>(out);
      for (int x = 0; x < area.w; ++x) pixel[x] = in[layout.PictureColumn(x)];
    }
    previous_source = source;
    previous = out;
  }
  return {area.x, window_rows.first, area.w, window_rows.end - window_rows.first};
}

void WindowPicture::ScaleAll(const WindowLayout& layout, const PixelTarget& target) const {
  if (target.width != layout.width() || target.height != layout.height()) return;
  const PixelArea area = layout.area();
  for (int y = 0; y < target.height; ++y) {
    std::uint8_t* const row = target.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(target.pitch);
    if (y < area.y || y >= area.y + area.h || area.empty()) {
      std::memset(row, 0, static_cast<std::size_t>(target.width) * 4);
      continue;
    }
    std::memset(row, 0, static_cast<std::size_t>(area.x) * 4);
    const int right = area.x + area.w;
    std::memset(row + static_cast<std::size_t>(right) * 4, 0, static_cast<std::size_t>(target.width - right) * 4);
  }
  ScaleRows(layout, target, {0, kPictureHeight});
}

}  // namespace platform::host::display::window
