#pragma once

// The beam and the input status at any virtual time, worked out from the time alone: the
// reference that tests hold the machine to, which follows the beam from one status to the next.

#include <cstdint>

#include "platform/machine/clock.h"
#include "platform/machine/video_timing.h"

namespace harness {

using platform::machine::Dots;

// Frame 0 begins with displayed scanline 0 at time 0.
struct BeamPosition {
  std::uint64_t frame;
  int scanline;  // 0-448
  int dot;       // 0-899 within the scanline
};

constexpr BeamPosition BeamAt(Dots time) {
  using platform::machine::kDotsPerFrame;
  using platform::machine::kDotsPerScanline;
  const Dots in_frame = time % kDotsPerFrame;
  return {time / kDotsPerFrame, static_cast<int>(in_frame / kDotsPerScanline),
          static_cast<int>(in_frame % kDotsPerScanline)};
}

// The status span at `time`.
constexpr platform::machine::InputStatusSpan InputStatusSpanAt(Dots time) {
  const BeamPosition beam = BeamAt(time);
  return platform::machine::InputStatusSpanIn(beam.scanline, beam.dot, time - static_cast<Dots>(beam.dot));
}

constexpr std::uint8_t InputStatusAt(Dots time) { return InputStatusSpanAt(time).value; }

// The first time after `time` at which InputStatusAt gives another value.
constexpr Dots NextInputStatusChange(Dots time) { return InputStatusSpanAt(time).until; }

}  // namespace harness
