#pragma once

// The VGA CRT controller, as far as the text-mode cursor and display start go; its timing
// registers hold the mode 3 values and the timing itself is fixed (video_timing.h).
//
// 3D4h (R/W): CRTC index
// 3D5h (R/W): CRTC data of the register indexed
//   0Ah  cursor start: bits 0-4 first scanline of the cursor in the cell, bit 5 cursor off
//   0Bh  cursor end: bits 0-4 last scanline of the cursor
//   0Ch  start address high, 0Dh low: the cell shown top left
//   0Eh  cursor location high, 0Fh low: the cell that holds the cursor

#include <array>
#include <cstdint>

namespace platform::machine {

inline constexpr std::uint8_t kCursorStartDisable = 0x20;

class VgaCrtc {
 public:
  VgaCrtc() { Reset(); }
  void Reset();

  std::uint8_t Read(std::uint16_t port) const;
  void Write(std::uint16_t port, std::uint8_t value);

  std::uint8_t reg(int index) const { return registers_[static_cast<std::size_t>(index)]; }
  void set_reg(int index, std::uint8_t value) { registers_[static_cast<std::size_t>(index)] = value; }

  std::uint16_t cursor_location() const { return static_cast<std::uint16_t>(reg(0x0E) << 8 | reg(0x0F)); }
  std::uint16_t start_address() const { return static_cast<std::uint16_t>(reg(0x0C) << 8 | reg(0x0D)); }

 private:
  std::array<std::uint8_t, 25> registers_{};
  std::uint8_t index_ = 0;
};

}  // namespace platform::machine
