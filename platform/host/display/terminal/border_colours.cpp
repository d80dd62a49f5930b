#include "platform/host/display/terminal/border_colours.h"

#include "platform/machine/dac_changes.h"
#include "platform/machine/video_timing.h"

namespace platform::host::display::terminal {

ColourKey BorderResolver::Key(picture::Rgb colour) {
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
  picture::Rgb colour = picture::ToRgb(frame.dac[index]);
  machine::DacChangeWalker changes(frame);
  constexpr int kHalf = machine::kCellScanlines / 2;
  for (int half = 0; half < machine::kTextRows * 2; ++half) {
    int red = 0, green = 0, blue = 0;
    for (int scanline = half * kHalf; scanline < (half + 1) * kHalf; ++scanline) {
      changes.ShowUpTo(scanline, 0, [&](const machine::DacChange& change) {
        if (change.index == index) colour = picture::ToRgb(change.colour);
      });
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

}  // namespace platform::host::display::terminal
