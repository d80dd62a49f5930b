#include "platform/machine/video_timing.h"

namespace platform::machine {

namespace {

// The status can only change where a scanline's display ends or where a scanline begins.
Dots NextCandidateEdge(Dots time) {
  const Dots line_start = time - time % kDotsPerScanline;
  const Dots display_end = line_start + kDisplayedDotsPerScanline;
  return time < display_end ? display_end : line_start + kDotsPerScanline;
}

}  // namespace

Dots NextInputStatusChange(Dots time) {
  const std::uint8_t now = InputStatusAt(time);
  Dots edge = NextCandidateEdge(time);
  while (InputStatusAt(edge) == now) edge = NextCandidateEdge(edge);
  return edge;
}

}  // namespace platform::machine
