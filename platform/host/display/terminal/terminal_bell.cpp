#include "platform/host/display/terminal/terminal_bell.h"

namespace platform::host::display::terminal {

bool TerminalBell::Ring(std::uint32_t beep_count, Clock::time_point now) {
  if (beep_count == heard_) return false;
  heard_ = beep_count;
  if (!enabled_ || now < next_allowed_) return false;
  next_allowed_ = now + kMinInterval;
  return true;
}

}  // namespace platform::host::display::terminal
