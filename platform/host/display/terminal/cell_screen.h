#pragma once

// The screen as text cells, drawn frame after frame: each published frame resolved to cells and
// written as the bytes that bring the terminal from the frame drawn last to it. Only what the
// frame changed is looked at: a frame that the card found to look as the one drawn before it is
// not looked at at all, and of the others only the rows whose text or colours changed are
// resolved, compared and written.

#include <cstdint>
#include <string>

#include "platform/host/display/terminal/border_colours.h"
#include "platform/host/display/terminal/cell_resolver.h"
#include "platform/host/display/terminal/colour_depth.h"
#include "platform/host/display/terminal/screen_writer.h"
#include "platform/machine/frame.h"

namespace platform::host::display::terminal {

class CellScreen {
 public:
  explicit CellScreen(ColourDepth depth, bool synchronized_output = true)
      : resolver_(depth), border_(depth), writer_(depth, synchronized_output) {}

  ScreenWriter& writer() { return writer_; }
  const ScreenWriter& writer() const { return writer_; }
  CellResolver& resolver() { return resolver_; }

  // Appends to `out` what brings the terminal to `frame`: nothing where it shows what the frame
  // drawn last did.
  void Draw(const machine::Frame& frame, std::string& out);

 private:
  CellResolver resolver_;
  BorderResolver border_;
  ScreenWriter writer_;
  bool drawn_any_ = false;
  std::uint64_t drawn_number_ = 0;
};

}  // namespace platform::host::display::terminal
