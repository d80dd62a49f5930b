#include "platform/machine/key_controller.h"

namespace platform::machine {

bool KeyController::Press(std::uint16_t keystroke, Dots due) { return Insert({due, keystroke}); }

bool KeyController::PressBreak(Dots due) { return Insert({due, 0, true}); }

bool KeyController::PressPause(Dots due) { return Insert({due, 0, false, true}); }

bool KeyController::Insert(const HostKey& key) {
  {
    std::lock_guard lock(mutex_);
    std::size_t count = count_.load(std::memory_order_relaxed);
    if (count == kCapacity) return false;
    // Sorted insertion from the back: keys mostly arrive in time order.
    std::size_t position = count;
    while (position > 0 && ring_[(head_ + position - 1) % kCapacity].due > key.due) {
      ring_[(head_ + position) % kCapacity] = ring_[(head_ + position - 1) % kCapacity];
      --position;
    }
    ring_[(head_ + position) % kCapacity] = key;
    ++count;
    earliest_due_.store(ring_[head_].due, std::memory_order_release);
    count_.store(count, std::memory_order_release);
  }
  presses_.fetch_add(1, std::memory_order_seq_cst);
  if (KeyWaker* waker = waker_.load(std::memory_order_acquire)) waker->WakeForKey();
  return true;
}

bool KeyController::TakeDue(Dots now, HostKey& key) {
  {
    std::lock_guard lock(mutex_);
    std::size_t count = count_.load(std::memory_order_relaxed);
    if (count == 0 || ring_[head_].due > now) return false;
    key = ring_[head_];
    head_ = (head_ + 1) % kCapacity;
    --count;
    earliest_due_.store(count ? ring_[head_].due : ~Dots{0}, std::memory_order_release);
    count_.store(count, std::memory_order_release);
  }
  if (taken_observer_ != nullptr) taken_observer_->OnKeyTaken(key, now);
  return true;
}

void KeyController::Clear() {
  std::lock_guard lock(mutex_);
  head_ = 0;
  earliest_due_.store(~Dots{0}, std::memory_order_release);
  count_.store(0, std::memory_order_release);
}

}  // namespace platform::machine
