#pragma once

// Unicode back to code page 437 for a screen that can show only the PC's 256 glyphs (a child
// program's terminal drawn in the VGA text mode): the byte with that glyph, or the glyph that
// looks most like it.

#include <cstdint>

namespace platform::host::text {

// The byte whose glyph is `c`; otherwise the nearest: a letter without its accent, heavy,
// dashed, rounded or half box lines as the light or double lines the PC has, partial blocks as
// the half or full block, typographic quotes and dashes as ASCII. '?' where nothing is near;
// a blank for control characters.
std::uint8_t NearestCodePage437Byte(char32_t c);

// A letter followed by a combining accent (decomposed text, as some systems write it): the
// glyph of the accented letter, or the nearest to it; the letter's own when the pair has no
// precomposed form.
std::uint8_t NearestCodePage437Byte(char32_t base, char32_t mark);

}  // namespace platform::host::text
