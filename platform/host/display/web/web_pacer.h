#pragma once

// Virtual time in step with the page's clock times a speed factor: before each frame is
// published the program yields to the browser until that frame is due. Falling far behind (a
// document was read, the browser stalled) re-anchors instead of racing; while the tab is hidden
// or a test holds the picture, virtual time stands still and re-anchors when it goes on. When the
// machine says the screen stays as it is (a delay, a wait for a key), the program yields once for
// all those frames instead of once a frame; a key the page passes on ends a wait for one. The
// viewer's player bar pauses it, changes its speed and seeks: up to a chosen moment the machine
// runs free (the same frames, at once), and from there in step with the clock.

#include "platform/host/display/web/page_clock.h"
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
  void SetSpeed(double speed);
  double speed() const { return speed_; }
  // The frames before `time` are published without waiting.
  void RunFreeUntil(machine::Dots time) { free_until_ = time; }

  // Further behind than this, the pacer gives up catching up.
  static constexpr double kMaxLagMilliseconds = 250;
  // How often a standing clock looks whether it may go on.
  static constexpr double kStandingYieldMilliseconds = 50;
  // The longest single yield through still frames (the page wakes the program sooner for a key).
  static constexpr double kLongestStillYieldMilliseconds = 1000;

 private:
  bool Standing() const { return hidden_ || held_ || paused_; }
  double DueMilliseconds(machine::Dots time) const;
  // Yields until the page's clock reaches `until` or a key ends the wait; false when the page was
  // hidden or held meanwhile.
  bool SleepThroughStillFrames(machine::Dots time, machine::Dots until, const machine::FrameOutlook& outlook);

  PageClock& clock_;
  double speed_;
  bool hidden_ = false;
  bool held_ = false;
  bool paused_ = false;
  machine::Dots free_until_ = 0;
  bool anchored_ = false;
  double anchor_page_ms_ = 0;
  machine::Dots anchor_virtual_ = 0;
  machine::Dots still_until_ = 0;  // frames up to this were slept through already
};

}  // namespace platform::host::display::web
