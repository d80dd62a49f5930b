// What the machine tells its pacer of the frames to come: still until the end of a delay, or
// until a key in a loop that only tests for one, and never while the program may change the
// screen.

#include <gtest/gtest.h>

#include <vector>

#include "platform/machine/pc/machine.h"
#include "platform/machine/video_timing.h"

namespace platform::machine::pc {
namespace {

struct Seen {
  Dots time;
  FrameOutlook outlook;
};

class RecordingPacer final : public Pacer {
 public:
  void BeforePublish(Dots time, const FrameOutlook& outlook) override { seen.push_back({time, outlook}); }
  void Reanchor(Dots) override {}
  std::vector<Seen> seen;
};

constexpr Dots PublishTime(std::uint64_t frame) { return frame * kDotsPerFrame + kPublishOffsetInFrame; }

void ShowPage(Machine& pc, std::uint8_t character) {
  std::vector<std::uint8_t> page(kTextPageBytes);
  for (std::size_t i = 0; i < page.size(); i += 2) {
    page[i] = character;
    page[i + 1] = 0x07;
  }
  pc.WriteTextMemory(0, page.data(), page.size());
}

void HideCursor(Machine& pc) {
  pc.Out(kCrtcAddressPort, 0x0A);
  pc.Out(kCrtcDataPort, 0x20);
}

TEST(FrameOutlook, ADelayIsStillToItsEnd) {
  RecordingPacer pacer;
  Machine pc(pacer);
  HideCursor(pc);
  ShowPage(pc, 'a');
  const Dots end = pc.now() + Milliseconds(500);
  pc.Spend(Milliseconds(500));
  ASSERT_GE(pacer.seen.size(), 30u);
  EXPECT_LE(pacer.seen[0].outlook.still_until, pacer.seen[0].time) << "the page is new in frame 0";
  for (std::size_t n = 1; n < pacer.seen.size(); ++n) {
    EXPECT_EQ(pacer.seen[n].outlook.still_until, end) << n;
    EXPECT_FALSE(pacer.seen[n].outlook.ends_at_key);
    EXPECT_EQ(pacer.seen[n].outlook.cursor_blink_flip, FrameOutlook::kForever);
  }
}

// Runs `loop` until the virtual clock passes `until` and returns the outlooks of the frames
// published in the last half of that time.
template <typename Loop>
std::vector<Seen> OutlooksOf(Loop loop, Dots until) {
  RecordingPacer pacer;
  Machine pc(pacer);
  HideCursor(pc);
  ShowPage(pc, 'a');
  while (pc.now() < until) loop(pc);
  std::vector<Seen> late;
  for (const Seen& seen : pacer.seen) {
    if (seen.time > until / 2) late.push_back(seen);
  }
  return late;
}

TEST(FrameOutlook, OnlyALoopThatTestsForAKeyAndChangesNothingIsStillUntilAKey) {
  struct Case {
    const char* what;
    void (*loop)(Machine&);
    bool still;
  };
  const Case cases[] = {
      {"key tests", [](Machine& pc) { pc.keyboard_bios().KeyAvailable(); }, true},
      {"the page copied again before each key test",
       [](Machine& pc) { ShowPage(pc, 'a'), pc.keyboard_bios().KeyAvailable(); }, true},
      {"a page that changes between key tests",
       [](Machine& pc) {
         static std::uint8_t c = 0;
         ShowPage(pc, c++), pc.keyboard_bios().KeyAvailable();
       },
       false},
      {"key tests and status reads (frames counted)",
       [](Machine& pc) { (void)pc.In(kInputStatusPort), pc.keyboard_bios().KeyAvailable(); }, false},
      {"key tests and a DAC write that changes nothing visible",
       [](Machine& pc) {
         pc.Out(kDacWriteAddressPort, 200);
         for (int i = 0; i < 3; ++i) pc.Out(kDacDataPort, 0);
         pc.keyboard_bios().KeyAvailable();
       },
       false},
  };
  for (const Case& c : cases) {
    const std::vector<Seen> late = OutlooksOf(c.loop, Milliseconds(300));
    ASSERT_GE(late.size(), 5u) << c.what;
    for (const Seen& seen : late) {
      EXPECT_EQ(seen.outlook.still_until == FrameOutlook::kForever && seen.outlook.ends_at_key, c.still) << c.what;
      if (!c.still) {
        EXPECT_LE(seen.outlook.still_until, seen.time) << c.what;
      }
    }
  }
}

TEST(FrameOutlook, AStillStretchEndsAtAScheduledKeyAndAtABlinkButNotAtTheCursorBlink) {
  RecordingPacer pacer;
  Machine pc(pacer);
  const std::uint8_t blinking[2] = {'B', 0x87};
  pc.WriteTextMemory(0, blinking, 2);
  pc.keys().Press(0x3920, Milliseconds(1000));
  while (!pc.keyboard_bios().KeyAvailable()) {
  }
  ASSERT_GE(pacer.seen.size(), 60u);
  for (std::size_t n = 2; n < pacer.seen.size(); ++n) {
    const Seen& seen = pacer.seen[n];
    const std::uint64_t frame = n;
    if (frame % 16 == 0) continue;  // the blink phase flipped in it
    const Dots next_blink = PublishTime((frame / 16 + 1) * 16);
    EXPECT_EQ(seen.outlook.still_until, std::min(next_blink, Milliseconds(1000))) << n;
    EXPECT_TRUE(seen.outlook.ends_at_key);
    // The start-up cursor shows: the pacer is told where its phase flips, to use or not.
    EXPECT_EQ(seen.outlook.cursor_blink_flip, PublishTime((frame / 8 + 1) * 8)) << n;
  }
}

// Held by Pause the program changes nothing: the frames are still until a key, whatever the
// program was doing (here a loop that writes the DAC, which is never still by itself).
TEST(FrameOutlook, APauseIsStillUntilAKey) {
  RecordingPacer pacer;
  Machine pc(pacer);
  HideCursor(pc);
  ShowPage(pc, 'a');
  pc.keys().PressPause(Milliseconds(100));
  pc.keys().Press(0x3920, Milliseconds(600));
  while (pc.now() < Milliseconds(800)) {
    pc.Out(kDacWriteAddressPort, 200);
    for (int i = 0; i < 3; ++i) pc.Out(kDacDataPort, 0);
  }
  int held = 0;
  for (const Seen& seen : pacer.seen) {
    // From the frame after the one the pause came in (which shows the writes before it).
    const bool in_pause = seen.time > Milliseconds(100) + 2 * kDotsPerFrame && seen.time < Milliseconds(600);
    if (!in_pause) continue;
    ++held;
    EXPECT_TRUE(seen.outlook.ends_at_key) << seen.time;
    EXPECT_EQ(seen.outlook.still_until, Milliseconds(600)) << "the key due then ends it";
  }
  EXPECT_GE(held, 30);
  EXPECT_LE(pacer.seen.back().outlook.still_until, pacer.seen.back().time) << "the loop goes on after it";
}

}  // namespace
}  // namespace platform::machine::pc
