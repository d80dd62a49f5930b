// Builds without FreeType draw with the glyphs written at build time.

#include "platform/host/pixels/built_in_vga_font.h"
#include "platform/host/pixels/vga_font.h"

namespace platform::host::pixels {

const VgaFont& SharedVgaFont() { return kBuiltInVgaFont; }

}  // namespace platform::host::pixels
