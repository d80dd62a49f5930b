#include "platform/host/run/real_time_pacer.h"

#include <algorithm>

namespace platform::host::run {
namespace {

PacingPolicy::HostTime HostTimeOf(PacerClock::TimePoint time) {
  return std::chrono::duration_cast<PacingPolicy::HostTime>(time.time_since_epoch());
}

PacerClock::TimePoint TimePointOf(PacingPolicy::HostTime time) {
  if (time == PacingPolicy::kNoDeadline) return PacerClock::kNever;
  return PacerClock::TimePoint(std::chrono::duration_cast<PacerClock::TimePoint::duration>(time));
}

}  // namespace

RealTimePacer::RealTimePacer(double speed, PacerClock& clock) : clock_(clock), policy_(speed) {}

void RealTimePacer::BeforePublish(machine::Dots time, const machine::FrameOutlook& outlook) {
  // Work asked for while the program ran is done before the frame, whether or not it sleeps.
  if (work_asked_.load(std::memory_order_relaxed)) {
    if (ProgramThreadWork* work = work_.load(std::memory_order_acquire)) {
      work_asked_.store(false, std::memory_order_relaxed);
      work->DoWork();
    }
  }
  for (;;) {
    // Read before looking at what may end the sleep: a change after it ends the sleep at once.
    const std::uint32_t seen = wakes_.load();
    if (interrupted_.load()) return;
    // Virtual time stood still while paused: it goes on from the host's now.
    if (resumed_.exchange(false)) policy_.StandStill();
    const PacingPolicy::Step step = policy_.BeforePublish(time, outlook, HostTimeOf(clock_.Now()), paused_.load());
    if (step.publish) return;
    Sleep(seen, TimePointOf(step.deadline));
  }
}

void RealTimePacer::Sleep(std::uint32_t seen, PacerClock::TimePoint until) {
  if (ProgramThreadWork* work = work_.load(std::memory_order_acquire)) {
    // Cleared first: an ask that comes while the work is done ends the sleep below at once.
    work_asked_.store(false, std::memory_order_relaxed);
    until = std::min(until, work->DoWork());
  }
  clock_.SleepUntil(wakes_, seen, until);
}

void RealTimePacer::AskForWork() {
  work_asked_.store(true, std::memory_order_relaxed);
  WakeProgram();
}

void RealTimePacer::Reanchor(machine::Dots time) { policy_.Reanchor(time, HostTimeOf(clock_.Now())); }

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
