#pragma once

// The attribute controller's registers as a frame carries them: the 16 palette registers (the
// DAC index of each text colour), mode control, overscan, colour plane enable and colour select.

#include <array>
#include <cstdint>

namespace platform::machine {

// Mode control (register 10h): bit 2 line graphics (the 9th column of C0h-DFh repeats the 8th),
// bit 3 blink (attribute bit 7 blinks instead of brightening the background), bit 7 P5-P4 select.
inline constexpr std::uint8_t kModeControlLineGraphics = 0x04;
inline constexpr std::uint8_t kModeControlBlink = 0x08;
inline constexpr std::uint8_t kModeControlP54Select = 0x80;

struct AttributeRegisters {
  std::array<std::uint8_t, 16> palette{};
  std::uint8_t mode_control = 0;
  std::uint8_t overscan = 0;
  std::uint8_t colour_plane_enable = 0;
  std::uint8_t colour_select = 0;
  bool operator==(const AttributeRegisters&) const = default;
};

// The registers as a VGA BIOS leaves them after setting mode 3.
AttributeRegisters Mode3AttributeRegisters();

// The DAC index through which the card shows text colour `colour` (0-15).
std::uint8_t DacIndexOfColour(const AttributeRegisters& registers, int colour);

}  // namespace platform::machine
