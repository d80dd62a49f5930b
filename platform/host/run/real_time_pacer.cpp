#include "platform/host/run/real_time_pacer.h"

#include <algorithm>

namespace platform::host::run {

RealTimePacer::RealTimePacer(double speed, PacerClock& clock) : speed_(speed > 0 ? speed : 1.0), clock_(clock) {}

RealTimePacer::TimePoint RealTimePacer::HostTimeOf(machine::Dots time) const {
  const double virtual_nanoseconds = static_cast<double>(machine::ToNanoseconds(time - anchor_virtual_));
  return anchor_host_ + std::chrono::nanoseconds(static_cast<std::int64_t>(virtual_nanoseconds / speed_));
}

void RealTimePacer::AnchorAt(TimePoint host, machine::Dots time) {
  anchored_ = true;
  anchor_host_ = host;
  anchor_virtual_ = time;
  still_until_ = time;
}

bool RealTimePacer::SleepThroughStillFrames(machine::Dots time, machine::Dots until,
                                            const machine::FrameOutlook& outlook) {
  const TimePoint end = until == machine::FrameOutlook::kForever ? PacerClock::kNever : HostTimeOf(until);
  for (;;) {
    const std::uint32_t seen = wakes_.load();
    if (Stopped()) return false;
    if (outlook.ends_at_key && outlook.key_presses->load() != outlook.key_presses_seen) {
      // A key ended the wait: virtual time stood still while it lasted, and goes on from here.
      AnchorAt(clock_.Now(), time);
      return true;
    }
    if (clock_.Now() >= end) {
      still_until_ = until;
      return true;
    }
    clock_.SleepUntil(wakes_, seen, end);
  }
}

void RealTimePacer::BeforePublish(machine::Dots time, const machine::FrameOutlook& outlook) {
  for (;;) {
    const std::uint32_t seen = wakes_.load();
    if (interrupted_.load()) return;
    if (paused_.load()) {
      clock_.SleepUntil(wakes_, seen, PacerClock::kNever);
      continue;
    }
    // Virtual time stood still while paused: resume from the host's now.
    if (resumed_.exchange(false)) anchored_ = false;
    const TimePoint now = clock_.Now();
    if (!anchored_ || time < anchor_virtual_) {
      AnchorAt(now, time);
      return;
    }
    if (time <= still_until_) return;
    const TimePoint due = HostTimeOf(time);
    if (now >= due) {
      // Far behind (a suspended machine, a stalled terminal): go on from here rather than race.
      if (now - due > kMaxLag) AnchorAt(now, time);
      return;
    }
    machine::Dots until = outlook.still_until;
    if (cursor_blink_shown_) until = std::min(until, outlook.cursor_blink_flip);
    if (until > time) {
      if (SleepThroughStillFrames(time, until, outlook)) return;
      continue;
    }
    if (speed_ > 1 && due - now < kDisplayFrame) return;
    clock_.SleepUntil(wakes_, seen, due);
    if (!Stopped() && clock_.Now() >= due) return;
  }
}

void RealTimePacer::Reanchor(machine::Dots time) { AnchorAt(clock_.Now(), time); }

void RealTimePacer::WakeProgram() {
  wakes_.fetch_add(1);
  clock_.Wake(wakes_);
}

void RealTimePacer::SetPaused(bool paused) {
  if (!paused) resumed_.store(true);  // before the program thread can see it unpaused
  if (paused_.exchange(paused) == paused) return;
  WakeProgram();
}

void RealTimePacer::Interrupt() {
  interrupted_.store(true);
  WakeProgram();
}

}  // namespace platform::host::run
