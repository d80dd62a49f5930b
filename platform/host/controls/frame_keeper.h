#pragma once

// The frame on the screen, for a screenshot: a copy of the newest frame that went to the
// display, kept on the program thread and taken on the display's (while the clock is held no
// frame comes, and the kept one is what shows).

#include <memory>
#include <mutex>

#include "platform/machine/frame_sink.h"

namespace platform::host::controls {

class FrameKeeper final : public machine::FrameSink {
 public:
  void OnFrame(const machine::Frame& frame) override;
  // Any thread: copies the newest frame into `out`; false before the first.
  bool CopyNewest(machine::Frame& out) const;

 private:
  mutable std::mutex mutex_;
  std::unique_ptr<machine::Frame> newest_ = std::make_unique<machine::Frame>();
  bool has_newest_ = false;
};

}  // namespace platform::host::controls
