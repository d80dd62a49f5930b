#include "platform/host/controls/frame_keeper.h"

namespace platform::host::controls {

void FrameKeeper::OnFrame(const machine::Frame& frame) {
  std::lock_guard lock(mutex_);
  machine::CopyFrame(frame, *newest_);
  has_newest_ = true;
}

bool FrameKeeper::CopyNewest(machine::Frame& out) const {
  std::lock_guard lock(mutex_);
  if (!has_newest_) return false;
  machine::CopyFrame(*newest_, out);
  return true;
}

}  // namespace platform::host::controls
