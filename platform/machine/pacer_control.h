#pragma once

// What a host may ask of the pacer that keeps virtual time in step with real time (the host's
// real-time pacer implements it). Free-running runs have none.

namespace platform::machine {

class PacerControl {
 public:
  virtual ~PacerControl() = default;
  // Any thread. While paused the program thread waits at its next frame; on resume the clock
  // re-anchors, so nothing of the presentation is skipped.
  virtual void SetPaused(bool paused) = 0;
  // Any thread: wakes a sleeping program thread at once (the program is being halted).
  virtual void Interrupt() = 0;
};

}  // namespace platform::machine
