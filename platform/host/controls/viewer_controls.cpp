#include "platform/host/controls/viewer_controls.h"

#include <cstdio>

namespace platform::host::controls {

void ViewerControls::Act(text::HostControl control) {
  switch (control) {
    case text::HostControl::kHoldClock: pacer_.ToggleHold(); break;
    case text::HostControl::kSlower: pacer_.SetSpeed(HalvedSpeed(pacer_.speed())); break;
    case text::HostControl::kFaster: pacer_.SetSpeed(DoubledSpeed(pacer_.speed())); break;
    case text::HostControl::kPreviousChapter:
      seek_.Request(seek::SeekRequest::kPreviousChapter);
      pacer_.Wake();
      break;
    case text::HostControl::kNextChapter:
      seek_.Request(seek::SeekRequest::kNextChapter);
      pacer_.Wake();
      break;
    case text::HostControl::kScreenshot:
    case text::HostControl::kRecording:
    case text::HostControl::kNone: break;
  }
}

std::string ViewerControls::Status() const {
  std::string status;
  const auto add = [&](const std::string& part) { status += (status.empty() ? "" : ", ") + part; };
  if (pacer_.held()) add("clock held (Alt+Pause)");
  if (const double speed = pacer_.speed(); speed != 1) {
    char text[32];
    std::snprintf(text, sizeof text, "speed %gx", speed);
    add(text);
  }
  return status;
}

}  // namespace platform::host::controls
