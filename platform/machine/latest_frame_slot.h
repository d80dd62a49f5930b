#pragma once

// Hands the newest published frame to a back end on another thread without locks: a triple
// buffer. The program thread fills its own buffer and swaps it into the middle; the reader swaps
// the middle out when it holds a newer frame. Neither side ever waits for the other, and a
// reader that falls behind simply skips frames. A reader that sleeps until there is something to
// draw gives the slot a waker.

#include <atomic>
#include <memory>

#include "platform/machine/frame_sink.h"

namespace platform::machine {

// Told, on the publishing thread, that a frame worth drawing is in the slot. Must not block.
class FrameWaker {
 public:
  virtual void WakeForFrame() = 0;

 protected:
  ~FrameWaker() = default;
};

class LatestFrameSlot : public FrameSink {
 public:
  LatestFrameSlot();

  void OnFrame(const Frame& frame) override;

  // Reader side: returns the newest frame if one arrived since the last call, else nullptr.
  // The frame stays valid until the next call.
  const Frame* TakeNewer();

  // Reader side: the frame last taken, or nullptr before the first.
  const Frame* current() const { return has_taken_ ? &buffers_[reader_] : nullptr; }

  // Reader side, before it first waits: `waker` (null for none) is told of every frame that does
  // not look as the one before it, and, where `cursor_blink` is set, of every flip of the
  // cursor's blink phase. A frame that looks as before changes nothing on the screen.
  void SetWaker(FrameWaker* waker, bool cursor_blink);
  // Any thread: tells the waker at once (the program has ended).
  void WakeReader();

 private:
  static constexpr unsigned kFreshBit = 4;
  std::unique_ptr<Frame[]> buffers_;
  std::atomic<unsigned> middle_;  // buffer index, with kFreshBit when unread
  unsigned writer_ = 0;
  unsigned reader_ = 2;
  bool has_taken_ = false;
  std::atomic<FrameWaker*> waker_{nullptr};
  std::atomic<bool> wake_for_cursor_blink_{false};
};

}  // namespace platform::machine
