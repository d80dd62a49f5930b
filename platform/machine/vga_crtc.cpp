#include "platform/machine/vga_crtc.h"

namespace platform::machine {

void VgaCrtc::Reset() {
  // The register values a VGA BIOS programs for mode 3; cursor on scanlines 13-14.
  registers_ = {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
                0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF};
  index_ = 0;
}

std::uint8_t VgaCrtc::Read(std::uint16_t port) const {
  if (port == 0x3D4) return index_;
  if (port == 0x3D5 && index_ < registers_.size()) return registers_[index_];
  return 0xFF;
}

void VgaCrtc::Write(std::uint16_t port, std::uint8_t value) {
  if (port == 0x3D4) {
    index_ = value;
  } else if (port == 0x3D5 && index_ < registers_.size()) {
    registers_[index_] = value;
  }
}

}  // namespace platform::machine
