#include "platform/host/terminal/border_colours.h"

#include "platform/machine/video_timing.h"

namespace platform::host::terminal {

ColourKey BorderResolver::Key(Rgb colour) {
  if (depth_ == ColourDepth::kTrueColour) return PackRgb(colour);
  const std::uint32_t packed = PackRgb(colour);
  const std::size_t slot = ((packed * 2654435761u) >> 16) % kMemoSize;
  if (memo_colour_[slot] != packed + 1) {
    memo_colour_[slot] = packed + 1;
    memo_key_[slot] = KeyOf(colour, depth_);
  }
  return memo_key_[slot];
}

const BorderKeys& BorderResolver::Resolve(const machine::Frame& frame) {
  const std::uint8_t index = frame.attributes.overscan & frame.pel_mask;
  Rgb colour = ToRgb(frame.dac[index]);
  int next_change = 0;
  constexpr int kHalf = machine::kCellScanlines / 2;
  for (int half = 0; half < machine::kTextRows * 2; ++half) {
    int red = 0, green = 0, blue = 0;
    for (int scanline = half * kHalf; scanline < (half + 1) * kHalf; ++scanline) {
      // A change shows from the next scanline when made after the first pixel of its own.
      while (next_change < frame.dac_change_count) {
        const machine::DacChange& change = frame.dac_changes[static_cast<std::size_t>(next_change)];
        if (change.scanline + (change.x > 0 ? 1 : 0) > scanline) break;
        if (change.index == index) colour = ToRgb(change.colour);
        ++next_change;
      }
      red += colour.red;
      green += colour.green;
      blue += colour.blue;
    }
    const auto mean = [](int sum) { return static_cast<std::uint8_t>((sum + kHalf / 2) / kHalf); };
    auto& keys = half % 2 == 0 ? keys_.upper : keys_.lower;
    keys[static_cast<std::size_t>(half / 2)] = Key({mean(red), mean(green), mean(blue)});
  }
  return keys_;
}

}  // namespace platform::host::terminal
