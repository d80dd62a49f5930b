#pragma once

// SIGINT, SIGTERM, SIGHUP and SIGQUIT from outside are a break signalled by DOS: the program ends
// at once with the break exit code, and the back end gives the terminal or window back on the way
// out. The signals are taken by a thread of their own (blocked everywhere else), so nothing runs
// in a signal handler. While a child program runs, an interrupt or a quit is the child's, and
// SIGTERM and SIGHUP are passed on to its process group, followed by SIGTERM and SIGKILL while
// any of the group is left (an editor that ignores the hang-up): the program ends when the
// child has, and nothing it started is left running.

#include <pthread.h>

#include <thread>

#include "platform/machine/host_port.h"

namespace platform::host::command {

class HostSignals {
 public:
  // Call before any other thread starts (the program's, the back end's own), so that every
  // thread inherits the blocked signals. `port` outlives this.
  explicit HostSignals(const machine::HostPort& port);
  ~HostSignals();
  HostSignals(const HostSignals&) = delete;
  HostSignals& operator=(const HostSignals&) = delete;

 private:
  void Watch();

  const machine::HostPort& port_;
  sigset_t signals_{};
  sigset_t previous_mask_{};
  std::thread watcher_;
};

}  // namespace platform::host::command
