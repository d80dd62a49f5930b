#include "platform/host/host_signals.h"

#include <csignal>

#include "platform/host/child_process.h"

namespace platform::host {

namespace {
// Sent by the destructor to end the watcher.
constexpr int kStopSignal = SIGUSR1;
constexpr int kBreakExitCode = 255;
}  // namespace

HostSignals::HostSignals(machine::Machine& machine, RealTimePacer& pacer) : machine_(machine), pacer_(pacer) {
  sigemptyset(&signals_);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, kStopSignal}) sigaddset(&signals_, signal);
  pthread_sigmask(SIG_BLOCK, &signals_, &previous_mask_);
  watcher_ = std::thread([this] { Watch(); });
}

HostSignals::~HostSignals() {
  pthread_kill(watcher_.native_handle(), kStopSignal);
  watcher_.join();
  pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
}

void HostSignals::Watch() {
  for (;;) {
    int signal = 0;
    if (sigwait(&signals_, &signal) != 0) continue;
    if (signal == kStopSignal) return;
    if (signal == SIGINT && ChildProcessRunning()) continue;
    machine_.RequestHalt(kBreakExitCode);
    pacer_.Interrupt();
  }
}

}  // namespace platform::host
