#include "platform/host/seek/seeking_run.h"

namespace platform::host::seek {

int RunSeeking(SeekingRun& run, const std::function<int()>& run_program, const std::function<void()>& restart) {
  for (;;) {
    const int exit_code = run_program();
    const std::optional<machine::Dots> target = run.pacer.TakeRestartTarget();
    if (!target || exit_code != kSeekBackHalt) return exit_code;
    // A halt asked for since (a break, a closed window) replaced the seek's, and ends the run.
    if (!run.halt.Withdraw(kSeekBackHalt)) return run.halt.code();
    RestartAt(run, *target, restart);
  }
}

void RestartAt(SeekingRun& run, machine::Dots target, const std::function<void()>& restart) {
  restart();
  run.keys.Clear();
  for (const machine::HostKey& key : run.log.KeysUpTo(target)) run.keys.Press(key);
  run.log.Restart(target);
  run.chapters.Restart();
  run.gate.SeekTo(target);
}

}  // namespace platform::host::seek
