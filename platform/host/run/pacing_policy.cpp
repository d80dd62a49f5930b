#include "platform/host/run/pacing_policy.h"

#include <algorithm>
#include <cstdint>

namespace platform::host::run {

PacingPolicy::PacingPolicy(double speed) : speed_(speed > 0 ? speed : 1.0) {}

void PacingPolicy::SetSpeed(double speed) {
  speed_ = speed > 0 ? speed : 1.0;
  anchored_ = false;
}

PacingPolicy::HostTime PacingPolicy::HostTimeOf(machine::Dots time) const {
  const double virtual_nanoseconds = static_cast<double>(machine::ToNanoseconds(time - anchor_virtual_));
  return anchor_host_ + HostTime(static_cast<std::int64_t>(virtual_nanoseconds / speed_));
}

void PacingPolicy::Reanchor(machine::Dots time, HostTime now) { AnchorAt(now, time); }

PacingPolicy::Step PacingPolicy::AnchorAt(HostTime now, machine::Dots time) {
  anchored_ = true;
  anchor_host_ = now;
  anchor_virtual_ = time;
  still_until_ = time;
  waiting_through_still_ = false;
  return {};
}

PacingPolicy::Step PacingPolicy::BeforePublish(machine::Dots time, const machine::FrameOutlook& outlook, HostTime now,
                                               bool standing) {
  if (outlook.still_until <= time) last_moving_ = time;
  if (standing) {
    anchored_ = false;  // virtual time stands still: it goes on from the host's now
    waiting_through_still_ = false;
    return {false, kNoDeadline};
  }
  if (!anchored_ || time < anchor_virtual_) return AnchorAt(now, time);
  if (time <= still_until_) return {};
  machine::Dots until = outlook.still_until;
  if (cursor_blink_shown_) until = std::min(until, outlook.cursor_blink_flip);
  if (time <= last_moving_ + settle_dots_) until = std::min(until, time);
  // Past the frame's own time, waiting through the still frames after it goes on to their end.
  if (waiting_through_still_) return WaitThroughStillFrames(time, until, outlook, now);
  const HostTime due = HostTimeOf(time);
  if (now >= due) {
    if (now - due > kMaxLag) return AnchorAt(now, time);
    return {};
  }
  if (until > time) {
    waiting_through_still_ = true;
    return WaitThroughStillFrames(time, until, outlook, now);
  }
  if (speed_ > 1 && due - now < kDisplayFrame) return {};
  return {false, due};
}

PacingPolicy::Step PacingPolicy::WaitThroughStillFrames(machine::Dots time, machine::Dots until,
                                                        const machine::FrameOutlook& outlook, HostTime now) {
  if (outlook.ends_at_key && outlook.key_presses->load() != outlook.key_presses_seen) {
    // A key ended the wait: virtual time stood still while it lasted, and goes on from here.
    return AnchorAt(now, time);
  }
  const HostTime end = until == machine::FrameOutlook::kForever ? kNoDeadline : HostTimeOf(until);
  if (now >= end) {
    still_until_ = until;
    waiting_through_still_ = false;
    return {};
  }
  return {false, end};
}

}  // namespace platform::host::run
