#pragma once

namespace platform::machine {

// The exit code of a program ended by a break: Ctrl-Break, or a break the host signalled (an
// interrupt from outside, the window closed, the terminal gone).
inline constexpr int kBreakExitCode = 255;

// Unwinds the program's thread when the program ends: by its own exit, by a break that the host
// signalled, or by a test's time limit. Caught where the program was started.
struct ProgramTerminated {
  int exit_code;
};

// A test's time limit ran out before the program ended.
struct VirtualTimeLimitReached {};

}  // namespace platform::machine
