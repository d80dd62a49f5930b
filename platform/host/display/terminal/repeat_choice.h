#pragma once

// Which characters the terminal display writes as a repeat (REP, CSI n b), chosen once, when the
// terminal is opened, from the terminal's answers.

#include "platform/host/display/terminal/screen_writer.h"
#include "platform/host/display/terminal/terminal_probe.h"

namespace platform::host::display::terminal {

// Those the terminal was seen to repeat; where it did not answer at all, any where its terminfo
// entry has `rep` (`terminfo_has_repeat`). None in xterm: it draws each repeated character on
// its own, as a run of one, where the same characters written out are drawn as one run, so a
// repeat spares it bytes but costs it far more drawing (the raster bar: 3.9 MB a second to the
// X server instead of 0.6).
ScreenWriter::Repeat ChooseRepeat(const TerminalAbilities& abilities, bool terminfo_has_repeat);

}  // namespace platform::host::display::terminal
