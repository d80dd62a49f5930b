// Builds without FreeType draw with the glyphs written at build time.

#include "platform/host/picture/built_in_vga_font.h"
#include "platform/host/picture/vga_font.h"

namespace platform::host::picture {

const VgaFont& SharedVgaFont() { return kBuiltInVgaFont; }

}  // namespace platform::host::picture
