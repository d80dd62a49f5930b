// Which published frames look as the one before them, and which wake a display that sleeps
// until there is something to draw.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/machine/latest_frame_slot.h"
#include "platform/machine/pc/machine.h"
#include "platform/machine/video_timing.h"
#include "tests/harness/frame_recorder.h"

namespace platform::machine::pc {
namespace {

TEST(FrameChange, AttributeBlinkPhaseCountsOnlyWhereSomethingBlinks) {
  struct Case {
    const char* what;
    std::uint8_t character, attribute, mode_control;
    bool phase_shows;
  };
  const Case cases[] = {
      {"a letter with bit 7", 'A', 0x87, 0x0C, true},
      {"a letter without it", 'A', 0x07, 0x0C, false},
      {"a space with bit 7", ' ', 0x87, 0x0C, false},
      {"character 0 with bit 7", 0x00, 0xF7, 0x0C, false},
      {"character FFh with bit 7", 0xFF, 0x87, 0x0C, false},
      {"a letter with bit 7, blinking off", 'A', 0x87, 0x04, false},
  };
  // Cells are looked at several at a time: each place in such a group, and the last cell.
  for (const Case& c : cases) {
    for (const std::size_t cell : {0, 1, 2, 3, 1999}) {
      auto a = std::make_unique<Frame>();
      a->attributes = Mode3AttributeRegisters();
      a->attributes.mode_control = c.mode_control;
      a->text[2 * cell] = c.character;
      a->text[2 * cell + 1] = c.attribute;
      a->attribute_blink_on = true;
      auto b = std::make_unique<Frame>();
      CopyFrame(*a, *b);
      b->attribute_blink_on = false;
      EXPECT_EQ(SameCellsAndColours(*a, *b), !c.phase_shows) << c.what << " in cell " << cell;
    }
  }
}

// Runs `program` on a free-running machine and returns, frame by frame, whether it looked as
// the frame before.
template <typename Program>
std::vector<bool> UnchangedFlags(Program program) {
  FreeRunningPacer pacer;
  Machine pc(pacer);
  harness::FrameRecorder recorder;
  pc.AddFrameSink(recorder);
  program(pc);
  std::vector<bool> flags;
  for (const harness::RecordedFrame& frame : recorder.frames()) flags.push_back(frame.unchanged);
  return flags;
}

std::vector<std::uint8_t> Page(std::uint8_t character, std::uint8_t attribute) {
  std::vector<std::uint8_t> page(kTextPageBytes);
  for (std::size_t i = 0; i < page.size(); i += 2) {
    page[i] = character;
    page[i + 1] = attribute;
  }
  return page;
}

TEST(FrameChange, OnlyTheFramesAfterAChangeAreMarkedChanged) {
  const auto page = Page('x', 0x1E);
  const std::vector<bool> flags = UnchangedFlags([&](Machine& pc) {
    pc.Spend(kDotsPerFrame * 3);  // frames 0-2
    pc.WriteTextMemory(0, page.data(), page.size());
    pc.Spend(kDotsPerFrame * 3);  // frames 3-5: the page shows from frame 3
    // The same page again, as a hold copies it before every key test: nothing changes.
    for (int i = 0; i < 200; ++i) pc.WriteTextMemory(0, page.data(), page.size());
    pc.Spend(kDotsPerFrame * 3);
  });
  ASSERT_GE(flags.size(), 9u);
  EXPECT_FALSE(flags[0]) << "the first frame is new";
  EXPECT_TRUE(flags[1]);
  EXPECT_TRUE(flags[2]);
  EXPECT_FALSE(flags[3]) << "the page";
  for (std::size_t n = 4; n < flags.size(); ++n) EXPECT_TRUE(flags[n]) << n;
}

TEST(FrameChange, EachKindOfChangeMarksItsFrame) {
  struct Case {
    const char* what;
    void (*change)(Machine&);
    int frames_changed;  // the frame of the change, and one more where it shows on the next too
  };
  const Case cases[] = {
      // A DAC write inside a frame is a change in it; the next frame starts with the new colour.
      {"a DAC write",
       [](Machine& pc) {
         pc.Out(kDacWriteAddressPort, 1), pc.Out(kDacDataPort, 9), pc.Out(kDacDataPort, 9), pc.Out(kDacDataPort, 9);
       },
       2},
      {"a beep", [](Machine& pc) { pc.Beep(); }, 1},
      {"the cursor moved", [](Machine& pc) { pc.Out(kCrtcAddressPort, 0x0F), pc.Out(kCrtcDataPort, 0x22); }, 1},
      {"the cursor shape", [](Machine& pc) { pc.Out(kCrtcAddressPort, 0x0A), pc.Out(kCrtcDataPort, 0x05); }, 1},
      {"a palette register",
       [](Machine& pc) {
         (void)pc.In(kInputStatusPort);
         pc.Out(kAttributeAddressDataPort, 0x21), pc.Out(kAttributeAddressDataPort, 0x09);
       },
       1},
  };
  for (const Case& c : cases) {
    const std::vector<bool> flags = UnchangedFlags([&](Machine& pc) {
      pc.Spend(kDotsPerFrame * 2 + kDotsPerFrame / 4);  // in frame 2, on a displayed scanline
      c.change(pc);
      pc.Spend(kDotsPerFrame * 4);
    });
    ASSERT_GE(flags.size(), 6u) << c.what;
    int changed = 0;
    for (std::size_t n = 1; n < flags.size(); ++n) changed += flags[n] ? 0 : 1;
    EXPECT_FALSE(flags[2]) << c.what;
    EXPECT_EQ(changed, c.frames_changed) << c.what;
  }
}

TEST(FrameChange, ABlinkingCellChangesEverySixteenFrames) {
  const std::uint8_t blinking[2] = {'B', 0x8F};
  const std::vector<bool> flags = UnchangedFlags([&](Machine& pc) {
    pc.WriteTextMemory(0, blinking, 2);
    pc.Spend(kDotsPerFrame * 70);
  });
  ASSERT_GE(flags.size(), 70u);
  for (std::size_t n = 1; n < 70; ++n) EXPECT_EQ(flags[n], n % 16 != 0) << n;
}

struct CountingWaker final : FrameWaker {
  void WakeForFrame() override { ++wakes; }
  int wakes = 0;
};

TEST(FrameChange, AStillScreenWakesTheReaderOnceAndTheCursorBlinkOnlyWhenAsked) {
  for (const bool cursor_blink : {false, true}) {
    FreeRunningPacer pacer;
    Machine pc(pacer);
    LatestFrameSlot slot;
    CountingWaker waker;
    slot.SetWaker(&waker, cursor_blink);
    pc.AddFrameSink(slot);
    const auto page = Page('p', 0x07);
    pc.WriteTextMemory(0, page.data(), page.size());
    pc.Spend(kDotsPerFrame * 70 + kDotsPerFrame / 2);  // a second: 70 frames published
    // The start-up cursor shows: its phase flips at frames 8, 16, ..., 64.
    EXPECT_EQ(waker.wakes, cursor_blink ? 1 + 8 : 1) << cursor_blink;
    slot.WakeReader();
    EXPECT_EQ(waker.wakes, cursor_blink ? 10 : 2);
  }
}

}  // namespace
}  // namespace platform::machine::pc
