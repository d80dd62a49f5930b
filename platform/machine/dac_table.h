#pragma once

// The 256 entries of the VGA's colour look-up table as a frame carries them: three 6-bit levels
// each, and the values a VGA BIOS loads for the colour text modes.

#include <array>
#include <cstdint>

namespace platform::machine {

inline constexpr std::uint8_t kDacLevelMask = 0x3F;  // the 6 bits of a level that are kept

struct DacEntry {
  std::uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const DacEntry&) const = default;
};

using DacTable = std::array<DacEntry, 256>;

// The 64-colour table a VGA BIOS loads for the colour text modes: entry n has the 6-bit rgbRGB
// value n, each colour level being 2/3 of full for its primary bit and 1/3 for its secondary bit.
DacTable StandardTextModeDac();

}  // namespace platform::machine
