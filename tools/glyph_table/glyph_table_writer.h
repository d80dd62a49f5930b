#pragma once

// Writes the 256 glyphs of a font as a C++ source that defines kBuiltInVgaFont.

#include <ostream>

#include "platform/host/picture/vga_font.h"

namespace tools::glyph_table {

void WriteGlyphTable(const platform::host::picture::VgaFont& font, std::ostream& out);

}  // namespace tools::glyph_table
