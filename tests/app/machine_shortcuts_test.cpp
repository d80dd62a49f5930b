// The machine's shortcuts (the 3DAh waits run from one possible match to the next, a count of
// scanline ends in one step, the wait for a key from one thing due to the next, the four OUTs
// of a DAC entry in one) are its own business: the whole program, run with them and with every
// access made one by one, publishes the same frames at the same times and ends alike.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/machine/keystrokes.h"
#include "tests/harness/scenario.h"

namespace {

using harness::RecordedFrame;

struct TimedKeys {
  std::uint64_t at_ms;
  std::string text;
};

struct Run {
  const char* name;
  std::vector<TimedKeys> keys;
  std::vector<std::uint64_t> breaks_ms;
  std::uint64_t limit_ms;
  std::uint64_t halt_at_frame = 0;       // the host halts the program as this frame is published
  std::size_t least_dac_changes = 1000;  // 128 a frame of the bar
  std::vector<std::uint64_t> pauses_ms = {};
  friend void PrintTo(const Run& run, std::ostream* out) { *out << run.name; }
};

harness::Outcome RunProgram(harness::Scenario& scenario, const Run& run, bool shortcuts) {
  scenario.machine().SetShortcuts(shortcuts);
  for (const TimedKeys& keys : run.keys) scenario.Type(keys.text, keys.at_ms);
  for (const std::uint64_t at_ms : run.breaks_ms) scenario.PressBreak(at_ms);
  for (const std::uint64_t at_ms : run.pauses_ms) scenario.PressPause(at_ms);
  if (run.halt_at_frame != 0) {
    scenario.OnEachFrame([&scenario, &run](const platform::machine::Frame& frame) {
      if (frame.number == run.halt_at_frame) scenario.machine().halt().Request(3);
    });
  }
  return scenario.Run(run.limit_ms);
}

// Everything a frame shows, and when.
void ExpectSameFrame(const RecordedFrame& a, const RecordedFrame& b) {
  EXPECT_EQ(a.number, b.number);
  EXPECT_EQ(a.start_time, b.start_time);
  EXPECT_TRUE(a.text == b.text);
  EXPECT_TRUE(a.attributes == b.attributes);
  EXPECT_EQ(a.pel_mask, b.pel_mask);
  EXPECT_TRUE(a.dac == b.dac);
  EXPECT_TRUE(a.dac_changes == b.dac_changes);
  EXPECT_EQ(a.dac_changes_overflowed, b.dac_changes_overflowed);
  EXPECT_EQ(a.cursor_cell, b.cursor_cell);
  EXPECT_EQ(a.cursor_start, b.cursor_start);
  EXPECT_EQ(a.cursor_end, b.cursor_end);
  EXPECT_EQ(a.cursor_enabled, b.cursor_enabled);
  EXPECT_EQ(a.beep_count, b.beep_count);
  EXPECT_EQ(a.program_ended, b.program_ended);
  EXPECT_EQ(a.unchanged, b.unchanged);
}

class MachineShortcuts : public testing::TestWithParam<Run> {};

TEST_P(MachineShortcuts, ChangeNothingThatTheProgramShows) {
  harness::Scenario with;
  harness::Scenario one_by_one;
  const harness::Outcome fast = RunProgram(with, GetParam(), true);
  const harness::Outcome reference = RunProgram(one_by_one, GetParam(), false);

  EXPECT_EQ(fast.ended, reference.ended);
  EXPECT_EQ(fast.exit_code, reference.exit_code);
  EXPECT_EQ(fast.time_limit_reached, reference.time_limit_reached);
  EXPECT_EQ(fast.end_time, reference.end_time);
  ASSERT_EQ(with.frames().size(), one_by_one.frames().size());
  for (std::size_t i = 0; i < with.frames().size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    const bool failed_before = testing::Test::HasFailure();
    ExpectSameFrame(with.frames()[i], one_by_one.frames()[i]);
    if (testing::Test::HasFailure() && !failed_before) break;  // the first frame that differs
  }
  // What was compared: fade steps (a new DAC table a frame) and the bar's changes in the frames.
  std::size_t changes = 0;
  std::size_t new_tables = 0;
  for (std::size_t i = 0; i < with.frames().size(); ++i) {
    changes += with.frames()[i].dac_changes.size();
    if (i > 0 && !(with.frames()[i].dac == with.frames()[i - 1].dac)) ++new_tables;
  }
  EXPECT_GE(new_tables, 20u);
  EXPECT_GE(changes, GetParam().least_dac_changes);
  EXPECT_EQ(with.machine().keyboard_buffer().Count(), one_by_one.machine().keyboard_buffer().Count());
}

INSTANTIATE_TEST_SUITE_P(
    WholeProgram, MachineShortcuts,
    testing::Values(
        // The bar for about three seconds, the title fade-in, the introduction hold ended by a
        // key that the menu reads with what follows, the blackout, the epilogue hold.
        Run{"TheOpeningAndLeavingThroughTheEpilogue", {{19500, " "}, {30000, "6\r"}, {40000, " "}}, {}, 50000},
        // A break while the bar masks interrupts, keys arriving in the middle of fades.
        Run{"ABreakInTheBarAndKeysDuringFades", {{21300, "2"}, {24100, "37"}}, {20000}, 28000},
        // The watchdog's limit falls in the middle of the bar's polls.
        Run{"ATimeLimitInTheBar", {}, {}, 18003},
        // ... and in the band (frame 1262, 80 into the bar, the band on its scanlines 40-168).
        Run{"ATimeLimitInTheBand", {}, {}, 18009},
        // The title fades out from about 15.0 s to 16.9 s, each step waiting for a retrace with
        // interrupts enabled: keys that enter the buffer, a time limit and a halt inside those
        // waits. Sixteen keys: the buffer holds fifteen, the BIOS beeps for the last, and the
        // beep shows in the frame after it (when the keys enter).
        Run{"KeysInTheFadeOut", {{15731, "xxxxxxxxxxxxxxxx"}}, {}, 21000, 0, 128},
        Run{"ATimeLimitInTheFadeOut", {}, {}, 16001, 0, 0},
        // The host halts the program as frame 1100 (in the fade-out) or 1250 (the bar) is published.
        Run{"AHaltInTheFadeOut", {}, {}, 30000, 1100, 0}, Run{"AHaltInTheBar", {}, {}, 30000, 1250},
        // Pause in the login's typing delays, in the title's fade-out and in the bar, each held
        // to the key after it, which is dropped; the last key ends the bar.
        Run{"PausesInTheLoginTheFadeOutAndTheBar",
            {{6000, "x"}, {17500, "y"}, {21000, " "}, {23000, "z"}},
            {},
            30000,
            0,
            1000,
            {5000, 17000, 20000}}),
    [](const testing::TestParamInfo<Run>& param_info) { return std::string(param_info.param.name); });

}  // namespace
