#pragma once

// Writes the 256 glyphs of a font as a C++ source that defines kBuiltInVgaFont.

#include <ostream>

#include "platform/host/pixels/vga_font.h"

namespace tools::glyph_table {

void WriteGlyphTable(const platform::host::pixels::VgaFont& font, std::ostream& out);

}  // namespace tools::glyph_table
