#pragma once

// Unicode back to code page 437 for a screen that can show only the PC's 256 glyphs (a child
// program's terminal drawn in the VGA text mode): the byte with that glyph, or the glyph that
// looks most like it.

#include <cstdint>

namespace platform::host {

// The byte whose glyph is `c`; otherwise the nearest: a letter without its accent, heavy,
// dashed, rounded or half box lines as the light or double lines the PC has, partial blocks as
// the half or full block, typographic quotes and dashes as ASCII. '?' where nothing is near;
// a blank for control characters.
std::uint8_t NearestCodePage437Byte(char32_t c);

}  // namespace platform::host
