#pragma once

// The SDL2 window: the VGA picture pixel for pixel (border included) at the 4:3 shape of a
// monitor, sharp scaling, resizable, Alt+Enter for full screen; keys to BIOS keystrokes.
// Closing the window ends the program as a break does (the break exit code). Child programs run on
// the terminal the command was started from.

#include <memory>

#include "platform/host/back_end.h"

namespace platform::host::window {

std::unique_ptr<platform::host::BackEnd> MakeWindowBackEnd();

}  // namespace platform::host::window
