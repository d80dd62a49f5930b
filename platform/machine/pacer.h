#pragma once

// Keeps virtual time in step with something outside: the machine asks its pacer before it
// publishes each frame. A free-running pacer lets virtual time run as fast as the host can go
// (tests, recording); the real-time pacer of the host sleeps until the host clock catches up.

#include <atomic>
#include <cstdint>

#include "platform/machine/clock.h"

namespace platform::machine {

// What the machine can tell of the frames to come when it publishes one: whether the program
// sits in a wait that changes nothing on the screen, and until when. A pacer may then sleep
// through those frames at once instead of one by one.
struct FrameOutlook {
  static constexpr Dots kForever = ~Dots{0};
  // This frame looks as the one before, and every frame published before this time will look
  // as it does (a blink phase of the cursor apart): the program is in a delay, or in a loop
  // that tests for a key and does nothing else. At most the frame's own time when nothing can
  // be said.
  Dots still_until = 0;
  // The stillness ends when a key arrives (a wait for a key); `key_presses` was the count of
  // keys pressed on the host when the machine looked at its key queue.
  bool ends_at_key = false;
  const std::atomic<std::uint32_t>* key_presses = nullptr;
  std::uint32_t key_presses_seen = 0;
  // The next frame, after this one, in which the cursor's blink phase flips; kForever while
  // the cursor does not show.
  Dots cursor_blink_flip = kForever;
};

class Pacer {
 public:
  virtual ~Pacer() = default;
  // The frame whose display ends at `time` is about to be published.
  virtual void BeforePublish(Dots time, const FrameOutlook& outlook) = 0;
  // Host time that passed outside the machine (a child program ran) is not to be made up.
  virtual void Reanchor(Dots time) = 0;
};

class FreeRunningPacer final : public Pacer {
 public:
  void BeforePublish(Dots, const FrameOutlook&) override {}
  void Reanchor(Dots) override {}
};

}  // namespace platform::machine
