#pragma once

// The input status as a program polling 3DAh reads it, followed as the beam moves on: the
// scanline the beam is on and when it began, the status and when it next changes. Moving on
// goes from the scanline known last, a status span at a time, without dividing the whole time.

#include <cstdint>

#include "platform/machine/clock.h"
#include "platform/machine/video_timing.h"

namespace platform::machine::pc {

struct InputStatusBeam {
  Dots line_start = 0;  // the start of the beam's scanline
  Dots scanline = 0;    // 0-448
  Dots until = 0;       // the first time after which the status reads otherwise
  // The status, a byte kept wider: a byte store through the machine would make the compiler
  // load every field again.
  std::uint32_t status = 0;

  // The status at `time` (not before the time asked last).
  [[gnu::always_inline]] std::uint8_t At(Dots time) {
    if (time >= until) MoveTo(time);
    return static_cast<std::uint8_t>(status);
  }

  // The beam's scanline, and the status span, at `time`.
  [[gnu::always_inline]] void MoveTo(Dots time) {
    Dots into_line = time - line_start;
    if (into_line >= kDotsPerScanline) {
      // Mostly the next scanline: a poll loop moves on a status span at a time.
      const Dots lines = into_line < 2 * kDotsPerScanline ? 1 : into_line / kDotsPerScanline;
      line_start += lines * kDotsPerScanline;
      into_line -= lines * kDotsPerScanline;
      scanline += lines;
      if (scanline >= kScanlinesPerFrame) scanline %= kScanlinesPerFrame;
    }
    const InputStatusSpan span = InputStatusSpanIn(static_cast<int>(scanline), static_cast<int>(into_line), line_start);
    status = span.value;
    until = span.until;
  }
};

}  // namespace platform::machine::pc
