#include "platform/machine/frame.h"

#include <algorithm>

namespace platform::machine {

void CopyFrame(const Frame& from, Frame& to) {
  static_cast<FrameState&>(to) = from;
  to.dac_change_count = from.dac_change_count;
  std::copy_n(from.dac_changes.begin(), from.dac_change_count, to.dac_changes.begin());
}

bool SomethingBlinks(const FrameState& frame) {
  if ((frame.attributes.mode_control & kModeControlBlink) == 0) return false;
  for (std::size_t cell = 0; cell < frame.text.size(); cell += 2) {
    const std::uint8_t character = frame.text[cell];
    const bool blank = character == 0x00 || character == 0x20 || character == 0xFF;
    if ((frame.text[cell + 1] & 0x80) != 0 && !blank) return true;
  }
  return false;
}

bool SameCellsAndColours(const Frame& a, const Frame& b) {
  // The colours first: in a fade or a raster bar they differ, and the text is the same.
  return a.dac_change_count == b.dac_change_count && a.attributes == b.attributes && a.pel_mask == b.pel_mask &&
         std::equal(a.dac_changes.begin(), a.dac_changes.begin() + a.dac_change_count, b.dac_changes.begin()) &&
         a.dac == b.dac && a.text == b.text && (a.attribute_blink_on == b.attribute_blink_on || !SomethingBlinks(a));
}

bool LooksAsBefore(const Frame& frame, const Frame& before) {
  return frame.cursor_cell == before.cursor_cell && frame.cursor_enabled == before.cursor_enabled &&
         frame.cursor_start == before.cursor_start && frame.cursor_end == before.cursor_end &&
         frame.beep_count == before.beep_count && frame.program_ended == before.program_ended &&
         SameCellsAndColours(frame, before);
}

}  // namespace platform::machine
