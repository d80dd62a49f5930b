// The built-in demonstration walks the whole show as a first visit would, and ends by itself:
// a few seconds of the raster bar, the introduction, the menu, all nine tour pages in order,
// the menu again, the epilogue and the credits, exit code 0, no document opened.

#include <gtest/gtest.h>

#include "platform/host/run/demo_script.h"
#include "platform/machine/keystrokes.h"
#include "tests/harness/frames.h"
#include "tests/harness/scenario.h"

namespace {

using harness::FindFrame;
using harness::kNoFrame;
using harness::RecordedFrame;

TEST(Demonstration, WalksTheWholeShowAndEndsOnTheCredits) {
  harness::Scenario scenario;
  for (const platform::host::run::DemoKey& key : platform::host::run::DemoKeys()) {
    scenario.Press(platform::machine::KeystrokeForCharacter(static_cast<std::uint8_t>(key.character)), key.at_ms);
  }
  const harness::Outcome outcome = scenario.Run(200'000);
  scenario.machine().PublishFinalScreen();  // the screen the program left, as the launcher shows it
  ASSERT_TRUE(outcome.ended) << "still running at 200 s";
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_TRUE(scenario.host().runs().empty()) << "no document is opened";
  EXPECT_LT(platform::machine::ToMilliseconds(outcome.end_time), platform::host::run::DemoLastKeyMs() + 1000)
      << "the last key ends the program";

  const auto& frames = scenario.frames();
  std::size_t bar_frames = 0;
  for (const RecordedFrame& frame : frames) bar_frames += harness::IsBarFrame(frame);
  EXPECT_GT(bar_frames, 3u * 70) << "a few seconds of the raster bar";
  EXPECT_LT(bar_frames, 6u * 70);

  const pages::PageId path[] = {
      pages::IntroPage, pages::MenuPage,  pages::TourPage1,    pages::TourPage2,   pages::TourPage3,
      pages::TourPage4, pages::TourPage5, pages::TourPage6,    pages::TourPage7,   pages::TourPage8,
      pages::TourPage9, pages::MenuPage,  pages::EpiloguePage, pages::CreditsPage,
  };
  std::size_t at = FindFrame(frames, harness::IsBarFrame);
  ASSERT_NE(at, kNoFrame) << "no raster bar";
  for (const pages::PageId page : path) {
    at = FindFrame(
        frames, [page](const RecordedFrame& frame) { return harness::ShowsPage(frame, page); }, at);
    ASSERT_NE(at, kNoFrame) << "page " << page << " not shown in its turn";
  }
  EXPECT_TRUE(harness::ShowsPage(frames.back(), pages::CreditsPage)) << "the credits stay";
}

}  // namespace
