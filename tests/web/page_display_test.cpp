#include "platform/host/web/page_display.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/host/pixels/vga_renderer.h"

namespace platform::host::web {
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

class PageDisplayTest : public ::testing::Test {
 protected:
  void Publish(Frame& frame) { frames_.OnFrame(frame); }

  machine::LatestFrameSlot frames_;
  machine::KeyController keys_;
  PageDisplay display_{frames_, keys_};
};

TEST_F(PageDisplayTest, DrawsEachNewPictureOnceAsTheRenderersPixels) {
  EXPECT_FALSE(display_.DrawNewer());  // nothing published yet
  auto frame = TextFrame('A');
  frame->start_time = machine::Milliseconds(500);
  frame->beep_count = 2;
  Publish(*frame);
  ASSERT_TRUE(display_.DrawNewer());
  std::vector<std::uint8_t> expected(static_cast<std::size_t>(pixels::kImageWidth) * pixels::kImageHeight * 4);
  pixels::RenderFrameRgba8888(*frame, expected.data());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), display_.pixels()));
  EXPECT_EQ(display_.drawn_frame_ms(), 500u);
  EXPECT_EQ(display_.beep_count(), 2u);

  // A later frame showing the same: not drawn again, but its time and beeps count.
  frame->start_time = machine::Milliseconds(514);
  frame->beep_count = 3;
  Publish(*frame);
  EXPECT_FALSE(display_.DrawNewer());
  EXPECT_EQ(display_.drawn_frame_ms(), 514u);
  EXPECT_EQ(display_.beep_count(), 3u);

  auto other = TextFrame('B');
  Publish(*other);
  EXPECT_TRUE(display_.DrawNewer());
}

TEST_F(PageDisplayTest, KeysReachTheKeyboardAndTellThePageWhatTheyWere) {
  EXPECT_EQ(display_.KeyDown("6", {}), KeyAction::Kind::kKeystroke);
  EXPECT_EQ(display_.KeyDown("Enter", {}), KeyAction::Kind::kKeystroke);
  EXPECT_EQ(display_.KeyDown("Shift", {}), KeyAction::Kind::kNone);
  EXPECT_EQ(display_.KeyDown("Enter", {false, true}), KeyAction::Kind::kToggleFullScreen);
  EXPECT_EQ(display_.KeyDown("c", {true, false}), KeyAction::Kind::kBreak);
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

int notices = 0;
void CountNotice() { ++notices; }

TEST(ChangeNoticeTest, AsksThePageToDrawOnlyFramesThatLookDifferentOrBeep) {
  notices = 0;
  ChangeNotice notice(&CountNotice);
  auto frame = TextFrame('A');
  notice.OnFrame(*frame);
  EXPECT_EQ(notices, 1);  // the first frame is always drawn
  frame->start_time = machine::Milliseconds(14);
  notice.OnFrame(*frame);
  EXPECT_EQ(notices, 1);  // the same picture later: nothing to draw
  frame->beep_count = 1;
  notice.OnFrame(*frame);
  EXPECT_EQ(notices, 2);  // a beep is to be heard
  frame->dac.at(1) = {63, 0, 0};
  notice.OnFrame(*frame);
  EXPECT_EQ(notices, 3);  // blue turned red: the picture changed
  notice.OnFrame(*frame);
  EXPECT_EQ(notices, 3);
}

}  // namespace
}  // namespace platform::host::web
