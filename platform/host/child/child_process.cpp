#include "platform/host/child/child_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>

#include "platform/host/child/child_group_attributes.h"
#include "platform/host/child/job_wait.h"
#include "platform/host/child/process_group_end.h"
#include "platform/host/child/terminal_signals_ignored.h"

namespace platform::host::child {

namespace {

// The running child's process group, 0 while none runs.
std::atomic<pid_t> child_group{0};

// The terminal on standard input when this process is in its foreground (-1 otherwise): the
// child's group has it while the child runs, as a shell gives it to a job.
int OurTerminal() { return isatty(STDIN_FILENO) && tcgetpgrp(STDIN_FILENO) == getpgrp() ? STDIN_FILENO : -1; }

}  // namespace

bool ChildProcessRunning() { return child_group.load(std::memory_order_acquire) != 0; }

bool EndChildProcess(int signal) {
  const pid_t group = child_group.load(std::memory_order_acquire);
  if (group == 0) return false;
  // The child (the interpreter) may end at the first signal while what it started goes on: the
  // group is followed to its end, not the child. The wait for the child reaps it meanwhile.
  EndProcessGroup(group, signal);
  return true;
}

bool StopChildProcess() {
  const pid_t group = child_group.load(std::memory_order_acquire);
  if (group == 0) return false;
  killpg(group, SIGTSTP);
  return true;
}

bool RunChildProcess(const char* path, char* const* arguments, char* const* environment) {
  const TerminalSignalsIgnored ignored;
  const int terminal = OurTerminal();

  // A process group of its own, the terminal's foreground while it runs: the terminal's keys
  // and signals are the child's alone, and a signal for the child reaches all it starts.
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const int signal : {SIGINT, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU}) sigaddset(&defaults, signal);
  posix_spawnattr_t attributes;
  InitChildGroupAttributes(attributes, defaults);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (terminal >= 0) posix_spawn_file_actions_addtcsetpgrp_np(&actions, terminal);

  pid_t child = 0;
  const int error = posix_spawn(&child, path, &actions, &attributes, arguments, environment);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    // The child may have taken the terminal's foreground before its exec failed.
    GiveTerminalTo(terminal, getpgrp());
    errno = error;
    return false;
  }

  child_group.store(child, std::memory_order_release);
  WaitForJob(child, child, terminal);
  // The job ends with the child: what it left in its group (an editor that ignored the hang-up
  // which ended the interpreter above it) would go on beside the show, on a terminal taken back.
  EndProcessGroup(child, SIGHUP);
  child_group.store(0, std::memory_order_release);
  GiveTerminalTo(terminal, getpgrp());
  return true;
}

}  // namespace platform::host::child
