#pragma once

// Keeps virtual time in step with the host's monotonic clock times a speed factor: before each
// frame is published the program thread sleeps until the host clock reaches that frame's time,
// one system call a sleep. Where the machine says the screen will stay as it is (a delay, a
// wait for a key), it sleeps once to the end of that instead of frame by frame; a wait for a
// key ends when one is pressed, and virtual time stood still meanwhile. Above speed 1 it
// sleeps at most once a display frame. Falling far behind (a suspended machine, a child
// program) re-anchors instead of racing. A back end can pause virtual time (a terminal too
// small to show the screen).

#include <atomic>
#include <chrono>
#include <cstdint>

#include "platform/host/run/pacer_clock.h"
#include "platform/machine/key_controller.h"
#include "platform/machine/pacer.h"
#include "platform/machine/pacer_control.h"

namespace platform::host::run {

class RealTimePacer final : public machine::Pacer, public machine::PacerControl, public machine::KeyWaker {
 public:
  explicit RealTimePacer(double speed = 1.0, PacerClock& clock = SteadyPacerClock());

  // Before the run: the display draws the cursor's blink (the window), so a still stretch ends
  // where the cursor's blink phase flips.
  void SetCursorBlinkShown(bool shown) { cursor_blink_shown_ = shown; }

  // Program thread.
  void BeforePublish(machine::Dots time, const machine::FrameOutlook& outlook) override;
  void Reanchor(machine::Dots time) override;

  // Any thread.
  void SetPaused(bool paused) override;
  void Interrupt() override;
  void WakeForKey() override { WakeProgram(); }

 private:
  using TimePoint = PacerClock::TimePoint;
  // Further behind than this, the pacer gives up catching up.
  static constexpr std::chrono::milliseconds kMaxLag{250};
  // Above speed 1 frames come faster than a display shows them: the program thread sleeps only
  // once it is this far ahead, so at most about 70 times a second.
  static constexpr std::chrono::microseconds kDisplayFrame{14'268};

  TimePoint HostTimeOf(machine::Dots time) const;
  void AnchorAt(TimePoint host, machine::Dots time);
  void WakeProgram();
  bool Stopped() const { return interrupted_.load() || paused_.load(); }
  // Sleeps through the still frames up to `until`; false when a pause or an interrupt came.
  bool SleepThroughStillFrames(machine::Dots time, machine::Dots until, const machine::FrameOutlook& outlook);

  const double speed_;
  PacerClock& clock_;
  bool cursor_blink_shown_ = false;

  // Changed, then woken, by every host event the program thread may sleep through.
  std::atomic<std::uint32_t> wakes_{0};
  std::atomic<bool> paused_{false};
  std::atomic<bool> interrupted_{false};
  std::atomic<bool> resumed_{false};  // unpaused since the program thread last looked

  // Program thread only.
  bool anchored_ = false;
  TimePoint anchor_host_{};
  machine::Dots anchor_virtual_ = 0;
  machine::Dots still_until_ = 0;  // frames up to this time were slept through already
};

}  // namespace platform::host::run
