// The page's pacer on a page clock of the test's own: how it yields (through a still stretch a
// second at a time, while standing a few times a second), what stands it still, its speed and
// its seeking. When frames are published is the pacing policy's, played through both pacers in
// tests/host/pacing_test.cpp.

#include "platform/host/display/web/web_pacer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <vector>

namespace platform::host::display::web {
namespace {

using machine::Dots;
using machine::Milliseconds;

// A page clock that moves only when the program yields (or the test moves it).
class FakeClock final : public PageClock {
 public:
  double NowMilliseconds() override { return now_ms; }
  void Yield(double milliseconds) override {
    yields.push_back(milliseconds);
    now_ms += milliseconds;
    if (on_yield) on_yield();
  }
  double now_ms = 1000;
  std::vector<double> yields;
  std::function<void()> on_yield;
};

TEST(WebPacerTest, HiddenTabStandsStillAndGoesOnFromNowWhenShown) {
  FakeClock clock;
  WebPacer pacer(clock, 1.0);
  pacer.BeforePublish(Milliseconds(0), {});
  pacer.SetHidden(true);
  int standing = 0;
  clock.on_yield = [&] {
    if (++standing == 100) pacer.SetHidden(false);  // five seconds hidden
  };
  pacer.BeforePublish(Milliseconds(14), {});
  EXPECT_EQ(standing, 100);
  clock.on_yield = nullptr;
  clock.yields.clear();
  // Re-anchored on return: the next frame waits its own 14 ms, nothing is made up.
  pacer.BeforePublish(Milliseconds(28), {});
  EXPECT_EQ(clock.yields, (std::vector<double>{14}));
}

TEST(WebPacerTest, HeldPictureWaitsUntilResumed) {
  FakeClock clock;
  WebPacer pacer(clock, 1.0);
  pacer.BeforePublish(Milliseconds(0), {});
  pacer.SetHeld(true);
  clock.on_yield = [&] {
    if (clock.yields.size() == 3) pacer.SetHeld(false);
  };
  pacer.BeforePublish(Milliseconds(14), {});
  EXPECT_FALSE(pacer.held());
  EXPECT_EQ(clock.yields.size(), 3u);
}

TEST(WebPacerTest, FramesThatStayTheSameAreSleptThroughAtOnce) {
  FakeClock clock;
  WebPacer pacer(clock, 1.0);
  pacer.BeforePublish(Milliseconds(0), {});
  machine::FrameOutlook delay;  // a 3 s delay: the screen stays as it is until then
  delay.still_until = Milliseconds(3000);
  pacer.BeforePublish(Milliseconds(14), delay);
  EXPECT_EQ(clock.yields, (std::vector<double>{1000, 1000, 1000}));
  EXPECT_DOUBLE_EQ(clock.now_ms, 4000);
  // The frames of the delay follow at once; the one after it waits its own time again.
  clock.yields.clear();
  for (int ms = 28; ms <= 3000; ms += 14) pacer.BeforePublish(Milliseconds(ms), delay);
  EXPECT_TRUE(clock.yields.empty());
  pacer.BeforePublish(Milliseconds(3014), {});
  EXPECT_EQ(clock.yields, (std::vector<double>{14}));

  // A cursor that blinks ends the stillness at its next flip.
  FakeClock blink_clock;
  WebPacer blink_pacer(blink_clock, 1.0);
  blink_pacer.BeforePublish(Milliseconds(0), {});
  delay.cursor_blink_flip = Milliseconds(228);
  blink_pacer.BeforePublish(Milliseconds(14), delay);
  EXPECT_EQ(blink_clock.yields, (std::vector<double>{228}));
}

TEST(WebPacerTest, HidingThePageDuringAStillWaitStandsStill) {
  FakeClock clock;
  WebPacer pacer(clock, 1.0);
  pacer.BeforePublish(Milliseconds(0), {});
  machine::FrameOutlook delay;
  delay.still_until = Milliseconds(3000);
  clock.on_yield = [&] {
    if (clock.yields.size() == 1) pacer.SetHidden(true);
    if (clock.yields.size() == 50) pacer.SetHidden(false);
  };
  pacer.BeforePublish(Milliseconds(14), delay);
  clock.on_yield = nullptr;
  // One still yield, the standing ones while hidden, then the delay again from the page's now.
  ASSERT_GE(clock.yields.size(), 50u);
  EXPECT_DOUBLE_EQ(clock.yields[1], WebPacer::kStandingYieldMilliseconds);
  clock.yields.clear();
  pacer.BeforePublish(Milliseconds(28), {});
  EXPECT_EQ(clock.yields, (std::vector<double>{14}));
}

TEST(WebPacerTest, ANewSpeedTakesOverFromTheNextFrame) {
  FakeClock clock;
  WebPacer pacer(clock, 1.0);
  pacer.BeforePublish(Milliseconds(0), {});
  pacer.BeforePublish(Milliseconds(100), {});
  EXPECT_DOUBLE_EQ(clock.now_ms, 1100);
  pacer.SetSpeed(4.0);
  pacer.BeforePublish(Milliseconds(114), {});  // anchors here: nothing to wait for
  pacer.BeforePublish(Milliseconds(214), {});
  EXPECT_DOUBLE_EQ(clock.now_ms, 1125);
}

// A seek or a restart is taken at the next frame: a wake lets the frame waited for go at once,
// from a wait for a key nobody presses as from a pause, and the schedule goes on from there.
TEST(WebPacerTest, AWakePublishesTheFrameWaitedForAtOnce) {
  FakeClock clock;
  WebPacer pacer(clock, 1.0);
  pacer.BeforePublish(Milliseconds(0), {});
  std::atomic<std::uint32_t> presses{0};
  machine::FrameOutlook key_wait;
  key_wait.still_until = machine::FrameOutlook::kForever;
  key_wait.ends_at_key = true;
  key_wait.key_presses = &presses;
  clock.on_yield = [&] {
    if (clock.yields.size() == 5) pacer.Wake();
  };
  pacer.BeforePublish(Milliseconds(14), key_wait);
  EXPECT_EQ(clock.yields.size(), 5u);

  pacer.SetPaused(true);
  clock.yields.clear();
  clock.on_yield = [&] {
    if (clock.yields.size() == 3) pacer.Wake();
  };
  pacer.BeforePublish(Milliseconds(28), {});
  EXPECT_EQ(clock.yields, (std::vector<double>(3, WebPacer::kStandingYieldMilliseconds)));

  pacer.SetPaused(false);
  clock.on_yield = nullptr;
  clock.yields.clear();
  pacer.BeforePublish(Milliseconds(42), {});
  EXPECT_EQ(clock.yields, (std::vector<double>{14}));
}

}  // namespace
}  // namespace platform::host::display::web
