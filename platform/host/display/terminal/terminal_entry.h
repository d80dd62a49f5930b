#pragma once

// What the terminfo entry of a terminal says about it, read once: whether it can place its
// cursor at all, its colours, and its alternate character set.

namespace platform::host::display::terminal {

struct TerminalEntry {
  bool known = false;              // terminfo has an entry of this name
  bool cursor_addressing = false;  // cup
  bool true_colour = false;        // RGB or Tc
  int colours = 0;                 // colors (0 when it has none)
  bool line_graphics = false;      // acsc with the DEC line characters
};

// `term` is TERM; null or empty gives an unknown entry.
TerminalEntry ReadTerminalEntry(const char* term);

}  // namespace platform::host::display::terminal
