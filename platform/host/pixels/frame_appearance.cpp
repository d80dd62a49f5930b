#include "platform/host/pixels/frame_appearance.h"

#include <algorithm>

namespace platform::host::pixels {

namespace {

bool SameAttributes(const machine::AttributeRegisters& a, const machine::AttributeRegisters& b) {
  return a.palette == b.palette && a.mode_control == b.mode_control && a.overscan == b.overscan &&
         a.colour_plane_enable == b.colour_plane_enable && a.colour_select == b.colour_select;
}

bool SameChange(const machine::DacChange& a, const machine::DacChange& b) {
  return a.scanline == b.scanline && a.x == b.x && a.index == b.index && a.colour == b.colour;
}

}  // namespace

bool LooksTheSame(const machine::Frame& a, const machine::Frame& b) {
  return a.text == b.text && SameAttributes(a.attributes, b.attributes) && a.pel_mask == b.pel_mask &&
         a.dac == b.dac && a.dac_change_count == b.dac_change_count &&
         std::equal(a.dac_changes.begin(), a.dac_changes.begin() + a.dac_change_count, b.dac_changes.begin(),
                    SameChange) &&
         a.cursor_cell == b.cursor_cell && a.cursor_start == b.cursor_start && a.cursor_end == b.cursor_end &&
         a.cursor_enabled == b.cursor_enabled && a.cursor_blink_on == b.cursor_blink_on &&
         a.attribute_blink_on == b.attribute_blink_on;
}

}  // namespace platform::host::pixels
