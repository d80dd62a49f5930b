// The viewer's pacer: the speeds its keys step through, and a program thread asleep in it woken
// for a seek (not halted: it sleeps again afterwards), held by the viewer across a new pacer, and
// halted for good. A lost wake-up hangs a test rather than failing it.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/host/controls/viewer_pacer.h"

namespace {

using platform::host::controls::DoubledSpeed;
using platform::host::controls::HalvedSpeed;
using platform::host::controls::ViewerPacer;
using platform::machine::FrameOutlook;
using platform::machine::Milliseconds;

TEST(ViewerPacer, SpeedsStepByHalvesAndDoublesFromAQuarterTo64) {
  const struct {
    double speed, halved, doubled;
  } cases[] = {
      {1, 0.5, 2},        {0.25, 0.25, 0.5}, {64, 32, 64},
      {3, 1.5, 6},        {1000, 64, 64},  // --speed beyond the keys' range comes back into it
      {0.01, 0.25, 0.25},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HalvedSpeed(c.speed), c.halved) << c.speed;
    EXPECT_EQ(DoubledSpeed(c.speed), c.doubled) << c.speed;
  }
}

// A wait for a key that none will press: the pacer sleeps until it is woken.
FrameOutlook KeyWaitForever() {
  FrameOutlook outlook;
  outlook.still_until = FrameOutlook::kForever;
  outlook.ends_at_key = true;
  static const std::atomic<std::uint32_t> presses{0};
  outlook.key_presses = &presses;
  return outlook;
}

// Runs one BeforePublish on a thread of its own; `returned` once it has.
struct Publisher {
  Publisher(ViewerPacer& pacer, platform::machine::Dots time, FrameOutlook outlook = KeyWaitForever())
      : thread([&pacer, time, outlook, this] {
          pacer.BeforePublish(time, outlook);
          returned = true;
        }) {}
  ~Publisher() { thread.join(); }
  std::atomic<bool> returned{false};
  std::thread thread;
};

TEST(ViewerPacer, EachWakeEndsASleep) {
  ViewerPacer pacer(1.0, false);
  pacer.BeforePublish(Milliseconds(10), FrameOutlook{});  // anchored
  for (int wake = 0; wake < 3; ++wake) {
    Publisher asleep(pacer, Milliseconds(24 + 14 * wake));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    pacer.Wake();
  }
  EXPECT_FALSE(pacer.held());
}

TEST(ViewerPacer, TheViewersHoldOutlastsANewPacerAndEndsWhenLetGo) {
  ViewerPacer pacer(1.0, false);
  pacer.BeforePublish(Milliseconds(10), FrameOutlook{});
  EXPECT_TRUE(pacer.ToggleHold());
  pacer.SetSpeed(2);  // a new pacer, made at the next frame: held as well
  Publisher held(pacer, Milliseconds(24), FrameOutlook{});
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(held.returned) << "still held";
  EXPECT_TRUE(pacer.held());
  // The display's own pause and its end leave the viewer's hold as it is.
  pacer.SetPaused(true);
  pacer.SetPaused(false);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(held.returned) << "still held";
  EXPECT_FALSE(pacer.ToggleHold());  // let go: the frame comes (the test hangs if it never does)
}

TEST(ViewerPacer, AHaltIsForGoodEvenAfterAWake) {
  ViewerPacer pacer(1.0, false);
  pacer.Interrupt();
  pacer.Wake();
  pacer.SetSpeed(4);
  for (int frame = 0; frame < 3; ++frame) pacer.BeforePublish(Milliseconds(14 * frame), KeyWaitForever());
  SUCCEED() << "no sleep once halted";
}

}  // namespace
