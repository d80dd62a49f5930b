#pragma once

// The keyboard controller's side of the keyboard: keystrokes from the host (a back end's thread,
// or a test's schedule) wait here until the machine's keyboard interrupt takes them into the
// BIOS buffer. Each carries the virtual time from which it may enter; a host key pressed in real
// time may enter at once. The queue is a fixed array, so pressing keys never allocates.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/machine/clock.h"

namespace platform::machine {

struct HostKey {
  Dots due = 0;
  std::uint16_t keystroke = 0;
  bool is_break = false;  // Ctrl-Break: no keystroke, the BIOS break handling instead
  bool is_pause = false;  // Pause: no keystroke, the BIOS holds the program until the next key
};

// Told, on the pressing thread, of every key pressed for the machine. Must not block.
class KeyWaker {
 public:
  virtual void WakeForKey() = 0;

 protected:
  ~KeyWaker() = default;
};

// Told, on the machine's thread, of every key the machine takes into the BIOS and when (a log
// of the keys for running the machine again). Must not call back into the controller.
class KeyTakenObserver {
 public:
  virtual void OnKeyTaken(const HostKey& key, Dots now) = 0;

 protected:
  ~KeyTakenObserver() = default;
};

class KeyController {
 public:
  static constexpr std::size_t kCapacity = 1024;

  // Thread-safe. Keys with equal due times keep the order in which they were pressed.
  // Returns false when the controller's queue is full and the key is lost.
  bool Press(std::uint16_t keystroke, Dots due = 0);
  bool PressBreak(Dots due = 0);
  bool PressPause(Dots due = 0);
  // A key as another controller held it (a key log replayed).
  bool Press(const HostKey& key) { return Insert(key); }
  // Every waiting key is dropped (the machine starts again with other keys).
  void Clear();

  // Machine side: takes the earliest key due at `now`, if any.
  [[nodiscard]] bool TakeDue(Dots now, HostKey& key);
  bool MaybeDue(Dots now) const {
    return count_.load(std::memory_order_acquire) != 0 && earliest_due_.load(std::memory_order_acquire) <= now;
  }
  // The due time of the earliest waiting key, or the largest time when none waits.
  // Kept in step with the queue under the lock, so reading it needs none.
  Dots EarliestDue() const { return earliest_due_.load(std::memory_order_acquire); }

  // How many keys were pressed so far; counted before the waker is told.
  const std::atomic<std::uint32_t>& presses() const { return presses_; }
  // Before the run: `waker` (null for none) is told of every key pressed from then on.
  void SetWaker(KeyWaker* waker) { waker_.store(waker, std::memory_order_release); }
  // Before the run: `observer` (null for none) is told of every key taken from then on.
  void SetTakenObserver(KeyTakenObserver* observer) { taken_observer_ = observer; }

 private:
  bool Insert(const HostKey& key);

  mutable std::mutex mutex_;
  std::array<HostKey, kCapacity> ring_{};
  std::size_t head_ = 0;
  std::atomic<std::size_t> count_{0};
  std::atomic<Dots> earliest_due_{~Dots{0}};
  std::atomic<std::uint32_t> presses_{0};
  std::atomic<KeyWaker*> waker_{nullptr};
  KeyTakenObserver* taken_observer_ = nullptr;
};

}  // namespace platform::machine
