#pragma once

// Virtual time in step with the page's clock times a speed factor, as the pacing policy says
// (pacing_policy.h): before each frame is published the program yields to the browser until
// the frame is due, or through a still stretch in yields of at most a second (a key the page
// passes on wakes the program sooner). While the tab is hidden, a test holds the picture or the
// viewer's player bar pauses it, virtual time stands still, looked at every few yields. The
// player bar also changes its speed, and wakes the program for a seek: the frame waited for goes
// at once, so that the seek is taken at the next one (a seek runs the machine free around this
// pacer, seek/seek_pacer.h).

#include "platform/host/display/web/page_clock.h"
#include "platform/host/run/pacing_policy.h"
#include "platform/machine/pacer.h"

namespace platform::host::display::web {

class WebPacer final : public machine::Pacer {
 public:
  WebPacer(PageClock& clock, double speed);

  void BeforePublish(machine::Dots time, const machine::FrameOutlook& outlook) override;
  void Reanchor(machine::Dots time) override;

  void SetHidden(bool hidden) { hidden_ = hidden; }
  void SetHeld(bool held) { held_ = held; }
  bool held() const { return held_; }
  void SetPaused(bool paused) { paused_ = paused; }
  bool paused() const { return paused_; }
  // From the next frame on; the virtual time reached so far stays.
  void SetSpeed(double speed) { policy_.SetSpeed(speed); }
  double speed() const { return policy_.speed(); }
  // The frame waited for now (or the next one) is published at once, even while the clock
  // stands or the program waits for a key; the schedule goes on from there.
  void Wake() { woken_ = true; }

  // How often a standing clock looks whether it may go on.
  static constexpr double kStandingYieldMilliseconds = 50;
  // The longest single yield through still frames (the page wakes the program sooner for a key).
  static constexpr double kLongestStillYieldMilliseconds = 1000;

 private:
  bool Standing() const { return hidden_ || held_ || paused_; }

  PageClock& clock_;
  bool hidden_ = false;
  bool held_ = false;
  bool paused_ = false;
  bool woken_ = false;
  run::PacingPolicy policy_;
};

}  // namespace platform::host::display::web
