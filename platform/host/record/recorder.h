#pragma once

// A recording of published frames into one file: each frame is shown from its time on, until
// the next frame's time or the end of the recording. Times are virtual, counted from the start
// of the recording, so a recording is exact to the frame however fast the machine ran.

#include <cstdint>
#include <numeric>
#include <string>
#include <string_view>

#include "platform/machine/clock.h"
#include "platform/machine/frame.h"

namespace platform::host::record {

class Recorder {
 public:
  virtual ~Recorder() = default;

  // `frame` shows from `time` on; times increase from call to call. False, with error() set,
  // when the file cannot be written: the recording is lost and the recorder can be discarded
  // (which removes what it wrote).
  virtual bool AddFrame(const machine::Frame& frame, machine::Dots time) = 0;
  // A chapter of the show begins at `time` (no earlier than the last frame's, no later than the
  // next's): a player that knows chapters can list it and jump to it. Nothing by default.
  virtual void AddMarker(machine::Dots /*time*/, std::string_view /*name*/) {}
  // The recording ends at `end` (after the last frame's time): on success the file is complete
  // under the name asked for.
  virtual bool Finish(machine::Dots end) = 0;
  // Bytes of the file so far, for a progress line.
  virtual std::uint64_t bytes_written() const = 0;

  const std::string& error() const { return error_; }

 protected:
  bool Fail(std::string message) {
    error_ = std::move(message);
    return false;
  }

 private:
  std::string error_;
};

// Whole ticks of a clock of `ticks_per_second` at virtual `time`, rounded to the nearest: a
// frame's start on the coarser clock of a file format. Rounding each start, not each duration,
// keeps the error of every frame under half a tick and never lets it add up.
constexpr std::uint64_t TicksAt(machine::Dots time, std::uint64_t ticks_per_second) {
  const std::uint64_t common = std::gcd(ticks_per_second, machine::kDotClockHz);
  const std::uint64_t dots_per_unit = machine::kDotClockHz / common;
  return (time * (ticks_per_second / common) + dots_per_unit / 2) / dots_per_unit;
}

}  // namespace platform::host::record
