#pragma once

// The host's own controls over the running show, outside the emulated PC (none of their keys
// reaches its keyboard), with a DOS emulator's keys: Alt+Pause holds the machine's clock,
// Ctrl+F5 writes the screen as a PNG, Ctrl+Alt+F5 starts and stops a recording, Ctrl+F11 and
// Ctrl+F12 halve and double the speed, Alt+Left and Alt+Right go to the previous and the next
// chapter. (Alt+Enter, the window's full screen, is the window's own.)

#include <cstdint>

namespace platform::host::text {

enum class HostControl : std::uint8_t {
  kNone,
  kHoldClock,
  kScreenshot,
  kRecording,
  kSlower,
  kFaster,
  kPreviousChapter,
  kNextChapter,
};

}  // namespace platform::host::text
