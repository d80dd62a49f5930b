#pragma once

// The words a frame shows, for a screen reader: each row's visible characters as UTF-8, the
// drawing characters (box lines, blocks, shades) and cells in their background colour as blanks
// (a blinking cell counts as shown in both phases), runs of blanks as one, and the rows left
// empty dropped. The big block letters are drawing characters, so a row of art reads as the words
// beside it.

#include <array>
#include <string>

#include "platform/machine/frame.h"
#include "platform/machine/text_mode.h"

namespace platform::host::display::web {

using ScreenRows = std::array<std::string, machine::kTextRows>;

// The words of each of the frame's rows (an empty string for a row without any).
ScreenRows ScreenWords(const machine::Frame& frame);

}  // namespace platform::host::display::web
