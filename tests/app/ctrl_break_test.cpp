// Ctrl-Break wherever the viewer presses it. The keyboard interrupt leaves a 0000h keystroke,
// so a scene that waits for any key ends on it; the pending break then ends the program at the
// next console write or key read, with ^C at the cursor and exit code 255.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "pages/page_store.h"
#include "platform/machine/clock.h"
#include "tests/app/opening.h"
#include "tests/harness/frames.h"
#include "tests/harness/scenario.h"

namespace {

using harness::RecordedFrame;

struct TimedText {
  std::uint64_t at_ms;
  std::string text;
};

struct BreakCase {
  const char* name;
  std::vector<TimedText> keys;
  std::vector<std::uint64_t> breaks_ms;
  int exit_code;
  double end_ms;                           // when the program ends, within about a frame
  std::optional<pages::PageId> last_page;  // the text buffer at the end, when it is a page
  friend void PrintTo(const BreakCase& c, std::ostream* out) { *out << c.name; }
};

class CtrlBreak : public testing::TestWithParam<BreakCase> {};

TEST_P(CtrlBreak, EndsWhereAPcWouldEnd) {
  const BreakCase& c = GetParam();
  harness::Scenario scenario;
  for (const TimedText& keys : c.keys) scenario.Type(keys.text, keys.at_ms);
  for (const std::uint64_t ms : c.breaks_ms) scenario.PressBreak(ms);
  const harness::Outcome outcome = scenario.Run(120000);
  ASSERT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.exit_code, c.exit_code);
  EXPECT_NEAR(static_cast<double>(platform::machine::ToMilliseconds(outcome.end_time)), c.end_ms,
              2 * app_test::kTimingToleranceMs);
  const auto& memory = scenario.machine().card().text_memory();
  if (c.last_page) {
    EXPECT_TRUE(
        std::equal(pages::PageStore[*c.last_page].begin(), pages::PageStore[*c.last_page].end(), memory.begin()));
  }
  if (c.exit_code == 255) {
    // ^C stands where the cursor stood, and the cursor has moved to the next line.
    int column = 0, row = 0;
    scenario.machine().video_bios().GetCursorPosition(column, row);
    EXPECT_EQ(column, 0);
    ASSERT_GT(row, 0);
    bool caret_c_above = false;
    for (int cell = (row - 1) * 80; cell + 1 < row * 80; ++cell)
      caret_c_above |= memory[2 * cell] == '^' && memory[2 * cell + 2] == 'C';
    EXPECT_TRUE(caret_c_above);
    // The console drops waiting keystrokes before it ends the program, the 0000h one too.
    EXPECT_TRUE(scenario.machine().keyboard_buffer().Empty());
  }
}

// The opening's times with no other key: login to 15,060 ms, the title's fade out to about
// 16,870 ms, then the bar. A bar ended at 20,000 ms: fade in, pause and the introduction's two
// fades bring the hold at about 26,440 ms; the menu entrance after the hold's end takes 3,630 ms.
// The tour: blackout 3,630 ms, two pages of 3,000 ms, the login scene, seven pages.
constexpr double kMenuEntranceMs = 254 * app_test::kFrameMs;
INSTANTIATE_TEST_SUITE_P(
    Anywhere, CtrlBreak,
    testing::Values(
        // The bar ends on the first break, the hold on the second, and the menu's first key read
        // ends the program.
        BreakCase{"InTheBarThenInTheHold", {}, {20000, 30000}, 255, 30000 + kMenuEntranceMs, std::nullopt},
        BreakCase{"InTheHold", {{1000, " "}}, {30000}, 255, 30000 + kMenuEntranceMs, std::nullopt},
        // A write ends it: the denial line types a character every 100 ms from 4,055 ms.
        BreakCase{"DuringTheLogin", {}, {5000}, 255, 5055, std::nullopt},
        // The epilogue ends on the break's keystroke; the credits close the show as after any key.
        BreakCase{"InTheEpilogue", {{1000, " "}, {30000, "6\r"}}, {45000}, 0, 45000, pages::CreditsPage},
        // The tour reads no key: its login scene's first character ends the program ...
        BreakCase{"OnTheTourFirstPage",
                  {{1000, " "}, {30000, "5\r"}},
                  {38000},
                  255,
                  33630 + kMenuEntranceMs + 6000,
                  std::nullopt},
        // ... and after that scene the tour runs to its end and the menu's key read ends it.
        BreakCase{"OnTheTourLastPages",
                  {{1000, " "}, {30000, "5\r"}},
                  {70000},
                  255,
                  33630 + kMenuEntranceMs + 42000,
                  std::nullopt}),
    [](const testing::TestParamInfo<BreakCase>& param_info) { return std::string(param_info.param.name); });

TEST(CtrlBreakInTheBar, EndsTheBarAfterItsPassAndTheHoldWaitsForAKey) {
  harness::Scenario scenario;
  scenario.PressBreak(20000);
  const harness::Outcome outcome = scenario.Run(40000);
  ASSERT_TRUE(outcome.time_limit_reached);
  const auto& frames = scenario.frames();
  std::size_t last_bar = harness::kNoFrame;
  for (std::size_t i = 0; i < frames.size(); ++i)
    if (harness::IsBarFrame(frames[i])) last_bar = i;
  ASSERT_NE(last_bar, harness::kNoFrame);
  EXPECT_NEAR(harness::StartMs(frames[last_bar]), 20000, app_test::kTimingToleranceMs);
  EXPECT_TRUE(harness::ShowsPage(frames.back(), pages::IntroPage));
  EXPECT_FALSE(harness::AllColoursBlack(frames.back()));
}

}  // namespace
