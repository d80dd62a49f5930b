#pragma once

// What a display does with the host controls' keys (text/host_control.h): hands them to the
// launcher's controls, which act on the pacer, the published frames and the seek, never on the
// emulated PC. A display without controls (a kiosk's) drops those keys.

#include <string>

#include "platform/host/text/host_control.h"

namespace platform::host::display {

class HostControls {
 public:
  virtual ~HostControls() = default;
  // The display's thread: the viewer pressed the key of `control`.
  virtual void Act(text::HostControl control) = 0;
  // Any thread: what the window's title says of the controls' state ("clock held", "speed 2x",
  // "recording"), empty when there is nothing to say.
  virtual std::string Status() const = 0;
};

}  // namespace platform::host::display
