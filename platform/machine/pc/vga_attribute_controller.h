#pragma once

// The VGA attribute controller: maps a 4-bit text colour to a DAC index.
//
// 3C0h (W):   Attribute Address and data on one port. A flip-flop chooses which: a read of
//             3DAh resets it to "address"; each write to 3C0h toggles it.
// 3C0h (R):   the Attribute Address register
// 3C1h (R):   data of the register addressed
//   address bits 0-4: the register; bit 5: palette address source (PAS)
//   00h-0Fh   palette registers: 6-bit DAC index of each text colour
//   10h       mode control: bit 2 line graphics (9th column of C0h-DFh repeats the 8th),
//             bit 3 blink (attribute bit 7 blinks instead of brightening the background),
//             bit 7 P5-P4 select
//   11h       overscan colour: DAC index of the border
//   12h       colour plane enable
//   14h       colour select: the DAC index bits 7-6 (and 5-4 with P5-P4 select)
//
// PAS is kept and reads back, and does nothing else: a real card shows only the overscan colour
// while PAS is clear (the palette is the processor's then); this one goes on showing the text
// through the palette.

#include <cstdint>

#include "platform/machine/attribute_registers.h"

namespace platform::machine::pc {

inline constexpr std::uint16_t kAttributeAddressDataPort = 0x3C0;
inline constexpr std::uint16_t kAttributeDataReadPort = 0x3C1;

inline constexpr std::uint8_t kAttributeRegisterMask = 0x1F;
inline constexpr std::uint8_t kAttributePaletteAddressSource = 0x20;

inline constexpr std::uint8_t kAttributeModeControl = 0x10;
inline constexpr std::uint8_t kAttributeOverscan = 0x11;
inline constexpr std::uint8_t kAttributeColourPlaneEnable = 0x12;
inline constexpr std::uint8_t kAttributeColourSelect = 0x14;

class VgaAttributeController {
 public:
  VgaAttributeController() { Reset(); }
  void Reset();

  std::uint8_t address() const { return address_; }  // 3C0h read
  void WriteAddressOrData(std::uint8_t value);       // 3C0h write
  std::uint8_t ReadData() const;                     // 3C1h read
  // The flip-flop back to "address" (the card does this on every read of 3DAh).
  void ResetFlipFlop() { expecting_address_ = true; }

  const AttributeRegisters& registers() const { return registers_; }
  std::uint8_t palette(int i) const { return registers_.palette[static_cast<std::size_t>(i & 15)]; }

 private:
  AttributeRegisters registers_;
  std::uint8_t address_ = 0;
  bool expecting_address_ = true;
};

}  // namespace platform::machine::pc
