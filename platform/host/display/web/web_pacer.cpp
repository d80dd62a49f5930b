#include "platform/host/display/web/web_pacer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform::host::display::web {

WebPacer::WebPacer(PageClock& clock, double speed) : clock_(clock), speed_(speed > 0 ? speed : 1.0) {}

void WebPacer::SetSpeed(double speed) {
  speed_ = speed > 0 ? speed : 1.0;
  anchored_ = false;
}

double WebPacer::DueMilliseconds(machine::Dots time) const {
  return anchor_page_ms_ + static_cast<double>(machine::ToNanoseconds(time - anchor_virtual_)) / 1e6 / speed_;
}

bool WebPacer::SleepThroughStillFrames(machine::Dots time, machine::Dots until, const machine::FrameOutlook& outlook) {
  const double end =
      until == machine::FrameOutlook::kForever ? std::numeric_limits<double>::infinity() : DueMilliseconds(until);
  for (;;) {
    if (Standing()) return false;
    if (outlook.ends_at_key && outlook.key_presses->load() != outlook.key_presses_seen) {
      // A key ended the wait: virtual time stood still while it lasted, and goes on from here.
      Reanchor(time);
      return true;
    }
    const double now = clock_.NowMilliseconds();
    if (now >= end) {
      still_until_ = until;
      return true;
    }
    clock_.Yield(std::min(std::ceil(end - now), kLongestStillYieldMilliseconds));
  }
}

void WebPacer::BeforePublish(machine::Dots time, const machine::FrameOutlook& outlook) {
  if (time < free_until_) {
    anchored_ = false;  // real time begins at the moment sought
    return;
  }
  for (;;) {
    if (Standing()) {
      clock_.Yield(kStandingYieldMilliseconds);
      anchored_ = false;  // virtual time stood still: go on from the page's now
      continue;
    }
    const double now = clock_.NowMilliseconds();
    if (!anchored_ || time < anchor_virtual_) {
      Reanchor(time);
      return;
    }
    if (time <= still_until_) return;
    const double due = DueMilliseconds(time);
    if (now >= due) {
      if (now - due > kMaxLagMilliseconds) Reanchor(time);
      return;
    }
    // The cursor's blink is drawn: it ends the stillness.
    const machine::Dots until = std::min(outlook.still_until, outlook.cursor_blink_flip);
    if (until > time) {
      if (SleepThroughStillFrames(time, until, outlook)) return;
      continue;
    }
    clock_.Yield(std::ceil(due - now));
  }
}

void WebPacer::Reanchor(machine::Dots time) {
  anchored_ = true;
  anchor_page_ms_ = clock_.NowMilliseconds();
  anchor_virtual_ = time;
  still_until_ = time;
}

}  // namespace platform::host::display::web
