#pragma once

// Reduced motion, as a filter over published frames: a frame whose colours are on their way (a
// fade step, a raster-bar frame that rewrites a colour between scanlines) is not shown; the
// sinks behind the filter get the last settled screen again until the colours have held still
// for a moment, then the new screen at once. Fades become cuts, the raster bar becomes the
// screen it sweeps behind in its still colours, and blinking cells and the cursor stay in their
// visible phase.
// The machine and the program keep their timing: every frame is passed on at its own time,
// with its own number, beeps and end, only with a settled picture.

#include <memory>
#include <vector>

#include "platform/machine/frame_sink.h"

namespace platform::host::motion {

// How long the colours must hold still before a screen counts as settled: longer than any pause
// inside a fade (a fade to or from full brightness changes some level at least every second
// step; one between dim colours only, every few steps), short enough to look like a cut.
inline constexpr int kStillFramesToSettle = 7;  // 100 ms at 70 frames a second

class ReducedMotionFilter final : public machine::FrameSink {
 public:
  ReducedMotionFilter();

  // Before the first frame: a sink that gets the filtered frames, in the order added.
  void AddSink(machine::FrameSink& sink) { sinks_.push_back(&sink); }
  // Off, frames pass unchanged; the filter keeps following them, so that switching it on in
  // the middle of a fade holds the screen from before the fade. On from the start.
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool enabled() const { return enabled_; }
  // The frames start again from another moment (a seek back ran the machine again from its
  // start): the next one has nothing to have moved from, as the first had not.
  void Restart() {
    seen_any_ = false;
    shown_passed_ = false;
    raw_passed_ = false;
  }

  void OnFrame(const machine::Frame& frame) override;

 private:
  void Pass(const machine::Frame& frame);

  std::vector<machine::FrameSink*> sinks_;
  bool enabled_ = true;
  bool seen_any_ = false;
  int still_frames_ = 0;  // frames since the colours last moved
  machine::DacTable last_dac_{};
  machine::AttributeRegisters last_attributes_{};
  std::uint8_t last_pel_mask_ = 0;
  // The last settled screen, with the timing of the frame last passed on when that was it.
  std::unique_ptr<machine::Frame> shown_ = std::make_unique<machine::Frame>();
  std::unique_ptr<machine::Frame> next_ = std::make_unique<machine::Frame>();
  bool shown_passed_ = false;  // the frame last passed on was shown_
  bool raw_passed_ = false;    // the frame last passed on was the machine's own
};

}  // namespace platform::host::motion
