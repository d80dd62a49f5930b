#include "platform/machine/frame.h"

#include <algorithm>

namespace platform::machine {

void CopyFrame(const Frame& from, Frame& to) {
  to.number = from.number;
  to.start_time = from.start_time;
  to.text = from.text;
  to.attributes = from.attributes;
  to.pel_mask = from.pel_mask;
  to.dac = from.dac;
  to.dac_change_count = from.dac_change_count;
  to.dac_changes_overflowed = from.dac_changes_overflowed;
  std::copy_n(from.dac_changes.begin(), from.dac_change_count, to.dac_changes.begin());
  to.cursor_cell = from.cursor_cell;
  to.cursor_start = from.cursor_start;
  to.cursor_end = from.cursor_end;
  to.cursor_enabled = from.cursor_enabled;
  to.cursor_blink_on = from.cursor_blink_on;
  to.attribute_blink_on = from.attribute_blink_on;
  to.beep_count = from.beep_count;
  to.program_ended = from.program_ended;
}

}  // namespace platform::machine
