#include "platform/host/web/web_pacer.h"

#include <cmath>

namespace platform::host::web {

WebPacer::WebPacer(PageClock& clock, double speed) : clock_(clock), speed_(speed > 0 ? speed : 1.0) {}

double WebPacer::DueMilliseconds(machine::Dots time) const {
  return anchor_page_ms_ + static_cast<double>(machine::ToNanoseconds(time - anchor_virtual_)) / 1e6 / speed_;
}

void WebPacer::BeforePublish(machine::Dots time, const machine::FrameOutlook&) {
  for (;;) {
    if (hidden_ || held_) {
      clock_.Yield(kStandingYieldMilliseconds);
      anchored_ = false;  // virtual time stood still: go on from the page's now
      continue;
    }
    const double now = clock_.NowMilliseconds();
    if (!anchored_ || time < anchor_virtual_) {
      Reanchor(time);
      return;
    }
    const double due = DueMilliseconds(time);
    if (now >= due) {
      if (now - due > kMaxLagMilliseconds) Reanchor(time);
      return;
    }
    clock_.Yield(std::ceil(due - now));
  }
}

void WebPacer::Reanchor(machine::Dots time) {
  anchored_ = true;
  anchor_page_ms_ = clock_.NowMilliseconds();
  anchor_virtual_ = time;
}

}  // namespace platform::host::web
