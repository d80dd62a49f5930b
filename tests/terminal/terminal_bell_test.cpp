// The terminal's bell for the machine's beeps: once per rise of the count, a few a second at most.

#include "platform/host/display/terminal/terminal_bell.h"

#include <gtest/gtest.h>

namespace platform::host::display::terminal {
namespace {

using namespace std::chrono_literals;
using Clock = TerminalBell::Clock;

TEST(TerminalBell, RingsOnceWhenTheCountRisesAndNotMoreThanFourTimesASecond) {
  const Clock::time_point t0{};
  struct Step {
    std::chrono::milliseconds at;
    std::uint32_t beep_count;
    bool rings;
  };
  const Step steps[] = {
      {1000ms, 0, false},                     // no beep yet
      {1010ms, 1, true},                      // a BEL written to the console
      {1020ms, 1, false},                     // the same count in later frames
      {1100ms, 3, false},                     // a held key at a full buffer: too soon, not rung later
      {1200ms, 3, false}, {1260ms, 4, true},  // 250 ms after the last bell
      {1300ms, 9, false}, {2000ms, 9, false}, {2000ms, 10, true},
  };
  TerminalBell bell(true);
  for (const Step& step : steps) {
    EXPECT_EQ(bell.Ring(step.beep_count, t0 + step.at), step.rings) << step.at.count() << " ms";
  }
}

TEST(TerminalBell, MutedNeverRings) {
  TerminalBell bell(false);
  for (std::uint32_t count = 1; count < 10; ++count) EXPECT_FALSE(bell.Ring(count, Clock::time_point{} + count * 1s));
}

}  // namespace
}  // namespace platform::host::display::terminal
