#pragma once

// The PC speaker's beeps as the terminal's bell: one BEL byte when the machine's beep count has
// risen since the last frame drawn, at most one in each kMinInterval, so that a key held at a
// full keyboard buffer cannot flood the terminal. How a bell sounds is the user's terminal's
// business. Main thread only.

#include <chrono>
#include <cstdint>

namespace platform::host::display::terminal {

class TerminalBell {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kMinInterval{250};

  explicit TerminalBell(bool enabled) : enabled_(enabled) {}
  // For each frame drawn: true when a BEL is to be written now. Beeps that come too soon after
  // the last bell are not rung later.
  bool Ring(std::uint32_t beep_count, Clock::time_point now);

 private:
  bool enabled_;
  std::uint32_t heard_ = 0;  // the beep count of the last frame drawn
  Clock::time_point next_allowed_{};
};

}  // namespace platform::host::display::terminal
