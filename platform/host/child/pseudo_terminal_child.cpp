#include "platform/host/child/pseudo_terminal_child.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>

#include "platform/host/child/process_group_end.h"

namespace platform::host::child {

namespace {

// Signals whose action this process may have changed (ignored while a child runs, handled by
// the terminal back end, ignored for broken pipes); the child gets the defaults.
constexpr int kResetSignals[] = {SIGINT,  SIGQUIT, SIGTERM, SIGHUP,  SIGPIPE,
                                 SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD, SIGWINCH};

// In the child between fork and exec: only async-signal-safe calls. Reports a failure through
// `report` (close-on-exec, so a successful exec closes it with nothing written).
[[noreturn]] void BecomeChild(const char* slave_name, const char* path, char* const* arguments,
                              char* const* environment, int report) {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  for (int signal : kResetSignals) sigaction(signal, &default_action, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);

  int error = 0;
  if (setsid() < 0) error = errno;
  const int slave = error == 0 ? open(slave_name, O_RDWR) : -1;
  if (slave < 0 && error == 0) error = errno;
  if (error == 0 && ioctl(slave, TIOCSCTTY, 0) < 0) error = errno;
  if (error == 0) {
    for (int fd = 0; fd < 3; ++fd) {
      if (dup2(slave, fd) < 0) error = errno;
    }
    if (slave > 2) close(slave);
  }
  if (error == 0) {
    execve(path, arguments, environment);
    error = errno;
  }
  while (write(report, &error, sizeof error) < 0 && errno == EINTR) {
  }
  _exit(127);
}

}  // namespace

PseudoTerminalChild::~PseudoTerminalChild() {
  if (child_ > 0) {
    HangUp();
    Wait();
  }
  CloseTerminal();
}

bool PseudoTerminalChild::Start(const char* path, char* const* arguments, char* const* environment, int rows,
                                int columns) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  char slave_name[64];
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0 ||
      ptsname_r(master_, slave_name, sizeof slave_name) != 0) {
    const int error = errno;
    CloseTerminal();
    errno = error;
    return false;
  }
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(master_, TIOCSWINSZ, &size);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    const int error = errno;
    CloseTerminal();
    errno = error;
    return false;
  }
  const pid_t child = fork();
  const int fork_error = errno;
  if (child == 0) BecomeChild(slave_name, path, arguments, environment, report[1]);
  close(report[1]);
  int error = 0;
  ssize_t got = 0;
  if (child > 0) {
    while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
  }
  close(report[0]);
  if (child < 0 || got > 0) {
    if (child > 0) {
      while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
    CloseTerminal();
    errno = child < 0 ? fork_error : error;
    return false;
  }
  child_ = child;
  hung_up_ = false;
  return true;
}

bool PseudoTerminalChild::Ended() {
  if (child_ <= 0) return true;
  int status = 0;
  if (waitpid(child_, &status, WNOHANG) == child_) child_ = -1;
  return child_ <= 0;
}

void PseudoTerminalChild::HangUp() {
  if (child_ > 0 && !hung_up_) {
    hung_up_ = true;
    CloseTerminal();
    kill(-child_, SIGHUP);
    kill(-child_, SIGCONT);  // a stopped child gets its hang-up too
  }
}

void PseudoTerminalChild::Wait() {
  if (child_ <= 0) return;
  if (hung_up_) {
    // What the child started may outlive it (an editor that ignores the hang-up, under an
    // interpreter that ends at once): the whole group is ended, the child reaped meanwhile.
    EndProcessGroup(child_, 0, [this] { Ended(); });
  }
  int status = 0;
  while (child_ > 0 && waitpid(child_, &status, 0) < 0 && errno == EINTR) {
  }
  child_ = -1;
}

void PseudoTerminalChild::CloseTerminal() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

}  // namespace platform::host::child
