// The PC's Pause key during the raster bar: the program stops where it is, the card shows what
// its registers hold, and the key after it ends the pause without reaching the program.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "tests/harness/frames.h"
#include "tests/harness/scenario.h"

namespace {

using harness::RecordedFrame;

// What a frame shows: everything but its number, time and the blink phases of a cursor that
// is off.
bool ShowsTheSame(const RecordedFrame& a, const RecordedFrame& b) {
  return a.text == b.text && a.attributes == b.attributes && a.pel_mask == b.pel_mask && a.dac == b.dac &&
         a.dac_changes == b.dac_changes && a.cursor_cell == b.cursor_cell && a.cursor_enabled == b.cursor_enabled &&
         a.cursor_start == b.cursor_start && a.cursor_end == b.cursor_end && a.beep_count == b.beep_count;
}

// The frames that begin from `from_ms` up to `to_ms`.
std::vector<const RecordedFrame*> FramesBetween(const harness::Scenario& scenario, double from_ms, double to_ms) {
  std::vector<const RecordedFrame*> frames;
  for (const RecordedFrame& frame : scenario.frames()) {
    if (harness::StartMs(frame) >= from_ms && harness::StartMs(frame) <= to_ms) frames.push_back(&frame);
  }
  return frames;
}

TEST(PauseKey, HoldsTheBarUntilTheNextKeyWhichTheProgramNeverSees) {
  harness::Scenario scenario;
  scenario.PressPause(20'000);
  scenario.Type("x", 25'000);
  scenario.Run(30'000);

  // Held: every frame from 20.1 s to 24.9 s shows the same, the bar standing where it was.
  const auto held = FramesBetween(scenario, 20'100, 24'900);
  ASSERT_GE(held.size(), 330u);
  for (const RecordedFrame* frame : held) {
    ASSERT_TRUE(ShowsTheSame(*frame, *held.front())) << "frame " << frame->number;
  }
  EXPECT_FALSE(harness::IsBarFrame(*held.front())) << "no band is drawn while the program stands";
  // The x ended the pause and was not stored: the bar runs on, moving, to the end.
  const auto after = FramesBetween(scenario, 25'100, 30'000);
  ASSERT_GE(after.size(), 300u);
  std::size_t moved = 0;
  for (std::size_t i = 0; i < after.size(); ++i) {
    ASSERT_TRUE(harness::IsBarFrame(*after[i])) << "frame " << after[i]->number;
    if (i > 0 && !(after[i]->dac_changes == after[i - 1]->dac_changes)) ++moved;
  }
  EXPECT_GE(moved, after.size() * 9 / 10);  // the table holds some places for a frame or two
}

// Without the pause the same x ends the bar: the pause is what kept it from the program.
TEST(PauseKey, WithoutItTheSameKeyEndsTheBar) {
  harness::Scenario scenario;
  scenario.Type("x", 25'000);
  scenario.Run(30'000);
  const auto after = FramesBetween(scenario, 25'100, 30'000);
  ASSERT_FALSE(after.empty());
  EXPECT_FALSE(harness::IsBarFrame(*after.back()));
}

}  // namespace
