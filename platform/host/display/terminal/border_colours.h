#pragma once

// The overscan (border) colour beside each text row of a frame, as terminal colours: on a
// monitor the border takes every DAC change of its entry from the scanline it is made on (the
// raster bar on DAC 0 sweeps across the border too), so a terminal larger than the screen
// paints the area around it in the same colours, half a row at a time.

#include <array>
#include <cstdint>

#include "platform/host/display/terminal/colour_depth.h"
#include "platform/machine/frame.h"

namespace platform::host::display::terminal {

struct BorderKeys {
  std::array<ColourKey, machine::kTextRows> upper{}, lower{};  // the mean over each half row
  bool operator==(const BorderKeys&) const = default;
};

class BorderResolver {
 public:
  explicit BorderResolver(ColourDepth depth) : depth_(depth) {}
  const BorderKeys& Resolve(const machine::Frame& frame);

 private:
  ColourKey Key(picture::Rgb colour);

  ColourDepth depth_;
  BorderKeys keys_;
  // The last colours looked up: the border has few (black, and the band's levels).
  static constexpr std::size_t kMemoSize = 128;
  std::array<std::uint32_t, kMemoSize> memo_colour_{};  // the packed colour + 1; 0 is empty
  std::array<ColourKey, kMemoSize> memo_key_{};
};

}  // namespace platform::host::display::terminal
