#include "platform/host/display/terminal/terminal_entry.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstring>

namespace platform::host::display::terminal {

namespace {

// (char*)-1 is how terminfo says "not a string capability".
bool Present(const char* capability) {
  return capability != nullptr && capability != reinterpret_cast<char*>(-1);  // NOLINT(performance-no-int-to-ptr)
}

}  // namespace

TerminalEntry ReadTerminalEntry(const char* term) {
  TerminalEntry entry;
  if (term == nullptr || *term == '\0') return entry;
  int error = 0;
  if (setupterm(term, STDOUT_FILENO, &error) != OK) return entry;
  char rgb[] = "RGB", tc[] = "Tc", colors[] = "colors", cup[] = "cup", acsc[] = "acsc";
  entry.known = true;
  entry.cursor_addressing = Present(tigetstr(cup));
  entry.true_colour = tigetflag(rgb) == 1 || tigetflag(tc) == 1;
  entry.colours = tigetnum(colors) > 0 ? tigetnum(colors) : 0;
  const char* pairs = tigetstr(acsc);
  entry.line_graphics = Present(pairs) && std::strchr(pairs, 'q') != nullptr;
  del_curterm(cur_term);
  return entry;
}

}  // namespace platform::host::display::terminal
