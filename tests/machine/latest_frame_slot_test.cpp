// The latest-frame slot between the program thread that publishes and a back end's thread that
// reads: the reader sees whole frames only, each newer than the last, and the newest in the end.

#include "platform/machine/latest_frame_slot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

namespace platform::machine::pc {
namespace {

// The program thread publishes until the reader has taken this many frames, then a last one.
constexpr std::uint64_t kFramesToTake = 500;

// Every field that a frame carries, derived from its number: a frame put together from two
// publications fails CheckFrame.
void FillFrame(std::uint64_t number, Frame& frame) {
  frame.number = number;
  frame.start_time = number * 404'100;
  for (std::size_t i = 0; i < frame.text.size(); ++i) frame.text[i] = static_cast<std::uint8_t>(number + i);
  frame.pel_mask = static_cast<std::uint8_t>(number);
  frame.dac[number % 256] = {static_cast<std::uint8_t>(number % 64), 1, 2};
  frame.cursor_cell = static_cast<std::uint16_t>(number % 2000);
  frame.beep_count = static_cast<std::uint32_t>(number);
  frame.dac_change_count = static_cast<int>(number % 200);
  for (int i = 0; i < frame.dac_change_count; ++i) {
    frame.dac_changes[static_cast<std::size_t>(i)] = {static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(number),
                                                      static_cast<std::uint8_t>(number), DacEntry{}};
  }
}

::testing::AssertionResult CheckFrame(const Frame& frame) {
  const std::uint64_t n = frame.number;
  if (frame.start_time != n * 404'100 || frame.pel_mask != static_cast<std::uint8_t>(n) ||
      frame.cursor_cell != n % 2000 || frame.beep_count != n || frame.dac_change_count != static_cast<int>(n % 200) ||
      frame.dac[n % 256].red != n % 64) {
    return ::testing::AssertionFailure() << "frame " << n << ": registers of another frame";
  }
  for (std::size_t i = 0; i < frame.text.size(); ++i) {
    if (frame.text[i] != static_cast<std::uint8_t>(n + i)) {
      return ::testing::AssertionFailure() << "frame " << n << ": text of another frame at byte " << i;
    }
  }
  for (int i = 0; i < frame.dac_change_count; ++i) {
    const DacChange& change = frame.dac_changes[static_cast<std::size_t>(i)];
    if (change.scanline != i || change.x != static_cast<std::uint16_t>(n) ||
        change.index != static_cast<std::uint8_t>(n)) {
      return ::testing::AssertionFailure() << "frame " << n << ": DAC change " << i << " of another frame";
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(LatestFrameSlot, AReaderOnAnotherThreadSeesWholeFramesInOrderAndTheLastOne) {
  LatestFrameSlot slot;
  std::atomic<std::uint64_t> taken{0};
  std::uint64_t last_published = 0;
  std::thread program([&] {
    auto frame = std::make_unique<Frame>();
    std::uint64_t n = 0;
    while (taken.load() < kFramesToTake) {
      FillFrame(++n, *frame);
      slot.OnFrame(*frame);
    }
    FillFrame(++n, *frame);
    frame->program_ended = true;
    slot.OnFrame(*frame);
    last_published = n;
  });

  std::uint64_t last = 0;
  bool whole = true;
  bool ended = false;
  while (!ended && whole) {
    const Frame* frame = slot.TakeNewer();
    if (frame == nullptr) {
      std::this_thread::yield();
      continue;
    }
    taken.fetch_add(1);
    whole = CheckFrame(*frame);
    EXPECT_TRUE(whole) << CheckFrame(*frame).message();
    EXPECT_GT(frame->number, last) << "frames taken out of order";
    EXPECT_EQ(slot.current(), frame);
    last = frame->number;
    ended = frame->program_ended;
  }
  taken.store(kFramesToTake);  // lets the program thread end when a check failed early
  program.join();
  EXPECT_EQ(last, last_published);
  EXPECT_EQ(slot.TakeNewer(), nullptr) << "the last frame was handed out twice";
}

TEST(LatestFrameSlot, NothingIsTakenBeforeTheFirstFrameAndEachFrameOnlyOnce) {
  LatestFrameSlot slot;
  EXPECT_EQ(slot.TakeNewer(), nullptr);
  EXPECT_EQ(slot.current(), nullptr);
  auto frame = std::make_unique<Frame>();
  for (std::uint64_t n : {1, 2, 3}) {
    FillFrame(n, *frame);
    slot.OnFrame(*frame);
  }
  const Frame* newest = slot.TakeNewer();
  ASSERT_NE(newest, nullptr);
  EXPECT_EQ(newest->number, 3u);  // a reader that fell behind skips to the newest
  EXPECT_EQ(slot.TakeNewer(), nullptr);
  EXPECT_EQ(slot.current(), newest);
}

}  // namespace
}  // namespace platform::machine::pc
