// The choice between text cells and a picture protocol.

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/host/display/terminal/picture_choice.h"

namespace platform::host::display::terminal::graphics {
namespace {

TEST(PictureProtocol, ChoiceFromAnswersAndSurroundings) {
  TerminalAbilities silent;  // no answer before the deadline
  TerminalAbilities plain;
  plain.answered = true;
  TerminalAbilities kitty = plain;
  kitty.kitty_graphics = true;
  kitty.sixel = true;  // kitty graphics is preferred where both are there
  TerminalAbilities sixel = plain;
  sixel.sixel = true;
  const PictureEnvironment sized{false, 9, 18, {}, {}};
  const PictureEnvironment unsized{false, 0, 0, {}, {}};
  const PictureEnvironment tmux{true, 9, 18, {}, {}};
  const PictureEnvironment wezterm{false, 9, 18, "WezTerm", {}};
  const PictureEnvironment iterm{false, 9, 18, {}, "iTerm2"};
  struct Case {
    const char* what;
    run::GraphicsMode mode;
    TerminalAbilities abilities;
    PictureEnvironment environment;
    PictureProtocol expected;
  };
  const Case cases[] = {
      {"kitty answers", run::GraphicsMode::kAuto, kitty, sized, PictureProtocol::kKitty},
      {"DA1 lists sixel", run::GraphicsMode::kAuto, sixel, sized, PictureProtocol::kSixel},
      {"WezTerm by name", run::GraphicsMode::kAuto, plain, wezterm, PictureProtocol::kInlineImages},
      {"iTerm2 by LC_TERMINAL", run::GraphicsMode::kAuto, plain, iterm, PictureProtocol::kInlineImages},
      {"nothing offered", run::GraphicsMode::kAuto, plain, sized, PictureProtocol::kCells},
      {"no answer at all", run::GraphicsMode::kAuto, silent, wezterm, PictureProtocol::kCells},
      {"inside tmux", run::GraphicsMode::kAuto, kitty, tmux, PictureProtocol::kCells},
      {"cell size unknown", run::GraphicsMode::kAuto, kitty, unsized, PictureProtocol::kCells},
      {"cells asked for", run::GraphicsMode::kCells, kitty, sized, PictureProtocol::kCells},
      {"kitty forced in tmux", run::GraphicsMode::kKitty, silent, tmux, PictureProtocol::kKitty},
      {"sixel forced", run::GraphicsMode::kSixel, plain, tmux, PictureProtocol::kSixel},
      {"sixel forced, no size", run::GraphicsMode::kSixel, sixel, unsized, PictureProtocol::kCells},
      {"iterm2 forced", run::GraphicsMode::kIterm2, silent, unsized, PictureProtocol::kInlineImages},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChoosePictureProtocol(c.mode, c.abilities, c.environment), c.expected) << c.what;
  }
}

// The terminal's size in pixels gives the cell's unless it is beyond what a screen has room for;
// then the probe's answer counts, if any.
TEST(PictureEnvironment, TakesTheCellSizeFromThePixelsOnlyWhereAScreenCouldHaveIt) {
  struct Case {
    unsigned short x_pixels, y_pixels;
    int width, height;  // expected
  };
  TerminalAbilities answered;
  answered.cell_width = 10;
  answered.cell_height = 20;
  const Case cases[] = {
      {720, 400, 9, 16},   {10240, 6400, 128, 256}, {65535, 65535, 10, 20}, {10320, 400, 10, 20},
      {720, 6425, 10, 20}, {0, 0, 10, 20},          {79, 400, 10, 20},
  };
  for (const Case& c : cases) {
    int master = -1, slave = -1;
    winsize size{25, 80, c.x_pixels, c.y_pixels};
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
    const PictureEnvironment environment = ReadPictureEnvironment(slave, answered);
    EXPECT_EQ(environment.cell_width, c.width) << c.x_pixels << "x" << c.y_pixels;
    EXPECT_EQ(environment.cell_height, c.height) << c.x_pixels << "x" << c.y_pixels;
    close(master);
    close(slave);
  }
}

}  // namespace
}  // namespace platform::host::display::terminal::graphics
