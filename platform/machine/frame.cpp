#include "platform/machine/frame.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace platform::machine {

void CopyFrame(const Frame& from, Frame& to) {
  static_cast<FrameState&>(to) = from;
  to.dac_change_count = from.dac_change_count;
  std::copy_n(from.dac_changes.begin(), from.dac_change_count, to.dac_changes.begin());
}

bool SomethingBlinks(const FrameState& frame) {
  if ((frame.attributes.mode_control & kModeControlBlink) == 0) return false;
  // Asked of every frame a still screen publishes; most pages have no attribute with bit 7, so
  // four cells at a time are looked at for one first.
  constexpr std::array<std::uint8_t, 8> kAttributeBit7Bytes{0, 0x80, 0, 0x80, 0, 0x80, 0, 0x80};
  std::uint64_t attribute_bit7 = 0;
  std::memcpy(&attribute_bit7, kAttributeBit7Bytes.data(), sizeof attribute_bit7);
  static_assert(kTextPageBytes % sizeof(std::uint64_t) == 0);
  for (std::size_t at = 0; at < frame.text.size(); at += sizeof(std::uint64_t)) {
    std::uint64_t cells = 0;
    std::memcpy(&cells, frame.text.data() + at, sizeof cells);
    if ((cells & attribute_bit7) == 0) continue;
    for (std::size_t cell = at; cell < at + sizeof cells; cell += 2) {
      const std::uint8_t character = frame.text[cell];
      const bool blank = character == 0x00 || character == 0x20 || character == 0xFF;
      if ((frame.text[cell + 1] & 0x80) != 0 && !blank) return true;
    }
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
