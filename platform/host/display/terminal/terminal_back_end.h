#pragma once

// The default display: the terminal the command runs in. Standard input and output must be a
// terminal of at least 80x25. With `bell`, the machine's beeps ring the terminal's bell.
// `graphics` chooses between text cells and the VGA picture as an image. Its frames are drawn
// on the program thread, in its frame waker and in the work `worker` does there between frames.

#include <chrono>
#include <memory>

#include "platform/host/display/back_end.h"
#include "platform/host/run/graphics_mode.h"
#include "platform/host/run/program_thread_work.h"

namespace platform::host::display::terminal {

// The terminal is a caller's of the board: the suspend key is a plain key, input that ends (a
// hang-up) ends the show, and a terminal that takes no output for `stall_limit` is dropped
// (the show ends) rather than holding the process.
struct CallerSettings {
  bool caller = false;
  std::chrono::milliseconds stall_limit{0};
};

std::unique_ptr<platform::host::display::BackEnd> MakeTerminalBackEnd(bool bell, run::GraphicsMode graphics,
                                                                      run::ProgramThreadWorker& worker,
                                                                      CallerSettings caller = {});

}  // namespace platform::host::display::terminal
