#include "platform/host/child/job_wait.h"

#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace platform::host::child {

namespace {

// Stops this process as the terminal's suspend key would and returns once it is continued. The
// default action is taken whatever handler is installed (a back end may take SIGTSTP for a
// suspend of its own); raise delivers to this thread, so the stop happens before it returns.
// Started with SIGTSTP ignored (a shell without job control), or in an orphaned process group
// (the kernel discards the stop), no one could continue us: this returns at once.
void StopThisProcess() {
  struct sigaction stop {};
  sigemptyset(&stop.sa_mask);
  stop.sa_handler = SIG_DFL;
  struct sigaction previous {};
  sigaction(SIGTSTP, &stop, &previous);
  if (previous.sa_handler != SIG_IGN) raise(SIGTSTP);
  sigaction(SIGTSTP, &previous, nullptr);
}

}  // namespace

void GiveTerminalTo(int terminal, pid_t group) {
  if (terminal < 0) return;
  // A background group that sets the foreground is sent SIGTTOU: held back for the call, as a
  // shell does.
  sigset_t output_stop, previous;
  sigemptyset(&output_stop);
  sigaddset(&output_stop, SIGTTOU);
  pthread_sigmask(SIG_BLOCK, &output_stop, &previous);
  tcsetpgrp(terminal, group);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

int WaitForJob(pid_t child, pid_t group, int terminal) {
  for (;;) {
    // Looked at first, taken after: a stop that stopped this process too (a stop sent to the
    // whole group) has been undone by the continuation when it is taken, and is no stop to
    // follow any more.
    siginfo_t change{};
    if (waitid(P_PID, static_cast<id_t>(child), &change, WEXITED | WSTOPPED | WNOWAIT) < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    int status = 0;
    const pid_t taken = waitpid(child, &status, WUNTRACED | WNOHANG);
    if (taken < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (taken == 0) continue;  // continued meanwhile
    if (!WIFSTOPPED(status)) return status;
    GiveTerminalTo(terminal, getpgrp());
    StopThisProcess();
    GiveTerminalTo(terminal, group);
    if (group != 0) {
      killpg(group, SIGCONT);
    } else {
      kill(child, SIGCONT);
    }
  }
}

}  // namespace platform::host::child
