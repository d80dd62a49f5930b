#pragma once

namespace platform::dos {

// The console's start-up: text mode, the start-up attribute, the calibrated delay.
void StartConsole();

}  // namespace platform::dos
