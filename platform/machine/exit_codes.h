#pragma once

// The exit codes of the nocarrier command, each decided here once for every launcher and display
// (the man page's EXIT STATUS lists the same, and a test holds the two together).

namespace platform::machine {

// The show ended by itself, or the run reached the time it was asked to stop at.
inline constexpr int kNormalExitCode = 0;

// An output the run was asked for could not be written: a recording, a screenshot, the help or
// the version text. Nothing is left under the name asked for.
inline constexpr int kOutputFailedExitCode = 1;

// The command line was wrong, or the display asked for cannot be had here (no terminal, a
// terminal that cannot place its cursor, no display for a window). Found before the run starts.
inline constexpr int kUsageExitCode = 2;

// The emulated machine failed (sysexits' EX_SOFTWARE). A crash of the process itself (SIGABRT,
// SIGSEGV, ...) has no code of ours: the terminal is given back and the signal's default action
// ends the process, with a core dump where the system keeps one, so that the fault can be found.
inline constexpr int kMachineFailureExitCode = 70;

// A break: Ctrl-Break, or a break the host signalled (SIGINT, SIGTERM, SIGHUP or SIGQUIT from
// outside, the window closed, the terminal or the display gone).
inline constexpr int kBreakExitCode = 255;

}  // namespace platform::machine
