#pragma once

// Work a display does on the program thread between frames, so that one thread draws its
// frames: the real-time pacer, where the program thread waits for the host's time, does the
// work before each wait, and wakes the program thread for it when another thread asks (the
// display's loop after a resize or a suspend key, or once the terminal took what it held up).

#include <chrono>

namespace platform::host::run {

class ProgramThreadWork {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  static constexpr TimePoint kNotUntilAsked = TimePoint::max();

  // Program thread: does what is due; returns when it is due again at the latest
  // (kNotUntilAsked: not before it is asked).
  virtual TimePoint DoWork() = 0;

 protected:
  ~ProgramThreadWork() = default;
};

// Where the work is done (the real-time pacer).
class ProgramThreadWorker {
 public:
  // Any thread: `work` (null for none) is done on the program thread from now on.
  virtual void SetWork(ProgramThreadWork* work) = 0;
  // Any thread: the work is done soon: at once where the program thread waits, otherwise
  // before its next frame.
  virtual void AskForWork() = 0;

 protected:
  ~ProgramThreadWorker() = default;
};

}  // namespace platform::host::run
