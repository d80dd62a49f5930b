// The child's cursor in the window blinks in the card's phase, however long the window is open.

#include "platform/host/display/window/child_cursor_blink.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/machine/frame.h"
#include "platform/machine/video_timing.h"

namespace platform::host::display::window {
namespace {

// The card's cursor phase at the same virtual time: frame n shows it for n mod 16 below 8.
bool CardCursorOn(std::uint64_t ms) {
  return machine::Milliseconds(ms) / machine::kDotsPerFrame % machine::kCursorBlinkPeriodFrames <
         machine::kCursorBlinkPeriodFrames / 2;
}

// From the start, across the first flips, after an hour, a day and a year of the window open
// (a rate of 70.087 frames a second is a frame and a half off after an hour).
constexpr std::uint64_t kStarts[] = {0, 1, 113, 114, 115, 3'600'000, 86'400'000, 31'536'000'000};

TEST(ChildCursorBlink, InTheCardsPhase) {
  for (const std::uint64_t start : kStarts) {
    for (std::uint64_t ms = start; ms < start + 1000; ++ms) {
      ASSERT_EQ(ChildCursorOn(ms), CardCursorOn(ms)) << "at " << ms << " ms";
    }
  }
}

TEST(ChildCursorBlink, TheWaitEndsAtTheFlip) {
  for (const std::uint64_t start : kStarts) {
    for (std::uint64_t ms = start; ms < start + 1000; ++ms) {
      const std::uint64_t wait = MillisecondsToChildCursorFlip(ms);
      ASSERT_GE(wait, 1u);
      ASSERT_NE(ChildCursorOn(ms + wait), ChildCursorOn(ms)) << "no flip " << wait << " ms after " << ms;
      ASSERT_EQ(ChildCursorOn(ms + wait - 1), ChildCursorOn(ms)) << "a flip before " << wait << " ms after " << ms;
    }
  }
}

}  // namespace
}  // namespace platform::host::display::window
