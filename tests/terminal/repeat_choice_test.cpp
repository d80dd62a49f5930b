// Which characters the display repeats, from the terminal's answers.

#include <gtest/gtest.h>

#include "platform/host/display/terminal/repeat_choice.h"

namespace platform::host::display::terminal {
namespace {

TEST(RepeatChoice, FromWhatTheTerminalShowed) {
  using Repeat = ScreenWriter::Repeat;
  TerminalAbilities silent;  // no answer before the deadline
  TerminalAbilities plain;
  plain.answered = true;
  TerminalAbilities any = plain;
  any.repeat_ascii = any.repeat_utf8 = true;
  TerminalAbilities ascii = plain;  // tmux
  ascii.repeat_ascii = true;
  TerminalAbilities xterm = any;
  xterm.xterm = true;
  struct Case {
    const char* what;
    TerminalAbilities abilities;
    bool terminfo_has_repeat;
    Repeat expected;
  };
  const Case cases[] = {
      {"repeats both", any, false, Repeat::kAny},
      {"repeats only ASCII", ascii, true, Repeat::kAscii},
      {"repeats neither, terminfo says it does", plain, true, Repeat::kNone},
      {"no answer, terminfo has rep", silent, true, Repeat::kAny},
      {"no answer, no rep", silent, false, Repeat::kNone},
      {"xterm repeats both", xterm, true, Repeat::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ChooseRepeat(c.abilities, c.terminfo_has_repeat), c.expected);
  }
}

}  // namespace
}  // namespace platform::host::display::terminal
