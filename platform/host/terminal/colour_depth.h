#pragma once

// How many colours the terminal shows: 24-bit colour where it says so, else the xterm palette of
// 256 (whose first 16 entries are left alone: users theme them).

#include <cstdint>

#include "platform/host/scanline_colours.h"

namespace platform::host::terminal {

enum class ColourDepth { kTrueColour, kPalette256 };

// From COLORTERM ("truecolor" or "24bit") or, failing that, the terminfo entry of TERM (the RGB
// or Tc capability).
ColourDepth DetectColourDepth();

// The nearest entry of the 6x6x6 cube (16-231) or the grey ramp (232-255), by squared distance.
std::uint8_t NearestPalette256(Rgb colour);

// A colour as the terminal is told it: 0xRRGGBB in true colour, the palette index otherwise.
// Two colours that give the same key look the same on that terminal.
using ColourKey = std::uint32_t;

constexpr ColourKey PackRgb(Rgb colour) {
  return static_cast<ColourKey>(colour.red) << 16 | static_cast<ColourKey>(colour.green) << 8 | colour.blue;
}

inline ColourKey KeyOf(Rgb colour, ColourDepth depth) {
  return depth == ColourDepth::kTrueColour ? PackRgb(colour) : NearestPalette256(colour);
}

}  // namespace platform::host::terminal
