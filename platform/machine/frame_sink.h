#pragma once

#include "platform/machine/frame.h"

namespace platform::machine {

// Receives every frame the card publishes, on the program's thread.
class FrameSink {
 public:
  virtual ~FrameSink() = default;
  virtual void OnFrame(const Frame& frame) = 0;
};

}  // namespace platform::machine
