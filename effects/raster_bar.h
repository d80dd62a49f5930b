#pragma once

// The title scene: the title page fades to black, a red band of 128 scanlines sweeps up and down
// behind it on DAC register 0 until a key is pressed, and the title fades back in.

#include <array>
#include <cstdint>

namespace effects {

// Entry i places the band of a frame on displayed scanlines entry + 1 to entry + 128: the integer
// part of (sin(i * pi/64) + 1) * 135, with the sine of the 40-bit real arithmetic the table was
// first computed in, where entry 32 comes out as 269 (a double-precision sine gives 270).
inline constexpr std::array<std::uint16_t, 128> BarTable = {
    135, 141, 148, 154, 161, 167, 174, 180, 186, 192, 198, 204, 210, 215, 220, 225,  //
    230, 235, 239, 243, 247, 250, 254, 257, 259, 262, 264, 265, 267, 268, 269, 269,  //
    269, 269, 269, 268, 267, 265, 264, 262, 259, 257, 254, 250, 247, 243, 239, 235,  //
    230, 225, 220, 215, 210, 204, 198, 192, 186, 180, 174, 167, 161, 154, 148, 141,  //
    135, 128, 121, 115, 108, 102, 95,  89,  83,  77,  71,  65,  59,  54,  49,  44,   //
    39,  34,  30,  26,  22,  19,  15,  12,  10,  7,   5,   4,   2,   1,   0,   0,    //
    0,   0,   0,   1,   2,   4,   5,   7,   10,  12,  15,  19,  22,  26,  30,  34,   //
    39,  44,  49,  54,  59,  65,  71,  77,  83,  89,  95,  102, 108, 115, 121, 128,  //
};

// Shows the title page and runs the raster bar over it.
void TitleReveal();
// Fade out, the band until a keystroke is waiting at the end of a frame (the keyboard buffer is
// then emptied), fade back in to the colours found at the start.
void RunRasterBar();

}  // namespace effects
