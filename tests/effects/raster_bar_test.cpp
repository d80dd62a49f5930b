// The title reveal: fade out, the red band on DAC register 0 scanline by scanline until a key,
// fade back in.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "effects/palette.h"
#include "effects/raster_bar.h"
#include "platform/machine/dac_table.h"
#include "platform/machine/keystrokes.h"
#include "platform/machine/video_timing.h"
#include "tests/harness/frames.h"
#include "tests/harness/scenario.h"

namespace {

using harness::RecordedFrame;
using harness::Scenario;
using platform::machine::DacEntry;
using platform::machine::Dots;
using platform::machine::kDotsPerFrame;

TEST(BarTable, HoldsTheSineSweepWithEntry32At269) {
  for (int i = 0; i < 128; ++i) {
    const auto rule = static_cast<int>((std::sin(i * std::numbers::pi / 64) + 1) * 135);
    EXPECT_EQ(effects::BarTable[static_cast<std::size_t>(i)], i == 32 ? 269 : rule) << "entry " << i;
  }
  EXPECT_EQ(effects::BarTable[0], 135);
  EXPECT_EQ(effects::BarTable[64], 135);
  EXPECT_EQ(effects::BarTable[96], 0);
  // The band's last scanline, entry + 128, stays inside the 400 displayed scanlines.
  for (const std::uint16_t entry : effects::BarTable) EXPECT_LE(entry + 128, 397);
}

// The red level of DAC register 0 on each displayed scanline of a frame.
std::vector<int> RedLevels(const RecordedFrame& frame) {
  std::vector<int> levels;
  for (int scanline = 0; scanline < 400; ++scanline) {
    const DacEntry entry = frame.DacAt(0, scanline);
    EXPECT_EQ(entry.green, 0);
    EXPECT_EQ(entry.blue, 0);
    levels.push_back(entry.red);
  }
  return levels;
}

struct Reveal {
  std::vector<std::size_t> bar_frames;  // indices into the recorded frames
  int keys_left = 0;
};

// Runs TitleReveal with the keys given (in virtual dots) and finds the frames of the band.
Reveal RunReveal(Scenario& scenario, const std::vector<Dots>& key_times) {
  for (const Dots time : key_times) scenario.machine().keys().Press(platform::machine::kKeySpace, time);
  scenario.Attach();
  effects::TitleReveal();
  Reveal reveal;
  for (std::size_t i = 0; i < scenario.frames().size(); ++i) {
    if (harness::IsBarFrame(scenario.frames()[i])) reveal.bar_frames.push_back(i);
  }
  reveal.keys_left = scenario.machine().keyboard_buffer().Count();
  return reveal;
}

TEST(RasterBar, FirstFrameUsesEntryZeroOnScanlines136To263) {
  Scenario scenario;
  const Reveal reveal = RunReveal(scenario, {platform::machine::Milliseconds(5000)});
  ASSERT_FALSE(reveal.bar_frames.empty());
  const std::vector<int> red = RedLevels(scenario.frames()[reveal.bar_frames.front()]);
  for (int scanline = 0; scanline <= 135; ++scanline) EXPECT_EQ(red[scanline], 0) << scanline;
  for (int v = 0; v <= 63; ++v) {
    EXPECT_EQ(red[136 + v], v) << "scanline " << 136 + v;
    EXPECT_EQ(red[263 - v], v) << "scanline " << 263 - v;
  }
  EXPECT_EQ(red[199], 63);
  EXPECT_EQ(red[200], 63);
  for (int scanline = 264; scanline < 400; ++scanline) EXPECT_EQ(red[scanline], 0) << scanline;
}

TEST(RasterBar, EveryFrameShowsTheWholeRampAtTheNextTableEntryInA128FrameCycle) {
  Scenario scenario;
  const Reveal reveal = RunReveal(scenario, {platform::machine::Milliseconds(6500)});
  ASSERT_GT(reveal.bar_frames.size(), 260u);
  for (std::size_t n = 0; n < reveal.bar_frames.size(); ++n) {
    SCOPED_TRACE(testing::Message() << "band frame " << n);
    const RecordedFrame& frame = scenario.frames()[reveal.bar_frames[n]];
    // One band per displayed frame, frame after frame.
    if (n > 0) {
      ASSERT_EQ(frame.number, scenario.frames()[reveal.bar_frames[n - 1]].number + 1);
    }
    const std::vector<int> red = RedLevels(frame);
    std::vector<std::vector<int>> scanlines_of_level(64);
    for (int scanline = 0; scanline < 400; ++scanline) scanlines_of_level[red[scanline]].push_back(scanline);
    for (int level = 1; level <= 62; ++level) ASSERT_EQ(scanlines_of_level[level].size(), 2u) << "level " << level;
    ASSERT_EQ(scanlines_of_level[63].size(), 2u);
    ASSERT_EQ(scanlines_of_level[63][1], scanlines_of_level[63][0] + 1);
    // Level 1 is the band's second scanline: entry + 2.
    ASSERT_EQ(scanlines_of_level[1][0], effects::BarTable[n % 128] + 2);
    // The other 15 colours are black all the while.
    const auto colours = harness::ShownColours(frame);
    for (int i = 1; i < 16; ++i) ASSERT_EQ(colours[i], DacEntry{}) << "colour " << i;
    ASSERT_TRUE(harness::ShowsPage(frame, pages::TitlePage));
  }
}

TEST(RasterBar, AKeyWaitingBeforeTheBandEndsItAfterOnePassAndIsGone) {
  Scenario scenario;
  const Reveal reveal = RunReveal(scenario, {0, 1000, platform::machine::Milliseconds(900)});
  EXPECT_EQ(reveal.bar_frames.size(), 1u);
  EXPECT_EQ(reveal.keys_left, 0);
}

TEST(RasterBar, AKeyDuringTheBandEndsItWithTheFrameInProgress) {
  Scenario first;
  const Reveal long_run = RunReveal(first, {platform::machine::Milliseconds(4000)});
  ASSERT_GT(long_run.bar_frames.size(), 60u);
  // A key at the first scanline of the 40th band frame: that frame's band is the last.
  const Dots key_time = first.frames()[long_run.bar_frames[39]].start_time;
  Scenario scenario;
  const Reveal reveal = RunReveal(scenario, {key_time, key_time + 10});
  ASSERT_EQ(reveal.bar_frames.size(), 40u);
  EXPECT_EQ(reveal.keys_left, 0);
}

TEST(RasterBar, TheFadeInStartsFromAllBlackAndEndsInTheCapturedColoursKeepingLaterKeys) {
  Scenario scenario;
  // The second key comes during the fade in and stays.
  const Reveal reveal =
      RunReveal(scenario, {platform::machine::Milliseconds(2500), platform::machine::Milliseconds(3500)});
  ASSERT_FALSE(reveal.bar_frames.empty());
  const RecordedFrame& after_band = scenario.frames()[reveal.bar_frames.back() + 1];
  EXPECT_EQ(after_band.dac[0], DacEntry{});
  EXPECT_TRUE(after_band.dac_changes.empty());
  EXPECT_TRUE(harness::AllColoursBlack(after_band));
  EXPECT_EQ(reveal.keys_left, 1);

  scenario.machine().Spend(kDotsPerFrame);
  const auto standard = platform::machine::StandardTextModeDac();
  const auto colours = harness::ShownColours(scenario.frames().back());
  constexpr std::uint8_t kMode3Map[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(colours[i], standard[kMode3Map[i]]) << "colour " << i;
  // The fade in begins at the retrace that follows the last band: its 127th step shows 127 frames on.
  EXPECT_EQ(scenario.frames().back().number - scenario.frames()[reveal.bar_frames.back()].number, 127u);
  EXPECT_NE(scenario.frames()[scenario.frames().size() - 2].dac[63], (DacEntry{63, 63, 63}));
}

}  // namespace
