#include "platform/host/real_time_pacer.h"

namespace platform::host {

RealTimePacer::RealTimePacer(double speed, PacerClock& clock) : speed_(speed > 0 ? speed : 1.0), clock_(clock) {}

RealTimePacer::TimePoint RealTimePacer::HostTimeOf(machine::Dots time) const {
  const double virtual_nanoseconds = static_cast<double>(machine::ToNanoseconds(time - anchor_virtual_));
  return anchor_host_ + std::chrono::nanoseconds(static_cast<std::int64_t>(virtual_nanoseconds / speed_));
}

void RealTimePacer::BeforePublish(machine::Dots time) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (interrupted_) return;
    if (paused_) {
      wake_.wait(lock, [this] { return interrupted_ || !paused_; });
      continue;
    }
    const TimePoint now = clock_.Now();
    if (!anchored_ || time < anchor_virtual_) {
      anchored_ = true;
      anchor_host_ = now;
      anchor_virtual_ = time;
      return;
    }
    const TimePoint due = HostTimeOf(time);
    if (now >= due) {
      // Far behind (a suspended machine, a stalled terminal): go on from here rather than race.
      if (now - due > kMaxLag) {
        anchor_host_ = now;
        anchor_virtual_ = time;
      }
      return;
    }
    if (!clock_.SleepUntil(lock, wake_, due, [this] { return interrupted_ || paused_; })) return;
  }
}

void RealTimePacer::Reanchor(machine::Dots time) {
  std::lock_guard lock(mutex_);
  anchored_ = true;
  anchor_host_ = clock_.Now();
  anchor_virtual_ = time;
}

void RealTimePacer::SetPaused(bool paused) {
  {
    std::lock_guard lock(mutex_);
    if (paused_ == paused) return;
    paused_ = paused;
    // Virtual time stood still: resume from the host's now.
    if (!paused) anchored_ = false;
  }
  wake_.notify_all();
}

void RealTimePacer::Interrupt() {
  {
    std::lock_guard lock(mutex_);
    interrupted_ = true;
  }
  wake_.notify_all();
}

}  // namespace platform::host
