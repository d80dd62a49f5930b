#pragma once

// The plain-text display (--text): the show as a stream of lines on standard output (LineStream),
// with no cursor addressing and no colours, for a terminal that cannot place its cursor
// (TERM=dumb), a screen reader in a terminal, a serial line or a log. Keys come from standard
// input as in the terminal display, read key by key when it is a terminal. A document's editor
// gets the terminal as in the terminal display. Where the locale's character set is not UTF-8,
// only ASCII is written. With `bell`, the machine's beeps ring the bell of a terminal.

#include <memory>

#include "platform/host/display/back_end.h"

namespace platform::host::display::plain_text {

std::unique_ptr<BackEnd> MakePlainTextBackEnd(bool bell);

}  // namespace platform::host::display::plain_text
