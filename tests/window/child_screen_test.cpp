// A child's terminal read back as text-mode cells, and the window's keys as a terminal's bytes.

#include "platform/host/display/window/child_screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace platform::host::display::window {
namespace {

class ChildScreenTest : public testing::Test {
 protected:
  // The character and attribute bytes of the cell at 1-based (column, row).
  std::pair<int, int> Cell(int column, int row) {
    screen_.Draw(*frame_);
    const auto at = static_cast<std::size_t>(2 * ((row - 1) * machine::kTextColumns + column - 1));
    return {frame_->text[at], frame_->text[at + 1]};
  }

  ChildScreen screen_;
  std::unique_ptr<machine::Frame> frame_ = std::make_unique<machine::Frame>();
};

struct ColourCase {
  const char* output;  // written at the top left, the first cell checked
  int attribute;
  const char* why;
};

TEST_F(ChildScreenTest, ColoursBecomeTheSixteenTextColours) {
  const ColourCase cases[] = {
      {"X", 0x07, "default: light grey on black"},
      {"\x1b[31mX", 0x04, "red is the PC's colour 4"},
      {"\x1b[33;44mX", 0x16, "yellow on blue: brown on blue"},
      {"\x1b[1;34mX", 0x09, "bold brightens the foreground"},
      {"\x1b[1mX", 0x0F, "bold default: white"},
      {"\x1b[7mX", 0x70, "reverse"},
      {"\x1b[95mX", 0x0D, "bright magenta"},
      {"\x1b[30;105mX", 0xD0, "a bright background is a background: blink is off"},
      {"\x1b[38;5;203mX", 0x0C, "256 colours: nearest"},
      {"\x1b[38;2;0;0;170mX", 0x01, "24-bit: nearest"},
      {"\x1b[48;2;200;200;200mX", 0x77, "24-bit background"},
  };
  for (const ColourCase& c : cases) {
    screen_.Feed("\x1b[H\x1b[0m");
    screen_.Feed(c.output);
    EXPECT_EQ(Cell(1, 1).second, c.attribute) << c.why;
    EXPECT_EQ(Cell(1, 1).first, 'X') << c.why;
  }
  EXPECT_EQ(frame_->attributes.mode_control & machine::kModeControlBlink, 0);
}

TEST_F(ChildScreenTest, UnicodeIsDrawnInCodePage437) {
  screen_.Feed("\xC3\xA9\xE2\x94\x80\xE2\x94\x81\xE2\x94\x8F\xE4\xB8\xAD|");  // é─━┏中|
  EXPECT_EQ(Cell(1, 1).first, 0x82);
  EXPECT_EQ(Cell(2, 1).first, 0xC4);
  EXPECT_EQ(Cell(3, 1).first, 0xC4);
  EXPECT_EQ(Cell(4, 1).first, 0xDA);
  EXPECT_EQ(Cell(5, 1).first, '?');
  EXPECT_EQ(Cell(6, 1).first, ' ');  // the wide character's right half
  EXPECT_EQ(Cell(7, 1).first, '|');
  EXPECT_EQ(Cell(80, 25), (std::pair<int, int>{' ', 0x07}));

  screen_.Feed("\r\ne\xCC\x81!");  // e and a combining acute: one cell, é
  EXPECT_EQ(Cell(1, 2).first, 0x82);
  EXPECT_EQ(Cell(2, 2).first, '!');
}

TEST_F(ChildScreenTest, TheCursorIsTheTerminalsAndFollowsItsVisibility) {
  screen_.Feed("\x1b[5;10H");
  screen_.Draw(*frame_);
  EXPECT_EQ(frame_->cursor_cell, 4 * 80 + 9);
  EXPECT_TRUE(frame_->cursor_enabled);
  EXPECT_EQ(frame_->cursor_start, 13);
  EXPECT_EQ(frame_->cursor_end, 14);
  const std::uint64_t before = screen_.generation();
  screen_.Feed("\x1b[?25l");
  EXPECT_NE(screen_.generation(), before);
  screen_.Draw(*frame_);
  EXPECT_FALSE(frame_->cursor_enabled);

  // The shapes a child asks for (DECSCUSR) that the card can draw.
  const struct {
    const char* request;
    int start, end;
  } shapes[] = {{"\x1b[4 q", 13, 14},  // underline
                {"\x1b[2 q", 0, 15},   // block
                {"\x1b[6 q", 13, 14},  // bar: the underline
                {"\x1b[3 q", 13, 14},  // blinking underline
                {"\x1b[0 q", 0, 15}};  // the terminal's default, a block
  for (const auto& shape : shapes) {
    screen_.Feed(shape.request);
    screen_.Draw(*frame_);
    EXPECT_EQ(frame_->cursor_start, shape.start) << shape.request + 1;
    EXPECT_EQ(frame_->cursor_end, shape.end) << shape.request + 1;
  }
}

TEST_F(ChildScreenTest, TheAlternateScreenGivesTheFirstOneBack) {
  screen_.Feed("shell");
  screen_.Feed("\x1b[?1049h\x1b[2J\x1b[Heditor");
  EXPECT_EQ(Cell(1, 1).first, 'e');
  screen_.Feed("\x1b[?1049l");
  EXPECT_EQ(Cell(1, 1).first, 's');
}

struct KeyCase {
  SDL_Keycode key;
  std::uint16_t modifiers;
  const char* bytes;
};

TEST_F(ChildScreenTest, KeysBecomeTheBytesATerminalSends) {
  const KeyCase cases[] = {
      {SDLK_RETURN, KMOD_NONE, "\r"},      {SDLK_BACKSPACE, KMOD_NONE, "\x7f"},
      {SDLK_ESCAPE, KMOD_NONE, "\x1b"},    {SDLK_TAB, KMOD_NONE, "\t"},
      {SDLK_UP, KMOD_NONE, "\x1b[A"},      {SDLK_F1, KMOD_NONE, "\x1bOP"},
      {SDLK_DELETE, KMOD_NONE, "\x1b[3~"}, {SDLK_c, KMOD_LCTRL, "\x03"},
      {SDLK_x, KMOD_RCTRL, "\x18"},        {SDLK_RIGHTBRACKET, KMOD_LCTRL, "\x1d"},
  };
  for (const KeyCase& c : cases) {
    EXPECT_TRUE(screen_.TypeKey(c.key, c.modifiers));
    EXPECT_EQ(screen_.TakeInput(), c.bytes) << SDL_GetKeyName(c.key);
  }
  EXPECT_FALSE(screen_.TypeKey(SDLK_a, KMOD_NONE)) << "text comes from text input";
  screen_.TypeText("a\xC3\xA9");
  EXPECT_EQ(screen_.TakeInput(), "a\xC3\xA9");
  screen_.TypeText("u", /*with_alt=*/true);  // Meta-u: Esc first
  EXPECT_EQ(screen_.TakeInput(), "\x1bu");
  // An application that asks for cursor key mode gets its sequences.
  screen_.Feed("\x1b[?1h");
  screen_.TypeKey(SDLK_UP, KMOD_NONE);
  EXPECT_EQ(screen_.TakeInput(), "\x1bOA");
}

TEST_F(ChildScreenTest, AnswersTheChildsQueriesAndCountsItsBells) {
  screen_.Feed("\x1b[3;7H\x1b[6n");
  EXPECT_EQ(screen_.TakeInput(), "\x1b[3;7R");
  screen_.Feed("\a\a");
  EXPECT_EQ(screen_.bells(), 2u);
}

}  // namespace
}  // namespace platform::host::display::window
