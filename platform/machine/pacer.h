#pragma once

// Keeps virtual time in step with something outside: the machine asks its pacer before it
// publishes each frame. A free-running pacer lets virtual time run as fast as the host can go
// (tests, recording); the real-time pacer of the host sleeps until the host clock catches up.

#include "platform/machine/clock.h"

namespace platform::machine {

class Pacer {
 public:
  virtual ~Pacer() = default;
  // The frame whose display ends at `time` is about to be published.
  virtual void BeforePublish(Dots time) = 0;
  // Host time that passed outside the machine (a child program ran) is not to be made up.
  virtual void Reanchor(Dots time) = 0;
};

class FreeRunningPacer final : public Pacer {
 public:
  void BeforePublish(Dots) override {}
  void Reanchor(Dots) override {}
};

}  // namespace platform::machine
