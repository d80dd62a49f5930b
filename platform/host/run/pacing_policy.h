#pragma once

// When a frame may be published, for a pacer that keeps virtual time in step with a host clock
// times a speed factor: from the frame's time, what the machine says of the frames after it,
// and the host clock's reading, either "publish now" or "wait until this host time (or until
// woken) and ask again". The pacers only wait as they can: the real-time pacer sleeps on its
// thread, the browser's yields to the page.
//
// The schedule anchors at the first frame and wherever virtual time stood still (paused,
// hidden, a child program, a key ending a wait for one): host time outside it is not made up.
// Frames are due at their virtual time from the anchor; one already due goes at once, and one
// far behind (a suspended machine, a stalled terminal) anchors afresh rather than racing.
// Where the machine says the screen stays as it is (a delay, a wait for a key), the pacer
// waits once to the end of that instead of frame by frame; a key ends a wait for one.
// Above speed 1 a frame due within a display frame goes without waiting, so that a pacer
// waits at most about once a display frame.

#include <chrono>

#include "platform/machine/clock.h"
#include "platform/machine/pacer.h"
#include "platform/machine/video_timing.h"

namespace platform::host::run {

class PacingPolicy {
 public:
  // The host clock's reading, from any fixed moment.
  using HostTime = std::chrono::nanoseconds;
  static constexpr HostTime kNoDeadline = HostTime::max();
  // Further behind than this, the schedule gives up catching up.
  static constexpr HostTime kMaxLag = std::chrono::milliseconds(250);
  // Above speed 1 frames come faster than a display shows them.
  static constexpr HostTime kDisplayFrame = std::chrono::microseconds(14'268);

  struct Step {
    bool publish = true;
    // Otherwise: ask again once the host clock reads this (kNoDeadline: when woken).
    HostTime deadline = kNoDeadline;
  };

  explicit PacingPolicy(double speed);

  // The display draws the cursor's blink (the window, the page): a still stretch ends where the
  // cursor's blink phase flips.
  void SetCursorBlinkShown(bool shown) { cursor_blink_shown_ = shown; }
  // The frames reach a filter that shows a screen only once it has held still (reduced
  // motion): the first `frames` after the screen last moved each go at their own time, so that
  // the filter sees the screen settle; only the rest of a still stretch is waited through.
  void SetFramesBeforeStillWait(int frames) { settle_dots_ = frames * machine::kDotsPerFrame; }
  // From the next frame on; the virtual time reached so far stays.
  void SetSpeed(double speed);
  double speed() const { return speed_; }

  // Before publishing the frame whose display ends at `time`; `standing` while virtual time
  // stands still (the pacer is paused, the page hidden).
  Step BeforePublish(machine::Dots time, const machine::FrameOutlook& outlook, HostTime now, bool standing);
  // Virtual time stood still up to `now` (a child program ran, a pause ended): the schedule
  // goes on from `time` at `now`.
  void Reanchor(machine::Dots time, HostTime now);
  // The same, at the next frame's host time.
  void StandStill() { anchored_ = false; }

 private:
  HostTime HostTimeOf(machine::Dots time) const;
  // Publishing the frame at `time` as the first of a new schedule.
  Step AnchorAt(HostTime now, machine::Dots time);
  // Waiting through the still frames up to `until` (after the frame at `time`).
  Step WaitThroughStillFrames(machine::Dots time, machine::Dots until, const machine::FrameOutlook& outlook,
                              HostTime now);

  double speed_;
  bool cursor_blink_shown_ = false;
  machine::Dots settle_dots_ = 0;
  machine::Dots last_moving_ = 0;  // the time of the last frame that was not still
  bool anchored_ = false;
  HostTime anchor_host_{};
  machine::Dots anchor_virtual_ = 0;
  machine::Dots still_until_ = 0;       // frames up to this time were waited through already
  bool waiting_through_still_ = false;  // the frame asked about last waits through still frames
};

}  // namespace platform::host::run
