#include "platform/host/command/host_signals.h"

#include <pthread.h>

#include <csignal>

#include "platform/host/child/child_process.h"

namespace platform::host::command {

namespace {
// Sent by the destructor to end the watcher.
constexpr int kStopSignal = SIGUSR1;
}  // namespace

HostSignals::HostSignals(const machine::HostPort& port) : port_(port) {
  sigemptyset(&signals_);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, kStopSignal}) sigaddset(&signals_, signal);
  pthread_sigmask(SIG_BLOCK, &signals_, &previous_mask_);
  watcher_ = std::thread([this] { Watch(); });
}

HostSignals::~HostSignals() {
  pthread_kill(watcher_.native_handle(), kStopSignal);
  watcher_.join();
  pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
}

void HostSignals::Watch() {
  pthread_setname_np(pthread_self(), "signals");
  for (;;) {
    int signal = 0;
    if (sigwait(&signals_, &signal) != 0) continue;
    if (signal == kStopSignal) return;
    // The terminal's interrupt and quit keys reach the child's group, the foreground, by themselves.
    if ((signal == SIGINT || signal == SIGQUIT) && child::ChildProcessRunning()) continue;
    port_.RequestHalt(machine::kBreakExitCode);
    // A running child ends with us, all it started too: the program halts once the child is gone.
    if (signal == SIGTERM || signal == SIGHUP) child::EndChildProcess(signal);
  }
}

}  // namespace platform::host::command
