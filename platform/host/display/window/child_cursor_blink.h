#pragma once

// The blink of a child's cursor in the window: the card's own, 8 frames on and 8 off, counted on
// the host's millisecond clock from the window's start as the card counts frames from time 0.

#include <cstdint>

#include "platform/machine/clock.h"
#include "platform/machine/frame.h"
#include "platform/machine/video_timing.h"

namespace platform::host::display::window {

inline constexpr std::uint64_t kChildCursorFlipFrames = machine::kCursorBlinkPeriodFrames / 2;

// Whether the cursor shows at `ms` (the card's phase at the same virtual time).
constexpr bool ChildCursorOn(std::uint64_t ms) {
  return machine::Milliseconds(ms) / machine::kDotsPerFrame / kChildCursorFlipFrames % 2 == 0;
}

// Milliseconds from `ms` to the first whole millisecond at which the phase has flipped (at least 1).
constexpr std::uint64_t MillisecondsToChildCursorFlip(std::uint64_t ms) {
  const std::uint64_t flips = machine::Milliseconds(ms) / machine::kDotsPerFrame / kChildCursorFlipFrames;
  const machine::Dots flip_at = (flips + 1) * kChildCursorFlipFrames * machine::kDotsPerFrame;
  const std::uint64_t at = (flip_at + machine::kDotsPerMillisecond - 1) / machine::kDotsPerMillisecond;
  return at > ms ? at - ms : 1;
}

}  // namespace platform::host::display::window
