#pragma once

#include "platform/machine/clock.h"

namespace platform::machine::pc {

// What each access costs in virtual time, in the range an ISA VGA in a 386/486 had.
inline constexpr Dots kPortReadCost = 28;       // 0.99 us per IN
inline constexpr Dots kPortWriteCost = 21;      // 0.74 us per OUT
inline constexpr Dots kTextMemoryByteCost = 7;  // 0.25 us per byte: a page copy ~1 ms
inline constexpr Dots kBiosCallCost = 283;      // 10 us per INT 10h / DOS service
inline constexpr Dots kKeyTestCost = 142;       // 5 us per INT 16h key test or read
inline constexpr Dots kInterruptFlagCost = 1;   // CLI / STI
inline constexpr Dots kBiosTick = 1'555'564;    // 54.925 ms: 65,536 PIT periods of 1.193182 MHz

}  // namespace platform::machine::pc
