#pragma once

// The terminal's own settings while the presentation has it, and the way back on every path:
// a normal end, a child program taking over, SIGQUIT and a crash (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT). (SIGINT, SIGTERM, SIGHUP and SIGQUIT from outside are a break signalled by
// DOS: the launcher's signal thread ends the program, and the normal way back runs.) A signal handler
// can only write prepared bytes and make plain system calls, so the way back is kept ready as
// a saved termios and a byte string; the handler restores, then ends the process with the
// signal's default action.
//
// There is one terminal per process, so this is process-wide state behind free functions.

namespace platform::host::display::terminal {

// What the signal handlers write to the wake descriptor for the back end's loop to act on.
inline constexpr char kWakeResized = 'w';    // SIGWINCH
inline constexpr char kWakeSuspend = 'z';    // SIGTSTP: asked to stop
inline constexpr char kWakeContinued = 'c';  // SIGCONT: going on after a stop

// Saves the settings of the terminal on standard input and installs the signal handlers.
// `wake_fd` is written a byte when the terminal is resized, asked to stop or continued (the
// kWake bytes). False when standard input is not a terminal.
[[nodiscard]] bool SaveTerminal(int wake_fd);
// Raw input (every key as typed, Ctrl-C and Ctrl-\ as keys rather than signals), no output
// processing, and the terminal's modes back to their defaults (a child may have changed them).
void EnterRawMode();
// The saved settings, the modes a full-screen program may set back to their defaults, colours
// reset and the cursor visible; the bytes are written within a short time or not at all.
// `row_below` is the terminal row (0-based) just below the drawn screen: the cursor goes to the
// start of the screen's last row and one line further, so the shell's prompt comes right below
// the screen (a screen that fills the terminal scrolls up by a line). With `write_output` false
// (standard output is gone) only the settings are restored. `cancel` first ends an escape
// sequence cut off in the middle.
void LeaveRawMode(int row_below, bool write_output, bool cancel = false);
// Where a signal leaves the cursor, kept current by the back end.
void SetRowBelowScreen(int row_below);
// Whether the terminal's palette holds colours of ours: every way back then resets it (OSC 104).
void SetPaletteChanged(bool changed);
// While the show has the terminal its default background, what shows in its margins and padding
// around the cells, is `playing`; every way back gives it `found`, the one the terminal said it
// had. Both are colours as the terminal writes them ("rgb:0000/0000/0000"), at most 31 characters;
// `playing` is set at once and again at every EnterRawMode. Called once at most.
void SetDefaultBackground(const char* playing, const char* found);
// The key that suspends in the terminal's own settings (Ctrl-Z as a rule), or -1 when it has
// none. In raw mode it arrives as a byte, and the back end suspends as the terminal would have.
int SuspendCharacter();
// Stops this process's job as the terminal's suspend key does (the whole process group, so
// that a shell waiting for a wrapper script sees the job stop), and returns once it has been
// continued. The terminal must be left as found before. Where no shell can continue the job
// (an orphaned process group) the stop does not happen and this returns at once.
void StopJob();
// The terminal's output as a non-blocking descriptor of its own (standard output if none could
// be opened): writers wait for it with poll, as long as they choose.
int TerminalOutput();
// Uninstalls the handlers (after the last LeaveRawMode).
void ReleaseTerminal();

}  // namespace platform::host::display::terminal
