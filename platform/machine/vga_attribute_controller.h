#pragma once

// The VGA attribute controller: maps a 4-bit text colour to a DAC index.
//
// 3C0h (W):   index and data on one port. A flip-flop chooses which: a read of 3DAh resets
//             it to "index"; each write to 3C0h toggles it. Index bit 5 (PAS) set gives the
//             display to the CRTC; the palette can be read at any time.
// 3C1h (R):   data of the register last indexed
//   00h-0Fh   palette registers: 6-bit DAC index of each text colour
//   10h       mode control: bit 2 line graphics (9th column of C0h-DFh repeats the 8th),
//             bit 3 blink (attribute bit 7 blinks instead of brightening the background),
//             bit 7 P5-P4 select
//   11h       overscan colour: DAC index of the border
//   12h       colour plane enable
//   14h       colour select: the DAC index bits 7-6 (and 5-4 with P5-P4 select)

#include <array>
#include <cstdint>

namespace platform::machine {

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

class VgaAttributeController {
 public:
  VgaAttributeController() { Reset(); }
  void Reset();

  std::uint8_t Read(std::uint16_t port);
  void Write(std::uint16_t port, std::uint8_t value);
  void ResetFlipFlop() { expecting_index_ = true; }

  const AttributeRegisters& registers() const { return registers_; }
  std::uint8_t palette(int i) const { return registers_.palette[static_cast<std::size_t>(i & 15)]; }

 private:
  AttributeRegisters registers_;
  std::uint8_t index_ = 0;
  bool expecting_index_ = true;
};

}  // namespace platform::machine
