#include "platform/host/display/terminal/repeat_choice.h"

namespace platform::host::display::terminal {

ScreenWriter::Repeat ChooseRepeat(const TerminalAbilities& abilities, bool terminfo_has_repeat) {
  if (abilities.xterm) return ScreenWriter::Repeat::kNone;
  // Where the terminal did not show it, terminfo's word that it repeats any character is not taken.
  if (abilities.repeat_utf8 || (!abilities.answered && terminfo_has_repeat)) return ScreenWriter::Repeat::kAny;
  if (abilities.repeat_ascii) return ScreenWriter::Repeat::kAscii;
  return ScreenWriter::Repeat::kNone;
}

}  // namespace platform::host::display::terminal
