#include "platform/host/display/terminal/cell_screen.h"

namespace platform::host::display::terminal {

void CellScreen::Draw(const machine::Frame& frame, std::string& out) {
  // The card marks a frame that looks as the one before it: where that one is the frame drawn
  // last and the terminal still shows it, there is nothing to do. Any other frame is resolved,
  // which finds the rows that changed, if any.
  const bool follows_drawn = drawn_any_ && frame.number == drawn_number_ + 1;
  drawn_any_ = true;
  drawn_number_ = frame.number;
  if (follows_drawn && frame.unchanged && writer_.valid()) return;
  const RowMask rows = resolver_.Resolve(frame);
  writer_.SetPalette(resolver_.palette());
  if (writer_.HasSurround()) writer_.SetBorder(border_.Resolve(frame));
  writer_.Render(resolver_.grid(), CursorOf(frame), out, rows);
}

}  // namespace platform::host::display::terminal
