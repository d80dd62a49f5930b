#pragma once

// Which way the terminal display draws (graphics::PictureProtocol), chosen once, when the
// terminal is opened, from the terminal's answers and the surroundings.

#include <chrono>
#include <string_view>

#include "platform/host/display/terminal/graphics/picture_protocol.h"
#include "platform/host/display/terminal/terminal_probe.h"
#include "platform/host/run/graphics_mode.h"

namespace platform::host::display::terminal {

// What the surroundings tell besides the terminal's answers.
struct PictureEnvironment {
  // Inside tmux or screen the images would reach the multiplexer, not the terminal around it.
  bool in_multiplexer = false;
  // The size of a cell in pixels (TIOCGWINSZ, else the answer to CSI 16 t); 0 when unknown or
  // beyond what a screen has room for (PlausibleCellSize).
  int cell_width = 0;
  int cell_height = 0;
  std::string_view term_program;  // $TERM_PROGRAM
  std::string_view lc_terminal;   // $LC_TERMINAL
};

// `requested` kAuto: kitty graphics where the terminal answered the kitty query, else sixels
// where DA1 lists them, else inline images where the terminal is iTerm2 or WezTerm; cells inside
// a multiplexer or without the cell's pixel size. A forced protocol is used as asked, except
// sixels, which are drawn to the pixel and so need the cell's size (kitty and inline images are
// scaled onto the 80x25 cells by the terminal).
graphics::PictureProtocol ChoosePictureProtocol(run::GraphicsMode requested, const TerminalAbilities& abilities,
                                                const PictureEnvironment& environment);

// The least time from one picture to the next: every third frame of the display's 70 a second
// (three frames are 42.8 ms), about 23 pictures a second, with the frames between dropped.
// kitty and xterm take each picture at up to ~65 a second, but at a cost to them (and to us)
// out of proportion to a bar that moves a few scanlines a frame: xterm's share of a core during
// the bar is 20 % at 65, 11 % at 34 and 8 % at 23 pictures a second.
inline constexpr std::chrono::milliseconds kMinPictureInterval{40};

// The environment of this process: $TMUX, $STY, $TERM, $TERM_PROGRAM, $LC_TERMINAL and the
// terminal's pixel size from `fd`, with `abilities` for a cell size TIOCGWINSZ does not give.
PictureEnvironment ReadPictureEnvironment(int fd, const TerminalAbilities& abilities);

}  // namespace platform::host::display::terminal
