// The menu: what an entry selects, where it is echoed, the document actions' child programs,
// the tour's timeline and what the screen shows when the menu is left.

#include <gtest/gtest.h>

#include <ostream>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "pages/page_store.h"
#include "platform/machine/keystrokes.h"
#include "tests/app/opening.h"
#include "tests/harness/frames.h"
#include "tests/harness/scenario.h"

namespace {

using harness::HostEvent;
using harness::RecordedFrame;
using harness::Scenario;

constexpr const char* kComspec = "/opt/sux/bin/command";

std::size_t FirstShowing(const Scenario& scenario, pages::PageId page, std::size_t from = 0) {
  return harness::FindFrame(
      scenario.frames(), [page](const RecordedFrame& f) { return harness::ShowsPage(f, page); }, from);
}

// The first frame after the menu's first entry: the entry has been read and the screen cleared.
std::size_t AfterFirstEntry(const Scenario& scenario) {
  const std::size_t menu = FirstShowing(scenario, pages::MenuPage);
  return harness::FindFrame(
      scenario.frames(), [](const RecordedFrame& f) { return !harness::ShowsPage(f, pages::MenuPage); }, menu);
}

enum class Action { kDocument1, kTour, kLeave, kLeaveAtOnce };

struct Entry {
  const char* name;
  std::string typed;
  Action action;
  friend void PrintTo(const Entry& entry, std::ostream* out) { *out << entry.name; }
};

class MenuEntry : public testing::TestWithParam<Entry> {};

TEST_P(MenuEntry, SelectsByTheLow8BitsOfTheNumber) {
  const Entry& entry = GetParam();
  Scenario scenario;
  scenario.host().environment.Set("COMSPEC", kComspec);
  scenario.Press(platform::machine::kKeySpace, app_test::kBarKeyMs);
  scenario.Type(entry.typed, app_test::kHoldKeysMs);
  scenario.Type("0\r", 150000);  // leaves the menu, or ends the epilogue
  const harness::Outcome outcome = scenario.Run(200000);
  ASSERT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.exit_code, 0);

  const bool opened = !scenario.host().runs().empty();
  const bool toured = FirstShowing(scenario, pages::TourPage1) != harness::kNoFrame;
  const bool epilogue = FirstShowing(scenario, pages::EpiloguePage) != harness::kNoFrame;
  // Leaving at once ends the program before another frame is shown.
  const auto after = AfterFirstEntry(scenario);
  const bool blackout = after != harness::kNoFrame &&
                        harness::FindFrame(scenario.frames(), harness::AllColoursBlack, after) != harness::kNoFrame;
  EXPECT_EQ(opened, entry.action == Action::kDocument1);
  EXPECT_EQ(toured, entry.action == Action::kTour);
  EXPECT_EQ(epilogue, entry.action == Action::kLeave);
  EXPECT_EQ(blackout, entry.action != Action::kLeaveAtOnce);
  if (opened) {
    EXPECT_EQ(scenario.host().runs()[0].arguments.back(), "sux1.dat");
  }
  if (entry.action == Action::kLeaveAtOnce) {
    const auto& memory = scenario.machine().card().text_memory();
    EXPECT_TRUE(std::all_of(memory.begin(), memory.begin() + 4000,
                            [](std::uint8_t byte) { return byte == ' ' || byte == 0x03; }));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Entries, MenuEntry,
    testing::Values(Entry{"Document1", "1\r", Action::kDocument1}, Entry{"Number257", "257\r", Action::kDocument1},
                    Entry{"Number256", "256\r", Action::kLeaveAtOnce}, Entry{"Number262", "262\r", Action::kLeave},
                    Entry{"Minus250", "-250\r", Action::kLeave}, Entry{"Hex6", "$6\r", Action::kLeave},
                    Entry{"FiveBlankLetter", "5 x\r", Action::kTour}, Entry{"FiveTabLetter", "5\tx\r", Action::kTour},
                    // The line's rest is dropped, a second number with it.
                    Entry{"OneThenFive", "1 5\r", Action::kDocument1},
                    Entry{"FiveLetterJoined", "5x\r", Action::kLeaveAtOnce}, Entry{"Zero", "0\r", Action::kLeaveAtOnce},
                    Entry{"Seven", "7\r", Action::kLeaveAtOnce},
                    Entry{"BeyondThe32BitRange", "4294967302\r", Action::kLeaveAtOnce},
                    Entry{"AfterAnEmptyLine", "\r6\r", Action::kLeave}),
    [](const testing::TestParamInfo<Entry>& param_info) { return std::string(param_info.param.name); });

TEST(MenuEntryEcho, StartsAtColumn75OfRow18AndContinuesOnRow19) {
  struct Case {
    const char* what;
    std::string typed;
    int column, row;           // where the cursor stands while the entry waits
    std::string row18, row19;  // echoed from column 75 of row 18 and column 1 of row 19
  };
  const Case cases[] = {
      {"a digit", "6", 76, 18, "6", ""},
      {"an empty line", "\r", 1, 19, " ", ""},
      {"a line of blanks", "  \r", 1, 19, "  ", ""},
      {"an empty line, then a digit", "\r2", 2, 19, " ", "2"},
      {"seven characters", "1234567", 2, 19, "123456", "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario scenario;
    scenario.Press(platform::machine::kKeySpace, app_test::kBarKeyMs);
    scenario.Type(c.typed, app_test::kHoldKeysMs);
    scenario.Run(40000);
    const RecordedFrame& last = scenario.frames().back();
    EXPECT_EQ(harness::CursorColumn(last), c.column);
    EXPECT_EQ(harness::CursorRow(last), c.row);
    EXPECT_EQ(harness::TextAt(last, 75, 18, static_cast<int>(c.row18.size())), c.row18);
    EXPECT_EQ(harness::TextAt(last, 1, 19, static_cast<int>(c.row19.size())), c.row19);
    if (c.row18 != " ") {
      EXPECT_EQ(last.attribute(75, 18), 0x0F);
    }
  }
}

TEST(OpenDocument, RunsTheInterpreterOnEachDocumentBetweenTheTwoExchanges) {
  for (int document = 1; document <= 4; ++document) {
    SCOPED_TRACE(testing::Message() << "document " << document);
    Scenario scenario;
    scenario.host().environment.Set("COMSPEC", kComspec);
    scenario.Press(platform::machine::kKeySpace, app_test::kBarKeyMs);
    scenario.Type(std::to_string(document) + "\r", app_test::kHoldKeysMs);
    scenario.Type("0\r", 60000);
    const harness::Outcome outcome = scenario.Run(100000);
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.exit_code, 0);

    ASSERT_EQ(scenario.host().runs().size(), 1u);
    const harness::ChildRun& run = scenario.host().runs()[0];
    EXPECT_EQ(run.path, kComspec);
    EXPECT_EQ(run.arguments, (std::vector<std::string>{"/C", "edit", "sux" + std::to_string(document) + ".dat"}));
    EXPECT_EQ(run.comspec, kComspec);
    char directory[PATH_MAX];
    ASSERT_NE(getcwd(directory, sizeof directory), nullptr);
    EXPECT_EQ(run.working_directory, directory);
    EXPECT_TRUE(run.handed_over);
    EXPECT_EQ(scenario.host().events(),
              (std::vector<HostEvent>{HostEvent::kHandOver, HostEvent::kChildRun, HostEvent::kTakeBack}));

    // Before the child: the blackout's fade out and the cleared screen in 03h; the child starts
    // as soon as the fade in has written its last step, and the menu is back in the next frame.
    const auto& frames = scenario.frames();
    const auto black = harness::FindFrame(frames, harness::AllColoursBlack, AfterFirstEntry(scenario));
    ASSERT_NE(black, harness::kNoFrame);
    const auto after_child = harness::FindFrame(
        frames, [&](const RecordedFrame& f) { return f.start_time > run.time; }, black);
    ASSERT_NE(after_child, harness::kNoFrame);
    EXPECT_TRUE(harness::IsBlankScreen(frames[after_child - 1], 0x03));
    EXPECT_EQ(frames[after_child].number - frames[black].number, 127u);
    EXPECT_TRUE(harness::ShowsPage(frames[after_child], pages::MenuPage));
    EXPECT_EQ(harness::ShownColours(frames[after_child]), harness::ShownColours(frames.front()));
  }
}

TEST(OpenDocument, ReadsComspecAfreshForEveryAction) {
  Scenario scenario;
  scenario.host().environment.Set("COMSPEC", kComspec);
  scenario.Press(platform::machine::kKeySpace, app_test::kBarKeyMs);
  scenario.Type("3\r", app_test::kHoldKeysMs);
  scenario.host().on_child = [&](const harness::ChildRun& run) {
    scenario.host().environment.Set("COMSPEC", "/usr/local/bin/other-shell");
    scenario.Type(scenario.host().runs().size() == 1 ? "4\r" : "0\r", platform::machine::ToMilliseconds(run.time));
  };
  const harness::Outcome outcome = scenario.Run(100000);
  ASSERT_TRUE(outcome.ended);
  ASSERT_EQ(scenario.host().runs().size(), 2u);
  EXPECT_EQ(scenario.host().runs()[0].path, kComspec);
  EXPECT_EQ(scenario.host().runs()[1].path, "/usr/local/bin/other-shell");
  EXPECT_EQ(scenario.host().runs()[1].arguments.back(), "sux4.dat");
}

// The menu is shown again in the frame that shows the blackout's last fade step.
void ExpectTheMenuRightAfterTheBlackout(const Scenario& scenario) {
  const auto& frames = scenario.frames();
  const auto black = harness::FindFrame(frames, harness::AllColoursBlack, AfterFirstEntry(scenario));
  ASSERT_NE(black, harness::kNoFrame);
  const auto menu = FirstShowing(scenario, pages::MenuPage, black);
  ASSERT_NE(menu, harness::kNoFrame);
  // The menu is back in the frame that shows the fade in's last step.
  EXPECT_EQ(frames[menu].number - frames[black].number, 127u);
  EXPECT_EQ(harness::ShownColours(frames[menu]), harness::ShownColours(frames.front()));
}

TEST(OpenDocument, WithoutAnInterpreterTheMenuComesBackRightAfterTheBlackout) {
  for (const bool comspec_set : {false, true}) {
    SCOPED_TRACE(comspec_set ? "an interpreter that cannot start" : "no COMSPEC");
    Scenario scenario;  // the host's environment has no COMSPEC unless set here
    if (comspec_set) {
      scenario.host().environment.Set("COMSPEC", kComspec);
      scenario.host().children_start = false;
    }
    scenario.Press(platform::machine::kKeySpace, app_test::kBarKeyMs);
    scenario.Type("1\r", app_test::kHoldKeysMs);
    scenario.Type("0\r", 60000);
    const harness::Outcome outcome = scenario.Run(100000);
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.exit_code, 0);
    if (comspec_set) {
      // The display was handed over for the attempt and taken back after it, as for a child.
      EXPECT_EQ(scenario.host().events(),
                (std::vector<HostEvent>{HostEvent::kHandOver, HostEvent::kChildRun, HostEvent::kTakeBack}));
    } else {
      // An empty path starts nothing: the host is never asked to run a child.
      EXPECT_TRUE(scenario.host().runs().empty());
    }
    ExpectTheMenuRightAfterTheBlackout(scenario);
  }
}

TEST(PlayTour, ShowsNinePagesAndTheLoginIn42SecondsAfterItsBlackout) {
  Scenario scenario;
  scenario.Press(platform::machine::kKeySpace, app_test::kBarKeyMs);
  scenario.Type("5\r", app_test::kHoldKeysMs);
  scenario.Type("0\r", 150000);
  scenario.Run(200000);
  const auto& frames = scenario.frames();
  const auto first = FirstShowing(scenario, pages::TourPage1);
  ASSERT_NE(first, harness::kNoFrame);
  // The blackout's fade in ends right before the first page.
  EXPECT_FALSE(harness::AllColoursBlack(frames[first - 1]));
  EXPECT_TRUE(harness::IsBlankScreen(frames[first - 1], 0x03));
  struct Step {
    double at_ms;
    std::function<bool(const RecordedFrame&)> shown;
  };
  const auto page = [](pages::PageId id) { return [id](const RecordedFrame& f) { return harness::ShowsPage(f, id); }; };
  const Step steps[] = {
      {3000, page(pages::TourPage2)},
      {6000, [](const RecordedFrame& f) { return f.character(43, 4) == 'N' && f.attribute(43, 4) == 0x03; }},
      {21000, page(pages::TourPage3)},
      {24000, page(pages::TourPage4)},
      {27000, page(pages::TourPage5)},
      {30000, page(pages::TourPage6)},
      {33000, page(pages::TourPage7)},
      {36000, page(pages::TourPage8)},
      {39000, page(pages::TourPage9)},
      {42000, page(pages::MenuPage)},
  };
  std::size_t from = first;
  for (const Step& step : steps) {
    const auto at = harness::FindFrame(frames, step.shown, from);
    ASSERT_NE(at, harness::kNoFrame) << step.at_ms;
    EXPECT_NEAR(harness::StartMs(frames[at]) - harness::StartMs(frames[first]), step.at_ms,
                app_test::kTimingToleranceMs);
    from = at;
  }
  // No fades in between: the colours stay as the blackout restored them.
  for (std::size_t i = first; i <= from; ++i)
    ASSERT_EQ(harness::ShownColours(frames[i]), harness::ShownColours(frames.front()));
}

TEST(PlayTour, SixAndEnterTypedDuringTheTourLeaveRightAfterIt) {
  Scenario scenario;
  scenario.Press(platform::machine::kKeySpace, app_test::kBarKeyMs);
  scenario.Type("5\r", app_test::kHoldKeysMs);
  scenario.Type("6\r", 50000);
  scenario.Press(platform::machine::kKeySpace, 150000);
  const harness::Outcome outcome = scenario.Run(200000);
  ASSERT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.exit_code, 0);
  const auto& frames = scenario.frames();
  const auto last_page = FirstShowing(scenario, pages::TourPage9);
  ASSERT_NE(last_page, harness::kNoFrame);
  // The menu shows for a moment, and the blackout's fade out begins at once.
  const auto black = harness::FindFrame(frames, harness::AllColoursBlack, last_page);
  ASSERT_NE(black, harness::kNoFrame);
  EXPECT_NEAR(harness::StartMs(frames[black]) - harness::StartMs(frames[last_page]), 3000 + 127 * app_test::kFrameMs,
              2 * app_test::kTimingToleranceMs);
  EXPECT_NE(FirstShowing(scenario, pages::EpiloguePage, black), harness::kNoFrame);
  const auto& memory = scenario.machine().card().text_memory();
  EXPECT_TRUE(std::equal(pages::PageStore[pages::CreditsPage].begin(), pages::PageStore[pages::CreditsPage].end(),
                         memory.begin()));
}

TEST(LeaveProgram, ShowsTheEpilogueUntilAKeyAndLeavesTheCreditsAndTheKey) {
  struct Case {
    const char* what;
    std::string entry;     // typed at the hold
    std::uint64_t key_ms;  // 0: the key comes with the entry
    bool epilogue_seen_for_long;
  };
  const Case cases[] = {
      {"a key typed later ends the epilogue", "6\r", 60000, true},
      {"a key already waiting ends it after one copy", "6\rx", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario scenario;
    scenario.Press(platform::machine::kKeySpace, app_test::kBarKeyMs);
    scenario.Type(c.entry, app_test::kHoldKeysMs);
    if (c.key_ms != 0) scenario.Type("x", c.key_ms);
    const harness::Outcome outcome = scenario.Run(100000);
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.exit_code, 0);
    std::size_t epilogue_frames = 0;
    for (const RecordedFrame& frame : scenario.frames())
      epilogue_frames += harness::ShowsPage(frame, pages::EpiloguePage);
    if (c.epilogue_seen_for_long) {
      EXPECT_GT(epilogue_frames, 100u);
    } else {
      EXPECT_LE(epilogue_frames, 1u);
    }
    const auto& memory = scenario.machine().card().text_memory();
    EXPECT_TRUE(std::equal(pages::PageStore[pages::CreditsPage].begin(), pages::PageStore[pages::CreditsPage].end(),
                           memory.begin()));
    EXPECT_EQ(scenario.machine().keyboard_buffer().Count(), 1);
    EXPECT_EQ(scenario.machine().keyboard_buffer().Peek(), platform::machine::KeystrokeForCharacter('x'));
    int column = 0, row = 0;
    scenario.machine().video_bios().GetCursorPosition(column, row);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, 0);
  }
}

TEST(RunMainMenu, LeavingOutside1To6LeavesABlankScreenIn03hAndTheRestOfTheTyping) {
  Scenario scenario;
  scenario.Press(platform::machine::kKeySpace, app_test::kBarKeyMs);
  scenario.Type("0", app_test::kHoldKeysMs);
  scenario.Type("\r9", 40000);
  const harness::Outcome outcome = scenario.Run(100000);
  ASSERT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.exit_code, 0);
  const auto& memory = scenario.machine().card().text_memory();
  for (std::size_t cell = 0; cell < 2000; ++cell) {
    ASSERT_EQ(memory[2 * cell], ' ') << cell;
    ASSERT_EQ(memory[2 * cell + 1], 0x03) << cell;
  }
  int column = 0, row = 0;
  scenario.machine().video_bios().GetCursorPosition(column, row);
  EXPECT_EQ(column, 0);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(scenario.machine().keyboard_buffer().Count(), 1);
  // No fade: the colours are those of the menu.
  EXPECT_EQ(harness::ShownColours(scenario.frames().back()), harness::ShownColours(scenario.frames().front()));
}

}  // namespace
