#pragma once

// The SDL2 window: the VGA picture pixel for pixel (border included) at the 4:3 shape of a
// monitor, sharp scaling, resizable, Alt+Enter for full screen; keys to BIOS keystrokes, a
// second Ctrl-Break while the first is pending as a break signalled by DOS; the PC speaker's
// beeps. Closing the window ends the program as a break does (the break exit code); the last
// screen stays until a key or the close. Child programs run on the window's own 80x25
// pseudo-terminal, drawn in the text mode, and get the keys while they run. Without a display
// (or with only SDL's drivers that show nothing) the window does not open.

#include <memory>

#include "platform/host/display/back_end.h"

namespace platform::host::display::window {

// `sound`: the speaker's beeps through SDL's audio (false for --mute).
std::unique_ptr<platform::host::display::BackEnd> MakeWindowBackEnd(bool sound = true);

}  // namespace platform::host::display::window
