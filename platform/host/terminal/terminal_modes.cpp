#include "platform/host/terminal/terminal_modes.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace platform::host::terminal {

namespace {

constexpr std::array<int, 6> kEndingSignals = {SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

termios saved_termios;
bool saved = false;
bool stops_ignored = false;
int winch_fd = -1;
std::atomic<bool> terminal_ours{false};
std::atomic<int> row_below_screen{25};
std::array<struct sigaction, kEndingSignals.size()> previous_actions;
struct sigaction previous_winch;
struct sigaction previous_stop;
struct sigaction previous_continue;
struct sigaction previous_pipe;

// Writes all of `length` bytes, giving up on an error; async-signal-safe.
void WriteAll(const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t written = write(STDOUT_FILENO, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

// Builds the leaving bytes into `out` without library calls that could allocate or lock:
// end a synchronized update that may be open, reset colours, put the cursor below the screen,
// show it. `cancel` first ends an escape sequence that a signal may have cut in half.
std::size_t LeavingBytes(int row_below, bool cancel, char* out) {
  std::size_t length = 0;
  const auto append = [&](const char* text) {
    while (*text != '\0') out[length++] = *text++;
  };
  if (cancel) append("\x18");
  append("\x1b[?2026l\x1b[0m\x1b[");
  char digits[12];
  int count = 0;
  int row = row_below;  // the last screen row (1-based) is row_below
  do {
    digits[count++] = static_cast<char>('0' + row % 10);
    row /= 10;
  } while (row > 0);
  while (count > 0) out[length++] = digits[--count];
  append(";1H\r\n\x1b[?25h");
  return length;
}

void OnEndingSignal(int signal_number) {
  const int saved_errno = errno;
  if (terminal_ours.exchange(false)) {
    char bytes[64];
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
  terminal_ours.store(true);
}

void LeaveRawMode(int row_below, bool write_output) {
  if (!saved) return;
  terminal_ours.store(false);
  if (write_output) {
    char bytes[64];
    WriteAll(bytes, LeavingBytes(row_below, false, bytes));
  }
  tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_termios);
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

void SetTerminalOurs(bool ours) { terminal_ours.store(ours); }

void ReleaseTerminal() {
  if (!saved) return;
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) sigaction(kEndingSignals[i], &previous_actions[i], nullptr);
  sigaction(SIGWINCH, &previous_winch, nullptr);
  sigaction(SIGTSTP, &previous_stop, nullptr);
  sigaction(SIGCONT, &previous_continue, nullptr);
  sigaction(SIGPIPE, &previous_pipe, nullptr);
  winch_fd = -1;
  saved = false;
}

}  // namespace platform::host::terminal
