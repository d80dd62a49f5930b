#pragma once

// While it lives, Ctrl-C and Ctrl-\ typed in the terminal do not end this process: as with a
// shell waiting for a job, they are for the child program in the foreground. A child started
// meanwhile gets the actions from before (Restore in the child, or the spawn's defaults).

#include <signal.h>

namespace platform::host::child {

class TerminalSignalsIgnored {
 public:
  TerminalSignalsIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_interrupt_);
    sigaction(SIGQUIT, &ignore, &old_quit_);
  }
  ~TerminalSignalsIgnored() { Restore(); }
  TerminalSignalsIgnored(const TerminalSignalsIgnored&) = delete;
  TerminalSignalsIgnored& operator=(const TerminalSignalsIgnored&) = delete;

  void Restore() const {
    sigaction(SIGINT, &old_interrupt_, nullptr);
    sigaction(SIGQUIT, &old_quit_, nullptr);
  }

 private:
  struct sigaction old_interrupt_ {};
  struct sigaction old_quit_ {};
};

}  // namespace platform::host::child
