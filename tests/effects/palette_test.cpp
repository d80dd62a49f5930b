// Capturing and fading the 16 text colours on the emulated VGA, as the frames show them.

#include <gtest/gtest.h>

#include <vector>

#include "effects/palette.h"
#include "platform/dos/hardware.h"
#include "platform/machine/pc/vga_attribute_controller.h"
#include "platform/machine/pc/vga_dac.h"
#include "platform/machine/video_timing.h"
#include "tests/harness/beam.h"
#include "tests/harness/scenario.h"

namespace {

using harness::BeamAt;
using harness::Scenario;
using platform::machine::DacEntry;
using platform::machine::Dots;
using platform::machine::kDotsPerFrame;
using platform::machine::kDotsPerScanline;
using platform::machine::kInputStatusPort;
using platform::machine::pc::kAttributeAddressDataPort;
using platform::machine::pc::kAttributePaletteAddressSource;

// The mode 3 map: text colour i shows DAC register kMode3Map[i].
constexpr std::uint8_t kMode3Map[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

void SetPaletteRegister(platform::machine::pc::Machine& machine, std::uint8_t colour, std::uint8_t dac_index) {
  machine.In(kInputStatusPort);  // the attribute controller's flip-flop to "address"
  machine.Out(kAttributeAddressDataPort, colour);
  machine.Out(kAttributeAddressDataPort, dac_index);
  machine.Out(kAttributeAddressDataPort, kAttributePaletteAddressSource);  // the palette back to the display
}

// Moves the clock to displayed scanline `scanline` of the next frame but one; returns that frame.
std::uint64_t GoToScanline(platform::machine::pc::Machine& machine, int scanline) {
  const std::uint64_t frame = BeamAt(machine.now()).frame + 2;
  machine.Spend(frame * kDotsPerFrame + static_cast<Dots>(scanline) * kDotsPerScanline - machine.now());
  return frame;
}

effects::Palette16 PaletteOf(DacEntry colour) {
  effects::Palette16 palette;
  for (int i = 0; i < 16; ++i) {
    palette[3 * i] = colour.red;
    palette[3 * i + 1] = colour.green;
    palette[3 * i + 2] = colour.blue;
  }
  return palette;
}

std::vector<int> StepSequence(std::uint8_t first, std::uint8_t last, int count, int stride) {
  std::vector<int> levels;
  for (int k = 1; k <= count; ++k) levels.push_back(first + stride * ((k - 1) / 2));
  levels.back() = last;
  return levels;
}

TEST(FadePalette, WritesTheWorkedExampleLevelsOneStepPerFrame) {
  struct Case {
    std::uint8_t start, target, steps;
    std::vector<int> levels;  // written at steps 1, 2, ...
  };
  const Case cases[] = {
      // 63 -> 0: 63, 63, 62, 62, 61, ... 32 at steps 63 and 64, 14 at 100, 1 at 126, 0 at 127.
      {63, 0, 127, StepSequence(63, 0, 127, -1)},
      {0, 63, 127, StepSequence(0, 63, 127, 1)},
      {10, 3, 4, {9, 7, 5, 3}},
      {3, 10, 4, {4, 6, 8, 10}},
      {42, 42, 3, {42, 42, 42}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.start} << " -> " << int{c.target} << " in " << int{c.steps});
    Scenario scenario;
    scenario.Attach();
    // Text colour 9 (DAC 57) carries the case in all three levels; colour 0 stays as it is.
    for (int i = 0; i < 16; ++i) platform::dos::WriteDacRegister(kMode3Map[i], c.start, c.start, c.start);
    effects::Palette16 target = PaletteOf({c.start, c.start, c.start});
    target[27] = target[28] = target[29] = c.target;
    GoToScanline(scenario.machine(), 0);
    const std::size_t before = scenario.frames().size();
    effects::FadePalette(target, c.steps);
    scenario.machine().Spend(kDotsPerFrame);  // publishes the frame that shows the last step

    const auto& frames = scenario.frames();
    ASSERT_EQ(frames.size() - before, c.steps + 1u);
    EXPECT_EQ(frames[before].dac[57], (DacEntry{c.start, c.start, c.start}));
    for (int k = 1; k <= c.steps; ++k) {
      const auto level = static_cast<std::uint8_t>(c.levels[static_cast<std::size_t>(k - 1)]);
      ASSERT_EQ(frames[before + static_cast<std::size_t>(k)].dac[57], (DacEntry{level, level, level})) << "step " << k;
      ASSERT_EQ(frames[before + static_cast<std::size_t>(k)].dac[0], (DacEntry{c.start, c.start, c.start}));
    }
  }
}

TEST(FadePalette, TakesOneRetracePerStepLettingARetraceInProgressPass) {
  struct Case {
    int start_scanline;
    std::uint64_t last_step_frame;  // frames after the call's frame
  };
  const Case cases[] = {{0, 126}, {300, 126}, {380, 126}, {412, 127}, {413, 127}, {420, 127}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "called on scanline " << c.start_scanline);
    Scenario scenario;
    scenario.Attach();
    const std::uint64_t frame = GoToScanline(scenario.machine(), c.start_scanline);
    effects::FadePalette(effects::BlackPalette, effects::FadeSteps);
    const auto end = BeamAt(scenario.machine().now());
    EXPECT_EQ(end.frame, frame + c.last_step_frame);
    EXPECT_TRUE(end.scanline == 412 || end.scanline == 413) << end.scanline;
    // Step 1 shows in the frame after the first retrace that began after the call; white (DAC 63)
    // keeps 63 for two steps and is 62 at the third.
    scenario.machine().Spend(kDotsPerFrame);
    const std::uint64_t first_step = frame + c.last_step_frame - 125;
    const auto shown = [&](std::uint64_t number) {
      for (const auto& f : scenario.frames()) {
        if (f.number == number) return f.dac[63];
      }
      ADD_FAILURE() << "no frame " << number;
      return DacEntry{};
    };
    EXPECT_EQ(shown(first_step - 1), (DacEntry{63, 63, 63}));
    EXPECT_EQ(shown(first_step + 1), (DacEntry{63, 63, 63}));
    EXPECT_EQ(shown(first_step + 2), (DacEntry{62, 62, 62}));
    EXPECT_EQ(shown(first_step + 125), (DacEntry{1, 1, 1}));
    EXPECT_EQ(shown(first_step + 126), (DacEntry{0, 0, 0}));
  }
}

TEST(FadePalette, WritesOnlyTheRegistersOfTheColourMap) {
  Scenario scenario;
  scenario.Attach();
  const auto standard = platform::machine::StandardTextModeDac();
  effects::Palette16 target;
  for (int level = 0; level < 48; ++level) target[level] = static_cast<std::uint8_t>(level + 10);
  effects::FadePalette(target, 4);
  scenario.machine().Spend(kDotsPerFrame);

  const auto& frame = scenario.frames().back();
  std::vector<bool> mapped(256, false);
  for (int i = 0; i < 16; ++i) {
    mapped[kMode3Map[i]] = true;
    const auto level = static_cast<std::uint8_t>(3 * i + 10);
    EXPECT_EQ(frame.dac[kMode3Map[i]],
              (DacEntry{level, static_cast<std::uint8_t>(level + 1), static_cast<std::uint8_t>(level + 2)}))
        << "colour " << i;
  }
  for (int index = 0; index < 256; ++index) {
    if (!mapped[static_cast<std::size_t>(index)]) {
      EXPECT_EQ(frame.dac[index], standard[index]) << "DAC " << index;
    }
  }
}

TEST(FadePalette, TwoColoursOnOneRegisterLeaveTheHigherColoursLevels) {
  Scenario scenario;
  scenario.Attach();
  SetPaletteRegister(scenario.machine(), 6, 5);  // colours 5 and 6 both on DAC register 5
  effects::Palette16 target = effects::BlackPalette;
  target[15] = 10, target[16] = 20, target[17] = 30;  // colour 5
  target[18] = 40, target[19] = 50, target[20] = 60;  // colour 6
  GoToScanline(scenario.machine(), 0);
  const std::size_t before = scenario.frames().size();
  effects::FadePalette(target, 4);
  scenario.machine().Spend(kDotsPerFrame);

  // From magenta (42, 0, 42), the register shows colour 6's steps towards (40, 50, 60).
  const DacEntry steps[4] = {{42, 12, 46}, {41, 25, 51}, {41, 37, 55}, {40, 50, 60}};
  for (std::size_t k = 1; k <= 4; ++k) {
    EXPECT_EQ(scenario.frames()[before + k].dac[5], steps[k - 1]) << "step " << k;
  }
  effects::Palette16 captured;
  effects::CapturePalette(captured);
  for (int colour : {5, 6}) {
    EXPECT_EQ(captured[3 * colour], 40);
    EXPECT_EQ(captured[3 * colour + 1], 50);
    EXPECT_EQ(captured[3 * colour + 2], 60);
  }
}

TEST(CapturePalette, ReadsEachColourThroughTheAttributeMap) {
  Scenario scenario;
  scenario.Attach();
  SetPaletteRegister(scenario.machine(), 3, 42);
  platform::dos::WriteDacRegister(42, 1, 2, 3);
  platform::dos::WriteDacRegister(3, 60, 61, 62);
  effects::Palette16 captured;
  effects::CapturePalette(captured);
  const auto standard = platform::machine::StandardTextModeDac();
  for (int i = 0; i < 16; ++i) {
    const DacEntry expected = i == 3 ? DacEntry{1, 2, 3} : standard[kMode3Map[i]];
    EXPECT_EQ((DacEntry{captured[3 * i], captured[3 * i + 1], captured[3 * i + 2]}), expected) << "colour " << i;
  }
}

}  // namespace
