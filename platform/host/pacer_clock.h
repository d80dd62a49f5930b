#pragma once

// The host clock the real-time pacer keeps virtual time in step with, and its sleep on that
// clock: the steady clock in the program, a clock of their own in tests.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace platform::host {

class PacerClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  virtual ~PacerClock() = default;
  virtual TimePoint Now() = 0;
  // Sleeps on `wake`, with `lock` released meanwhile, until `due` or until `woken()` holds after
  // a notification; returns woken().
  virtual bool SleepUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, TimePoint due,
                          const std::function<bool()>& woken) = 0;
};

// The host's monotonic clock.
PacerClock& SteadyPacerClock();

}  // namespace platform::host
