#include "platform/host/display/terminal/graphics/sixel_image.h"

#include <algorithm>
#include <cstring>

namespace platform::host::display::terminal::graphics {

namespace {

constexpr int kBandRows = 6;

// `count` times the sixel `pattern`: repeated as a run from four on, where that is shorter.
void AppendRun(char pattern, int count, std::string& out) {
  if (count >= 4) {
    out += '!';
    out += std::to_string(count);
    out += pattern;
  } else {
    out.append(static_cast<std::size_t>(count), pattern);
  }
}

}  // namespace

int SixelPercent(std::uint8_t level) { return (level * 100 + 127) / 255; }

void SixelEncoder::Append(const IndexedImage& image, std::string& out, int left, int top) {
  const std::size_t width = static_cast<std::size_t>(image.width);
  // DCS q with pixel aspect 1:1 (P1 0 is 2:1) and the pixels of unused sixel bits left alone;
  // then the size, so that the terminal need not grow the image as it goes.
  out += "\x1bP0;1;0q\"1;1;";
  out += std::to_string(left + image.width);
  out += ';';
  out += std::to_string(top + image.height);
  for (std::size_t i = 0; i < image.colours.size(); ++i) {
    const std::uint32_t colour = image.colours[i];
    out += '#';
    out += std::to_string(i);
    out += ";2;";
    out += std::to_string(SixelPercent(static_cast<std::uint8_t>(colour >> 16)));
    out += ';';
    out += std::to_string(SixelPercent(static_cast<std::uint8_t>(colour >> 8)));
    out += ';';
    out += std::to_string(SixelPercent(static_cast<std::uint8_t>(colour)));
  }
  // Whole bands above the image are skipped; the rest of `top` is rows of the first band that
  // the image does not reach. A band's first row is image row `band_top` (negative there).
  out.append(static_cast<std::size_t>(top / kBandRows), '-');
  slot_of_.fill(kAbsent);
  for (int band_top = -(top % kBandRows); band_top < image.height; band_top += kBandRows) {
    const int rows = std::min(kBandRows, image.height - band_top);
    // One pass over the band's pixels: each colour's bit set in its column pattern.
    std::size_t slots = 0;
    for (int row = std::max(0, -band_top); row < rows; ++row) {
      const std::uint8_t* const line = image.pixels.data() + static_cast<std::size_t>(band_top + row) * width;
      const std::uint8_t bit = static_cast<std::uint8_t>(1 << row);
      for (std::size_t x = 0; x < width;) {
        const std::size_t end = RunEnd(line, x, width);
        std::uint16_t slot = slot_of_[line[x]];
        if (slot == kAbsent) {
          slot = static_cast<std::uint16_t>(slots++);
          slot_of_[line[x]] = slot;
          band_colours_[slot] = line[x];
          if (patterns_.size() < slots * width) patterns_.resize(slots * width);
          std::memset(patterns_.data() + slot * width, 0, width);
        }
        for (std::uint8_t* pattern = patterns_.data() + slot * width; x < end; ++x) pattern[x] |= bit;
      }
    }
    for (std::size_t slot = 0; slot < slots; ++slot) {
      slot_of_[band_colours_[slot]] = kAbsent;
      if (slot > 0) out += '$';  // back to the band's first column for the next colour
      out += '#';
      out += std::to_string(band_colours_[slot]);
      const std::uint8_t* const bits = patterns_.data() + slot * width;
      int blank = left;  // columns without this colour, written only when one with it follows
      for (std::size_t x = 0; x < width;) {
        const std::size_t end = RunEnd(bits, x, width);
        const int count = static_cast<int>(end - x);
        if (bits[x] == 0) {
          blank += count;
        } else {
          if (blank > 0) AppendRun('?', blank, out);
          blank = 0;
          AppendRun(static_cast<char>('?' + bits[x]), count, out);
        }
        x = end;
      }
    }
    if (band_top + kBandRows < image.height) out += '-';
  }
  out += "\x1b\\";
}

}  // namespace platform::host::display::terminal::graphics
