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

  // (Every part is looked at, without branches: rows of cells are compared frame after frame.)
  bool LooksLike(const TerminalCell& other) const {
    return (glyph == other.glyph) & (uses_foreground == other.uses_foreground) &
           (uses_background == other.uses_background) & (!uses_foreground | (foreground == other.foreground)) &
           (!uses_background | (background == other.background));
  }
};

using CellGrid = std::array<TerminalCell, machine::kTextColumns * machine::kTextRows>;

// A key with this bit names the terminal's palette entry of text colour (key & 15), which the
// writer sets to that colour (OSC 4), instead of a colour: a change of the 16 colours (a fade)
// is then 16 palette entries, not every coloured cell.
inline constexpr ColourKey kPaletteEntry = ColourKey{1} << 24;

// Text rows as bits: bit r for row r (0-24).
using RowMask = std::uint32_t;
inline constexpr RowMask kAllRows = (RowMask{1} << machine::kTextRows) - 1;

// Whether two frames show the same picture (the same cells, colours, DAC changes, blink phase
// and cursor): a frame that does is not resolved again. The frame number and time may differ.
bool ShowsSameScreen(const machine::Frame& a, const machine::Frame& b);

// `colours` must be the frame's resolved scanline colours.
void ResolveCells(const machine::Frame& frame, const ScanlineColours& colours, ColourDepth depth, CellGrid& out);

// A text row is 16 scanlines: the 8 of its upper half, the 8 of its lower half. The colour of a
// half is the mean over its scanlines, rounded: a colour edge inside a half shows as a colour
// between the two, so a band that moves by a scanline or two still moves on the screen, and a
// ramp keeps its steps. A whole cell takes the mean over its 16 scanlines.
inline constexpr int kHalfScanlines = machine::kCellScanlines / 2;

// The keys of the 16 text colours over one text row's upper half, lower half and whole height.
struct RowColours {
  std::array<ColourKey, 16> upper, lower, whole;
  bool operator==(const RowColours&) const = default;
};

// The cells of text row `row` (0-24) of `frame`, in the row's colours.
void ResolveRowCells(const machine::Frame& frame, int row, const RowColours& colours, CellGrid& out);

}  // namespace platform::host::terminal
