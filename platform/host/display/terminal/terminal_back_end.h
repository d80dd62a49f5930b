#pragma once

// The default display: the terminal the command runs in. Standard input and output must be a
// terminal of at least 80x25. With `bell`, the machine's beeps ring the terminal's bell.
// `graphics` chooses between text cells and the VGA picture as an image.

#include <memory>

#include "platform/host/display/back_end.h"
#include "platform/host/run/graphics_mode.h"

namespace platform::host::display::terminal {

std::unique_ptr<platform::host::display::BackEnd> MakeTerminalBackEnd(
    bool bell, run::GraphicsMode graphics = run::GraphicsMode::kAuto);

}  // namespace platform::host::display::terminal
