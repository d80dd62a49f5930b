#pragma once

// Virtual time in step with the page's clock times a speed factor: before each frame is
// published the program yields to the browser until that frame is due. Falling far behind (a
// document was read, the browser stalled) re-anchors instead of racing; while the tab is hidden
// or a test holds the picture, virtual time stands still and re-anchors when it goes on.

#include "platform/host/web/page_clock.h"
#include "platform/machine/pacer.h"

namespace platform::host::web {

class WebPacer final : public machine::Pacer {
 public:
  WebPacer(PageClock& clock, double speed);

  void BeforePublish(machine::Dots time, const machine::FrameOutlook& outlook) override;
  void Reanchor(machine::Dots time) override;

  void SetHidden(bool hidden) { hidden_ = hidden; }
  void SetHeld(bool held) { held_ = held; }
  bool held() const { return held_; }

  // Further behind than this, the pacer gives up catching up.
  static constexpr double kMaxLagMilliseconds = 250;
  // How often a standing clock looks whether it may go on.
  static constexpr double kStandingYieldMilliseconds = 50;

 private:
  double DueMilliseconds(machine::Dots time) const;

  PageClock& clock_;
  double speed_;
  bool hidden_ = false;
  bool held_ = false;
  bool anchored_ = false;
  double anchor_page_ms_ = 0;
  machine::Dots anchor_virtual_ = 0;
};

}  // namespace platform::host::web
