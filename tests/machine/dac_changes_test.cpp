// Walking a frame's DAC changes: each is handed on once, in order, when the beam reaches the
// pixel it shows from, and a scanline splits where a change shows in its middle.

#include "platform/machine/dac_changes.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/machine/video_timing.h"

namespace platform::machine::pc {
namespace {

TEST(DacChangeWalker, HandsOnEachChangeOnceWhenTheBeamReachesIt) {
  const std::vector<DacChange> changes = {
      {0, 0, 1, {1, 1, 1}},    // before the frame's first pixel
      {0, 300, 2, {2, 2, 2}},  // in the middle of scanline 0
      {0, 300, 3, {3, 3, 3}},  // the same pixel
      {2, 0, 4, {4, 4, 4}},    // in the blanking before scanline 2
      {2, 719, 5, {5, 5, 5}},  // the last pixel of scanline 2
  };
  struct Step {
    int scanline, x;
    std::vector<int> shown;  // indices handed on at this step
    int next_x;              // NextChangeOn(scanline, 720) after it
  };
  const Step steps[] = {
      {0, 0, {1}, 300}, {0, 299, {}, 300}, {0, 300, {2, 3}, 720}, {1, 0, {}, 720},     {1, 719, {}, 720},
      {2, 0, {4}, 719}, {2, 718, {}, 719}, {2, 719, {5}, 720},    {399, 719, {}, 720},
  };
  DacChangeWalker walker(changes);
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << "scanline " << step.scanline << ", x " << step.x);
    std::vector<int> shown;
    walker.ShowUpTo(step.scanline, step.x, [&](const DacChange& change) { shown.push_back(change.index); });
    EXPECT_EQ(shown, step.shown);
    EXPECT_EQ(walker.NextChangeOn(step.scanline, kDisplayedDotsPerScanline), step.next_x);
  }
}

TEST(DacChangeWalker, AChangeShowsWholeFromTheScanlineAfterTheOneItWasMadeOnUnlessMadeBeforeItsFirstPixel) {
  for (const DacChange change : {DacChange{7, 0, 1, {}}, DacChange{7, 1, 1, {}}, DacChange{7, 719, 1, {}}}) {
    SCOPED_TRACE(change.x);
    const int first = FirstWholeScanline(change);
    EXPECT_EQ(first, change.x == 0 ? 7 : 8);
    EXPECT_TRUE(ShowsAt(change, first, 0));
    EXPECT_FALSE(ShowsAt(change, first - 1, 0));
  }
}

TEST(DacChangeWalker, APublishedFrameIsWalkedOnlyAsFarAsItsCount) {
  auto frame = std::make_unique<Frame>();
  frame->dac_changes[0] = {5, 0, 7, {1, 2, 3}};
  frame->dac_changes[1] = {6, 0, 8, {1, 2, 3}};  // left from an earlier frame
  frame->dac_change_count = 1;
  int handed_on = 0;
  DacChangeWalker(*frame).ShowUpTo(kDisplayedScanlines, 0, [&](const DacChange&) { ++handed_on; });
  EXPECT_EQ(handed_on, 1);
}

}  // namespace
}  // namespace platform::machine::pc
