#pragma once

// Bytes for a non-blocking descriptor from a thread that must not wait for it (the program
// thread drawing a frame): what the descriptor does not take at once is held, in order, and
// written by whichever thread waits for the descriptor to take more. Bytes written while some
// are held go after them. Any thread; one lock around each write.

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

namespace platform::host::display::terminal {

class HeldOutput {
 public:
  enum class Result { kWritten, kHeld, kFailed };

  // Writes `bytes` to `fd` after the held ones, as far as it takes them without waiting, and
  // holds the rest. kFailed: the descriptor failed (gone), or the bytes were given up; nothing
  // is held then.
  Result WriteOrHold(int fd, std::string_view bytes);
  // Writes as much of the held bytes as `fd` takes without waiting; `written` gets how many.
  // kWritten: none are held any more.
  Result WriteHeld(int fd, std::size_t& written);
  bool empty() const { return !holding_.load(std::memory_order_acquire); }
  // Drops what is held and takes no more bytes: every later write fails.
  void GiveUp();

 private:
  std::mutex mutex_;
  std::string held_;
  bool given_up_ = false;
  std::atomic<bool> holding_{false};  // held_ is not empty
};

}  // namespace platform::host::display::terminal
