#include "platform/host/display/web/page_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/host/picture/vga_renderer.h"

namespace platform::host::display::web {
namespace {

using machine::Frame;

std::unique_ptr<Frame> TextFrame(std::uint8_t character) {
  auto frame = std::make_unique<Frame>();
  frame->attributes = machine::Mode3AttributeRegisters();
  frame->dac = machine::StandardTextModeDac();
  for (int cell = 0; cell < machine::kTextColumns * machine::kTextRows; ++cell) {
    frame->text[static_cast<std::size_t>(cell * 2)] = character;
    frame->text[static_cast<std::size_t>(cell * 2 + 1)] = 0x1E;
  }
  return frame;
}

int frames_waiting = 0;
int beeps = 0;

class PageDisplayTest : public ::testing::Test {
 protected:
  PageDisplayTest() { frames_waiting = beeps = 0; }

  static std::vector<std::uint8_t> Rendered(const Frame& frame) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(picture::kImageWidth) * picture::kImageHeight * 4);
    picture::RenderFrameRgba8888(frame, pixels.data());
    return pixels;
  }
  bool Shows(const Frame& frame) const {
    const std::vector<std::uint8_t> expected = Rendered(frame);
    return std::equal(expected.begin(), expected.end(), display_.pixels());
  }

  machine::KeyController keys_;
  PageDisplay display_{keys_, {[] { ++frames_waiting; }, [] { ++beeps; }}};
};

TEST_F(PageDisplayTest, AFrameThatLooksDifferentWaitsUntilDrawnAsTheRenderersPixels) {
  EXPECT_FALSE(display_.DrawWaiting());  // nothing published yet
  auto frame = TextFrame('A');
  frame->start_time = machine::Milliseconds(500);
  display_.OnFrame(*frame);
  EXPECT_EQ(frames_waiting, 1);
  ASSERT_TRUE(display_.DrawWaiting());
  EXPECT_TRUE(Shows(*frame));
  EXPECT_EQ(display_.drawn_frame_ms(), 500u);
  EXPECT_FALSE(display_.DrawWaiting());  // drawn once

  // A later frame showing the same waits for nothing, but the canvas now stands for it.
  frame->start_time = machine::Milliseconds(514);
  display_.OnFrame(*frame);
  EXPECT_EQ(frames_waiting, 1);
  EXPECT_FALSE(display_.DrawWaiting());
  EXPECT_EQ(display_.drawn_frame_ms(), 514u);

  // Blue turned red: the canvas keeps the drawn frame's time until the new one is drawn.
  frame->dac.at(1) = {63, 0, 0};
  frame->start_time = machine::Milliseconds(528);
  display_.OnFrame(*frame);
  EXPECT_EQ(frames_waiting, 2);
  EXPECT_EQ(display_.drawn_frame_ms(), 514u);
  ASSERT_TRUE(display_.DrawWaiting());
  EXPECT_TRUE(Shows(*frame));
  EXPECT_EQ(display_.drawn_frame_ms(), 528u);
}

// The page draws at the display's pace, so frames are passed over: the one drawn is the newest,
// and its rows are those where it differs from the picture on the canvas, not from the frame
// passed over (which changed rows the newest keeps).
TEST_F(PageDisplayTest, OnlyTheNewestWaitingFrameIsDrawnOverWhatTheCanvasShows) {
  auto first = TextFrame('A');
  display_.OnFrame(*first);
  ASSERT_TRUE(display_.DrawWaiting());

  auto passed_over = TextFrame('A');
  passed_over->text[0] = 'B';
  auto newest = TextFrame('A');
  newest->text[0] = 'B';
  newest->text[static_cast<std::size_t>(20 * machine::kTextColumns * 2)] = 'C';
  display_.OnFrame(*passed_over);
  display_.OnFrame(*newest);
  ASSERT_TRUE(display_.DrawWaiting());
  EXPECT_TRUE(Shows(*newest));
  EXPECT_FALSE(display_.DrawWaiting());

  // A change that went back before it was drawn leaves nothing waiting.
  display_.OnFrame(*first);
  display_.OnFrame(*newest);
  EXPECT_FALSE(display_.DrawWaiting());
  EXPECT_TRUE(Shows(*newest));
}

TEST_F(PageDisplayTest, EachBeepIsToldOnceWhetherOrNotThePictureChangesButNoneOfFramesNeverGiven) {
  auto frame = TextFrame('A');
  auto next = [&] {
    ++frame->number;
    display_.OnFrame(*frame);
  };
  display_.OnFrame(*frame);
  frame->beep_count = 1;
  next();
  next();
  frame->beep_count = 2;
  frame->text[0] = 'B';
  next();
  EXPECT_EQ(beeps, 2);

  // The machine ran free to a moment sought: the beeps on the way are not sounded when the
  // display is given frames again, nor those after a restart of the machine.
  frame->number += 500;
  frame->beep_count = 5;
  display_.OnFrame(*frame);
  EXPECT_EQ(beeps, 2);
  frame->beep_count = 6;
  next();
  EXPECT_EQ(beeps, 3);
  frame->number = 40;
  frame->beep_count = 1;
  display_.OnFrame(*frame);
  EXPECT_EQ(beeps, 3);
}

TEST_F(PageDisplayTest, KeysReachTheKeyboardAndTellThePageWhatTheyWere) {
  EXPECT_EQ(display_.KeyDown("6", {}), text::KeyAction::Kind::kKeystroke);
  EXPECT_EQ(display_.KeyDown("Enter", {}), text::KeyAction::Kind::kKeystroke);
  EXPECT_EQ(display_.KeyDown("Shift", {}), text::KeyAction::Kind::kNone);
  EXPECT_EQ(display_.KeyDown("Enter", {false, true}), text::KeyAction::Kind::kToggleFullScreen);
  EXPECT_EQ(display_.KeyDown("c", {true, false}), text::KeyAction::Kind::kBreak);
  display_.PressBreak();

  machine::HostKey key;
  ASSERT_TRUE(keys_.TakeDue(0, key));
  EXPECT_EQ(key.keystroke, 0x0736);
  ASSERT_TRUE(keys_.TakeDue(0, key));
  EXPECT_EQ(key.keystroke, 0x1C0D);
  ASSERT_TRUE(keys_.TakeDue(0, key));
  EXPECT_TRUE(key.is_break);
  ASSERT_TRUE(keys_.TakeDue(0, key));
  EXPECT_TRUE(key.is_break);
  EXPECT_FALSE(keys_.TakeDue(0, key));
}

}  // namespace
}  // namespace platform::host::display::web
