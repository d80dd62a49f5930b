#include "platform/host/terminal/graphics/sixel_image.h"

#include <algorithm>
#include <unordered_map>

namespace platform::host::terminal::graphics {

namespace {

constexpr int kBandRows = 6;

std::uint32_t ColourAt(const pixels::Image& image, std::size_t pixel) {
  const std::uint8_t* rgb = &image.rgb[pixel * 3];
  return std::uint32_t{rgb[0]} << 16 | std::uint32_t{rgb[1]} << 8 | rgb[2];
}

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

int SixelEncoder::RegisterOf(std::uint32_t colour) {
  if (colours_.size() < static_cast<std::size_t>(kSixelRegisters)) {
    colours_.push_back(colour);
    return static_cast<int>(colours_.size() - 1);
  }
  // Out of registers: the nearest colour there is.
  int best = 0;
  long best_distance = -1;
  for (std::size_t i = 0; i < colours_.size(); ++i) {
    long distance = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
      const long d = static_cast<long>(colour >> shift & 0xFF) - static_cast<long>(colours_[i] >> shift & 0xFF);
      distance += d * d;
    }
    if (best_distance < 0 || distance < best_distance) {
      best_distance = distance;
      best = static_cast<int>(i);
    }
  }
  return best;
}

void SixelEncoder::Append(const pixels::Image& image, std::string& out) {
  const std::size_t width = static_cast<std::size_t>(image.width);
  const std::size_t count = width * static_cast<std::size_t>(image.height);
  colours_.clear();
  pixel_register_.resize(count);
  std::unordered_map<std::uint32_t, int> registers;
  for (std::size_t pixel = 0; pixel < count; ++pixel) {
    const std::uint32_t colour = ColourAt(image, pixel);
    auto found = registers.find(colour);
    if (found == registers.end()) found = registers.emplace(colour, RegisterOf(colour)).first;
    pixel_register_[pixel] = static_cast<std::uint16_t>(found->second);
  }
  // DCS q with pixel aspect 1:1 (P1 0 is 2:1) and the pixels of unused sixel bits left alone;
  // then the size, so that the terminal need not grow the image as it goes.
  out += "\x1bP0;1;0q\"1;1;" + std::to_string(image.width) + ";" + std::to_string(image.height);
  for (std::size_t i = 0; i < colours_.size(); ++i) {
    out += '#' + std::to_string(i) + ";2;" + std::to_string(SixelPercent(static_cast<std::uint8_t>(colours_[i] >> 16))) + ';' +
           std::to_string(SixelPercent(static_cast<std::uint8_t>(colours_[i] >> 8))) + ';' +
           std::to_string(SixelPercent(static_cast<std::uint8_t>(colours_[i])));
  }
  present_.assign(colours_.size(), 0);
  for (int top = 0; top < image.height; top += kBandRows) {
    const int rows = std::min(kBandRows, image.height - top);
    std::vector<int> in_band;
    for (int row = 0; row < rows; ++row) {
      const std::uint16_t* line = &pixel_register_[static_cast<std::size_t>(top + row) * width];
      for (std::size_t x = 0; x < width; ++x) {
        if (!present_[line[x]]) {
          present_[line[x]] = 1;
          in_band.push_back(line[x]);
        }
      }
    }
    bool first_colour = true;
    for (const int colour : in_band) {
      present_[static_cast<std::size_t>(colour)] = 0;
      if (!first_colour) out += '$';  // back to the band's first column for the next colour
      first_colour = false;
      out += '#' + std::to_string(colour);
      char run_pattern = 0;
      int run = 0;
      int blank = 0;  // columns without this colour, written only when one with it follows
      for (std::size_t x = 0; x < width; ++x) {
        int bits = 0;
        for (int row = 0; row < rows; ++row) {
          if (pixel_register_[static_cast<std::size_t>(top + row) * width + x] == colour) bits |= 1 << row;
        }
        const char pattern = static_cast<char>('?' + bits);
        if (bits == 0) {
          ++blank;
          continue;
        }
        if (blank > 0) {
          AppendRun(run_pattern, run, out);
          run = 0;
          AppendRun('?', blank, out);
          blank = 0;
        }
        if (pattern == run_pattern && run > 0) {
          ++run;
        } else {
          AppendRun(run_pattern, run, out);
          run_pattern = pattern;
          run = 1;
        }
      }
      AppendRun(run_pattern, run, out);
    }
    if (top + kBandRows < image.height) out += '-';
  }
  out += "\x1b\\";
}

}  // namespace platform::host::terminal::graphics
