#pragma once

namespace app {

// The scenes from the login to the menu, each once, in their order.
void ProgramSequence();
// The program as DOS starts it: the platform starts, the sequence runs, the program exits with 0.
void ProgramMain();

}  // namespace app
