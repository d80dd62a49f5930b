#pragma once

// Keeps virtual time in step with the host's monotonic clock times a speed factor, as the
// pacing policy says (pacing_policy.h): before each frame is published the program thread
// sleeps until the frame is due, one system call a sleep, or through a still stretch at once;
// a key ends a sleep through a wait for one. A back end can pause virtual time (a terminal too
// small to show the screen), and have work of its own done on the program thread before each
// sleep (ProgramThreadWorker); a halt interrupts every sleep.

#include <atomic>
#include <cstdint>

#include "platform/host/run/pacer_clock.h"
#include "platform/host/run/pacing_policy.h"
#include "platform/host/run/program_thread_work.h"
#include "platform/machine/key_controller.h"
#include "platform/machine/pacer.h"
#include "platform/machine/pacer_control.h"

namespace platform::host::run {

class RealTimePacer final : public machine::Pacer,
                            public machine::PacerControl,
                            public machine::KeyWaker,
                            public ProgramThreadWorker {
 public:
  explicit RealTimePacer(double speed = 1.0, PacerClock& clock = SteadyPacerClock());

  // Before the run: the display draws the cursor's blink (the window), so a still stretch ends
  // where the cursor's blink phase flips.
  void SetCursorBlinkShown(bool shown) { policy_.SetCursorBlinkShown(shown); }
  // Before the run: a filter that waits for the screen to hold still sees `frames` of it.
  void SetFramesBeforeStillWait(int frames) { policy_.SetFramesBeforeStillWait(frames); }

  // Program thread.
  void BeforePublish(machine::Dots time, const machine::FrameOutlook& outlook) override;
  void Reanchor(machine::Dots time) override;

  // Any thread.
  void SetPaused(bool paused) override;
  void Interrupt() override;
  void WakeForKey() override { WakeProgram(); }
  void SetWork(ProgramThreadWork* work) override { work_.store(work, std::memory_order_release); }
  void AskForWork() override;

 private:
  void WakeProgram();
  // One sleep of the program thread, the work done first (it may end the sleep sooner).
  void Sleep(std::uint32_t seen, PacerClock::TimePoint until);

  PacerClock& clock_;

  // Changed, then woken, by every host event the program thread may sleep through.
  std::atomic<std::uint32_t> wakes_{0};
  std::atomic<bool> paused_{false};
  std::atomic<bool> interrupted_{false};
  std::atomic<bool> resumed_{false};  // unpaused since the program thread last looked
  std::atomic<ProgramThreadWork*> work_{nullptr};
  std::atomic<bool> work_asked_{false};

  PacingPolicy policy_;  // program thread only
};

}  // namespace platform::host::run
