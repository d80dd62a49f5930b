#include "platform/machine/latest_frame_slot.h"

namespace platform::machine {

LatestFrameSlot::LatestFrameSlot() : buffers_(new Frame[3]), middle_(1) {}

void LatestFrameSlot::OnFrame(const Frame& frame) {
  CopyFrame(frame, buffers_[writer_]);
  const unsigned previous = middle_.exchange(writer_ | kFreshBit, std::memory_order_acq_rel);
  writer_ = previous & ~kFreshBit;
  if (frame.unchanged && !(CursorBlinkFlipped(frame) && wake_for_cursor_blink_.load(std::memory_order_relaxed))) return;
  if (FrameWaker* waker = waker_.load(std::memory_order_acquire)) waker->WakeForFrame();
}

void LatestFrameSlot::SetWaker(FrameWaker* waker, bool cursor_blink) {
  wake_for_cursor_blink_.store(cursor_blink, std::memory_order_relaxed);
  waker_.store(waker, std::memory_order_release);
}

void LatestFrameSlot::WakeReader() {
  if (FrameWaker* waker = waker_.load(std::memory_order_acquire)) waker->WakeForFrame();
}

const Frame* LatestFrameSlot::TakeNewer() {
  if (!(middle_.load(std::memory_order_acquire) & kFreshBit)) return nullptr;
  const unsigned previous = middle_.exchange(reader_, std::memory_order_acq_rel);
  reader_ = previous & ~kFreshBit;
  has_taken_ = true;
  return &buffers_[reader_];
}

}  // namespace platform::machine
