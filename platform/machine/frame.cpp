#include "platform/machine/frame.h"

#include <algorithm>

namespace platform::machine {

void CopyFrame(const Frame& from, Frame& to) {
  static_cast<FrameState&>(to) = from;
  to.dac_change_count = from.dac_change_count;
  std::copy_n(from.dac_changes.begin(), from.dac_change_count, to.dac_changes.begin());
}

}  // namespace platform::machine
