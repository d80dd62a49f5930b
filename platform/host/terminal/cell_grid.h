#pragma once

// A published frame as the terminal can show it: one character and two colours per cell. Each
// text row is 16 scanlines; where a cell's glyph lets it (blank cells, the full block and the
// two half blocks) its upper and lower 8 scanlines get their own colour through a half-block
// character, so that per-scanline colour changes (the raster bar) show at half-cell height.

#include <array>
#include <cstdint>

#include "platform/host/scanline_colours.h"
#include "platform/host/terminal/colour_depth.h"
#include "platform/machine/frame.h"

namespace platform::host::terminal {

struct TerminalCell {
  char32_t glyph = U' ';
  ColourKey foreground = 0;
  ColourKey background = 0;
  // A blank shows no foreground and a full block no background: the other colour may be
  // anything, which spares colour changes on the way.
  bool uses_foreground = false;
  bool uses_background = true;

  bool LooksLike(const TerminalCell& other) const {
    return glyph == other.glyph && uses_foreground == other.uses_foreground &&
           uses_background == other.uses_background && (!uses_foreground || foreground == other.foreground) &&
           (!uses_background || background == other.background);
  }
};

using CellGrid = std::array<TerminalCell, machine::kTextColumns * machine::kTextRows>;

// Whether two frames show the same picture (the same cells, colours, DAC changes, blink phase
// and cursor): a frame that does is not resolved again. The frame number and time may differ.
bool ShowsSameScreen(const machine::Frame& a, const machine::Frame& b);

// `colours` must be the frame's resolved scanline colours.
void ResolveCells(const machine::Frame& frame, const ScanlineColours& colours, ColourDepth depth, CellGrid& out);

}  // namespace platform::host::terminal
