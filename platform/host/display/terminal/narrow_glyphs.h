#pragma once

// The screen's glyphs for a terminal whose character set is not UTF-8: the lines, corners and
// shades through the DEC special graphics set (which VT100-like terminals switch to with
// ESC ( 0), everything else as the ASCII character that looks most like it. Every byte written
// is below 80h, so no codeset can turn it into something else.

#include <cstdint>

namespace platform::host::display::terminal {

enum class GlyphSet {
  kUtf8,         // every glyph as itself
  kDecGraphics,  // ASCII and the DEC special graphics
  kAscii,        // ASCII only (no alternate character set in the terminal's entry)
};

// From the locale's codeset (LC_ALL, LC_CTYPE, LANG) and the terminal's entry (acsc).
GlyphSet DetectGlyphSet();

struct NarrowGlyph {
  char byte;           // 20h-7Eh
  bool line_graphics;  // `byte` in the DEC special graphics set
  bool solid;          // the full block: shown as a space in the glyph's colour
};

// `glyph` is one of the code page 437 table's characters.
NarrowGlyph NarrowGlyphOf(char32_t glyph, GlyphSet set);

}  // namespace platform::host::display::terminal
