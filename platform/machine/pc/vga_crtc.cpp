#include "platform/machine/pc/vga_crtc.h"

namespace platform::machine::pc {

void VgaCrtc::Reset() {
  // The register values a VGA BIOS programs for mode 3; cursor on scanlines 13-14.
  registers_ = {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
                0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF};
  address_ = 0;
}

std::uint8_t VgaCrtc::ReadData() const { return address_ < registers_.size() ? registers_[address_] : 0xFF; }

void VgaCrtc::WriteData(std::uint8_t value) {
  if (address_ < registers_.size()) registers_[address_] = value;
}

void VgaCrtc::set_cursor_location(std::uint16_t cell) {
  registers_[kCrtcCursorLocationHigh] = static_cast<std::uint8_t>(cell >> 8);
  registers_[kCrtcCursorLocationLow] = static_cast<std::uint8_t>(cell);
}

}  // namespace platform::machine::pc
