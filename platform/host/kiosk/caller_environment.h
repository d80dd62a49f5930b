#pragma once

// The environment of the show for a caller of the board. A caller's telnet or ssh client may
// set names and values (TERM from its terminal type, the locale, and whatever else the daemon
// lets through), so the process keeps only what describes the caller's terminal and locale,
// each value of plain characters, and nothing that could change what runs or which file is
// read (COMSPEC, EDITOR, TERMINFO, HOME, NOCARRIER_*, ...).

#include <string>
#include <vector>

namespace platform::host::kiosk {

// What a terminal whose client named none is taken for: cursor addressing and 16 colours.
inline constexpr const char* kDefaultTerminal = "ansi";

// The entries ("NAME=value") of `environment` (null-terminated) that a caller keeps, TERM
// always among them.
std::vector<std::string> CallerEnvironment(char* const* environment);

// Replaces this process's environment with CallerEnvironment of it. Before any other thread.
void KeepOnlyCallerEnvironment();

}  // namespace platform::host::kiosk
