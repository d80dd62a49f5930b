#include "platform/host/display/terminal/terminal_modes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace platform::host::display::terminal {

namespace {

constexpr std::array<int, 6> kEndingSignals = {SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

termios saved_termios;
bool saved = false;
bool stops_ignored = false;
int winch_fd = -1;
std::atomic<bool> terminal_ours{false};
std::atomic<int> row_below_screen{25};
std::atomic<bool> palette_changed{false};
std::array<struct sigaction, kEndingSignals.size()> previous_actions;
struct sigaction previous_winch;
struct sigaction previous_stop;
struct sigaction previous_continue;
struct sigaction previous_pipe;

// What a full-screen program may have switched on and left on, when it died or when it simply
// did not undo it, each set back to the terminal's default: the alternate screen first (leaving
// it restores a saved cursor, and with it origin mode, the character sets and the colours);
// origin mode and the scroll region (the menu would be drawn into the region, and the shell
// kept in it), the left and right margins; insert mode (which would garble every frame),
// autowrap off, reverse video; application cursor and keypad modes; mouse reporting of every
// kind, focus reporting, bracketed paste; xterm's modified keys (where Ctrl-C comes as
// CSI 27;5;99~); the character sets G0 and G1 as ASCII with G0 in use; the colours and
// attributes.
constexpr char kModeReset[] =
    "\x1b[?1049l\x1b[?6l\x1b[r\x1b[?69l\x1b[4l\x1b[?7h\x1b[?5l\x1b[?1l\x1b>"
    "\x1b[?9l\x1b[?1000l\x1b[?1001l\x1b[?1002l\x1b[?1003l\x1b[?1005l\x1b[?1006l\x1b[?1015l\x1b[?1004l\x1b[?2004l"
    "\x1b[>4m\x1b(B\x1b)B\x0f\x1b[0m";
// The kitty keyboard protocol keeps a stack of flags. On taking the terminal, the flags a program
// left on its top are cleared and a level of our own (no flags: keys as the decoder knows
// them) is pushed; on giving it back, that level is popped.
constexpr char kKeyboardTaken[] = "\x1b[=0;1u\x1b[>0u";
constexpr char kKeyboardGiven[] = "\x1b[<u";
// OSC 11 with a colour of at most kMostColourText characters.
constexpr std::size_t kMostColourText = 31;
constexpr std::size_t kBackgroundBytesSize = 8 + kMostColourText;
// The leaving bytes at the most: the mode reset, a cursor position, the default background and
// a few short sequences.
constexpr std::size_t kLeavingBytesSize = sizeof kModeReset + sizeof kKeyboardGiven + kBackgroundBytesSize + 64;
// The OSC 11 sequences that set the default background while playing and give back the one
// found; ready once both are written.
char playing_background[kBackgroundBytesSize];
char found_background[kBackgroundBytesSize];
std::atomic<bool> background_ready{false};
// The way back is written within this time, or not at all: a terminal that does not read must
// not hold the process.
constexpr int kLeavingWriteMs = 250;

// A descriptor of its own for the terminal, non-blocking: writes to it wait only as long as the
// writer chooses. (Standard output's own description is shared with the shell; its flags stay.)
int output_fd = STDOUT_FILENO;

std::int64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// Writes all of `length` bytes within kLeavingWriteMs, giving up on an error; async-signal-safe.
void WriteAll(const char* bytes, std::size_t length) {
  const std::int64_t deadline = NowMs() + kLeavingWriteMs;
  while (length > 0) {
    const ssize_t written = write(output_fd, bytes, length);
    if (written > 0) {
      bytes += written;
      length -= static_cast<std::size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    const std::int64_t left_ms = deadline - NowMs();
    if (written == 0 || (errno != EAGAIN && errno != EWOULDBLOCK) || left_ms <= 0) return;
    pollfd out{output_fd, POLLOUT, 0};
    poll(&out, 1, static_cast<int>(left_ms));
  }
}

// Builds the leaving bytes into `out` without library calls that could allocate or lock:
// end a synchronized update that may be open, the modes back to their defaults, our keyboard
// flags popped, put the cursor below the screen, give it the terminal's default shape (DECSCUSR 0) and show it.
// `cancel` first ends an escape sequence that a signal may have cut in half.
std::size_t LeavingBytes(int row_below, bool cancel, char* out) {
  std::size_t length = 0;
  const auto append = [&](const char* text) {
    while (*text != '\0') out[length++] = *text++;
  };
  if (cancel) append("\x18");
  append(kModeReset);
  append(kKeyboardGiven);
  append("\x1b[?2026l\x1b[");
  char digits[12];
  int count = 0;
  int row = row_below;  // the last screen row (1-based) is row_below
  do {
    digits[count++] = static_cast<char>('0' + row % 10);
    row /= 10;
  } while (row > 0);
  while (count > 0) out[length++] = digits[--count];
  append(";1H\r\n\x1b[0 q\x1b[?25h");
  if (palette_changed.load()) append("\x1b]104\x1b\\");
  if (background_ready.load()) append(found_background);
  return length;
}

// OSC 11 with `colour`, cut to kMostColourText characters, into `out`.
void FormatBackground(const char* colour, char* out) {
  std::size_t length = 0;
  const auto append = [&](const char* text, std::size_t most) {
    for (std::size_t i = 0; i < most && text[i] != '\0'; ++i) out[length++] = text[i];
  };
  append("\x1b]11;", 5);
  append(colour, kMostColourText);
  append("\x1b\\", 2);
  out[length] = '\0';
}

void OnEndingSignal(int signal_number) {
  const int saved_errno = errno;
  if (terminal_ours.exchange(false)) {
    char bytes[kLeavingBytesSize];
    WriteAll(bytes, LeavingBytes(row_below_screen.load(), true, bytes));
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_termios);
  }
  // The default action ends the process (with a core dump where that is the default).
  signal(signal_number, SIG_DFL);
  errno = saved_errno;
  raise(signal_number);
}

// Resizes, stops and continuations are the loop's to serve: the handler only wakes it.
void OnWakingSignal(int signal_number) {
  const int saved_errno = errno;
  const char byte = signal_number == SIGWINCH ? kWakeResized : signal_number == SIGTSTP ? kWakeSuspend : kWakeContinued;
  if (winch_fd >= 0) (void)!write(winch_fd, &byte, 1);
  errno = saved_errno;
}

void InstallWaking(int signal_number, struct sigaction* previous) {
  struct sigaction waking {};
  sigemptyset(&waking.sa_mask);
  waking.sa_handler = OnWakingSignal;
  waking.sa_flags = SA_RESTART;
  sigaction(signal_number, &waking, previous);
}

}  // namespace

bool SaveTerminal(int wake_fd) {
  if (tcgetattr(STDIN_FILENO, &saved_termios) != 0) return false;
  saved = true;
  const char* name = ttyname(STDOUT_FILENO);
  const int fd = name != nullptr ? open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : -1;
  output_fd = fd >= 0 ? fd : STDOUT_FILENO;
  winch_fd = wake_fd;

  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnEndingSignal;
  action.sa_flags = SA_RESETHAND;
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) sigaction(kEndingSignals[i], &action, &previous_actions[i]);

  InstallWaking(SIGWINCH, &previous_winch);
  InstallWaking(SIGTSTP, &previous_stop);
  // Started with stops ignored (by a shell without job control): no one could continue us.
  stops_ignored = previous_stop.sa_handler == SIG_IGN;
  if (stops_ignored) sigaction(SIGTSTP, &previous_stop, nullptr);
  InstallWaking(SIGCONT, &previous_continue);

  // A closed terminal shows as EPIPE or EIO from write, not as a signal that ends us.
  struct sigaction ignore {};
  sigemptyset(&ignore.sa_mask);
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous_pipe);
  return true;
}

void EnterRawMode() {
  termios raw = saved_termios;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSADRAIN, &raw);
  // Whatever a child program left switched on goes back to the defaults the frames assume.
  WriteAll(kModeReset, sizeof kModeReset - 1);
  WriteAll(kKeyboardTaken, sizeof kKeyboardTaken - 1);
  if (background_ready.load()) WriteAll(playing_background, std::strlen(playing_background));
  terminal_ours.store(true);
}

void LeaveRawMode(int row_below, bool write_output, bool cancel) {
  if (!saved) return;
  terminal_ours.store(false);
  if (write_output) {
    char bytes[kLeavingBytesSize];
    WriteAll(bytes, LeavingBytes(row_below, cancel, bytes));
  }
  // At once rather than after the output drains: a terminal that stopped reading never drains.
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_termios);
}

int SuspendCharacter() {
  const cc_t key = saved_termios.c_cc[VSUSP];
  return saved && !stops_ignored && key != _POSIX_VDISABLE ? key : -1;
}

void StopJob() {
  if (stops_ignored) return;
  // With the default action the stop takes this process too; kill returns after SIGCONT.
  struct sigaction stop {};
  sigemptyset(&stop.sa_mask);
  stop.sa_handler = SIG_DFL;
  sigaction(SIGTSTP, &stop, nullptr);
  kill(0, SIGTSTP);
  InstallWaking(SIGTSTP, nullptr);
}

void SetRowBelowScreen(int row_below) { row_below_screen.store(row_below); }

void SetPaletteChanged(bool changed) { palette_changed.store(changed); }

void SetDefaultBackground(const char* playing, const char* found) {
  if (background_ready.load()) return;
  FormatBackground(playing, playing_background);
  FormatBackground(found, found_background);
  background_ready.store(true);
  WriteAll(playing_background, std::strlen(playing_background));
}

int TerminalOutput() { return output_fd; }

void ReleaseTerminal() {
  if (!saved) return;
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) sigaction(kEndingSignals[i], &previous_actions[i], nullptr);
  sigaction(SIGWINCH, &previous_winch, nullptr);
  sigaction(SIGTSTP, &previous_stop, nullptr);
  sigaction(SIGCONT, &previous_continue, nullptr);
  sigaction(SIGPIPE, &previous_pipe, nullptr);
  winch_fd = -1;
  background_ready.store(false);
  if (output_fd != STDOUT_FILENO) close(output_fd);
  output_fd = STDOUT_FILENO;
  saved = false;
}

}  // namespace platform::host::display::terminal
