#pragma once

#include <cstdint>

namespace platform::machine {

// Virtual time is counted in dots of the VGA's 28.322 MHz dot clock: the finest event of the
// card, and every timing figure of the 80x25 text mode is a whole number of them.
using Dots = std::uint64_t;

inline constexpr Dots kDotClockHz = 28'322'000;
inline constexpr Dots kDotsPerMillisecond = kDotClockHz / 1000;  // exactly 28,322

constexpr Dots Milliseconds(std::uint64_t ms) { return ms * kDotsPerMillisecond; }

// Whole milliseconds elapsed at `time`, rounded down.
constexpr std::uint64_t ToMilliseconds(Dots time) { return time / kDotsPerMillisecond; }

// Host nanoseconds for a span of virtual time, rounded down: 10^9 / 28.322 MHz = 500,000 / 14,161.
constexpr std::uint64_t ToNanoseconds(Dots time) { return time / 14'161 * 500'000 + time % 14'161 * 500'000 / 14'161; }

}  // namespace platform::machine
