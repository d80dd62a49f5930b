// Reduced motion over the whole demonstration and over made-up frames: only settled pictures
// are passed on, at the machine's own times, and a still screen's changes pass at once.

#include "platform/host/motion/reduced_motion_filter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "pages/page_store.h"
#include "platform/host/run/demo_script.h"
#include "platform/machine/dac_table.h"
#include "platform/machine/keystrokes.h"
#include "tests/harness/scenario.h"

namespace {

using platform::host::motion::kStillFramesToSettle;
using platform::host::motion::ReducedMotionFilter;
using platform::machine::DacEntry;
using platform::machine::Frame;

class CallSink final : public platform::machine::FrameSink {
 public:
  explicit CallSink(std::function<void(const Frame&)> call) : call_(std::move(call)) {}
  void OnFrame(const Frame& frame) override { call_(frame); }

 private:
  std::function<void(const Frame&)> call_;
};

bool ShowsStandardColours(const Frame& frame) {
  const platform::machine::DacTable standard = platform::machine::StandardTextModeDac();
  for (int colour = 0; colour < 16; ++colour) {
    const std::uint8_t index = platform::machine::DacIndexOfColour(frame.attributes, colour);
    if (frame.dac[index] != standard[index]) return false;
  }
  return true;
}

bool ShowsPage(const Frame& frame, pages::PageId page) {
  return std::equal(frame.text.begin(), frame.text.end(), pages::PageStore[page].begin());
}

TEST(ReducedMotionDemo, OnlySettledPicturesAtTheMachinesTimesAndStillScreensPassAtOnce) {
  harness::Scenario scenario(harness::Scenario::Recording::kNothing);
  for (const auto& key : platform::host::run::DemoKeys()) {
    scenario.Press(platform::machine::KeystrokeForCharacter(static_cast<std::uint8_t>(key.character)), key.at_ms);
  }
  ReducedMotionFilter filter;
  const Frame* raw = nullptr;
  int passed = 0;
  int login_frames_unlike_the_machines = 0;
  std::uint64_t raw_intro_settled = 0, shown_intro = 0;  // frame numbers, 0 for not yet
  std::uint64_t raw_still_since = 0;
  CallSink check([&](const Frame& out) {
    ++passed;
    ASSERT_EQ(out.number, raw->number);
    ASSERT_EQ(out.start_time, raw->start_time);
    ASSERT_EQ(out.beep_count, raw->beep_count);
    ASSERT_EQ(out.program_ended, raw->program_ended);
    // Every fade of the show runs between its normal colours and black, and the bar lights
    // colour 0 alone: a picture in other colours, or with a colour changed in the middle, moves.
    ASSERT_EQ(out.dac_change_count, 0) << "frame " << out.number;
    ASSERT_TRUE(ShowsStandardColours(out)) << "frame " << out.number;
    ASSERT_TRUE(out.attribute_blink_on && out.cursor_blink_on) << "frame " << out.number;
    // The login is typed on still colours: every letter shows in the frame the machine shows it.
    if (raw->start_time < platform::machine::Milliseconds(15'000) && out.text != raw->text) {
      ++login_frames_unlike_the_machines;
    }
    if (shown_intro == 0 && ShowsPage(out, pages::IntroPage)) shown_intro = out.number;
  });
  filter.AddSink(check);
  scenario.OnEachFrame([&](const Frame& frame) {
    raw = &frame;
    if (!ShowsStandardColours(frame)) raw_still_since = frame.number + 1;
    if (raw_intro_settled == 0 && ShowsPage(frame, pages::IntroPage) && raw_still_since == frame.number &&
        frame.number > 0) {
      raw_intro_settled = frame.number;  // the first frame of the introduction in full colour
    }
    filter.OnFrame(frame);
  });
  const harness::Outcome outcome = scenario.Run(120'000);
  ASSERT_TRUE(outcome.ended);
  EXPECT_GT(passed, 6000);
  EXPECT_EQ(login_frames_unlike_the_machines, 0);
  ASSERT_GT(raw_intro_settled, 0u);
  // The introduction is cut in once its colours have held still, not earlier and not later.
  EXPECT_GE(shown_intro, raw_intro_settled);
  EXPECT_LE(shown_intro, raw_intro_settled + kStillFramesToSettle);
}

// A made-up frame: every cell `character` in 07h, DAC 0 at `level`, and `bar` colour changes
// while it is displayed.
std::unique_ptr<Frame> MakeFrame(std::uint64_t number, char character, std::uint8_t level, int bar = 0) {
  auto frame = std::make_unique<Frame>();
  frame->number = number;
  frame->start_time = number * platform::machine::kDotsPerFrame;
  frame->attributes = platform::machine::Mode3AttributeRegisters();
  frame->dac = platform::machine::StandardTextModeDac();
  frame->dac[0] = DacEntry{level, 0, 0};
  for (std::size_t cell = 0; cell < frame->text.size(); cell += 2) {
    frame->text[cell] = static_cast<std::uint8_t>(character);
    frame->text[cell + 1] = 0x07;
  }
  frame->dac_change_count = bar;
  for (int i = 0; i < bar; ++i)
    frame->dac_changes[static_cast<std::size_t>(i)] = {static_cast<std::uint16_t>(i), 0, 0, {}};
  return frame;
}

struct Passed {
  char character;
  std::uint8_t level;
  bool unchanged;
  int colour_changes;  // while the frame was displayed
};

// Feeds the filter `frames` one after the other, numbered from 0, and keeps what it passes on.
class FilterRun {
 public:
  FilterRun() { filter.AddSink(sink_); }
  void Feed(char character, std::uint8_t level, int bar = 0, bool ended = false) {
    auto frame = MakeFrame(number_++, character, level, bar);
    frame->program_ended = ended;
    frame->unchanged =
        has_before_ && frame->text == before_text_ && frame->dac == before_dac_ && bar == 0 && before_bar_ == 0;
    has_before_ = true;
    before_text_ = frame->text;
    before_dac_ = frame->dac;
    before_bar_ = bar;
    filter.OnFrame(*frame);
  }
  void FeedStill(char character, std::uint8_t level, int count) {
    for (int i = 0; i < count; ++i) Feed(character, level);
  }
  ReducedMotionFilter filter;
  std::vector<Passed> passed;

 private:
  CallSink sink_{[this](const Frame& frame) {
    passed.push_back({static_cast<char>(frame.text[0]), frame.dac[0].red, frame.unchanged, frame.dac_change_count});
  }};
  std::uint64_t number_ = 0;
  bool has_before_ = false;
  std::array<std::uint8_t, platform::machine::kTextPageBytes> before_text_{};
  platform::machine::DacTable before_dac_{};
  int before_bar_ = 0;
};

TEST(ReducedMotionFilter, AFadeIsACutOnceTheColoursHoldStill) {
  FilterRun run;
  run.FeedStill('A', 0, 3);
  for (std::uint8_t level = 1; level <= 5; ++level) run.Feed('B', level);  // the page changed while fading
  run.FeedStill('B', 5, kStillFramesToSettle);
  ASSERT_EQ(run.passed.size(), 3u + 5u + kStillFramesToSettle);
  for (std::size_t i = 0; i < 3 + 5 + kStillFramesToSettle - 1; ++i) {
    EXPECT_EQ(run.passed[i].character, 'A') << i;
    EXPECT_EQ(run.passed[i].level, 0) << i;
  }
  EXPECT_EQ(run.passed.back().character, 'B');
  EXPECT_EQ(run.passed.back().level, 5);
  // What the screen shows changes twice: at the start and at the cut.
  std::vector<bool> unchanged;
  for (const Passed& passed : run.passed) unchanged.push_back(passed.unchanged);
  EXPECT_FALSE(unchanged.front());
  EXPECT_FALSE(unchanged.back());
  EXPECT_EQ(std::count(unchanged.begin(), unchanged.end(), false), 2);
}

TEST(ReducedMotionFilter, TheBarNeverSettlesAndTextOnStillColoursPassesAtOnce) {
  FilterRun run;
  run.FeedStill('A', 0, 2);
  for (int i = 0; i < 3 * kStillFramesToSettle; ++i) run.Feed('A', 0, 128);  // the band, DAC 0 at rest
  run.Feed('A', 0);
  for (const Passed& passed : run.passed) EXPECT_EQ(passed.colour_changes, 0);
  run.FeedStill('A', 0, kStillFramesToSettle - 1);
  run.Feed('C', 0);  // typed on a still screen
  EXPECT_EQ(run.passed.back().character, 'C');
  EXPECT_FALSE(run.passed.back().unchanged);
}

TEST(ReducedMotionFilter, SwitchedOnInAFadeHoldsTheScreenFromBeforeAndOffPassesEveryFrame) {
  FilterRun run;
  run.filter.SetEnabled(false);
  run.FeedStill('A', 0, kStillFramesToSettle);
  run.Feed('A', 10);
  run.Feed('A', 20);
  run.filter.SetEnabled(true);
  run.Feed('A', 30);
  EXPECT_EQ(run.passed.back().level, 0) << "the screen from before the fade";
  EXPECT_FALSE(run.passed.back().unchanged) << "the frame before it was passed as the machine showed it";
  run.Feed('A', 40);
  EXPECT_EQ(run.passed.back().level, 0);
  EXPECT_TRUE(run.passed.back().unchanged);
  run.filter.SetEnabled(false);
  run.Feed('A', 40);
  EXPECT_EQ(run.passed.back().level, 40);
  EXPECT_FALSE(run.passed.back().unchanged) << "a frame like the machine's last differs from the one held";
  run.Feed('A', 40);
  EXPECT_TRUE(run.passed.back().unchanged);
}

TEST(ReducedMotionFilter, AfterARestartTheNextFrameShowsAsAFirstFrameDoes) {
  // A seek back: the frames come from another moment of the show, not the screen held last.
  FilterRun run;
  run.FeedStill('A', 0, kStillFramesToSettle);
  run.Feed('B', 10);
  EXPECT_EQ(run.passed.back().character, 'A');
  run.filter.Restart();
  run.Feed('C', 20);
  EXPECT_EQ(run.passed.back().character, 'C');
  EXPECT_EQ(run.passed.back().level, 20);
  EXPECT_FALSE(run.passed.back().unchanged);
  run.Feed('C', 30);  // colours on their way from there are held as ever
  EXPECT_EQ(run.passed.back().level, 20);
}

TEST(ReducedMotionFilter, TheProgramsLastScreenShowsAtOnce) {
  FilterRun run;
  run.FeedStill('A', 0, 2);
  run.Feed('A', 10);
  run.Feed('Z', 12, 0, true);
  EXPECT_EQ(run.passed.back().character, 'Z');
  EXPECT_EQ(run.passed.back().level, 12);
}

}  // namespace
