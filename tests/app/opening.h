#pragma once

// Key times that bring a run of the whole program to its menu: one key during the login scene
// (it ends the raster bar after one frame and is dropped), then keys during the introduction
// hold, the first of which ends the hold and all of which the menu entry reads.

#include <cstdint>

#include "platform/machine/clock.h"
#include "platform/machine/video_timing.h"

namespace app_test {

inline constexpr std::uint64_t kBarKeyMs = 1000;
inline constexpr std::uint64_t kHoldKeysMs = 30000;     // the hold runs from about 23,300 ms
inline constexpr std::uint64_t kMenuReadingMs = 35000;  // the first entry is read from about 33,600 ms
// One frame of the 70 Hz display, and a little for the accesses around an event.
inline constexpr double kFrameMs = 1000.0 * platform::machine::kDotsPerFrame / platform::machine::kDotClockHz;
inline constexpr double kTimingToleranceMs = kFrameMs + 1.0;

}  // namespace app_test
