#include "platform/host/pixels/frame_appearance.h"

namespace platform::host::pixels {

bool LooksTheSame(const machine::Frame& a, const machine::Frame& b) {
  return machine::SameCellsAndColours(a, b) && a.cursor_cell == b.cursor_cell && a.cursor_start == b.cursor_start &&
         a.cursor_end == b.cursor_end && a.cursor_enabled == b.cursor_enabled && a.cursor_blink_on == b.cursor_blink_on;
}

}  // namespace platform::host::pixels
