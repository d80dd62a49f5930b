#pragma once

// Set once by the launcher, after the program's last frame was published; any thread may look
// or wait. A back end presents that last frame and returns.

#include <atomic>

namespace platform::machine {

class ProgramEnd {
 public:
  void Signal() {
    ended_.store(true, std::memory_order_release);
    ended_.notify_all();
  }
  bool ended() const { return ended_.load(std::memory_order_acquire); }
  void Wait() const { ended_.wait(false, std::memory_order_acquire); }

 private:
  std::atomic<bool> ended_{false};
};

}  // namespace platform::machine
