#pragma once

// The picture as sixels: every distinct colour of the frame one colour register (a text-mode
// frame has few: 16 attributes, and the DAC levels a raster bar steps through), bands of six
// rows, and runs of one column pattern run-length encoded.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/pixels/image.h"

namespace platform::host::terminal::graphics {

// Terminals keep at least this many colour registers; colours beyond take the nearest register.
inline constexpr int kSixelRegisters = 256;

// The percentage (0-100) a sixel colour gives for an 8-bit level: the terminal's level from it
// is the nearest to the one asked for that a percentage can say.
int SixelPercent(std::uint8_t level);

class SixelEncoder {
 public:
  // Appends `image` as one sixel image (a DCS string) to `out`.
  void Append(const pixels::Image& image, std::string& out);

 private:
  int RegisterOf(std::uint32_t colour);

  std::vector<std::uint32_t> colours_;      // by register
  std::vector<std::uint16_t> pixel_register_;
  std::vector<std::uint8_t> present_;       // per register, in the band being encoded
};

}  // namespace platform::host::terminal::graphics
