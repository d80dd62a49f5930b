#pragma once

// How many colours the terminal shows, and the nearest colour it has for each the VGA shows:
// 24-bit colour where it says so; else the xterm palette of 256 (whose first 16 entries are left
// alone: users theme them); else the 16 ANSI colours; else (NO_COLOR, or a terminal with
// no colours) monochrome, lit or dark, bright for full intensity, backgrounds in reverse video.
//
// A nearest colour is found by a perceptual distance (OKLab), and a colour with a hue keeps it:
// only entries of about its hue, or black, can stand for it. So a fade dims a cyan through
// darker cyans to black, and the dark reds of the raster bar stay red, instead of passing
// through greys that are nearer by the numbers.

#include <array>
#include <cstdint>

#include "platform/host/picture/scanline_colours.h"

namespace platform::host::display::terminal {

enum class ColourDepth { kTrueColour, kPalette256, kAnsi16, kMonochrome };

// From NO_COLOR (set and not empty: monochrome), COLORTERM ("truecolor" or "24bit"; not trusted
// inside GNU screen, which passes on only what its TERM says) and the terminfo entry of TERM
// (RGB or Tc: 24-bit; else its number of colours). An unknown entry is taken for 256 colours.
ColourDepth DetectColourDepth();

// The nearest entry of the 6x6x6 cube (16-231) or the grey ramp (232-255).
std::uint8_t NearestPalette256(picture::Rgb colour);
// The entry of the 256 that every terminal holds as exactly `colour` (black 16 and white 231,
// the cube's corners), or -1: such a colour is named by its index in fewer bytes than by its
// levels. Terminals agree on no other entry: the cube's levels between differ (xterm's, from
// 5Fh in steps of 28h, libvterm's in steps of 33h), and entries 0-15 are themed.
int UniversalPalette256(picture::Rgb colour);
// The nearest of the 16 ANSI colours, taken to be the VGA's own 16 colours in ANSI order
// (black, red, green, yellow, blue, magenta, cyan, white, then the bright ones).
std::uint8_t NearestAnsi(picture::Rgb colour);
// The nearest of 16 colours as they stand now (a terminal palette that is being reprogrammed).
std::uint8_t NearestOfSixteen(picture::Rgb colour, const std::array<picture::Rgb, 16>& colours);
// Monochrome: 0 dark, 1 lit, 2 lit at full intensity (a channel at its brightest).
std::uint8_t MonochromeLevel(picture::Rgb colour);

// A colour as the terminal is told it: 0xRRGGBB in true colour, the palette index, the ANSI
// index or the monochrome level otherwise. Two colours that give the same key look the same on
// that terminal.
using ColourKey = std::uint32_t;

constexpr ColourKey PackRgb(picture::Rgb colour) {
  return static_cast<ColourKey>(colour.red) << 16 | static_cast<ColourKey>(colour.green) << 8 | colour.blue;
}

inline ColourKey KeyOf(picture::Rgb colour, ColourDepth depth) {
  switch (depth) {
    case ColourDepth::kTrueColour: return PackRgb(colour);
    case ColourDepth::kPalette256: return NearestPalette256(colour);
    case ColourDepth::kAnsi16: return NearestAnsi(colour);
    case ColourDepth::kMonochrome: return MonochromeLevel(colour);
  }
  return PackRgb(colour);
}

}  // namespace platform::host::display::terminal
