#include "platform/machine/pc/vga_attribute_controller.h"

namespace platform::machine::pc {

void VgaAttributeController::Reset() {
  registers_ = Mode3AttributeRegisters();
  address_ = 0;
  expecting_address_ = true;
}

std::uint8_t VgaAttributeController::ReadData() const {
  const int i = address_ & kAttributeRegisterMask;
  if (i < 16) return registers_.palette[static_cast<std::size_t>(i)];
  switch (i) {
    case kAttributeModeControl: return registers_.mode_control;
    case kAttributeOverscan: return registers_.overscan;
    case kAttributeColourPlaneEnable: return registers_.colour_plane_enable;
    case kAttributeColourSelect: return registers_.colour_select;
    default: return 0;
  }
}

void VgaAttributeController::WriteAddressOrData(std::uint8_t value) {
  if (expecting_address_) {
    address_ = value;
    expecting_address_ = false;
    return;
  }
  expecting_address_ = true;
  const int i = address_ & kAttributeRegisterMask;
  if (i < 16) {
    registers_.palette[static_cast<std::size_t>(i)] = value & 0x3F;
    return;
  }
  switch (i) {
    case kAttributeModeControl: registers_.mode_control = value; break;
    case kAttributeOverscan: registers_.overscan = value; break;
    case kAttributeColourPlaneEnable: registers_.colour_plane_enable = value & 0x0F; break;
    case kAttributeColourSelect: registers_.colour_select = value & 0x0F; break;
    default: break;
  }
}

}  // namespace platform::machine::pc
