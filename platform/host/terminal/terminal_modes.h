#pragma once

// The terminal's own settings while the presentation has it, and the way back on every path:
// a normal end, a child program taking over, SIGQUIT and a crash (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT). (SIGINT, SIGTERM and SIGHUP are a break signalled by DOS: the launcher's
// signal thread ends the program, and the normal way back runs.) A signal handler
// can only write prepared bytes and make plain system calls, so the way back is kept ready as
// a saved termios and a byte string; the handler restores, then ends the process with the
// signal's default action.
//
// There is one terminal per process, so this is process-wide state behind free functions.

namespace platform::host::terminal {

// Saves the settings of the terminal on standard input and installs the signal handlers.
// `wake_fd` is written a byte when the terminal is resized (SIGWINCH). False when standard
// input is not a terminal.
bool SaveTerminal(int wake_fd);
// Raw input (every key as typed, Ctrl-C and Ctrl-\ as keys rather than signals), no output
// processing.
void EnterRawMode();
// The saved settings, colours reset and the cursor visible. `row_below` is the terminal row
// (0-based) just below the drawn screen: the cursor goes to the start of the screen's last row
// and one line further, so the shell's prompt comes right below the screen (a screen that fills
// the terminal scrolls up by a line). With `write_output` false (standard output is gone) only
// the settings are restored.
void LeaveRawMode(int row_below, bool write_output);
// Where a signal leaves the cursor, kept current by the back end.
void SetRowBelowScreen(int row_below);
// Whether the terminal is in raw mode for us (false while a child program has it).
void SetTerminalOurs(bool ours);
// Uninstalls the handlers (after the last LeaveRawMode).
void ReleaseTerminal();

}  // namespace platform::host::terminal
