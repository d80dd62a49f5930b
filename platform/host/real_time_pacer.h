#pragma once

// Keeps virtual time in step with the host's monotonic clock times a speed factor: before each
// frame is published the program thread sleeps until the host clock reaches that frame's time.
// Falling far behind (a suspended machine, a child program) re-anchors instead of racing.
// A back end can pause virtual time (a terminal too small to show the screen).

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/host/pacer_clock.h"
#include "platform/machine/pacer.h"
#include "platform/machine/pacer_control.h"

namespace platform::host {

class RealTimePacer final : public machine::Pacer, public machine::PacerControl {
 public:
  explicit RealTimePacer(double speed = 1.0, PacerClock& clock = SteadyPacerClock());

  void BeforePublish(machine::Dots time) override;
  void Reanchor(machine::Dots time) override;

  void SetPaused(bool paused) override;
  void Interrupt() override;

 private:
  using TimePoint = PacerClock::TimePoint;
  // Further behind than this, the pacer gives up catching up.
  static constexpr std::chrono::milliseconds kMaxLag{250};

  TimePoint HostTimeOf(machine::Dots time) const;

  double speed_;
  PacerClock& clock_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool anchored_ = false;
  bool paused_ = false;
  bool interrupted_ = false;
  TimePoint anchor_host_{};
  machine::Dots anchor_virtual_ = 0;
};

}  // namespace platform::host
