// The opening from start to menu: which keystrokes end which wait, which are dropped, which reach
// the menu entry; and how the program ends.

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "pages/page_store.h"
#include "platform/machine/keystrokes.h"
#include "tests/app/opening.h"
#include "tests/harness/frames.h"
#include "tests/harness/scenario.h"

namespace {

using harness::RecordedFrame;

struct TimedKeys {
  std::uint64_t at_ms;
  std::string text;
};

struct Flow {
  const char* name;
  std::vector<TimedKeys> keys;
  std::size_t bar_frames;        // 0: the bar is still running when the run is stopped
  bool waits_in_the_hold;        // the run is stopped while the introduction hold waits
  std::string first_entry_echo;  // at column 75, row 18, when the menu reads
  friend void PrintTo(const Flow& flow, std::ostream* out) { *out << flow.name; }
};

class KeystrokeFlow : public testing::TestWithParam<Flow> {};

TEST_P(KeystrokeFlow, DecidesWhereTheOpeningStops) {
  const Flow& flow = GetParam();
  harness::Scenario scenario;
  for (const TimedKeys& keys : flow.keys) scenario.Type(keys.text, keys.at_ms);
  const harness::Outcome outcome = scenario.Run(40000);
  ASSERT_TRUE(outcome.time_limit_reached);
  const auto& frames = scenario.frames();

  std::size_t bar_frames = 0;
  for (const RecordedFrame& frame : frames) bar_frames += harness::IsBarFrame(frame);
  if (flow.bar_frames == 0) {
    EXPECT_TRUE(harness::IsBarFrame(frames.back()));
    EXPECT_TRUE(harness::ShowsPage(frames.back(), pages::TitlePage));
  } else {
    EXPECT_EQ(bar_frames, flow.bar_frames);
  }
  if (flow.waits_in_the_hold) {
    EXPECT_TRUE(harness::ShowsPage(frames.back(), pages::IntroPage));
    EXPECT_FALSE(harness::AllColoursBlack(frames.back()));
  }
  if (!flow.first_entry_echo.empty()) {
    EXPECT_EQ(harness::TextAt(frames.back(), 75, 18, static_cast<int>(flow.first_entry_echo.size())),
              flow.first_entry_echo);
    EXPECT_EQ(frames.back().attribute(75, 18), 0x0F);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Opening, KeystrokeFlow,
    testing::Values(
        Flow{"NoKeyKeepsTheBarRunning", {}, 0, false, ""},
        Flow{"TypedAheadKeyEndsTheBarAfterOneFrame", {{0, " "}}, 1, true, ""},
        Flow{"KeysDuringTheLoginEndTheBarAfterOneFrameAndAreDropped", {{1000, "1"}, {9000, "2"}}, 1, true, ""},
        Flow{"KeysInThePauseAndTheIntroFadeOutAreDropped", {{1000, " "}, {19000, "1"}, {20500, "2"}}, 1, true, ""},
        Flow{"KeysFromTheIntroFadeInOnReachTheEntryInOrder",
             {{1000, " "}, {22000, "2"}, {24000, "5"}, {26000, "7"}},
             1,
             false,
             "257"}),
    [](const testing::TestParamInfo<Flow>& param_info) { return std::string(param_info.param.name); });

TEST(Opening, AKeyTypedDuringTheIntroFadeInEndsTheHoldAtItsFirstPoll) {
  harness::Scenario scenario;
  scenario.Press(platform::machine::kKeySpace, app_test::kBarKeyMs);
  scenario.Type("1", 22000);
  scenario.Run(30000);
  const auto& frames = scenario.frames();
  const auto intro =
      harness::FindFrame(frames, [](const RecordedFrame& f) { return harness::ShowsPage(f, pages::IntroPage); });
  ASSERT_NE(intro, harness::kNoFrame);
  // The fade in ends with the frame that first shows the full colours; the menu entrance's
  // fade out follows at once, so MenuPage goes in 127 frames later, on the black screen.
  const auto full = harness::FindFrame(
      frames, [&](const RecordedFrame& f) { return harness::ShownColours(f) == harness::ShownColours(frames.front()); },
      intro);
  const auto menu = harness::FindFrame(
      frames, [](const RecordedFrame& f) { return harness::ShowsPage(f, pages::MenuPage); }, intro);
  ASSERT_NE(full, harness::kNoFrame);
  ASSERT_NE(menu, harness::kNoFrame);
  EXPECT_EQ(frames[menu].number - frames[full].number, 127u);
  EXPECT_TRUE(harness::AllColoursBlack(frames[menu]));
}

TEST(Opening, TheLoginIsTypedIn07hWhateverAttributeTheScreenHadAtTheStart) {
  harness::Scenario scenario;
  // Yellow on blue, blinking, under the cursor when the program starts.
  const std::uint8_t cell[2] = {'x', 0x9E};
  scenario.machine().WriteTextMemory(0, cell, 2);
  scenario.Run(3000);
  const RecordedFrame& frame = scenario.frames().back();
  ASSERT_EQ(frame.character(43, 4), 'N');
  EXPECT_EQ(frame.attribute(43, 4), 0x07);
}

TEST(Opening, TheTitleStaysInFullColourForOneSecondBeforeTheIntroduction) {
  harness::Scenario scenario;
  scenario.Press(platform::machine::kKeySpace, app_test::kBarKeyMs);
  scenario.Run(25000);
  const auto& frames = scenario.frames();
  const auto bar = harness::FindFrame(frames, harness::IsBarFrame);
  ASSERT_NE(bar, harness::kNoFrame);
  const auto full = harness::FindFrame(
      frames, [&](const RecordedFrame& f) { return harness::ShownColours(f) == harness::ShownColours(frames.front()); },
      bar);
  ASSERT_NE(full, harness::kNoFrame);
  const auto dimmed = harness::FindFrame(
      frames, [&](const RecordedFrame& f) { return harness::ShownColours(f) != harness::ShownColours(frames.front()); },
      full);
  ASSERT_NE(dimmed, harness::kNoFrame);
  // The fade out's first visible change is its third step (63 becomes 62).
  EXPECT_NEAR(harness::StartMs(frames[dimmed]) - harness::StartMs(frames[full]), 1000 + 2 * app_test::kFrameMs,
              app_test::kTimingToleranceMs);
}

struct Ending {
  const char* name;
  std::vector<TimedKeys> keys;
  std::vector<std::uint64_t> breaks_ms;
  int exit_code;
  friend void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }
};

class ProgramEnd : public testing::TestWithParam<Ending> {};

TEST_P(ProgramEnd, ExitsWithItsCode) {
  const Ending& ending = GetParam();
  harness::Scenario scenario;  // the host's environment has no COMSPEC: documents open nothing
  for (const TimedKeys& keys : ending.keys) scenario.Type(keys.text, keys.at_ms);
  for (const std::uint64_t ms : ending.breaks_ms) scenario.PressBreak(ms);
  const harness::Outcome outcome = scenario.Run(300000);
  ASSERT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.exit_code, ending.exit_code);
  if (ending.exit_code == 255) {
    // The break shows as ^C where the console stood, and ends the program there and then.
    const auto& memory = scenario.machine().card().text_memory();
    bool break_shown = false;
    for (std::size_t cell = 0; cell + 1 < 2000; ++cell)
      break_shown |= memory[2 * cell] == '^' && memory[2 * cell + 2] == 'C';
    EXPECT_TRUE(break_shown);
    EXPECT_LT(platform::machine::ToMilliseconds(outcome.end_time), ending.breaks_ms.front() + 300);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryPath, ProgramEnd,
                         testing::Values(Ending{"LeavingWith6", {{1000, " "}, {30000, "6\r"}, {60000, " "}}, {}, 0},
                                         Ending{"LeavingWith0", {{1000, " "}, {30000, "0\r"}}, {}, 0},
                                         Ending{"LeavingWith7", {{1000, " "}, {30000, "7\r"}}, {}, 0},
                                         Ending{"LeavingWithAWord", {{1000, " "}, {30000, "six\r"}}, {}, 0},
                                         Ending{"AfterADocumentAndATour", {{1000, " "}, {30000, "1\r5\r0\r"}}, {}, 0},
                                         Ending{"BreakDuringTheLogin", {}, {5000}, 255},
                                         Ending{"BreakDuringTheEntry", {{1000, " "}, {30000, "1"}}, {40000}, 255}),
                         [](const testing::TestParamInfo<Ending>& param_info) {
                           return std::string(param_info.param.name);
                         });

TEST(ProgramEnd, ABreakBetweenTheLoginAndTheMenuEndsTheProgramAtTheEntrysFirstKey) {
  harness::Scenario scenario;
  scenario.Press(platform::machine::kKeySpace, app_test::kBarKeyMs);
  scenario.PressBreak(17000);  // in the title's fade in, after the bar: its keystroke is dropped by the introduction
  scenario.Type("1", app_test::kHoldKeysMs);
  const harness::Outcome outcome = scenario.Run(60000);
  ASSERT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.exit_code, 255);
  // The scenes in between ran on: the menu entrance ended before the break was acted on.
  EXPECT_NE(harness::FindFrame(scenario.frames(),
                               [](const RecordedFrame& f) { return harness::ShowsPage(f, pages::MenuPage); }),
            harness::kNoFrame);
  EXPECT_GT(platform::machine::ToMilliseconds(outcome.end_time), app_test::kHoldKeysMs + 3000);
}

}  // namespace
