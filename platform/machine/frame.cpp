#include "platform/machine/frame.h"

#include <algorithm>

namespace platform::machine {

void CopyFrame(const Frame& from, Frame& to) {
  static_cast<FrameState&>(to) = from;
  to.dac_change_count = from.dac_change_count;
  std::copy_n(from.dac_changes.begin(), from.dac_change_count, to.dac_changes.begin());
}

bool SameCellsAndColours(const Frame& a, const Frame& b) {
  return a.text == b.text && a.attributes == b.attributes && a.pel_mask == b.pel_mask && a.dac == b.dac &&
         a.attribute_blink_on == b.attribute_blink_on && a.dac_change_count == b.dac_change_count &&
         std::equal(a.dac_changes.begin(), a.dac_changes.begin() + a.dac_change_count, b.dac_changes.begin());
}

}  // namespace platform::machine
