#include "platform/host/child_process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <atomic>
#include <cerrno>
#include <csignal>

#include "platform/host/terminal_signals_ignored.h"

namespace platform::host {

namespace {
std::atomic<bool> child_running{false};
}  // namespace

bool ChildProcessRunning() { return child_running.load(std::memory_order_acquire); }

bool RunChildProcess(const char* path, char* const* arguments, char* const* environment) {
  const TerminalSignalsIgnored ignored;

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t no_signals;
  sigemptyset(&no_signals);
  posix_spawnattr_setsigmask(&attributes, &no_signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t child = 0;
  const int error = posix_spawn(&child, path, nullptr, &attributes, arguments, environment);
  posix_spawnattr_destroy(&attributes);
  if (error == 0) {
    child_running.store(true, std::memory_order_release);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    child_running.store(false, std::memory_order_release);
  }
  return error == 0;
}

}  // namespace platform::host
