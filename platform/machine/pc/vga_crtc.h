#pragma once

// The VGA CRT controller, as far as the text-mode cursor and display start go; its timing
// registers hold the mode 3 values and the timing itself is fixed (video_timing.h).
//
// 3D4h (R/W): CRTC Address: the register that 3D5h reaches
// 3D5h (R/W): CRTC Data of the register addressed (00h-18h; others read FFh, writes are lost)
//   0Ah  cursor start: bits 0-4 first scanline of the cursor in the cell, bit 5 cursor off
//   0Bh  cursor end: bits 0-4 last scanline of the cursor
//   0Ch  start address high, 0Dh low: the cell shown top left
//   0Eh  cursor location high, 0Fh low: the cell that holds the cursor

#include <array>
#include <cstdint>

namespace platform::machine::pc {

inline constexpr std::uint16_t kCrtcAddressPort = 0x3D4;
inline constexpr std::uint16_t kCrtcDataPort = 0x3D5;

inline constexpr std::uint8_t kCrtcCursorStart = 0x0A;
inline constexpr std::uint8_t kCrtcCursorEnd = 0x0B;
inline constexpr std::uint8_t kCrtcStartAddressHigh = 0x0C;
inline constexpr std::uint8_t kCrtcStartAddressLow = 0x0D;
inline constexpr std::uint8_t kCrtcCursorLocationHigh = 0x0E;
inline constexpr std::uint8_t kCrtcCursorLocationLow = 0x0F;

inline constexpr std::uint8_t kCursorScanlineMask = 0x1F;
inline constexpr std::uint8_t kCursorStartDisable = 0x20;

class VgaCrtc {
 public:
  VgaCrtc() { Reset(); }
  void Reset();

  std::uint8_t address() const { return address_; }            // 3D4h read
  void WriteAddress(std::uint8_t index) { address_ = index; }  // 3D4h write
  std::uint8_t ReadData() const;                               // 3D5h read
  void WriteData(std::uint8_t value);                          // 3D5h write

  std::uint8_t reg(int index) const { return registers_[static_cast<std::size_t>(index)]; }

  std::uint8_t cursor_start() const { return reg(kCrtcCursorStart) & kCursorScanlineMask; }
  std::uint8_t cursor_end() const { return reg(kCrtcCursorEnd) & kCursorScanlineMask; }
  bool cursor_disabled() const { return (reg(kCrtcCursorStart) & kCursorStartDisable) != 0; }
  std::uint16_t start_address() const {
    return static_cast<std::uint16_t>(reg(kCrtcStartAddressHigh) << 8 | reg(kCrtcStartAddressLow));
  }
  std::uint16_t cursor_location() const {
    return static_cast<std::uint16_t>(reg(kCrtcCursorLocationHigh) << 8 | reg(kCrtcCursorLocationLow));
  }
  void set_cursor_location(std::uint16_t cell);

 private:
  std::array<std::uint8_t, 25> registers_{};
  std::uint8_t address_ = 0;
};

}  // namespace platform::machine::pc
