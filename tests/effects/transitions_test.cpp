// The passages through black: how long every fade takes, and which colours each comes back to.

#include <gtest/gtest.h>

#include <array>

#include "effects/palette.h"
#include "effects/transitions.h"
#include "pages/page_store.h"
#include "pages/show_page.h"
#include "platform/dos/console.h"
#include "platform/dos/hardware.h"
#include "platform/dos/start.h"
#include "tests/harness/frames.h"
#include "tests/harness/scenario.h"

namespace {

using harness::RecordedFrame;
using harness::Scenario;

// White (text colour 15) moves by 63 levels in every fade; its level at step k of 127 is
// start + trunc(k * (target - start) / 127), first changed at step 3. Each step shows in the
// frame after it, so from the first change on, frame after frame must follow steps 3 to 127.
void ExpectWhiteFollows127Steps(const std::vector<RecordedFrame>& frames, std::size_t first_change, int start,
                                int target) {
  for (int k = 3; k <= 127; ++k) {
    const std::size_t at = first_change + static_cast<std::size_t>(k - 3);
    ASSERT_LT(at, frames.size());
    const int expected = start + k * (target - start) / 127;  // C++ division truncates toward zero
    ASSERT_EQ(harness::ShownColours(frames[at])[15].red, expected) << "step " << k;
  }
  // And then it stays there.
  ASSERT_LT(first_change + 125, frames.size());
  EXPECT_EQ(harness::ShownColours(frames[first_change + 125])[15].red, target);
}

struct Fade {
  std::size_t first_change;
  std::size_t target_shown;
};

// The next fade out from `full` to black and the fade in back to `full`, from frame `from` on.
bool NextFadeOutAndIn(const std::vector<RecordedFrame>& frames, const std::array<harness::DacEntry, 16>& full,
                      std::size_t from, Fade& out, Fade& in) {
  out.first_change = harness::FindFrame(
      frames, [&](const RecordedFrame& f) { return harness::ShownColours(f) != full; }, from);
  if (out.first_change == harness::kNoFrame) return false;
  out.target_shown = harness::FindFrame(frames, harness::AllColoursBlack, out.first_change);
  if (out.target_shown == harness::kNoFrame) return false;
  in.first_change = harness::FindFrame(
      frames, [](const RecordedFrame& f) { return !harness::AllColoursBlack(f); }, out.target_shown);
  if (in.first_change == harness::kNoFrame) return false;
  in.target_shown = harness::FindFrame(
      frames, [&](const RecordedFrame& f) { return harness::ShownColours(f) == full; }, in.first_change);
  return in.target_shown != harness::kNoFrame;
}

TEST(Transitions, EveryFadeFromTheTitleToTheFirstActionTakes127Frames) {
  Scenario scenario;  // no COMSPEC: the document's blackout leads back to the menu
  scenario.Type(" ", 1000);
  scenario.Type("1", 30000);  // ends the introduction; its echo shows before Enter
  scenario.Type("\r", 36000);
  scenario.Run(45000);
  const auto& frames = scenario.frames();
  const auto full = harness::ShownColours(frames.front());
  const char* const passages[] = {"the raster bar", "the introduction's entrance", "the menu's entrance",
                                  "the document's blackout"};
  std::size_t from = 0;
  for (const char* passage : passages) {
    SCOPED_TRACE(passage);
    Fade out{}, in{};
    ASSERT_TRUE(NextFadeOutAndIn(frames, full, from, out, in));
    ASSERT_EQ(full[15].red, 63);
    ExpectWhiteFollows127Steps(frames, out.first_change, 63, 0);
    ExpectWhiteFollows127Steps(frames, in.first_change, 0, 63);
    from = in.target_shown;
  }
  // Where a page marks the moment a fade begins (the fade follows the page at once), the fade
  // ends 127 frames after the first frame that shows the page.
  const auto showing = [&](pages::PageId page, std::size_t after) {
    return harness::FindFrame(
        frames, [page](const RecordedFrame& f) { return harness::ShowsPage(f, page); }, after);
  };
  const auto fade_end = [&](std::size_t start) {
    const auto black = harness::FindFrame(frames, harness::AllColoursBlack, start);
    const auto full_again = harness::FindFrame(
        frames, [&](const RecordedFrame& f) { return harness::ShownColours(f) == full; }, start);
    return harness::AllColoursBlack(frames[start]) ? full_again : black;
  };
  const std::size_t title = showing(pages::TitlePage, 0);
  const std::size_t intro = showing(pages::IntroPage, title);
  const std::size_t menu = showing(pages::MenuPage, intro);
  // The entry's echo over the menu page, then the blackout puts the page back.
  const std::size_t entry_echoed = harness::FindFrame(
      frames, [](const RecordedFrame& f) { return !harness::ShowsPage(f, pages::MenuPage); }, menu);
  const std::size_t blackout_menu = showing(pages::MenuPage, entry_echoed);
  const std::size_t blank_on_black = harness::FindFrame(
      frames, [](const RecordedFrame& f) { return harness::IsBlankScreen(f, 0x03); }, blackout_menu);
  const struct {
    const char* fade;
    std::size_t start;
  } starts[] = {{"the title's fade out", title},
                {"the introduction's fade in", intro},
                {"the menu's fade in", menu},
                {"the blackout's fade out", blackout_menu},
                {"the blackout's fade in", blank_on_black}};
  for (const auto& start : starts) {
    SCOPED_TRACE(start.fade);
    ASSERT_NE(start.start, harness::kNoFrame);
    const std::size_t end = fade_end(start.start);
    ASSERT_NE(end, harness::kNoFrame);
    EXPECT_EQ(frames[end].number - frames[start.start].number, 127u);
  }
}

// The display shows colours other than those SavedPalette holds: a transition that captures
// first fades back to what was shown, one that does not would fade to SavedPalette.
class TransitionCapture : public testing::Test {
 protected:
  void SetUp() override {
    scenario.Attach();
    platform::dos::StartProgram();
    platform::dos::WriteDacRegister(1, 10, 20, 30);     // colour 1
    platform::dos::WriteDacRegister(0x3F, 40, 50, 60);  // colour 15
    effects::SavedPalette.fill(33);
    effects::CapturePalette(shown);
  }

  Scenario scenario{Scenario::Recording::kNothing};
  effects::Palette16 shown{};
};

TEST_F(TransitionCapture, MenuEntranceComesBackToTheColoursShownBeforeIt) {
  pages::ShowPage(pages::IntroPage);
  effects::MenuEntrance();
  effects::Palette16 after{};
  effects::CapturePalette(after);
  EXPECT_EQ(after, shown);
  EXPECT_EQ(effects::SavedPalette, shown);
}

TEST_F(TransitionCapture, ActionBlackoutComesBackToTheColoursShownBeforeIt) {
  platform::dos::ClearConsole();
  effects::ActionBlackout();
  effects::Palette16 after{};
  effects::CapturePalette(after);
  EXPECT_EQ(after, shown);
  EXPECT_EQ(effects::SavedPalette, shown);
}

}  // namespace
