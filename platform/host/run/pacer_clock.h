#pragma once

// The host clock the real-time pacer keeps virtual time in step with, and its one kind of
// sleep on that clock: until a time, or until a word changes and the sleeper is woken (a futex
// on the steady clock in the program, a clock of their own in tests).

#include <atomic>
#include <chrono>
#include <cstdint>

namespace platform::host::run {

class PacerClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  static constexpr TimePoint kNever = TimePoint::max();

  virtual ~PacerClock() = default;
  virtual TimePoint Now() = 0;
  // One sleep: until `due` (kNever for none), or until `word` no longer holds `seen` and
  // Wake(word) is called; at once if it holds something else already. May end sooner; the
  // caller looks again.
  virtual void SleepUntil(const std::atomic<std::uint32_t>& word, std::uint32_t seen, TimePoint due) = 0;
  // Ends the sleeps on `word` (after it was changed).
  virtual void Wake(const std::atomic<std::uint32_t>& word) = 0;
};

// The host's monotonic clock: each sleep is a single futex wait with an absolute deadline.
PacerClock& SteadyPacerClock();

}  // namespace platform::host::run
