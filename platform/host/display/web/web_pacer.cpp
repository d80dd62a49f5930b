#include "platform/host/display/web/web_pacer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace platform::host::display::web {
namespace {

using HostTime = run::PacingPolicy::HostTime;

HostTime HostTimeOf(double milliseconds) {
  return std::chrono::duration_cast<HostTime>(std::chrono::duration<double, std::milli>(milliseconds));
}

double MillisecondsOf(HostTime time) { return std::chrono::duration<double, std::milli>(time).count(); }

}  // namespace

WebPacer::WebPacer(PageClock& clock, double speed) : clock_(clock), policy_(speed) {
  policy_.SetCursorBlinkShown(true);  // the page draws the cursor's blink
}

void WebPacer::BeforePublish(machine::Dots time, const machine::FrameOutlook& outlook) {
  for (;;) {
    const double now = clock_.NowMilliseconds();
    if (woken_) {
      woken_ = false;
      policy_.Reanchor(time, HostTimeOf(now));
      return;
    }
    const run::PacingPolicy::Step step = policy_.BeforePublish(time, outlook, HostTimeOf(now), Standing());
    if (step.publish) return;
    if (step.deadline == run::PacingPolicy::kNoDeadline) {
      clock_.Yield(Standing() ? kStandingYieldMilliseconds : kLongestStillYieldMilliseconds);
    } else {
      clock_.Yield(std::min(std::ceil(MillisecondsOf(step.deadline) - now), kLongestStillYieldMilliseconds));
    }
  }
}

void WebPacer::Reanchor(machine::Dots time) { policy_.Reanchor(time, HostTimeOf(clock_.NowMilliseconds())); }

}  // namespace platform::host::display::web
