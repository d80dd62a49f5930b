#include "platform/machine/attribute_registers.h"

namespace platform::machine {

AttributeRegisters Mode3AttributeRegisters() {
  AttributeRegisters r;
  r.palette = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  r.mode_control = 0x0C;
  r.overscan = 0x00;
  r.colour_plane_enable = 0x0F;
  r.colour_select = 0x00;
  return r;
}

std::uint8_t DacIndexOfColour(const AttributeRegisters& r, int colour) {
  const std::uint8_t palette = r.palette[static_cast<std::size_t>(colour & r.colour_plane_enable & 15)];
  if (r.mode_control & kModeControlP54Select) {
    return static_cast<std::uint8_t>(((r.colour_select & 0x0C) << 4) | ((r.colour_select & 0x03) << 4) |
                                     (palette & 0x0F));
  }
  return static_cast<std::uint8_t>(((r.colour_select & 0x0C) << 4) | (palette & 0x3F));
}

}  // namespace platform::machine
