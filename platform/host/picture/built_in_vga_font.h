#pragma once

// The VGA glyphs as constant data, for builds without FreeType (the browser): written at build
// time from the rasterised font by nocarrier-glyph-table.

#include "platform/host/picture/vga_font.h"

namespace platform::host::picture {

extern const VgaFont kBuiltInVgaFont;

}  // namespace platform::host::picture
