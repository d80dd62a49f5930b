#pragma once

// Bytes for a non-blocking descriptor from a thread that must not wait for it (the program
// thread drawing a frame): what the descriptor does not take at once is held, in order, for a
// thread that may wait to write it. Bytes written while some are held go after them.

#include <string>
#include <string_view>

namespace platform::host::display::terminal {

class HeldOutput {
 public:
  enum class Result { kWritten, kHeld, kFailed };

  // Writes `bytes` to `fd` after the held ones, as far as it takes them without waiting, and
  // holds the rest. kFailed: the descriptor failed (gone); nothing is held then.
  Result WriteOrHold(int fd, std::string_view bytes);
  bool empty() const { return held_.empty(); }
  // The held bytes, taken out for a writer that waits.
  std::string Take();

 private:
  std::string held_;
};

}  // namespace platform::host::display::terminal
